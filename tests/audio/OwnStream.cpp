/*
 * Opens a PulseAudio simple stream (16-bit little-endian, 8000 Hz, two channels) on the default
 * server and frees it on destruction; a failed open leaves m_stream null.
 */
#include "OwnStream.h"

#include <pulse/simple.h>

OwnStream::OwnStream(Direction direction, const QString& name)
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, 8000, 2};
    m_stream =
        pa_simple_new(nullptr, "Stream test", direction == Playback ? PA_STREAM_PLAYBACK : PA_STREAM_RECORD,
                      nullptr, name.toUtf8().constData(), &format, nullptr, nullptr, nullptr);
}

OwnStream::~OwnStream()
{
    if (m_stream)
        pa_simple_free(m_stream);
}
