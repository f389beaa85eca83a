"""Reading the X screen in the tests of the game program under Wine.

The screen is read either from the framebuffer file Xvfb keeps with -fbdir (XWD, read live through
mmap, so samples are cheap and frequent) or, when no such file exists, with `xwd -root`.
"""
import mmap
import struct
import subprocess

import numpy as np


def xwd_pixels(buf):
    """Returns an (h, w, n) uint8 view of an XWD image with TrueColor/DirectColor pixels of 3 or 4
    bytes and the indices of its red, green and blue bytes."""
    h = struct.unpack(">25I", bytes(buf[:100]))
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
    masks = h[14:17]
    # Xvfb's own file has 4-byte pixels; xwd may write packed 3-byte pixels in padded lines.
    size = bits_per_pixel // 8
    if size not in (3, 4) or width * size > bytes_per_line or masks != (0xFF0000, 0xFF00, 0xFF):
        raise ValueError("unsupported XWD layout (header %s)" % (h,))
    offset = header_size + ncolors * 12
    raw = np.frombuffer(buf, dtype=np.uint8, count=bytes_per_line * height, offset=offset)
    px = raw.reshape(height, bytes_per_line)[:, : width * size].reshape(height, width, size)
    if byte_order == 0:
        return px, [2, 1, 0]
    return px, ([1, 2, 3] if size == 4 else [0, 1, 2])


class Screen:
    def __init__(self, fb_file, display):
        self.fb_file, self.display, self.map = fb_file, display, None
        if fb_file:
            f = open(fb_file, "rb")
            self.map = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
            f.close()

    def grab(self):
        if self.map is not None:
            return xwd_pixels(self.map)
        out = subprocess.run(["xwd", "-root", "-silent", "-display", self.display],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20).stdout
        return xwd_pixels(out)
