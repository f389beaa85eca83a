"""Raster geometry for maps: land masks, region partitions, components, outlines, distances.

Everything works on numpy arrays of the map's pixel grid (row = y, column = x)."""

import numpy as np

from common import GeneratorError, fbm

# ---------------------------------------------------------------- connected components


def components(mask):
    """4-connected components of a boolean mask: (labels, sizes); labels -1 outside."""
    h, w = mask.shape
    runs = []          # (row, x0, x1) half-open
    row_runs = []
    parent = []

    def find(a):
        while parent[a] != a:
            parent[a] = parent[parent[a]]
            a = parent[a]
        return a

    padded = np.zeros((h, w + 2), np.int8)
    padded[:, 1:-1] = mask
    diff = np.diff(padded, axis=1)
    prev = []
    for y in range(h):
        starts = np.nonzero(diff[y] == 1)[0]
        ends = np.nonzero(diff[y] == -1)[0]
        cur = []
        j = 0
        for x0, x1 in zip(starts.tolist(), ends.tolist()):
            idx = len(runs)
            runs.append((y, x0, x1))
            parent.append(idx)
            # overlap with runs of the previous row
            while j < len(prev) and runs[prev[j]][2] <= x0:
                j += 1
            k = j
            while k < len(prev) and runs[prev[k]][1] < x1:
                ra, rb = find(idx), find(prev[k])
                if ra != rb:
                    parent[max(ra, rb)] = min(ra, rb)
                k += 1
            cur.append(idx)
        row_runs.append(cur)
        prev = cur
    labels = np.full((h, w), -1, np.int32)
    roots = {}
    sizes = []
    for idx, (y, x0, x1) in enumerate(runs):
        r = find(idx)
        if r not in roots:
            roots[r] = len(roots)
            sizes.append(0)
        lab = roots[r]
        labels[y, x0:x1] = lab
        sizes[lab] += x1 - x0
    return labels, sizes


# ---------------------------------------------------------------- shifts and distances


def shift(a, dy, dx, fill):
    out = np.full_like(a, fill)
    h, w = a.shape
    if abs(dy) >= h or abs(dx) >= w:
        return out
    ys, yd = (slice(0, h - dy), slice(dy, h)) if dy >= 0 else (slice(-dy, h), slice(0, h + dy))
    xs, xd = (slice(0, w - dx), slice(dx, w)) if dx >= 0 else (slice(-dx, w), slice(0, w + dx))
    out[yd, xd] = a[ys, xs]
    return out


def inner_distance(labels, max_d=80):
    """For each pixel, about how far (in pixels) the nearest pixel of another label is:
    alternate 4- and 8-neighbour erosions, so the distance is close to Euclidean."""
    same = np.ones(labels.shape, bool)
    dist = np.zeros(labels.shape, np.int16)
    alive = np.ones(labels.shape, bool)
    n4 = [(0, 1), (0, -1), (1, 0), (-1, 0)]
    n8 = n4 + [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    for d in range(1, max_d + 1):
        nb = n8 if d % 3 == 0 else n4
        nxt = alive.copy()
        for dy, dx in nb:
            nxt &= shift(alive, dy, dx, False) & (shift(labels, dy, dx, -999) == labels)
        if not nxt.any():
            break
        dist[nxt] = d
        alive = nxt
    del same
    return dist


def boundary(labels):
    """Pixels that have a 4-neighbour of another label (the image edge counts as other)."""
    b = np.zeros(labels.shape, bool)
    for dy, dx in [(0, 1), (0, -1), (1, 0), (-1, 0)]:
        b |= shift(labels, dy, dx, -999) != labels
    return b


# ---------------------------------------------------------------- land


def land_mask(width, height, blobs, seed, land_fraction, noise=0.55, margins=(30, 50, 30, 120),
              min_island=1800, min_lake=4000, separate=False):
    """Land from gaussian blobs plus fractal noise, thresholded to a share of the canvas.

    blobs: (cx, cy, rx, ry, weight) as fractions of the canvas; margins: left, top, right,
    bottom pixels kept as sea."""
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float32)
    u, v = xx / width, yy / height
    field = np.zeros((height, width), np.float32)
    parts = []
    for cx, cy, rx, ry, wgt in blobs:
        part = wgt * np.exp(-(((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2))
        parts.append(part)
        field += part
    n = fbm(width, height, seed, base_cell=128, octaves=6, persistence=0.6)
    field += noise * 0.5 * (n - n.mean()) / (n.std() + 1e-6)
    left, top, right, bottom = margins
    edge = np.minimum.reduce([xx - left, width - right - xx, yy - top, height - bottom - yy])
    ramp = np.clip(edge / 190.0, 0, 1)
    ramp = ramp * (2 - ramp)
    field = field * ramp - (1 - ramp) * 0.6 - (edge < 0) * 5
    if separate and len(parts) > 1:
        # every blob its own island: sea wherever two blobs weigh about the same
        stack = np.sort(np.stack(parts), axis=0)
        ratio = stack[-2] / (stack[-1] + 1e-6)
        wobble = fbm(width, height, seed + 3, base_cell=64, octaves=3)
        ratio = ratio + 0.5 * (wobble - 0.5)
        field = field - 4.0 * np.clip((ratio - 0.45) / 0.2, 0, 1)
    thr = np.quantile(field, 1 - land_fraction)
    land = field > thr
    # drop small islands, fill small lakes
    lab, sizes = components(land)
    for i, s in enumerate(sizes):
        if s < min_island:
            land[lab == i] = False
    sea_lab, sea_sizes = components(~land)
    border_ids = set(np.unique(np.concatenate([sea_lab[0], sea_lab[-1], sea_lab[:, 0],
                                                sea_lab[:, -1]])).tolist())
    for i, s in enumerate(sea_sizes):
        if i not in border_ids and s < min_lake:
            land[sea_lab == i] = True
    return land


# ---------------------------------------------------------------- partition


def partition(land, counts, seed, warp=16.0, iterations=6):
    """Split the land into regions: seeded, relaxed Voronoi cells inside each landmass with
    noise-warped borders. counts: regions wanted per landmass, largest landmass first.
    Returns the label map (-1 sea) and the landmass label map."""
    h, w = land.shape
    mass, sizes = components(land)
    order = sorted(range(len(sizes)), key=lambda i: -sizes[i])
    if len(counts) > len(order):
        raise GeneratorError("map wants %d landmasses, the land has %d"
                             % (len(counts), len(order)))
    rng = np.random.default_rng(seed)
    wx = (fbm(w, h, seed + 11, base_cell=64, octaves=4) - 0.5) * 2 * warp
    wy = (fbm(w, h, seed + 12, base_cell=64, octaves=4) - 0.5) * 2 * warp
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    px, py = xx + wx, yy + wy
    labels = np.full((h, w), -1, np.int32)
    next_id = 0
    for rank, m in enumerate(order):
        inside = mass == m
        n = counts[rank] if rank < len(counts) else 0
        if n == 0:
            land[inside] = False          # landmasses without regions become sea
            mass[inside] = -1
            continue
        ys, xs = np.nonzero(inside)
        pick = rng.choice(len(ys), size=n, replace=False)
        seeds = np.stack([xs[pick], ys[pick]], axis=1).astype(np.float32)
        qx, qy = px[inside], py[inside]
        for it in range(iterations + 1):
            best = np.full(qx.shape, np.inf, np.float32)
            arg = np.zeros(qx.shape, np.int32)
            for k in range(n):
                d = (qx - seeds[k, 0]) ** 2 + (qy - seeds[k, 1]) ** 2
                better = d < best
                best[better] = d[better]
                arg[better] = k
            if it == iterations:
                break
            for k in range(n):
                sel = arg == k
                if sel.any():
                    seeds[k] = (xs[sel].mean(), ys[sel].mean())
        labels[inside] = arg + next_id
        next_id += n
    labels = _clean_fragments(labels)
    return labels, mass


def _clean_fragments(labels):
    """Every region keeps only its largest piece; other pieces join the neighbour that
    surrounds them most."""
    for _ in range(3):
        changed = False
        for r in range(labels.max() + 1):
            m = labels == r
            if not m.any():
                continue
            ys, xs = np.nonzero(m)
            y0, y1, x0, x1 = ys.min(), ys.max() + 1, xs.min(), xs.max() + 1
            sub = labels[max(0, y0 - 1):y1 + 1, max(0, x0 - 1):x1 + 1]
            comp, sizes = components(sub == r)
            if len(sizes) <= 1:
                continue
            keep = int(np.argmax(sizes))
            for c in range(len(sizes)):
                if c == keep:
                    continue
                piece = comp == c
                ring = np.zeros_like(piece)
                for dy, dx in [(0, 1), (0, -1), (1, 0), (-1, 0)]:
                    ring |= shift(piece, dy, dx, False)
                ring &= ~piece
                nb = sub[ring]
                nb = nb[(nb >= 0) & (nb != r)]
                if nb.size:
                    sub[piece] = np.bincount(nb).argmax()
                else:
                    sub[piece] = -1
                changed = True
        if not changed:
            break
    return labels


def renumber(labels, order):
    """Relabel regions so that region order[i] becomes i."""
    out = np.full_like(labels, -1)
    for new, old in enumerate(order):
        out[labels == old] = new
    return out


# ---------------------------------------------------------------- outlines


def trace_outline(mask):
    """The outer boundary of the single 4-connected shape in mask, as pixel-corner points
    (x, y), walked clockwise on screen (interior on the right)."""
    ys, xs = np.nonzero(mask)
    if ys.size == 0:
        return []
    y0 = ys.min()
    x0 = xs[ys == y0].min()
    h, w = mask.shape

    def inside(x, y):
        return 0 <= x < w and 0 <= y < h and mask[y, x]

    # directions: 0 E, 1 S, 2 W, 3 N; (dx, dy)
    dirs = [(1, 0), (0, 1), (-1, 0), (0, -1)]
    cx, cy, d = x0, y0, 0
    pts = [(cx, cy)]
    start = (cx, cy, d)
    guard = 0
    while True:
        cx += dirs[d][0]
        cy += dirs[d][1]
        # pixels ahead-left and ahead-right of the corner for each heading
        if d == 0:
            left, right = inside(cx, cy - 1), inside(cx, cy)
        elif d == 1:
            left, right = inside(cx, cy), inside(cx - 1, cy)
        elif d == 2:
            left, right = inside(cx - 1, cy), inside(cx - 1, cy - 1)
        else:
            left, right = inside(cx - 1, cy - 1), inside(cx, cy - 1)
        if not right:
            nd = (d + 1) % 4
        elif left:
            nd = (d + 3) % 4
        else:
            nd = d
        if nd != d:
            pts.append((cx, cy))
        d = nd
        if (cx, cy, d) == start:
            break
        guard += 1
        if guard > 4 * mask.size:
            raise GeneratorError("outline trace did not close")
    if pts[-1] == pts[0]:
        pts.pop()
    return pts


def simplify(points, eps):
    """Douglas-Peucker on a closed polygon."""
    if len(points) < 4:
        return points
    pts = np.asarray(points, np.float64)
    # split at the point farthest from the first
    far = int(np.argmax(((pts - pts[0]) ** 2).sum(axis=1)))

    def dp(seq):
        if len(seq) < 3:
            return list(seq)
        a, b = seq[0], seq[-1]
        ab = b - a
        n = np.hypot(ab[0], ab[1])
        rest = seq[1:-1]
        if n == 0:
            dist = np.hypot(*(rest - a).T)
        else:
            dist = np.abs(ab[0] * (rest[:, 1] - a[1]) - ab[1] * (rest[:, 0] - a[0])) / n
        i = int(np.argmax(dist))
        if dist[i] > eps:
            left = dp(seq[:i + 2])
            right = dp(seq[i + 1:])
            return left[:-1] + right
        return [a, b]

    first = dp(pts[:far + 1])
    second = dp(np.vstack([pts[far:], pts[:1]]))
    out = first[:-1] + second[:-1]
    return [(int(round(p[0])), int(round(p[1]))) for p in out]


def region_shapes(labels, r, eps=1.2):
    """The polygons of region r: its outline and the holes in it (other regions or lakes it
    surrounds). Returns (outline, [holes], bbox)."""
    m = labels == r
    ys, xs = np.nonzero(m)
    if ys.size == 0:
        raise GeneratorError("region %d has no pixels" % r)
    y0, y1, x0, x1 = ys.min(), ys.max() + 1, xs.min(), xs.max() + 1
    sub = np.zeros((y1 - y0 + 2, x1 - x0 + 2), bool)
    sub[1:-1, 1:-1] = m[y0:y1, x0:x1]
    outline = [(x + x0 - 1, y + y0 - 1) for x, y in simplify(trace_outline(sub), eps)]
    holes = []
    comp, sizes = components(~sub)
    outer = comp[0, 0]
    for c, s in enumerate(sizes):
        if c == outer or s < 12:
            continue
        hole = [(x + x0 - 1, y + y0 - 1) for x, y in simplify(trace_outline(comp == c), eps)]
        if len(hole) >= 3:
            holes.append(hole)
    return outline, holes, (int(x0), int(y0), int(x1), int(y1))


def point_in_polygon(poly, x, y):
    inside = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xi = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < xi:
                inside = not inside
    return inside


# ---------------------------------------------------------------- adjacency


def adjacency(labels, min_contact=6):
    """Pairs of regions sharing a border of at least min_contact pixel edges."""
    counts = {}
    for dy, dx in [(0, 1), (1, 0)]:
        a = labels[:labels.shape[0] - dy, :labels.shape[1] - dx]
        b = labels[dy:, dx:]
        sel = (a != b) & (a >= 0) & (b >= 0)
        pa, pb = a[sel], b[sel]
        lo, hi = np.minimum(pa, pb), np.maximum(pa, pb)
        keys, cnt = np.unique(lo.astype(np.int64) * 1000 + hi, return_counts=True)
        for k, c in zip(keys.tolist(), cnt.tolist()):
            counts[(k // 1000, k % 1000)] = counts.get((k // 1000, k % 1000), 0) + c
    return sorted(p for p, c in counts.items() if c >= min_contact)


def coast_points(labels, r, step=3):
    """Pixels of region r that touch the sea, sub-sampled."""
    m = labels == r
    sea = labels < 0
    touch = np.zeros_like(m)
    for dy, dx in [(0, 1), (0, -1), (1, 0), (-1, 0)]:
        touch |= shift(sea, dy, dx, False)
    ys, xs = np.nonzero(m & touch)
    pts = np.stack([xs, ys], axis=1)
    return pts[::step]


def closest_pair(pa, pb):
    """Closest points of two point sets: (distance, point a, point b)."""
    best = (np.inf, None, None)
    for i in range(0, len(pa), 512):
        chunk = pa[i:i + 512].astype(np.float32)
        d = ((chunk[:, None, :] - pb[None, :, :].astype(np.float32)) ** 2).sum(axis=2)
        j = np.unravel_index(np.argmin(d), d.shape)
        if d[j] < best[0]:
            best = (float(d[j]), tuple(chunk[j[0]].astype(int)), tuple(pb[j[1]]))
    return (best[0] ** 0.5, best[1], best[2])
