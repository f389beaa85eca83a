"""The look of a map: the parchment background with sea, coasts, borders, mountains,
forests, names, sea routes and compass, and the per-region grey and outline pictures."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import geometry
from mapbuild_consts import FOREST, MOUNTAIN
from common import INK, INK_SOFT, PARCHMENT, SEA, SEA_DEEP, fbm, font, parchment, text_size


def _blur(arr, radius):
    img = Image.fromarray(np.clip(arr * 255, 0, 255).astype(np.uint8), "L")
    return np.asarray(img.filter(ImageFilter.GaussianBlur(radius)), np.float32) / 255.0


def _blur_f(arr, radius, scale):
    img = Image.fromarray(np.clip(arr / scale * 255, 0, 255).astype(np.uint8), "L")
    return np.asarray(img.filter(ImageFilter.GaussianBlur(radius)), np.float32) / 255.0 * scale


def background(geo, seed, title=None):
    """The map's background picture (RGB) at the geometry's own size."""
    labels = geo.labels
    h, w = labels.shape
    land = labels >= 0
    base = np.asarray(parchment(w, h, seed, vignette=0.45), np.float32)

    # sea: blue-green wash, stronger along the coasts, with ripple lines following them
    sea_lab = np.where(land, 0, 1).astype(np.int32)
    sea_dist = geometry.inner_distance(sea_lab, max_d=60).astype(np.float32)
    sea_dist[land] = 0
    near = np.exp(-sea_dist / 30.0)
    wave = fbm(w, h, seed + 5, base_cell=64, octaves=3)
    sea_rgb = (np.array(SEA_DEEP, np.float32) * (1 - near[..., None]) +
               np.array(SEA, np.float32) * near[..., None])
    sea_rgb = base * 0.35 + sea_rgb * 0.65 + (wave[..., None] - 0.5) * 14
    smooth = _blur_f(sea_dist, 1.6, 64.0)
    ripples = np.zeros((h, w), np.float32)
    for d, strength in [(5, 0.55), (10, 0.42), (16, 0.30), (24, 0.18)]:
        ripples = np.maximum(ripples, np.clip(1 - np.abs(smooth - d) / 0.7, 0, 1) * strength)
    ripples[land] = 0
    rgb = np.where(land[..., None], base, sea_rgb)
    rgb = rgb * (1 - ripples[..., None]) + np.array(INK_SOFT, np.float32) * ripples[..., None]

    # land: gentle terrain colour, darker rim along the coast
    terrain = geo.terrain
    greens = np.array((196, 198, 140), np.float32)
    browns = np.array((205, 176, 128), np.float32)
    t_low = np.clip((0.35 - terrain) * 3, 0, 1)[..., None] * 0.45
    t_high = np.clip((terrain - 0.65) * 3, 0, 1)[..., None] * 0.45
    land_rgb = rgb * (1 - t_low - t_high) + greens * t_low + browns * t_high
    coast_shade = np.exp(-geo.dist.astype(np.float32) / 3.0) * land
    land_rgb = land_rgb * (1 - 0.18 * coast_shade[..., None])
    rgb = np.where(land[..., None], land_rgb, rgb)

    # region borders: a fine ink line with a soft band; coast: a firm ink line
    right = geometry.shift(labels, 0, -1, -999)
    down = geometry.shift(labels, -1, 0, -999)
    inner_border = land & (((right != labels) & (right >= 0)) | ((down != labels) & (down >= 0)))
    band = _blur(inner_border.astype(np.float32), 1.8) * 0.9
    coast = land & geometry.boundary(np.where(land, 0, -1))
    coast_thick = _blur(coast.astype(np.float32), 0.7)
    coast_thick = np.clip(coast_thick * 2.2, 0, 1)
    ink = np.array(INK, np.float32)
    a = np.clip(np.maximum(inner_border * 0.75, band * 0.35), 0, 1)
    rgb = rgb * (1 - a[..., None]) + ink * a[..., None]
    rgb = rgb * (1 - coast_thick[..., None] * 0.9) + ink * coast_thick[..., None] * 0.9
    img = Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB")

    d = ImageDraw.Draw(img, "RGBA")
    _sea_routes(d, geo)
    _decorations(d, geo, seed)
    _names(d, geo)
    if title:
        _cartouche(img, geo, sea_dist, title)
    _compass(d, geo, sea_dist)
    # neat line around the sheet
    d.rectangle((2, 2, w - 3, h - 3), outline=INK + (255,), width=2)
    d.rectangle((7, 7, w - 8, h - 8), outline=INK + (160,), width=1)
    return img


def _dashed(d, p, q, dash=7, gap=5, width=2, colour=INK + (220,)):
    (x0, y0), (x1, y1) = p, q
    length = math.hypot(x1 - x0, y1 - y0)
    if length < 1:
        return
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    t = 0.0
    while t < length:
        e = min(length, t + dash)
        d.line((x0 + ux * t, y0 + uy * t, x0 + ux * e, y0 + uy * e), fill=colour, width=width)
        t = e + gap


def _sea_routes(d, geo):
    for a, b, pa, pb in geo.routes:
        _dashed(d, pa, pb)
        for (x, y) in (pa, pb):
            d.ellipse((x - 3, y - 3, x + 3, y + 3), fill=INK + (230,))


def _mountain(d, x, y, s):
    peak = (x, y - s)
    left, right = (x - s * 0.85, y), (x + s * 0.85, y)
    d.polygon([peak, left, right], fill=(226, 206, 160, 255))
    d.polygon([peak, (x + s * 0.1, y), right], fill=(150, 118, 78, 200))
    for k in range(1, 4):
        t = k / 4.0
        d.line((x + s * 0.1 + (s * 0.75) * t * 0.4, y - s * (1 - t) * 0.8,
                x + s * 0.85 * t, y), fill=INK + (120,), width=1)
    d.line([left, peak, right], fill=INK + (255,), width=1)


def _tree(d, x, y, s):
    d.line((x, y, x, y - s * 0.5), fill=INK + (220,), width=1)
    d.ellipse((x - s * 0.45, y - s * 1.25, x + s * 0.45, y - s * 0.4),
              fill=(128, 142, 84, 255), outline=INK + (230,))


def _decorations(d, geo, seed):
    rng = np.random.default_rng(seed + 404)
    h, w = geo.labels.shape
    forest = geo.forest
    items = []
    step = max(14, int(22 * w / 1024))
    for gy in range(0, h, step):
        for gx in range(0, w, step):
            x = int(gx + rng.integers(0, step))
            y = int(gy + rng.integers(0, step))
            if x >= w or y >= h:
                continue
            r = geo.labels[y, x]
            if r < 0 or geo.dist[y, x] < 9:
                continue
            if geo.keep_clear(r, x, y):
                continue
            if geo.terrain[y, x] > MOUNTAIN:
                size = 9 + 9 * (geo.terrain[y, x] - MOUNTAIN) / (1 - MOUNTAIN)
                items.append((y, "m", x, int(size * w / 1024)))
            elif forest[y, x] > FOREST:
                for k in range(int(rng.integers(2, 5))):
                    tx = x + int(rng.integers(-7, 8))
                    ty = y + int(rng.integers(-5, 6))
                    if 0 <= tx < w and 0 <= ty < h and geo.labels[ty, tx] == r and \
                            geo.dist[ty, tx] > 6:
                        items.append((ty, "t", tx, 9))
    for y, kind, x, s in sorted(items):
        if kind == "m":
            _mountain(d, x, y, s)
        else:
            _tree(d, x, y, s)


def _names(d, geo):
    for reg in geo.regions:
        if not reg.label_box:
            continue
        x, y, size = reg.label_box
        fnt = font("serif-italic", size)
        d.text((x, y), reg.name, font=fnt, fill=(70, 44, 24, 235), anchor="mm",
               stroke_width=2, stroke_fill=(240, 226, 190, 150))


def _compass(d, geo, sea_dist):
    h, w = geo.labels.shape
    sd = sea_dist.copy()
    sd[: int(h * 0.1)] = 0
    sd[int(h * 0.82):] = 0
    sd[:, int(w * 0.78):] = 0
    if geo.title_box:
        x0, y0, x1, y1 = geo.title_box
        sd[max(0, y0 - 70):y1 + 70, max(0, x0 - 70):x1 + 70] = 0
    y, x = np.unravel_index(int(np.argmax(sd)), sd.shape)
    r = min(float(sd[y, x]) * 0.9, 56.0 * w / 1024)
    if r < 22 * w / 1024:
        return
    cx, cy = float(x), float(y)
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=INK + (200,), width=1)
    d.ellipse((cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8), outline=INK + (140,))
    for k in range(8):
        ang = k * math.pi / 4
        length = r * (1.0 if k % 2 == 0 else 0.6)
        tip = (cx + math.sin(ang) * length, cy - math.cos(ang) * length)
        side1 = (cx + math.sin(ang + math.pi / 2) * r * 0.13, cy - math.cos(ang + math.pi / 2) * r * 0.13)
        side2 = (cx + math.sin(ang - math.pi / 2) * r * 0.13, cy - math.cos(ang - math.pi / 2) * r * 0.13)
        d.polygon([tip, side1, (cx, cy)], fill=INK + (230,))
        d.polygon([tip, side2, (cx, cy)], fill=(236, 220, 180, 255), outline=INK + (230,))
    fnt = font("title-bold", max(10, int(r * 0.35)))
    d.text((cx, cy - r - 2), "N", font=fnt, fill=INK + (255,), anchor="mb")


def _cartouche(img, geo, sea_dist, title):
    """The map's title on a scroll in the largest stretch of open sea along the bottom."""
    h, w = geo.labels.shape
    fnt = font("title-italic", int(26 * w / 1024))
    tw, th = text_size(fnt, title)
    bw, bh = tw + int(40 * w / 1024), th + int(22 * w / 1024)
    best = None
    for y in range(int(h * 0.07), int(h * 0.84) - bh, 6):
        for x in range(int(w * 0.02), int(w * 0.78) - bw, 6):
            if (geo.labels[y:y + bh, x:x + bw] >= 0).any():
                continue
            score = float(sea_dist[y:y + bh:4, x:x + bw:4].min())
            if best is None or score > best[0]:
                best = (score, x, y)
    if best is None or best[0] < 6:
        return
    _, x, y = best
    geo.title_box = (x, y, x + bw, y + bh)
    d = ImageDraw.Draw(img, "RGBA")
    d.rounded_rectangle((x, y, x + bw, y + bh), 6, fill=(240, 226, 188, 235),
                        outline=INK + (255,), width=2)
    d.rounded_rectangle((x + 4, y + 4, x + bw - 4, y + bh - 4), 4, outline=INK + (120,))
    d.text((x + bw / 2, y + bh / 2), title, font=fnt, fill=INK + (255,), anchor="mm")


def region_pictures(geo, r):
    """(grey, outline, (x, y)) of region r: white pictures cropped to the region.

    The grey picture is a wash that the game tints with the owner's colour, stronger in a
    band along the border as on hand-coloured maps; the outline is an ink rim."""
    x0, y0, x1, y1 = geo.regions[r].bbox
    sub = geo.labels[y0:y1, x0:x1] == r
    dist = geo.dist[y0:y1, x0:x1].astype(np.float32)
    band = np.clip(1.0 - (dist - 1.0) / 7.0, 0, 1)
    alpha = np.where(sub, 150 + 105 * band, 0).astype(np.uint8)
    grey = np.zeros(sub.shape + (4,), np.uint8)
    grey[..., :3] = 255
    grey[..., 3] = alpha
    rim = np.where(sub & (dist <= 2), 255, 0).astype(np.uint8)
    outline = np.zeros(sub.shape + (4,), np.uint8)
    outline[..., 0], outline[..., 1], outline[..., 2] = INK
    outline[..., 3] = rim
    return (Image.fromarray(grey, "RGBA"), Image.fromarray(outline, "RGBA"), (x0, y0))
