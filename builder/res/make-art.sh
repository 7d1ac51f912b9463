#!/usr/bin/env bash
# Draws the builder's own pictures with ImageMagick: a parcel (a box tied with a ribbon) as the
# window icon (48, 32 and 16 pixels) and, with two documents flying into it, the 90 x 57 logo
# (256 colours, a third of the true-colour size).
# The results are committed; run this again only to change the pictures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# parcel SCALE DX DY: ImageMagick draw primitives of the parcel on a 48-unit grid.
parcel() { awk -v s="$1" -v dx="$2" -v dy="$3" -f "$here/parcel.awk"; }

# document X Y: a small sheet with a folded corner and three text lines.
document() {
  awk -v x="$1" -v y="$2" 'BEGIN {
    printf "stroke #6f7a88 stroke-width 1 fill #ffffff polygon %d,%d %d,%d %d,%d %d,%d %d,%d\n",
      x, y, x + 9, y, x + 13, y + 4, x + 13, y + 17, x, y + 17
    printf "fill #dfe6ee polygon %d,%d %d,%d %d,%d\n", x + 9, y, x + 13, y + 4, x + 9, y + 4
    printf "stroke #9fb4cc line %d,%d %d,%d\n", x + 3, y + 8, x + 10, y + 8
    printf "line %d,%d %d,%d\n", x + 3, y + 11, x + 10, y + 11
    printf "line %d,%d %d,%d\n", x + 3, y + 14, x + 8, y + 14
  }'
}

for size in 48 32 16; do
  convert -size ${size}x${size} xc:none -draw "$(parcel "$(echo "$size / 48" | bc -l)" 0 0)" \
    "PNG32:$tmp/icon$size.png"
done
# The icon travels inside every setup program, so its images are stored as PNG (which Windows
# reads in icons since Vista) instead of uncompressed bitmaps: about a quarter of the size.
python3 - "$here/parcelo.ico" "$tmp/icon48.png" "$tmp/icon32.png" "$tmp/icon16.png" <<'ICO'
import struct, sys
images = [open(name, "rb").read() for name in sys.argv[2:]]
sizes = [struct.unpack(">II", png[16:24]) for png in images]
offset = 6 + 16 * len(images)
out = struct.pack("<HHH", 0, 1, len(images))
for (width, height), png in zip(sizes, images):
    out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
open(sys.argv[1], "wb").write(out + b"".join(images))
ICO

convert -size 90x57 xc:white \
  -draw "stroke #c9d6e6 stroke-width 2 fill none path 'M 6,44 Q 22,52 36,40'" \
  -draw "$(document 3 22)" -draw "$(document 16 6)" \
  -draw "$(parcel 1.08 36 3)" \
  -colors 256 -type Palette -compress None "BMP3:$here/logo.bmp"
