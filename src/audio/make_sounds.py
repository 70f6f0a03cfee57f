#!/usr/bin/env python3
"""Writes the phone's ring and key sounds as 8 kHz, 16-bit mono WAV files into the given folder.

The ring is what a desk phone's electronic ringer sounds like: a double burst (0.4 s ring, 0.2 s
pause, 0.4 s ring, 2 s pause), each burst a warble that trills twenty times a second between two
tones. It is played looped. It is deliberately not the steady 440 + 480 Hz a caller hears while the
far end rings. Each dial-pad key gets its standard dual tone (a low row tone and a high column tone)
for 150 ms. A call the far end refuses (busy, no such number, ...) ends with two beats of the busy
tone, 480 + 620 Hz, half a second on and half a second off. While the far end rings the caller
hears the ringback, 440 + 480 Hz for two seconds; the engine plays it with two seconds of pause
after each, and the file holds two more, so it sounds two seconds on, four off.
"""

import math
import os
import struct
import sys
import wave

RATE = 8000
AMPLITUDE = 0.35  # of full scale, for each of the two tones
FADE = 0.005      # seconds of fade in and out: no clicks at the edges of a tone

RING_TONES = (1000, 1250)  # Hz, the two tones of the warble
RING_TRILL = 20             # switches between them per second, each way
BUSY_TONES = (480, 620)     # Hz
RINGBACK_TONES = (440, 480) # Hz

KEYS = {
    "1": (697, 1209), "2": (697, 1336), "3": (697, 1477),
    "4": (770, 1209), "5": (770, 1336), "6": (770, 1477),
    "7": (852, 1209), "8": (852, 1336), "9": (852, 1477),
    "star": (941, 1209), "0": (941, 1336), "pound": (941, 1477),
}


def tone(low, high, seconds):
    count = int(RATE * seconds)
    fade = int(RATE * FADE)
    samples = []
    for n in range(count):
        t = n / RATE
        value = AMPLITUDE * (math.sin(2 * math.pi * low * t) + math.sin(2 * math.pi * high * t))
        edge = min(n, count - 1 - n)
        if edge < fade:
            value *= edge / fade
        samples.append(int(round(value * 32767)))
    return samples


def warble(seconds):
    """A burst that trills between the two ring tones; the phase runs on, so switching never clicks."""
    count = int(RATE * seconds)
    fade = int(RATE * FADE)
    half_period = int(RATE / (2 * RING_TRILL))
    samples = []
    phase = 0.0
    for n in range(count):
        frequency = RING_TONES[(n // half_period) % 2]
        phase += 2 * math.pi * frequency / RATE
        value = 2 * AMPLITUDE * math.sin(phase)
        edge = min(n, count - 1 - n)
        if edge < fade:
            value *= edge / fade
        samples.append(int(round(value * 32767)))
    return samples


def silence(seconds):
    return [0] * int(RATE * seconds)


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sounds.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    ring = warble(0.4) + silence(0.2) + warble(0.4) + silence(2.0)
    # The phone asks for the ring under both spellings.
    for name in ("Ring.wav", "ring.wav"):
        write(os.path.join(folder, name), ring)
    busy = tone(*BUSY_TONES, 0.5) + silence(0.5)
    write(os.path.join(folder, "busy.wav"), busy + busy)
    write(os.path.join(folder, "ringback.wav"), tone(*RINGBACK_TONES, 2.0) + silence(2.0))
    for key, (low, high) in KEYS.items():
        write(os.path.join(folder, "Dtmf-%s.wav" % key), tone(low, high, 0.15))


if __name__ == "__main__":
    main()
