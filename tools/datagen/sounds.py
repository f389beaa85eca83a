"""Interface sounds and the two music loops, synthesised from plucked strings, a drone and
a frame drum. Samples are made here and written as WAV; oggenc encodes them with a fixed
stream serial number so that the files come out the same every time."""

import io
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

from common import GeneratorError

RATE = 22050
SERIAL = 4242


def _pluck(freq, dur, rate=RATE, bright=1.0):
    t = np.arange(int(dur * rate)) / rate
    out = np.zeros_like(t)
    for k in range(1, 9):
        if freq * k > rate / 2.2:
            break
        amp = (1.0 / k ** 1.25) * (bright if k > 2 else 1.0)
        out += amp * np.sin(2 * math.pi * freq * k * t) * np.exp(-t * (2.2 + 1.6 * k))
    attack = np.clip(t / 0.004, 0, 1)
    return out * attack


def _drum(dur, rate=RATE, pitch=90.0):
    t = np.arange(int(dur * rate)) / rate
    rng = np.random.default_rng(7)
    body = np.sin(2 * math.pi * pitch * t * (1 - 0.3 * t)) * np.exp(-t * 14)
    skin = rng.normal(0, 1, t.size) * np.exp(-t * 45) * 0.25
    return body + skin


def _pad(freq, dur, rate=RATE):
    t = np.arange(int(dur * rate)) / rate
    env = np.clip(t / 0.6, 0, 1) * np.clip((dur - t) / 0.8, 0, 1)
    tone = sum(np.sin(2 * math.pi * freq * k * t + k) / k ** 1.6 for k in (1, 2, 3, 4))
    vib = 1 + 0.004 * np.sin(2 * math.pi * 5 * t)
    return tone * env * vib


def _wav_bytes(samples, rate=RATE):
    data = np.clip(samples, -1, 1)
    pcm = (data * 32000).astype("<i2").tobytes()
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm)
    return buf.getvalue()


def _ogg_bytes(samples, quality=3):
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.ogg")
        with open(src, "wb") as fh:
            fh.write(_wav_bytes(samples))
        try:
            subprocess.run(["oggenc", "--quiet", "--serial", str(SERIAL), "-q", str(quality),
                            "-o", dst, src], check=True)
        except (OSError, subprocess.CalledProcessError) as exc:
            raise GeneratorError("oggenc failed (install vorbis-tools): %s" % exc)
        with open(dst, "rb") as fh:
            return fh.read()


def _normalise(x, peak=0.85):
    m = np.abs(x).max()
    return x * (peak / m) if m > 0 else x


def success_sound():
    """A bright two-note pluck, rising."""
    a = _pluck(659.25, 0.45, bright=1.2)
    b = _pluck(987.77, 0.40, bright=1.2)
    out = np.zeros(int(0.5 * RATE))
    out[:a.size] += a
    off = int(0.09 * RATE)
    out[off:off + b.size] += b[:out.size - off]
    fade = np.clip((out.size - np.arange(out.size)) / (0.05 * RATE), 0, 1)
    return _normalise(out * fade, 0.7)


def failure_sound():
    """A low muffled double knock."""
    out = np.zeros(int(0.42 * RATE))
    for start, pitch in ((0.0, 110.0), (0.14, 82.0)):
        d = _drum(0.28, pitch=pitch)
        s = int(start * RATE)
        out[s:s + d.size] += d[:out.size - s]
    t = np.arange(out.size) / RATE
    out += 0.25 * np.sin(2 * math.pi * 70 * t) * np.exp(-t * 9)
    return _normalise(out, 0.75)


def _note_freq(root, degree, scale):
    octave, step = divmod(degree, len(scale))
    return root * 2 ** (octave + scale[step] / 12.0)


def _loop(beats, bpm, voices):
    """Mixes notes into a loop; a note that runs past the end continues at the start, so
    the loop joins without a seam."""
    n = int(round(beats * 60.0 / bpm * RATE))
    out = np.zeros(n)
    for start_beat, sound in voices:
        s = int(round(start_beat * 60.0 / bpm * RATE)) % n
        idx = (np.arange(sound.size) + s) % n
        np.add.at(out, idx, sound)
    return out


def menu_music(seed=31):
    """A dance in D dorian for lute, drone and drum, 16 bars of 3/4."""
    rng = np.random.default_rng(seed)
    bpm, bars = 132, 16
    scale = [0, 2, 3, 5, 7, 9, 10]
    root = 293.66 / 2
    voices = []
    degree = 7
    for bar in range(bars):
        for beat in range(3):
            b = bar * 3 + beat
            if bar % 4 == 3 and beat == 2:
                degree = 7
            else:
                degree = int(np.clip(degree + rng.choice([-2, -1, -1, 1, 1, 2, 0]), 4, 12))
            f = _note_freq(root, degree, scale)
            voices.append((b, 0.5 * _pluck(f, 1.4)))
            if rng.random() < 0.45:
                voices.append((b + 0.5, 0.32 * _pluck(_note_freq(root, degree + 2, scale), 0.9)))
        chord = [0, 4] if bar % 4 in (0, 1) else [3, 5]
        for c in chord:
            voices.append((bar * 3, 0.22 * _pluck(_note_freq(root / 2, c, scale), 2.6, bright=0.6)))
        voices.append((bar * 3, 0.55 * _drum(0.5)))
        voices.append((bar * 3 + 2, 0.3 * _drum(0.4, pitch=130)))
    drone = _pad(root / 2, bars * 3 * 60.0 / bpm + 1.0) * 0.12
    voices.append((0, drone))
    return _normalise(_loop(bars * 3, bpm, voices), 0.8)


def campaign_music(seed=47):
    """A slow march in A minor: horn-like pads over a steady drum."""
    rng = np.random.default_rng(seed)
    bpm, bars = 84, 12
    scale = [0, 2, 3, 5, 7, 8, 10]
    root = 220.0 / 2
    voices = []
    progression = [0, 5, 3, 4, 0, 5, 6, 4, 0, 3, 4, 0]
    for bar in range(bars):
        c = progression[bar]
        for k in (0, 2, 4):
            voices.append((bar * 4, 0.16 * _pad(_note_freq(root, c + k, scale), 4 * 60.0 / bpm + 0.6)))
        for beat in range(4):
            voices.append((bar * 4 + beat, (0.5 if beat % 2 == 0 else 0.28) * _drum(0.45, pitch=70)))
        degree = 7 + c
        for beat in (0, 1.5, 2, 3):
            if rng.random() < 0.8:
                degree = int(np.clip(degree + rng.choice([-1, 1, 0, 2, -2]), 5, 13))
                voices.append((bar * 4 + beat, 0.42 * _pluck(_note_freq(root, degree, scale), 1.8)))
    return _normalise(_loop(bars * 4, bpm, voices), 0.8)


def write(out):
    out.write_bytes("success.ogg", _ogg_bytes(success_sound(), quality=4))
    out.write_bytes("failure.wav", _wav_bytes(failure_sound()))
    out.write_bytes("mainmenu.ogg", _ogg_bytes(menu_music(), quality=3))
    out.write_bytes("campaign.ogg", _ogg_bytes(campaign_music(), quality=3))
