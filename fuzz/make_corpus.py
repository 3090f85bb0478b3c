#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/: a few save.dat images,
tiny BMP, JPEG, WAV and MP3 files built byte by byte here (none is taken from DATA), and a few pad
scripts and command lines of the headless runner, and a few zandrelle.ini files. The output is kept in the repository; run this
again only to change the seeds."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- save.dat ----------------------------------------------------------------------------------

def save_record(names, scores, grades, settings):
    """names: 20 lists of 8 codes; settings: windowMode, musicVolume, effectVolume, showFrameRate,
    byte 447, brightness, actionButton1-3."""
    out = b"".join(struct.pack("<8H", *n) for n in names)
    out += struct.pack("<20I", *scores)
    out += struct.pack("<20H", *grades)
    wm, mv, ev, fr, spare, br, b1, b2, b3 = settings
    out += struct.pack("<hhhBBhhhh", wm, mv, ev, fr, spare, br, b1, b2, b3)
    assert len(out) == 456
    return out


def saves():
    names = [[(e * 3 + k) % 104 for k in range(8)] for e in range(20)]
    scores = [2_000_000 - 90_000 * e for e in range(20)]
    grades = [124 + (19 - e) * 14 // 19 for e in range(20)]
    normal = save_record(names, scores, grades, (9, 5, 5, 1, 0, 100, 16, 32, 64))
    write("save_screens", "normal.dat", normal)
    write("save_screens", "empty.dat", b"")
    write("save_screens", "one_byte.dat", normal[:1])
    write("save_screens", "short_455.dat", normal[:455])
    write("save_screens", "long_457.dat", normal + b"\x5a")
    blank = [[64] * 8 for _ in range(20)]
    write("save_screens", "empty_ranking.dat",
          save_record(blank, [0] * 20, [124] * 20, (8, 0, 10, 0, 0xAB, 0, 64, 16, 32)))
    write("save_screens", "extremes_high.dat",
          save_record([[0xFFFF] * 8] * 20, [0xFFFFFFFF] * 20, [0xFFFF] * 20,
                      (32767, 32767, 32767, 255, 255, 32767, 32767, 32767, 32767)))
    write("save_screens", "extremes_low.dat",
          save_record([[104] * 8] * 20, list(range(20)), [123] * 10 + [139] * 10,
                      (-32768, -32768, -32768, 2, 0, -32768, -32768, -1, 0)))
    # Unsorted scores, grades at both ends of their range, buttons that are directions.
    write("save_screens", "unsorted.dat",
          save_record(names, [5, 10_000_000, 0, 9_999_999] * 5, [124, 138] * 10,
                      (10, 11, -1, 1, 0, 95, 1, 8, 4)))
    # A normal record followed by pads: title menu, ranking scrolling, name entry, configuration.
    pads = bytes([16, 0, 1, 0, 16, 0, 1, 0, 1, 0, 8, 0, 32, 0, 4, 0, 2, 0, 16, 0] * 6)
    write("save_screens", "normal_with_pads.dat", normal + pads)


# ---- Pictures ----------------------------------------------------------------------------------

def bmp(width, height, bits, pixels, compression=0, palette=b"", colours_used=0):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels),
                       2835, 2835, colours_used, 0)
    offset = 14 + len(info) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + palette + pixels


def pictures():
    rows24 = b"".join(bytes([x * 30, y * 30, 200]) for y in range(8) for x in range(8))
    write("media", "rgb24_8x8.bmp", bmp(8, 8, 24, rows24))
    rows32 = b"".join(bytes([x * 30, y * 30, 90, x * 32]) for y in range(8) for x in range(8))
    write("media", "argb32_8x8.bmp", bmp(8, 8, 32, rows32))
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0])
    rows8 = bytes([(x + y) % 4 for y in range(4) for x in range(4)])
    write("media", "indexed8_4x4.bmp", bmp(4, 4, 8, rows8, palette=palette, colours_used=4))
    rle = bytes([4, 1, 0, 0, 4, 3, 0, 0, 2, 1, 2, 2, 0, 0, 4, 0, 0, 1])
    write("media", "rle8_4x4.bmp", bmp(4, 4, 8, rle, compression=1, palette=palette, colours_used=4))
    top_down = bmp(8, -8, 24, rows24)
    write("media", "top_down_8x8.bmp", top_down)
    # A header that claims 65535 x 65535 pixels over a few bytes.
    write("media", "huge_header.bmp", bmp(65535, 65535, 32, rows32))
    write("media", "gray_8x8.jpg", jpeg(8, 8))
    write("media", "gray_16x8.jpg", jpeg(16, 8))


def jpeg(width, height):
    """A baseline grey JPEG whose 8 x 8 blocks are all flat: one DC code and one end-of-block code,
    each a single 0 bit."""
    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body
    out = b"\xFF\xD8"
    out += segment(0xDB, b"\x00" + bytes([1] * 64))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0]))
    one_code = bytes([1] + [0] * 15) + b"\x00"
    out += segment(0xC4, b"\x00" + one_code)  # DC table 0: category 0
    out += segment(0xC4, b"\x10" + one_code)  # AC table 0: end of block
    out += segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0]))
    blocks = (width // 8) * (height // 8)
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    out += bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return out + b"\xFF\xD9"


# ---- Sounds ------------------------------------------------------------------------------------

def wav(channels, bits, rate, samples):
    block = channels * bits // 8
    data = bytes((i * 37) & 0xFF for i in range(samples * block))
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def mp3_frames(count):
    """MPEG-1 layer III frames at 32 kbit/s, 44.1 kHz, mono, of silence: 104 bytes each."""
    frame = b"\xFF\xFB\x10\xC0" + bytes(100)
    return frame * count


def sounds():
    write("media", "mono8.wav", wav(1, 8, 22050, 64))
    write("media", "stereo16.wav", wav(2, 16, 44100, 32))
    write("media", "silence.mp3", mp3_frames(4))
    id3 = b"ID3\x03\x00\x00\x00\x00\x00\x0A" + bytes(10)
    write("media", "tagged.mp3", id3 + mp3_frames(2) + b"TAG" + bytes(125))


# ---- Headless runner input ---------------------------------------------------------------------

def runner_input():
    write("runner_input", "script.txt",
          b"# title, then start\n282 z\n286 z\n300-360 right z   # fly and fire\n"
          b"400 12\n500-499999 0x10\n600 esc\n")
    write("runner_input", "overlap.txt", b"0-4294967295 up\n7 65535 down left right x c\n")
    write("runner_input", "options.txt",
          b"--frames\n100\n--seed\n7\n--hz\n120\n--level\n30\n--monkey\n3\n--god\n"
          b"--shot\n5:out.png\n--state-every\n10\n--input\nscript.txt\n--sound-log\ns.txt\n")
    write("runner_input", "bad_option.txt", b"--hz\n0\n")


# ---- zandrelle.ini ----------------------------------------------------------------------------

def settings():
    """The fuzz target's key names are up to three letters or digits (spc, k8, ...)."""
    write("settings", "defaults.ini",
          b"# defaults\nscaling = sharp\npause_on_focus_loss = yes\nkey_up = up, k8, w\n"
          b"key_pause = p, pau\n")
    write("settings", "rebinding.ini",
          b"key_button1 = spc\nkey_up = up, k8\nkey_down = dn, k2\nkey_left = lf\n"
          b"key_right = rt\nwindow_size = 1280x960\nsmall_window_size = 960 x 720\nscaling = fit\n")
    write("settings", "damaged.ini",
          b"key_up = z\nkey_down = z, s\nkey_left = , ,\nvolume = 3\nscaling = blurry\n"
          b"window_size = 10x10\n\x00\xff=\x01\nno equals\r\n")


def main():
    saves()
    pictures()
    sounds()
    runner_input()
    settings()
    return 0


if __name__ == "__main__":
    sys.exit(main())
