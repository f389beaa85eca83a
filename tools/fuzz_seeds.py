#!/usr/bin/python3
"""Makes the seed corpus of every fuzz target in tests/fuzz/corpus/<target>/: small pictures and
sounds of each format, the default data's text files, and the files of a save made from map 0
(taken from a run of a built target with KELVARN_FUZZ_KEEP=1), plus a few hand-made records
that the fresh game's save does not have (stacks, cards, reinforcements); and the framed map and
save folders of the whole-game targets, which those targets write themselves.

    /usr/bin/python3 tools/fuzz_seeds.py [build folder of the fuzz preset]
"""
import glob
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

from PIL import Image

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build", "fuzz")
corpus = os.path.join(top, "tests", "fuzz", "corpus")
data = os.path.join(top, "data")


def put(target, name, content):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def cr(*lines):
    return ("\r".join(lines) + "\r").encode()


def picture(mode, size=(8, 6)):
    im = Image.new("RGBA", size)
    for y in range(size[1]):
        for x in range(size[0]):
            im.putpixel((x, y), (x * 30, y * 40, (x + y) * 15, 255 - x * 20))
    return im.convert(mode) if mode != "RGBA" else im


def encoded(im, fmt, **kw):
    out = io.BytesIO()
    im.save(out, fmt, **kw)
    return out.getvalue()


# --- pictures ---------------------------------------------------------------------------------
put("image_png", "rgba.png", encoded(picture("RGBA"), "PNG"))
put("image_png", "palette.png", encoded(picture("P"), "PNG"))
put("image_png", "grey_interlaced.png", encoded(picture("L"), "PNG", interlace=1))
put("image_png", "grey16.png", encoded(picture("L").convert("I").point(lambda v: v * 200), "PNG"))
put("image_jpeg", "baseline.jpg", encoded(picture("RGB"), "JPEG", quality=80))
put("image_jpeg", "progressive.jpg", encoded(picture("RGB", (17, 9)), "JPEG", quality=60, progressive=True))
put("image_jpeg", "grey.jpg", encoded(picture("L"), "JPEG"))
# Adobe CMYK, stored inverted: the reader's CMYK branch; one byte of its Adobe marker away from YCCK.
put("image_jpeg", "cmyk.jpg", encoded(picture("RGB").convert("CMYK"), "JPEG", quality=80))
put("image_bmp", "rgb24.bmp", encoded(picture("RGB", (5, 3)), "BMP"))
put("image_bmp", "palette8.bmp", encoded(picture("P", (5, 3)), "BMP"))
put("image_bmp", "rgba32.bmp", encoded(picture("RGBA", (5, 3)), "BMP"))
put("image_tga", "rgb24.tga", encoded(picture("RGB", (5, 3)), "TGA"))
put("image_tga", "rgba_rle.tga", encoded(picture("RGBA", (7, 3)), "TGA", compression="tga_rle"))
put("image_tga", "palette.tga", encoded(picture("P", (5, 3)), "TGA"))
put("image_tga", "grey.tga", encoded(picture("L", (5, 3)), "TGA"))
with tempfile.TemporaryDirectory() as t:
    for name, im in (("rgb", picture("RGB")), ("grey", picture("L"))):
        src = os.path.join(t, name + (".ppm" if im.mode == "RGB" else ".pgm"))
        im.save(src)
        for ext, target in ((".jp2", "image_jpeg2000"), (".j2k", "image_jpeg2000_codestream")):
            dst = os.path.join(t, name + ext)
            subprocess.run(["opj_compress", "-i", src, "-o", dst, "-n", "2"], check=True, capture_output=True)
            put(target, name + ext, open(dst, "rb").read())

# A picture through the picture core: a choice byte, the colour file's length, the files.
def picture_record(choice, colour, mask=b""):
    return bytes([choice, len(colour) & 255, len(colour) >> 8]) + colour + mask


png = encoded(picture("RGBA"), "PNG")
put("picture", "png", picture_record(0, png))
put("picture", "png_spliced", picture_record(0x80, png))
put("picture", "png_grey_mask", picture_record(0x40, png, encoded(picture("L"), "PNG", interlace=1)))
put("picture", "bmp_tga_mask", picture_record(0x40 | 2 | (3 << 3), encoded(picture("RGB", (5, 3)), "BMP"),
                                              encoded(picture("L", (5, 3)), "TGA")))

# --- sounds -----------------------------------------------------------------------------------
def wav(channels, width, rate, frames):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(bytes((i * 37) & 0xFF for i in range(frames * channels * width)))
    return out.getvalue()


put("sound_wav", "mono16.wav", wav(1, 2, 22050, 32))
put("sound_wav", "stereo8.wav", wav(2, 1, 11025, 16))
with tempfile.TemporaryDirectory() as t:
    raw = os.path.join(t, "tone.wav")
    with open(raw, "wb") as f:
        f.write(wav(1, 2, 8000, 400))
    for channels in (1, 2):
        src = raw
        if channels == 2:
            src = os.path.join(t, "stereo.wav")
            with open(src, "wb") as f:
                f.write(wav(2, 2, 8000, 200))
        dst = os.path.join(t, "tone%d.ogg" % channels)
        subprocess.run(["oggenc", "-Q", "-q", "-1", "-s", str(channels), "-o", dst, src], check=True)
        for target in ("sound_ogg_sample", "sound_ogg_stream"):
            put(target, "tone%d.ogg" % channels, open(dst, "rb").read())
    # Chained files, a part after the other: of the same format, which plays on, and of another,
    # where the sound ends.
    tone = {c: open(os.path.join(t, "tone%d.ogg" % c), "rb").read() for c in (1, 2)}
    other = os.path.join(t, "again1.ogg")
    subprocess.run(["oggenc", "-Q", "-q", "-1", "-s", "3", "-o", other, raw], check=True)
    for target in ("sound_ogg_sample", "sound_ogg_stream"):
        put(target, "chained_same.ogg", tone[1] + open(other, "rb").read())
        put(target, "chained_other.ogg", tone[1] + tone[2])

# --- the default data's text files --------------------------------------------------------------
def copy(target, path, name=None):
    put(target, name or os.path.basename(path), open(path, "rb").read())


for target, name in (("regions", "regions.txt"), ("connections", "connections.txt"),
                     ("players", "playerinfo.txt"), ("units", "units_info.txt"), ("cards", "cards_info.txt"),
                     ("events", "event_info.txt"), ("map_preview", "preview.txt")):
    for m in ("map0", "map1"):
        copy(target, os.path.join(data, "QuickBattle", m, name), m + "_" + name)
copy("drawing", os.path.join(data, "QuickBattle", "map0", "1024x768", "drawing.svg"))
copy("campaign_drawing", os.path.join(data, "Campaign", "drawing.svg"))
copy("campaign_map_preview", os.path.join(data, "Campaign", "menu0_map0", "preview.txt"))
copy("options", os.path.join(data, "options.txt"))
copy("msgbox", os.path.join(data, "msgbox.txt"))
put("options", "every_key.txt", cr("fullscreen:TRUE", "power0:3", "power1:-2", "width:800", "height:600",
                                   "splash_delay:1.5", "renderer:DIRECTX", "msgbox:FALSE", "multistatusbar:TRUE",
                                   "timeover:45000", "teams:TRUE", "msgbox_enough_unit:FALSE", "sound_on:FALSE"))
put("map_settings", "levels.txt", cr("Name:Map", "nbPlayers:3", "Active:true", "InitRes:Highest",
                                     "UnitStrength:Weak", "RegRes:High"))
put("campaign_preview", "progress.txt", cr("current_map:1", "max_map:2"))
# The regions' drawing made small: two regions, a background and a foreground.
put("drawing", "two_regions.svg", (
    '<?xml version="1.0"?><svg xmlns:xlink="http://www.w3.org/1999/xlink">'
    '<g id="map"><image id="background" xlink:href="background.png"/>'
    '<image id="foreground" xlink:href="foreground.png"/></g>'
    '<g id="layer0" transform="translate(5,6)"><image id="grey_0" x="0" y="0" xlink:href="grey_0.png"/>'
    '<image id="outline_0" xlink:href="outline_0.png"/><path id="region_0" d="M 0,0 L 20,0 L 20,20 z M 10,10"/></g>'
    '<g id="layer1"><path id="region_1" d="m 30,0 l 20,0 0,20 -20,0 z m 10,10"/></g></svg>').encode())

# --- a save of map 0, from a run of a built target ----------------------------------------------
runner = os.path.join(build, "fuzz", "fuzz_save_preview")
if not os.path.exists(runner):
    sys.exit("fuzz_seeds: build the fuzz preset first (%s is missing)" % runner)
with tempfile.TemporaryDirectory() as t:
    env = dict(os.environ, KELVARN_FUZZ_TMP=t, KELVARN_FUZZ_KEEP="1", KELVARN_TEST_DATA=data)
    empty = os.path.join(t, "empty")
    os.mkdir(empty)
    subprocess.run([runner, "-runs=0", empty], env=env, check=True, capture_output=True)
    save = glob.glob(os.path.join(t, "kelvarn-fuzz-*", "game", "save", "QuickBattle", "save0"))[0]
    for target, name in (("save_units", "units.txt"), ("save_unit_types", "units_info.txt"),
                         ("save_units_to_be_added", "units_to_be_added.txt"), ("save_cards", "cards.txt"),
                         ("save_card_kinds", "cards_info.txt"), ("save_cards_to_be_added", "cards_to_be_added.txt"),
                         ("save_current_regions", "current_regions.txt"), ("save_regions", "regions.txt"),
                         ("save_players", "currents_players.txt"), ("save_colors", "colors.txt"),
                         ("save_turn", "current_turn.txt"), ("save_events", "current_events.txt"),
                         ("save_reinforcements", "current_reinforcements.txt")):
        copy(target, os.path.join(save, name), "save0_" + name)
    # The preview is read before the save is made again: this run's own preview is the seed.
put("save_preview", "preview.txt", cr("CurrentMap:0", "Name:Map 0", "NickName:fuzz", "nbPlayers:2", "Active:true",
                                      "SaveTime:Tuesday 15 December 2026 - 9:5:3", "InitRes:High",
                                      "UnitStrength:Weak", "RegRes:High", "---"))
put("save_units", "stacks.txt", cr("nbUnitsAvailable:3", "---", "id:0", "amount:5", "type:0", "---",
                                   "id:1", "killed:true", "---", "id:2", "amount:2", "type:1", "---"))
put("save_cards", "instances.txt", cr("nbCardsAvailable:2", "---", "id:0", "amount:1", "type:0", "---",
                                      "id:1", "used:true", "---"))
put("save_current_regions", "with_stacks.txt", cr("Region:0", "Player:0", "Units:0,2,", "Cards:0,", "---",
                                                  "Region:1", "Player:1", "Units:", "---"))
put("save_units_to_be_added", "lists.txt", cr("Player:0", "Units:0,1,", "---", "Player:1", "Units:2,", "---"))
put("save_cards_to_be_added", "lists.txt", cr("Player:0", "Cards:0,", "---", "Player:1", "Cards:1,", "---"))
put("save_reinforcements", "one.txt", cr("id:0", "player:0", "region:1", "Applied:0", "Where:REGION", "type:UNITS",
                                         "Units:0,1,", "resources_amount:0,0,0,", "Cards:0,", "---"))

# --- the whole-game targets: framed folders, written by the targets themselves ----------------------
# play_map: the quick battle maps as the data gives them (and the fixture game's map); play_save:
# saves of their games at several stages, played as the target plays an input, and the fixture save.
for target in ("play_map", "play_save"):
    runner = os.path.join(build, "fuzz", "fuzz_" + target)
    folder = os.path.join(corpus, target)
    shutil.rmtree(folder, ignore_errors=True)
    with tempfile.TemporaryDirectory() as t:
        empty = os.path.join(t, "empty")
        os.mkdir(empty)
        env = dict(os.environ, KELVARN_FUZZ_TMP=t, KELVARN_FUZZ_SEEDS=folder, KELVARN_TEST_DATA=data)
        subprocess.run([runner, "-runs=0", empty], env=env, check=True, capture_output=True)
print("fuzz_seeds: corpus written to", corpus)
