#!/usr/bin/env python3
"""Synthesizes the game's sounds to 16-bit mono WAV files from the note list
(tune.txt) and the effect recipes (effects.txt). make-sounds.sh calls it and
encodes the results. Only the standard library; no randomness but a fixed
seed, so the same sources give the same samples."""
import math
import os
import struct
import sys
import wave

RATE = 44100
NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_hz(name):
    letter, rest = name[0], name[1:]
    semitone = NOTE_INDEX[letter]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semitone
    return 440.0 * 2 ** ((midi - 69) / 12.0)


class Noise:
    """A 31-bit linear congruential generator: the same hiss on every run."""

    def __init__(self, seed=12345):
        self.s = seed

    def __call__(self):
        self.s = (1103515245 * self.s + 12345) & 0x7FFFFFFF
        return self.s / float(0x3FFFFFFF) - 1.0


def wave_at(kind, phase):
    p = phase % 1.0
    if kind in ("sine", "pluck"):
        return math.sin(2 * math.pi * p)
    if kind == "pulse":
        return 0.6 if p < 0.3 else -0.4
    if kind == "square":
        return 0.5 if p < 0.5 else -0.5
    if kind in ("triangle", "tri"):
        return 4 * p - 1 if p < 0.5 else 3 - 4 * p
    if kind == "saw":
        return 2 * p - 1
    raise SystemExit("synth: unknown wave " + kind)


def envelope(kind, t, length):
    """Amplitude at t seconds into a note of length seconds."""
    if kind == "pluck":
        return min(1.0, t / 0.004) * math.exp(-t * 7.0)
    attack, release = 0.01, min(0.08, length * 0.4)
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 0.85 + 0.15 * math.exp(-t * 6)


def add_note(buf, start, length, hz, kind, volume, tail=0.0):
    phase = 0.0
    n0 = int(start * RATE)
    total = int((length + tail) * RATE)
    for i in range(total):
        t = i / RATE
        amp = envelope(kind, t, length + tail) * volume
        phase += hz / RATE
        idx = n0 + i
        buf[idx % len(buf)] += amp * wave_at(kind, phase)


def add_drum(buf, start, name, volume, noise):
    n0 = int(start * RATE)
    if name == "K":
        phase = 0.0
        for i in range(int(0.16 * RATE)):
            t = i / RATE
            hz = 120 * math.exp(-t * 18) + 45
            phase += hz / RATE
            buf[(n0 + i) % len(buf)] += volume * 1.2 * math.exp(-t * 22) * math.sin(2 * math.pi * phase)
    elif name == "S":
        for i in range(int(0.12 * RATE)):
            t = i / RATE
            buf[(n0 + i) % len(buf)] += volume * 0.55 * math.exp(-t * 30) * noise()
    elif name == "H":
        prev = 0.0
        for i in range(int(0.04 * RATE)):
            t = i / RATE
            x = noise()
            buf[(n0 + i) % len(buf)] += volume * 0.35 * math.exp(-t * 90) * (x - prev)
            prev = x


def tune(path):
    tempo, voices, current = 120.0, [], None
    with open(path) as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == "tempo":
                tempo = float(words[1])
            elif words[0] == "voice":
                current = (words[1], words[2], float(words[3]), [])
                voices.append(current)
            else:
                for w in words:
                    note, beats = w.split(":")
                    current[3].append((note, float(beats)))
    beat = 60.0 / tempo
    beats = [sum(b for _, b in v[3]) for v in voices]
    if len(set(beats)) != 1:
        raise SystemExit("synth: voices differ in length: %s" % beats)
    # The buffer is exactly one loop long; notes ringing past its end wrap to
    # its start, so the loop joins without a click.
    buf = [0.0] * int(round(beats[0] * beat * RATE))
    noise = Noise()
    for name, kind, volume, notes in voices:
        t = 0.0
        for note, b in notes:
            if note != "R":
                if kind == "drum":
                    add_drum(buf, t, note, volume, noise)
                else:
                    tail = 0.25 if kind == "pluck" else 0.0
                    add_note(buf, t, b * beat * (0.92 if kind != "pluck" else 1.0), note_hz(note), kind, volume, tail)
            t += b * beat
    return buf


def effect(seconds, segments):
    buf = [0.0] * int(seconds * RATE)
    noise = Noise(777)
    for seg in segments:
        kind, f0, f1, start, length, volume = seg.split(":")
        f0, f1, start, length, volume = float(f0), float(f1), float(start), float(length), float(volume)
        phase = 0.0
        n0 = int(start * RATE)
        for i in range(int(length * RATE)):
            t = i / RATE
            if n0 + i >= len(buf):
                break
            hz = f0 * (f1 / f0) ** (t / length) if f0 > 0 and f1 > 0 else 0.0
            phase += hz / RATE
            if kind == "noise":
                x = noise()
            elif kind == "saw":
                x = wave_at("saw", phase) * 0.6 + 0.4 * math.sin(2 * math.pi * phase * 0.5)
            else:
                x = wave_at(kind, phase + 0.003 * math.sin(2 * math.pi * 6 * t))
            if kind == "pluck":
                amp = min(1.0, t / 0.004) * math.exp(-t * 6)
            else:
                amp = min(1.0, t / 0.005, (length - t) / 0.03)
            buf[n0 + i] += volume * amp * x
    return buf


def write(path, buf, peak=0.85):
    top = max(1e-9, max(abs(x) for x in buf))
    scale = peak / top
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(x * scale * 32767))) for x in buf))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "background.wav"), tune(os.path.join(here, "tune.txt")), 0.7)
    with open(os.path.join(here, "effects.txt")) as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            words = line.split()
            name = os.path.splitext(words[0])[0]
            write(os.path.join(out, name + ".wav"), effect(float(words[1]), words[2:]))


if __name__ == "__main__":
    main()
