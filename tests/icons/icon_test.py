#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The icons the icon painter draws at build time.

  icon_test.py pictures DIRECTORY SIZE...
      DIRECTORY/quadron-SIZE.png for each size, and DIRECTORY/quadron.svg
  icon_test.py maskable PAINTER SIZE...
      the maskable icons the icon painter PAINTER draws (--maskable) at each size
  icon_test.py window-icon DIRECTORY SIZE...
      the window's icon, as `xprop -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON` prints it
      on standard input, is the list of the pictures DIRECTORY/quadron-SIZE.png, in
      that order, each exactly

Every picture is two of the game's pieces, of four interlocking tiles each, come to rest
in a square of 3 x 3 cells inside a margin. What is checked, at every size:
  - the picture is crisp: each pixel fully opaque or fully transparent (a scaled or
    smoothed picture has pixels in between), and each opaque one a colour of the
    game's 16-colour palette;
  - no opaque pixel within size // 16 of an edge, and the pieces reach to within
    size // 8 of every edge, the same distance from left and right, top and bottom
    (to a pixel), so that it neither touches the edges nor shrinks into the middle;
  - two pieces: two regions of one colour each, in two of the colours of the game's
    pieces, of the same number of pixels, four times that of a tile (an exact
    interlock gives every tile the pitch's square), so that no tile has lost its stem
    and fallen apart, and the two pieces do not run into one;
  - no hole: every transparent pixel is reached from the edge, as the tiles leave no
    gap between them;
  - at least a third of the icon opaque: the pieces at every size cover 34-50 %;
  - from 48 px up, where the tiles are the renderer's own shape, clean: no pixel that
    stands out alone (each opaque pixel has at least two of its four neighbours in its
    own colour) and no dent of one pixel (no transparent pixel with three or four
    opaque neighbours). Scaled down to the pitch of a 48 or 64 px icon, the renderer's
    tile has spurs at the tips of its caps.
At 16 px, where the old icon was a smudge of 29 pixels, at least half the icon (128
pixels) opaque: the pieces there cover 128, eight capital-I tiles of 16 pixels.
A maskable icon (an installed web app's, which the system crops to a shape of its own):
the picture wholly opaque, black but for the pieces, which are as above and clean at
the app's sizes (192 px and up, where the safe zone holds tiles of the renderer's own
shape); the square centred, inside the circle of 80 % of the size that every mask
keeps, and reaching at least half of that circle's width across.
The scalable picture: well-formed XML, an <svg> with a square viewBox from 0 0, one
path a tile in palette colours along whole units, inside a 16th of the side, and filled
(nonzero) the paths neither overlap nor leave a hole, and cover the same area each.
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# The shared helpers, read without leaving compiled copies in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import png_reader  # noqa: E402

PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
}
PIECES = 2
TILES = 8  # four a piece
# The colours of the game's pieces: light green, light cyan, yellow, green, light
# magenta, light blue, light red.
PIECE_COLOURS = {0x55FF55, 0x55FFFF, 0xFFFF55, 0x00AA00, 0xFF55FF, 0x5555FF, 0xFF5555}
MARGIN_FRACTION = 16
SMALLEST = 16
SMALLEST_OPAQUE = 128  # half of the 16 x 16 pixels
OPAQUE_SHARE = 1 / 3
SAFE_ZONE = 0.8  # of the size: the diameter of the circle a maskable icon's pieces keep in
CLEAN_FROM = 48
SVG = "{http://www.w3.org/2000/svg}"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


# ---- Pictures ----

def read_png(path):
    """Width, height and rows of (red, green, blue, alpha) of an 8-bit RGBA PNG."""
    width, height, channels, rows = png_reader.read_png(path)
    if channels != 4:
        raise ValueError("%s is not RGBA" % path)
    return width, height, [[tuple(row[x * 4:x * 4 + 4]) for x in range(width)] for row in rows]


def regions(cells):
    """The 4-connected regions of a dict (x, y) -> value, as lists of points, by value."""
    seen, found = set(), []
    for start, value in cells.items():
        if start in seen:
            continue
        seen.add(start)
        todo, region = [start], []
        while todo:
            x, y = todo.pop()
            region.append((x, y))
            for neighbour in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if neighbour not in seen and cells.get(neighbour) == value:
                    seen.add(neighbour)
                    todo.append(neighbour)
        found.append((value, region))
    return found


def holes(opaque, width, height):
    """Transparent pixels that transparency from outside the picture cannot reach."""
    reached, todo = set(), [(-1, -1)]
    while todo:
        x, y = todo.pop()
        if (x, y) in reached or (x, y) in opaque or not (-1 <= x <= width and -1 <= y <= height):
            continue
        reached.add((x, y))
        todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    return width * height - len(opaque) - sum(1 for x, y in reached if 0 <= x < width and 0 <= y < height)


def check_pieces(name, tiles, width, height):
    """Checks a picture of (x, y) -> colour as two pieces of tiles without gaps."""
    found = regions(tiles)
    sizes = sorted(len(region) for _, region in found)
    colours = sorted(colour for colour, _ in found)
    check(len(found) == PIECES, "%s: %d regions of one colour, not %d pieces (of %s pixels)" % (name, len(found), PIECES, sizes))
    check(len(set(sizes)) == 1, "%s: pieces of different sizes: %s" % (name, sizes))
    check(len(set(colours)) == len(colours) and set(colours) <= PIECE_COLOURS,
          "%s: the pieces are %s, not two different colours of the game's pieces" % (name, ["#%06X" % c for c in colours]))
    enclosed = holes(tiles, width, height)
    check(enclosed == 0, "%s: %d transparent pixels enclosed by the tiles" % (name, enclosed))


def check_clean(name, tiles, width, height):
    """No pixel stands out alone from its colour, and no pixel is a dent of one."""
    def beside(x, y):
        return ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1))
    spurs = sorted(point for point, colour in tiles.items() if sum(tiles.get(q) == colour for q in beside(*point)) < 2)
    check(not spurs, "%s: %d pixels stand out alone, such as %s" % (name, len(spurs), spurs[:4]))
    dents = sorted((x, y) for x in range(width) for y in range(height)
                   if (x, y) not in tiles and sum(q in tiles for q in beside(x, y)) >= 3)
    check(not dents, "%s: %d dents of one pixel, such as %s" % (name, len(dents), dents[:4]))


def square_picture(directory, name, size):
    """The rows of DIRECTORY/NAME, a picture of SIZE x SIZE; None (told) otherwise."""
    try:
        width, height, rows = read_png("%s/%s" % (directory, name))
    except (OSError, ValueError) as error:
        check(False, "%s: %s" % (name, error))
        return None
    if not check((width, height) == (size, size), "%s: %d x %d" % (name, width, height)):
        return None
    return rows


def centred_margins(name, tiles, size):
    """How far the pieces keep from each edge; checked to be the same, to a pixel, left
    and right, top and bottom."""
    xs = [x for x, _ in tiles]
    ys = [y for _, y in tiles]
    margins = {"left": min(xs), "top": min(ys), "right": size - 1 - max(xs), "bottom": size - 1 - max(ys)}
    check(abs(margins["left"] - margins["right"]) <= 1 and abs(margins["top"] - margins["bottom"]) <= 1,
          "%s: off centre, margins %s" % (name, margins))
    return margins


def check_picture(directory, size):
    name = "quadron-%d.png" % size
    rows = square_picture(directory, name, size)
    if rows is None:
        return
    tiles = {}
    for y, row in enumerate(rows):
        for x, (red, green, blue, alpha) in enumerate(row):
            if not check(alpha in (0, 255), "%s: pixel (%d, %d) is partly transparent (%d)" % (name, x, y, alpha)):
                return
            if alpha == 0:
                continue
            colour = red << 16 | green << 8 | blue
            if not check(colour in PALETTE, "%s: pixel (%d, %d) is #%06X, no palette colour" % (name, x, y, colour)):
                return
            tiles[(x, y)] = colour
    if not check(tiles, "%s: no opaque pixel" % name):
        return
    margins = centred_margins(name, tiles, size)
    least, most = size // MARGIN_FRACTION, size // 8
    for side, margin in margins.items():
        check(margin >= least, "%s: opaque pixels %d from the %s edge, within the margin of %d" % (name, margin, side, least))
        check(margin <= most, "%s: the pieces keep %d from the %s edge, more than %d" % (name, margin, side, most))
    check(len(tiles) >= OPAQUE_SHARE * size * size,
          "%s: %d opaque pixels, less than a third of the icon" % (name, len(tiles)))
    if size == SMALLEST:
        check(len(tiles) >= SMALLEST_OPAQUE, "%s: %d opaque pixels, fewer than %d" % (name, len(tiles), SMALLEST_OPAQUE))
    check_pieces(name, tiles, size, size)
    if size >= CLEAN_FROM:
        check_clean(name, tiles, size, size)


def check_maskable(directory, size):
    name = "quadron-maskable-%d.png" % size
    rows = square_picture(directory, name, size)
    if rows is None:
        return
    tiles = {}
    for y, row in enumerate(rows):
        for x, (red, green, blue, alpha) in enumerate(row):
            colour = red << 16 | green << 8 | blue
            if not check(alpha == 255 and colour in PALETTE,
                         "%s: pixel (%d, %d) is #%06X at alpha %d" % (name, x, y, colour, alpha)):
                return
            if colour != 0:
                tiles[(x, y)] = colour
    if not check(tiles, "%s: black all over" % name):
        return
    # Each pixel's corner farthest from the centre inside the circle.
    radius = SAFE_ZONE * size / 2
    outside = [(x, y) for x, y in tiles
               if (max(abs(x - size / 2), abs(x + 1 - size / 2)) ** 2 + max(abs(y - size / 2), abs(y + 1 - size / 2)) ** 2
                   > radius ** 2)]
    check(not outside, "%s: %d pixels of the pieces outside the safe zone, as %s" % (name, len(outside), outside[:3]))
    margins = centred_margins(name, tiles, size)
    across = size - margins["left"] - margins["right"]
    check(across >= radius, "%s: the pieces are %d px across, less than half the safe zone" % (name, across))
    check_pieces(name, tiles, size, size)
    check_clean(name, tiles, size, size)


def check_maskables(painter, sizes):
    with tempfile.TemporaryDirectory() as directory:
        drawn = subprocess.run([painter, "--maskable", directory] + sizes, capture_output=True, text=True, timeout=60)
        if not check(drawn.returncode == 0, "the icon painter failed: %s" % drawn.stderr.strip()):
            return
        for size in sizes:
            check_maskable(directory, int(size))


# ---- The scalable picture ----

def outlines(data):
    """Closed outlines of "M x y H x V y ... Z" path data, as lists of corners."""
    tokens = data.replace("M", " M ").replace("H", " H ").replace("V", " V ").replace("Z", " Z ").split()
    loops, position = [], 0
    while position < len(tokens):
        if tokens[position] != "M":
            raise ValueError("expected M at %r" % " ".join(tokens[position:position + 3]))
        x, y = int(tokens[position + 1]), int(tokens[position + 2])
        corners, position = [(x, y)], position + 3
        while tokens[position] != "Z":
            if tokens[position] == "H":
                x = int(tokens[position + 1])
            elif tokens[position] == "V":
                y = int(tokens[position + 1])
            else:
                raise ValueError("unexpected %r" % tokens[position])
            corners.append((x, y))
            position += 2
        position += 1
        if corners[-1][0] != corners[0][0] and corners[-1][1] != corners[0][1]:
            raise ValueError("an outline closes with a slanted edge")
        loops.append(corners)
    return loops


def filled(loops):
    """The unit squares (x, y) inside rectilinear outlines, by the nonzero rule."""
    vertical = []
    for corners in loops:
        for (x1, y1), (x2, y2) in zip(corners, corners[1:] + corners[:1]):
            if x1 == x2 and y1 != y2:
                vertical.append((x1, y1, y2))
    inside = set()
    for y in range(min(min(e[1], e[2]) for e in vertical), max(max(e[1], e[2]) for e in vertical)):
        centre = y + 0.5
        crossings = sorted((x, 1 if y2 > y1 else -1) for x, y1, y2 in vertical if min(y1, y2) < centre < max(y1, y2))
        winding = 0
        for (x, turn), following in zip(crossings, crossings[1:] + [(None, 0)]):
            winding += turn
            if winding != 0 and following[0] is not None:
                inside.update((column, y) for column in range(x, following[0]))
    return inside


def check_svg(directory):
    name = "quadron.svg"
    try:
        root = ET.parse("%s/%s" % (directory, name)).getroot()
    except (OSError, ET.ParseError) as error:
        check(False, "%s: %s" % (name, error))
        return
    if not check(root.tag == SVG + "svg", "%s: the root is %s, not an svg element" % (name, root.tag)):
        return
    box = root.get("viewBox", "").split()
    if not check(len(box) == 4, "%s: viewBox %r" % (name, root.get("viewBox"))):
        return
    left, top, width, height = (float(value) for value in box)
    check((left, top) == (0, 0), "%s: the viewBox starts at (%g, %g)" % (name, left, top))
    if not check(width == height and width > 0, "%s: the viewBox is %g x %g, not square" % (name, width, height)):
        return
    for attribute in ("width", "height"):
        if root.get(attribute) is not None:
            check(float(root.get(attribute)) == width, "%s: %s %s, the viewBox %g" % (name, attribute, root.get(attribute), width))
    paths = root.findall(SVG + "path")
    check(len(paths) == TILES, "%s: %d paths, not one for each of %d tiles" % (name, len(paths), TILES))
    side = int(width)
    margin = width / MARGIN_FRACTION
    tiles, overlaps = {}, {}
    for number, path in enumerate(paths):
        fill = path.get("fill", "")
        check(fill.startswith("#") and len(fill) == 7 and int(fill[1:], 16) in PALETTE,
              "%s: path %d is filled %r, no palette colour" % (name, number, fill))
        try:
            loops = outlines(path.get("d", ""))
        except (ValueError, IndexError) as error:
            check(False, "%s: path %d: %s" % (name, number, error))
            continue
        corners = [corner for loop in loops for corner in loop]
        check(all(margin <= x <= width - margin and margin <= y <= width - margin for x, y in corners),
              "%s: path %d comes within the margin of %g" % (name, number, margin))
        for square in filled(loops):
            if square in tiles:
                overlaps[(tiles[square], number)] = overlaps.get((tiles[square], number), 0) + 1
            tiles[square] = number
    for (first, second), units in sorted(overlaps.items()):
        check(False, "%s: paths %d and %d overlap in %d units" % (name, first, second, units))
    if tiles:
        areas = sorted(sum(1 for tile in tiles.values() if tile == number) for number in range(len(paths)))
        check(len(set(areas)) == 1, "%s: tiles of different areas: %s" % (name, areas))
        enclosed = holes(tiles, side, side)
        check(enclosed == 0, "%s: %d units enclosed by the tiles and not filled" % (name, enclosed))


# ---- The window's icon ----

def check_window_icon(directory, sizes, text):
    """The _NET_WM_ICON property, "NAME=w, h, ARGB..., w, h, ARGB..." as xprop prints
    it: a picture for each size, in order, each the PNG of that size."""
    values = [int(value) for value in text.split("=", 1)[-1].replace(",", " ").split()]
    offered = []
    while len(values) >= 2:
        width, height = values[:2]
        offered.append((width, height, values[2:2 + width * height]))
        values = values[2 + width * height:]
    check([(width, height) for width, height, _ in offered] == [(size, size) for size in sizes],
          "the window offers icons of %s, not %s" % (["%dx%d" % (w, h) for w, h, _ in offered], sizes))
    for (width, height, pixels), size in zip(offered, sizes):
        png = "%s/quadron-%d.png" % (directory, size)
        _, _, rows = read_png(png)
        expected = [alpha << 24 | red << 16 | green << 8 | blue for row in rows for red, green, blue, alpha in row]
        differing = sum(1 for a, b in zip(pixels, expected) if a != b) + abs(len(pixels) - len(expected))
        check(differing == 0, "%d pixels of the window's icon of %d px differ from %s" % (differing, size, png))


def main(arguments):
    if len(arguments) >= 3 and arguments[0] == "pictures":
        for size in arguments[2:]:
            check_picture(arguments[1], int(size))
        check_svg(arguments[1])
    elif len(arguments) >= 3 and arguments[0] == "maskable":
        check_maskables(arguments[1], arguments[2:])
    elif len(arguments) >= 3 and arguments[0] == "window-icon":
        check_window_icon(arguments[1], [int(size) for size in arguments[2:]], sys.stdin.read())
    else:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    for failure in failures:
        print("FAIL: %s" % failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
