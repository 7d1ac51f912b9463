#!/usr/bin/env bash
# Draws the skin's background picture with ImageMagick: a navy parcel tied with a gold ribbon,
# with a round tag on top that carries a gold banner (the maker's site) and three red close
# buttons; on the parcel's face the Parcelo parcel. The whole shape stands on a pure white
# field, which the window region cuts away: every pixel of the shape keeps green or blue below
# 255, and its outline is hard (no pixels blended towards white). The hot areas of the window
# lie over the banner and the buttons. Writes background.bmp.z, an 8-bit BMP packed with zlib
# (committed); run this again only to change the picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
art=$here/../../../builder/res
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
width=650 height=531

parcel() { awk -v s="$1" -v dx="$2" -v dy="$3" -f "$art/parcel.awk"; }

# arch X0 Y0 CX CY X1 Y1 HALF: a band of half-width HALF along the quadratic curve from
# (X0, Y0) to (X1, Y1) with control point (CX, CY), as one polygon.
arch() {
  awk -v x0="$1" -v y0="$2" -v cx="$3" -v cy="$4" -v x1="$5" -v y1="$6" -v h="$7" 'BEGIN {
    n = 40
    for (i = 0; i <= n; i++) {
      t = i / n; u = 1 - t
      x = u * u * x0 + 2 * u * t * cx + t * t * x1; y = u * u * y0 + 2 * u * t * cy + t * t * y1
      dx = 2 * u * (cx - x0) + 2 * t * (x1 - cx); dy = 2 * u * (cy - y0) + 2 * t * (y1 - cy)
      l = sqrt(dx * dx + dy * dy); nx = -dy / l * h; ny = dx / l * h
      top[i] = sprintf("%.1f,%.1f", x + nx, y + ny); bottom[i] = sprintf("%.1f,%.1f", x - nx, y - ny)
    }
    out = "polygon"
    for (i = 0; i <= n; i++) out = out " " top[i]
    for (i = n; i >= 0; i--) out = out " " bottom[i]
    print out }'
}

# button circle CX CY R | button capsule X1 Y1 X2 Y2: a red close button with a light cross.
button() {
  awk -v k="$1" -v a="$2" -v b="$3" -v c="$4" -v d="${5:-0}" 'BEGIN {
    print "stroke #6e1414 stroke-width 2 fill #d03a32"
    if (k == "circle") { printf "circle %s,%s %s,%s\n", a, b, a, b - c; cx = a; cy = b; h = c * 0.42 }
    else { printf "roundrectangle %s,%s %s,%s 10,10\n", a, b, c, d; cx = (a + c) / 2; cy = (b + d) / 2; h = (c - a) * 0.26 }
    print "stroke none fill #f07a66"
    if (k == "circle") printf "ellipse %.1f,%.1f %.1f,%.1f 0,360\n", cx, cy - c * 0.45, c * 0.55, c * 0.3
    printf "stroke #fff0ec stroke-width %.1f stroke-linecap round fill none line %.1f,%.1f %.1f,%.1f line %.1f,%.1f %.1f,%.1f\n",
      (h > 5 ? 3 : 2.2), cx - h, cy - h, cx + h, cy + h, cx - h, cy + h, cx + h, cy - h }'
}

convert -size ${width}x${height} gradient:'#34598f-#0f1b30' "$tmp/navy.png"
convert -size ${width}x${height} gradient:'#f2c462-#c68620' "$tmp/gold.png"
convert -size ${width}x${height} xc:none \
  -stroke '#86aadc' -strokewidth 3 -tile "$tmp/navy.png" \
  -draw "roundrectangle 150,146 522,506 40,40" +tile \
  -stroke none -fill '#ffffff18' -draw "roundrectangle 158,152 514,184 34,34" \
  -stroke '#86aadc' -strokewidth 2 -draw "line 153,188 519,188" \
  -stroke none -fill '#0b152680' -draw "ellipse 361,372 62,9 0,360" \
  -stroke '#c4902c' -strokewidth 5 -tile "$tmp/navy.png" -draw "circle 238,74 238,4" +tile \
  -stroke none -fill '#ffffff14' -draw "ellipse 238,52 48,30 0,360" \
  -stroke '#7a4f10' -strokewidth 2 -fill '#b27a22' \
  -draw "polygon 160,22 146,58 164,56 172,68 180,40" \
  -draw "polygon 316,28 330,64 312,62 303,74 296,46" \
  -tile "$tmp/gold.png" -draw "rectangle 197,104 225,504" +tile \
  -stroke '#d99a30' -strokewidth 2 -draw "line 203,130 203,502 line 219,130 219,502" \
  -stroke '#7a4f10' -strokewidth 2 -fill '#eab54c' -draw "$(arch 166 31 237 -6 309 35 21)" \
  -stroke '#f7d58a' -strokewidth 1.5 -fill none \
  -draw "$(arch 166 31 237 -6 309 35 17 | sed 's/polygon/polyline/')" \
  -draw "$(parcel 3.0 289 231)" \
  -draw "$(button circle 221.5 50 11)" \
  -draw "$(button capsule 267 74 291 109)" \
  -draw "$(button circle 210 111.5 18)" \
  -font DejaVu-Sans-Bold -pointsize 12 -fill '#5a3713' -stroke none \
  -annotate +184+21 'parcelo.example' \
  "$tmp/shape.png"
# A hard outline on pure white, then at most 256 colours without dithering (flat areas pack
# well and white stays exactly white).
convert "$tmp/shape.png" -channel A -threshold 50% +channel -background white -alpha remove \
  -alpha off +dither -colors 256 -type Palette -compress None "BMP3:$tmp/background.bmp"
holes=$(convert "$tmp/background.bmp" -fx 'g == 1 && b == 1 && r < 1' -format '%[fx:mean*w*h]' info:)
[ "$holes" = 0 ] || { echo "the shape has $holes pixels the region would cut out" >&2; exit 1; }
python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.compress(open(sys.argv[1], "rb").read(), 9))' \
  "$tmp/background.bmp" >"$here/background.bmp.z"
