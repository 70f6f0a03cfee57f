#!/usr/bin/env python3
"""What a recording of the phone's playback (raw 16-bit little-endian mono at 8 kHz, as parec writes
it) holds, compared with the phone's own sound files.

  tones.py ulaw SECONDS HZ OUT        writes SECONDS of a HZ sine as raw 8 kHz mu-law (a far end's
                                      audio, for SIPp to send as RTP)
  tones.py ringback RECORDING WAV     the ringback of WAV sounds: its tone pair, each burst as long
                                      as the file's, a pause at least as long as the file's between
                                      them, at least two bursts, and no other sound
  tones.py busy RECORDING WAV         the busy tone of WAV, played once: the file's bursts of its
                                      tone pair, as long and as far apart as in the file
  tones.py early RECORDING WAV HZ     the ringback of WAV sounds, then the far end's HZ tone
                                      replaces it: no ringback once the far end's tone has begun,
                                      and the far end's tone lasts to the recording's end

The analysis runs over 50 ms frames, in which the phone's tones (440, 480, 620 Hz and the like) fall
on whole frequency bins: a Goertzel filter at each of a tone's frequencies tells how much of the
frame's power is that tone's. Each check prints what it heard, and fails with the reason.
"""

import math
import struct
import sys
import wave

RATE = 8000
FRAME = 400          # samples: 50 ms, so every multiple of 20 Hz is a whole bin
FRAME_SECONDS = FRAME / RATE
LOUD = 60.0          # RMS (of 32767) above which a frame holds a sound at all
TOLERANCE = 0.2      # seconds a burst or pause may differ from the file's (frame edges, scheduling)
GLITCH_FRAMES = 3    # frames of a break inside a burst that do not end it (well below any pause)


def read_recording(path):
    with open(path, "rb") as raw:
        data = raw.read()
    count = len(data) // 2
    return list(struct.unpack("<%dh" % count, data[: count * 2]))


def read_wav(path):
    with wave.open(path, "rb") as sound:
        if sound.getnchannels() != 1 or sound.getsampwidth() != 2 or sound.getframerate() != RATE:
            sys.exit("%s: not 16-bit mono at %d Hz" % (path, RATE))
        data = sound.readframes(sound.getnframes())
    return list(struct.unpack("<%dh" % (len(data) // 2), data))


def frames(samples):
    return [samples[start : start + FRAME] for start in range(0, len(samples) - FRAME + 1, FRAME)]


def power(frame):
    return sum(value * value for value in frame) / len(frame)


def share(frame, frequency, frame_power):
    """The part of the frame's power that is a sine at FREQUENCY (Goertzel)."""
    if frame_power <= 0:
        return 0.0
    coefficient = 2 * math.cos(2 * math.pi * frequency / RATE)
    previous = before = 0.0
    for value in frame:
        previous, before = value + coefficient * previous - before, previous
    magnitude = previous * previous + before * before - coefficient * previous * before
    amplitude = 2 * math.sqrt(max(magnitude, 0.0)) / len(frame)
    return (amplitude * amplitude / 2) / frame_power


def dominant_pair(samples):
    """The two strongest frequencies (multiples of 20 Hz, 200 to 2000 Hz) of the loudest frame."""
    loudest = max(frames(samples), key=power)
    frame_power = power(loudest)
    shares = sorted(((share(loudest, f, frame_power), f) for f in range(200, 2001, 20)), reverse=True)
    return tuple(sorted(f for _, f in shares[:2]))


def classify(samples, pair):
    """Per frame: 'tone' (the pair, and little else), 'quiet', or 'other' (another sound, or the
    pair mixed with one, or a frame a burst begins or ends in)."""
    kinds = []
    for frame in frames(samples):
        frame_power = power(frame)
        if math.sqrt(frame_power) < LOUD:
            kinds.append("quiet")
            continue
        parts = [share(frame, f, frame_power) for f in pair]
        kinds.append("tone" if min(parts) > 0.2 and sum(parts) > 0.7 else "other")
    return kinds


def traced(frame, pair):
    """The pair is in the frame, however faint beside other sounds."""
    frame_power = power(frame)
    return math.sqrt(frame_power) >= LOUD and min(share(frame, f, frame_power) for f in pair) > 0.05


def bursts(kinds, kind="tone"):
    """(start, length) in seconds of each run of KIND frames. A break of a few frames inside a run
    (a stream that underran as it started, a packet the network lost) does not end it."""
    runs, start, last = [], None, None
    for index, current in enumerate(kinds):
        if current != kind:
            continue
        if start is not None and index - last > GLITCH_FRAMES + 1:
            runs.append((start * FRAME_SECONDS, (last + 1 - start) * FRAME_SECONDS))
            start = None
        if start is None:
            start = index
        last = index
    if start is not None:
        runs.append((start * FRAME_SECONDS, (last + 1 - start) * FRAME_SECONDS))
    return runs


def describe(runs):
    return ", ".join("%.2f s at %.2f s" % (length, start) for start, length in runs) or "none"


def pattern(path):
    """The tone pair of a sound file and its bursts and pauses."""
    samples = read_wav(path)
    pair = dominant_pair(samples)
    runs = bursts(classify(samples, pair))
    if not runs:
        sys.exit("%s: no tone found" % path)
    file_end = len(samples) / RATE
    pauses = [b[0] - (a[0] + a[1]) for a, b in zip(runs, runs[1:])] + [file_end - (runs[-1][0] + runs[-1][1])]
    return pair, runs, pauses


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def foreign(kinds, heard, name):
    """Fails when more frames hold a sound than the bursts and the frames they begin and end in."""
    loud = len(kinds) - kinds.count("quiet")
    inside = round(sum(length for _, length in heard) / FRAME_SECONDS)
    if loud - inside > 2 * len(heard) + 2:
        fail("%d frames hold another sound than %s, or another sound with it" % (loud - inside, name))


def check_ringback(recording, wav):
    pair, reference, pauses = pattern(wav)
    kinds = classify(read_recording(recording), pair)
    heard = bursts(kinds)
    print("ringback %s Hz, file bursts %s; heard %s" % (pair, describe(reference), describe(heard)))
    end = len(kinds) * FRAME_SECONDS
    # The last burst may be cut off by the recording's end.
    whole = [run for run in heard if run[0] + run[1] < end - TOLERANCE]
    if len(heard) < 2 or not whole:
        fail("expected at least two bursts of the ringback, one of them whole")
    for start, length in whole:
        if abs(length - reference[0][1]) > TOLERANCE:
            fail("a ringback burst of %.2f s at %.2f s, the file's is %.2f s" % (length, start, reference[0][1]))
    for first, second in zip(heard, heard[1:]):
        pause = second[0] - (first[0] + first[1])
        if pause < pauses[0] - TOLERANCE:
            fail("a pause of %.2f s at %.2f s, shorter than the file's %.2f s" % (pause, second[0], pauses[0]))
    foreign(kinds, heard, "the ringback")


def check_busy(recording, wav):
    pair, reference, pauses = pattern(wav)
    kinds = classify(read_recording(recording), pair)
    heard = bursts(kinds)
    print("busy %s Hz, file bursts %s; heard %s" % (pair, describe(reference), describe(heard)))
    if len(heard) != len(reference):
        fail("expected %d bursts of the busy tone, heard %d" % (len(reference), len(heard)))
    for (start, length), (_, expected) in zip(heard, reference):
        if abs(length - expected) > TOLERANCE:
            fail("a busy burst of %.2f s at %.2f s, the file's is %.2f s" % (length, start, expected))
    for (first, second), expected in zip(zip(heard, heard[1:]), pauses):
        pause = second[0] - (first[0] + first[1])
        if abs(pause - expected) > TOLERANCE:
            fail("a pause of %.2f s at %.2f s, the file's is %.2f s" % (pause, second[0], expected))
    foreign(kinds, heard, "the busy tone")


def check_early(recording, wav, far_end):
    pair, _, _ = pattern(wav)
    samples = read_recording(recording)
    ringback = classify(samples, pair)
    far = classify(samples, (far_end, far_end))
    heard_ringback, heard_far = bursts(ringback), bursts(far)
    print("ringback %s Hz heard %s; far end's %d Hz heard %s" % (pair, describe(heard_ringback), far_end, describe(heard_far)))
    if not heard_ringback:
        fail("no ringback before the early media")
    if not heard_far:
        fail("the far end's early media was not played")
    begun = heard_far[0][0]
    if heard_ringback[0][0] > begun:
        fail("the ringback did not come before the early media")
    # Mixed with the far end's audio the ringback is no longer most of a frame: any trace of its
    # pair once the far end's tone has begun counts.
    traces = [index * FRAME_SECONDS for index, frame in enumerate(frames(samples))
              if index * FRAME_SECONDS > begun + TOLERANCE and traced(frame, pair)]
    if traces:
        fail("the ringback went on with the early media: %d frames, from %.2f s" % (len(traces), traces[0]))
    end = len(far) * FRAME_SECONDS
    last_start, last_length = heard_far[-1]
    if len(heard_far) > 1 or last_start + last_length < end - TOLERANCE:
        fail("the far end's audio stopped before the call ended")


def write_ulaw(seconds, frequency, path):
    def ulaw(sample):
        sign = 0x80 if sample < 0 else 0
        magnitude = min(abs(sample), 32635) + 0x84
        exponent = max(0, magnitude.bit_length() - 8)
        mantissa = (magnitude >> (exponent + 3)) & 0x0F
        return ~(sign | (exponent << 4) | mantissa) & 0xFF

    count = int(seconds * RATE)
    data = bytes(ulaw(int(0.5 * 32767 * math.sin(2 * math.pi * frequency * n / RATE))) for n in range(count))
    with open(path, "wb") as out:
        out.write(data)


def main():
    command, arguments = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else ("", [])
    if command == "ulaw" and len(arguments) == 3:
        write_ulaw(float(arguments[0]), int(arguments[1]), arguments[2])
    elif command == "ringback" and len(arguments) == 2:
        check_ringback(*arguments)
    elif command == "busy" and len(arguments) == 2:
        check_busy(*arguments)
    elif command == "early" and len(arguments) == 3:
        check_early(arguments[0], arguments[1], int(arguments[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
