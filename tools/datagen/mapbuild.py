"""Builds a map's geometry (regions, anchors, connections, sea routes) and writes its
drawing folders: drawing.svg with the background and the per-region pictures."""

import math
from xml.sax.saxutils import quoteattr

import numpy as np
from PIL import Image

import geometry
import mapart
from common import GeneratorError, fbm, font, text_size
from mapbuild_consts import FOREST, MOUNTAIN

BASE_W, BASE_H = 1024, 768
RESOLUTIONS = [(1024, 768), (800, 600)]


class Region:
    def __init__(self):
        self.name = ""
        self.outline = []
        self.holes = []
        self.bbox = (0, 0, 0, 0)
        self.anchor = (0, 0)
        self.label_box = None
        self.landmass = 0
        self.mountains = 0.0
        self.forest = 0.0
        self.coastal = False
        self.area = 0


class MapGeometry:
    def __init__(self, labels, terrain, forest):
        self.labels = labels
        self.terrain = terrain
        self.forest = forest
        self.dist = geometry.inner_distance(labels)
        self.regions = []
        self.links = []          # (a, b) region pairs that are connected, a < b
        self.routes = []         # (a, b, point a, point b) sea routes, also in links
        self.scale = 1.0
        self.title_box = None

    @property
    def size(self):
        return self.labels.shape[1], self.labels.shape[0]

    def keep_clear(self, r, x, y):
        """True where decorations would hide the region's icons or its name."""
        ax, ay = self.regions[r].anchor
        s = self.scale
        if ax - 44 * s < x < ax + 44 * s and ay - 50 * s < y < ay + 72 * s:
            return True
        box = self.regions[r].label_box
        if box:
            bx, by, size = box
            half = text_size(font("serif-italic", size), self.regions[r].name)[0] / 2 + 10
            if bx - half < x < bx + half and by - 12 < y < by + 16:
                return True
        return False

    def neighbours(self, r):
        out = []
        for a, b in self.links:
            if a == r:
                out.append(b)
            elif b == r:
                out.append(a)
        return sorted(out)


def _anchor(labels, dist, r, bbox, scale):
    x0, y0, x1, y1 = bbox
    m = labels[y0:y1, x0:x1] == r
    d = np.where(m, dist[y0:y1, x0:x1], 0).astype(np.float32)
    up, down = int(round(10 * scale)), int(round(42 * scale))
    score = np.minimum(geometry.shift(d, up, 0, 0), geometry.shift(d, -down, 0, 0))
    score = np.minimum(score, d)
    ys, xs = np.nonzero(m)
    cy, cx = ys.mean(), xs.mean()
    yy, xx = np.mgrid[0:m.shape[0], 0:m.shape[1]]
    score = score - 0.06 * np.hypot(yy - cy, xx - cx)
    score[~m] = -1e9
    y, x = np.unravel_index(int(np.argmax(score)), score.shape)
    return int(x + x0), int(y + y0)


def _ranks(a):
    """The values replaced by their rank, spread evenly over 0..1."""
    flat = a.ravel()
    out = np.empty(flat.size, np.float32)
    out[np.argsort(flat, kind="stable")] = np.linspace(0, 1, flat.size, dtype=np.float32)
    return out.reshape(a.shape)


def build(spec):
    """Geometry of a map at the base size from its spec (see content.MapSpec)."""
    w, h = BASE_W, BASE_H
    land = geometry.land_mask(w, h, spec.blobs, spec.seed, spec.land_fraction,
                              noise=spec.noise, separate=len(spec.counts) > 1)
    labels, mass = geometry.partition(land, spec.counts, spec.seed + 1, warp=spec.warp)
    n = int(labels.max()) + 1
    if n != sum(spec.counts):
        raise GeneratorError("%s: %d regions made, %d wanted" % (spec.title, n, sum(spec.counts)))
    terrain = _ranks(fbm(w, h, spec.seed + 21, base_cell=110, octaves=4))
    forest = _ranks(fbm(w, h, spec.seed + 22, base_cell=70, octaves=3))
    geo = MapGeometry(labels, terrain, forest)
    # order the regions north to south in bands, west to east within a band
    anchors = []
    for r in range(n):
        ys, xs = np.nonzero(labels == r)
        bbox = (int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1)
        anchors.append(_anchor(labels, geo.dist, r, bbox, 1.0))
    band = 150
    order = sorted(range(n), key=lambda r: (anchors[r][1] // band, anchors[r][0]))
    labels = geometry.renumber(labels, order)
    geo.labels = labels
    anchors = [anchors[r] for r in order]
    masses = []
    for k in range(n):
        reg = Region()
        reg.outline, reg.holes, reg.bbox = geometry.region_shapes(labels, k)
        reg.anchor = anchors[k]
        m = labels == k
        reg.area = int(m.sum())
        reg.landmass = int(mass[reg.anchor[1], reg.anchor[0]])
        reg.mountains = float((terrain[m] > MOUNTAIN).mean())
        reg.forest = float(((forest[m] > FOREST) & (terrain[m] <= MOUNTAIN)).mean())
        geo.regions.append(reg)
        masses.append(reg.landmass)
    for k in range(n):
        ring = geometry.coast_points(labels, k, step=1)
        geo.regions[k].coastal = len(ring) > 20
    geo.links = geometry.adjacency(labels)
    _sea_routes(geo, masses)
    for k, reg in enumerate(geo.regions):
        reg.name = spec.region_names[k]
    _label_boxes(geo)
    return geo


def _sea_routes(geo, masses):
    """Join the landmasses: the closest region pair of every landmass pair forms a spanning
    tree, and every strait narrower than 46 pixels is a route too."""
    n = len(geo.regions)
    coasts = [geometry.coast_points(geo.labels, k) for k in range(n)]
    cand = {}
    for a in range(n):
        for b in range(a + 1, n):
            if masses[a] == masses[b] or len(coasts[a]) == 0 or len(coasts[b]) == 0:
                continue
            ba, bb = geo.regions[a].bbox, geo.regions[b].bbox
            gap = max(ba[0] - bb[2], bb[0] - ba[2], ba[1] - bb[3], bb[1] - ba[3], 0)
            if gap > 220:
                continue
            cand[(a, b)] = geometry.closest_pair(coasts[a], coasts[b])
    chosen = set()
    parent = {m: m for m in set(masses)}

    def find(m):
        while parent[m] != m:
            m = parent[m]
        return m
    for (a, b), (dist, pa, pb) in sorted(cand.items(), key=lambda kv: kv[1][0]):
        ra, rb = find(masses[a]), find(masses[b])
        if ra != rb:
            parent[ra] = rb
            chosen.add((a, b))
        elif dist < 46:
            chosen.add((a, b))
    if len({find(m) for m in set(masses)}) > 1:
        raise GeneratorError("landmasses too far apart to be joined by sea routes")
    for a, b in sorted(chosen):
        dist, pa, pb = cand[(a, b)]
        geo.routes.append((a, b, (int(pa[0]), int(pa[1])), (int(pb[0]), int(pb[1]))))
    geo.links = sorted(set(geo.links) | chosen)


def _label_boxes(geo):
    labels = geo.labels
    h, w = labels.shape
    for k, reg in enumerate(geo.regions):
        ax, ay = reg.anchor
        for size in (14, 12, 11, 10):
            fnt = font("serif-italic", size)
            tw, th = text_size(fnt, reg.name)
            placed = False
            for dy in (-31, -42, 80, 92):
                cx, cy = ax, ay + dy
                x0, x1 = int(cx - tw / 2 - 3), int(cx + tw / 2 + 3)
                y0, y1 = int(cy - th / 2 - 2), int(cy + th / 2 + 2)
                if x0 < 0 or y0 < 0 or x1 >= w or y1 >= h:
                    continue
                if (labels[y0:y1, x0:x1] == k).mean() > 0.9:
                    reg.label_box = (cx, cy, size)
                    placed = True
                    break
            if placed:
                break


def scaled(geo, width, height):
    """The same map at another size: regions from the resampled label map."""
    if (width, height) == geo.size:
        return geo
    s = width / geo.size[0]
    img = Image.fromarray((geo.labels + 1).astype(np.int32), "I")
    labels = np.asarray(img.resize((width, height), Image.Resampling.NEAREST), np.int32) - 1
    labels = geometry._clean_fragments(labels.copy())
    t = np.asarray(Image.fromarray((geo.terrain * 255).astype(np.uint8)).resize(
        (width, height), Image.Resampling.BILINEAR), np.float32) / 255
    f = np.asarray(Image.fromarray((geo.forest * 255).astype(np.uint8)).resize(
        (width, height), Image.Resampling.BILINEAR), np.float32) / 255
    out = MapGeometry(labels, t, f)
    out.scale = s
    out.links = list(geo.links)
    out.routes = [(a, b, (int(pa[0] * s), int(pa[1] * s)), (int(pb[0] * s), int(pb[1] * s)))
                  for a, b, pa, pb in geo.routes]
    for k, src in enumerate(geo.regions):
        reg = Region()
        reg.__dict__.update(src.__dict__)
        reg.outline, reg.holes, reg.bbox = geometry.region_shapes(labels, k)
        ax, ay = int(src.anchor[0] * s), int(src.anchor[1] * s)
        if labels[ay, ax] != k:
            ax, ay = _anchor(labels, out.dist, k, reg.bbox, s)
        reg.anchor = (ax, ay)
        reg.label_box = None
        out.regions.append(reg)
    return out


def _path_d(points, anchor):
    """Absolute M/L path through the points, ending in the anchor pair (no closing)."""
    parts = ["M %d,%d" % points[0]] + ["L %d,%d" % p for p in points[1:]]
    parts.append("L %d,%d" % anchor)
    return " ".join(parts)


def write_drawing(out, folder, geo, seed, title=None, background=None):
    """folder/drawing.svg, background.jpg and the region pictures. Returns the background."""
    w, h = geo.size
    bg = background if background is not None else mapart.background(geo, seed, title)
    out.write_jpg(folder + "/background.jpg", bg, quality=86)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" '
             'xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" height="%d" '
             'viewBox="0 0 %d %d">' % (w, h, w, h),
             ' <g id="map">',
             '  <image id="background" x="0" y="0" width="%d" height="%d" '
             'xlink:href="background.jpg"/>' % (w, h),
             ' </g>']
    for k, reg in enumerate(geo.regions):
        grey, outline, (x, y) = mapart.region_pictures(geo, k)
        gname, oname = "grey_%d.png" % k, "outline_%d.png" % k
        out.write_png(folder + "/" + gname, grey)
        out.write_png(folder + "/" + oname, outline)
        lines.append(' <g id="layer%d">' % k)
        lines.append('  <image id="grey_%d" x="%d" y="%d" width="%d" height="%d" '
                     'xlink:href=%s/>' % (k, x, y, grey.width, grey.height, quoteattr(gname)))
        lines.append('  <image id="outline_%d" x="%d" y="%d" width="%d" height="%d" '
                     'xlink:href=%s/>' % (k, x, y, grey.width, grey.height, quoteattr(oname)))
        for j, hole in enumerate(reg.holes):
            lines.append('  <path id="exclude_%d_%d" fill="none" d="%s"/>'
                         % (k, j, _path_d(hole, reg.anchor)))
        lines.append('  <path id="region_%d" fill="none" d="%s"/>'
                     % (k, _path_d(reg.outline, reg.anchor)))
        lines.append(' </g>')
    lines.append('</svg>')
    out.write_bytes(folder + "/drawing.svg", ("\n".join(lines) + "\n").encode("utf-8"))
    return bg
