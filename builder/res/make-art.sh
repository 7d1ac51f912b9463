#!/usr/bin/env bash
# Draws the builder's own pictures with ImageMagick: a parcel (a box tied with a ribbon) as the
# window icon (48, 32 and 16 pixels) and, with two documents flying into it, the 90 x 57 logo.
# The results are committed; run this again only to change the pictures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# parcel SCALE DX DY: ImageMagick draw primitives of the parcel on a 48-unit grid.
parcel() {
  awk -v s="$1" -v dx="$2" -v dy="$3" '
    function p(x, y) { return sprintf("%.1f,%.1f", x * s + dx, y * s + dy) }
    function poly(fill, a) { n = split(a, v, " "); out = "fill " fill " polygon";
      for (i = 1; i < n; i += 2) out = out " " p(v[i], v[i + 1]); print out }
    function line(x1, y1, x2, y2) { print "line " p(x1, y1) " " p(x2, y2) }
    BEGIN {
      print "stroke #5a3713 stroke-width " (s < 0.5 ? 0.6 : 1.2 * s) " stroke-linejoin round"
      poly("#eec07a", "24 4 44 14 24 24 4 14")
      poly("#cf9348", "4 14 24 24 24 46 4 36")
      poly("#a9702e", "24 24 44 14 44 36 24 46")
      print "stroke #2d67b0 stroke-width " (3.2 * s) " fill none"
      line(14, 9, 34, 19); line(34, 19, 34, 41)
      line(34, 9, 14, 19); line(14, 19, 14, 41)
      print "stroke #1d4a85 stroke-width " (1.6 * s) " fill #3f82cf"
      printf "ellipse %s %.1f,%.1f 0,360\n", p(19, 11), 5 * s, 2.6 * s
      printf "ellipse %s %.1f,%.1f 0,360\n", p(29, 11), 5 * s, 2.6 * s
      printf "circle %s %s\n", p(24, 12), p(24, 12 + 1.8)
    }'
}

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
convert "$tmp/icon48.png" "$tmp/icon32.png" "$tmp/icon16.png" "$here/parcelo.ico"

convert -size 90x57 xc:white \
  -draw "stroke #c9d6e6 stroke-width 2 fill none path 'M 6,44 Q 22,52 36,40'" \
  -draw "$(document 3 22)" -draw "$(document 16 6)" \
  -draw "$(parcel 1.08 36 3)" \
  -type TrueColor "BMP3:$here/logo.bmp"
