# The parcel (a box tied with a ribbon) as ImageMagick draw primitives on a 48-unit grid,
# scaled by s and moved by (dx, dy): awk -v s=SCALE -v dx=DX -v dy=DY -f parcel.awk
# Shared by make-art.sh (the builder's icon and logo) and the skin's make-skin.sh.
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
}
