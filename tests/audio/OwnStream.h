#pragma once

#include <QString>

struct pa_simple;

// A playback or capture stream of this process on the test's sound server, as the engine opens one
// for a call: to the sound server it is one of the phone's own streams. It lives as long as the
// object; nothing is played or read.
class OwnStream
{
public:
    enum Direction
    {
        Playback,
        Capture
    };
    explicit OwnStream(Direction direction, const QString& name = QStringLiteral("call"));
    ~OwnStream();
    OwnStream(const OwnStream&) = delete;
    OwnStream& operator=(const OwnStream&) = delete;
    bool isOpen() const { return m_stream != nullptr; }

private:
    pa_simple* m_stream = nullptr;
};
