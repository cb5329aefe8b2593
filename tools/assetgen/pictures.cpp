#include "tools/assetgen/pictures.h"

#include <algorithm>
#include <cmath>

#include "saver/show/picture_factors.h"
#include "tools/assetgen/digits.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSS = 6;  // samples per pixel and axis

Rgb RgbOf(double r, double g, double b) { return {float(r), float(g), float(b)}; }
// The sum is not clamped, so a caller that can go above 255 must limit it itself, as BallSample
// does.
Rgb Add(Rgb a, Rgb b, double k) {
  return {float(a.r + b.r * k), float(a.g + b.g * k), float(a.b + b.b * k)};
}

// ---- Background ----------------------------------------------------------------------

// Thin bright ridges that wander like the light on a pool floor.
double Caustics(double x, double y) {
  // Each term peaks at 1 where its outer sine crosses zero, and the inner sine bends that line.
  // The 14th power below thins it to a ridge: 0.9 becomes about 0.23 and 0.5 almost nothing.
  double n1 = 1 - std::abs(std::sin(x * 0.071 + 1.7 * std::sin(y * 0.052 + 0.4)));
  double n2 = 1 - std::abs(std::sin(y * 0.078 + 1.5 * std::sin(x * 0.047 + 0.7)));
  double n3 = 1 - std::abs(std::sin((x + y) * 0.049 + 1.3 * std::sin((x - y) * 0.041 + 2.1)));
  double n4 = 1 - std::abs(std::sin((x - y) * 0.057 + 1.6 * std::sin((x + 0.5 * y) * 0.038)));
  double c = std::pow(n1, 14) + std::pow(n2, 14) + std::pow(n3, 14) + std::pow(n4, 14);
  // Where ridges cross, their sum can pass 1; the cap keeps the blend in Water within its target
  // colour.
  return std::min(1.0, c);
}

Rgb Water(double x, double y, double r) {
  Rgb deep = RgbOf(30, 118, 172), shallow = RgbOf(60, 162, 204);
  Rgb c = Mix(deep, shallow, float(SmoothStep(0, kRimInner, r)));
  // Floor tiles seen through slightly wavy water.
  double wx = x + 1.6 * std::sin(y * 0.11), wy = y + 1.6 * std::sin(x * 0.09);
  // Distance to the nearest line of a 24-pixel grid through 240. The added 24000 is a multiple of
  // 24, so it changes no remainder but keeps the value positive: 260 gives remainder 20 and
  // distance 4.
  auto grid = [](double v) {
    double m = std::fmod(std::abs(v - 240 + 1000 * 24), 24.0);
    return std::min(m, 24 - m);
  };
  double line = 1 - SmoothStep(0.3, 1.1, std::min(grid(wx), grid(wy)));
  c = Scale(c, float(1 - 0.07 * line));
  double caustic = Caustics(x, y);
  // Adding a share of the difference to (210, 240, 250) moves towards that colour and cannot
  // overshoot it.
  c = Add(c, RgbOf(210 - c.r, 240 - c.g, 250 - c.b), 0.17 * caustic);
  // The pool wall shades the water just inside the rim.
  c = Scale(c, float(1 - 0.22 * SmoothStep(kRimInner - 16, kRimInner, r)));
  return c;
}

Rgb Coping(double dx, double dy, double r) {
  double t = (r - kRimInner) / (kRimOuter - kRimInner);  // 0 inner edge, 1 outer edge
  Rgb stone = RgbOf(240, 235, 222);
  // A rounded top lit from the upper left: the inner slope faces the centre.
  double slope = std::cos(kPi * t);  // +1 inner edge, -1 outer edge
  // BackgroundAt calls this only between the two rim radii, so r is not zero here. The slope turns
  // the outward direction round between the inner and outer edge.
  double fx = -dx / r * slope, fy = -dy / r * slope;
  // The light direction has length 1, so this stays within -1 and 1 and the stone is scaled by
  // 0.83 to 1.03. The inner edge at the lower right is brightest.
  double light = fx * -0.6 + fy * -0.8;
  Rgb c = Scale(stone, float(0.93 + 0.1 * light));
  // Distance in pixels to the nearer edge, for a thin dark line along both.
  double edge = std::min(t, 1 - t) * (kRimOuter - kRimInner);
  c = Scale(c, float(1 - 0.25 * (1 - SmoothStep(0.2, 1.2, edge))));
  return c;
}

// pixel: the size of one drawn pixel in the 640x480 picture's pixels, so that the grout's
// edges stay one pixel wide (as at 640x480) in the larger pictures.
Rgb Deck(double x, double y, double pixel) {
  int tx = int(std::floor(x / 40)), ty = int(std::floor(y / 40));
  double fx = x - tx * 40, fy = y - ty * 40;
  double grout = std::min(std::min(fx, 40 - fx), std::min(fy, 40 - fy));
  Rgb c = kDeck;
  c = Scale(c, float(0.975 + 0.05 * Hash01(tx, ty, 7)));
  c = Scale(c, float(0.985 + 0.03 * ValueNoise(x * 0.25, y * 0.25, 3)));
  c = Mix(RgbOf(196, 184, 160), c, float(SmoothStep(0.4 + 0.45 * (1 - pixel), 1.3 - 0.45 * (1 - pixel), grout)));
  return c;
}

Rgb Column(double x, double y) {
  Rgb c = Mix(RgbOf(238, 244, 246), RgbOf(226, 236, 241), float(y / 480));
  c = Scale(c, float(1 + 0.008 * std::sin(y * 0.31 + 2.2 * std::sin(x * 0.045))));
  // Shadow of the deck's edge.
  c = Scale(c, float(1 - 0.12 * (1 - SmoothStep(480, 487, x))));
  // Hairlines between the three idiom rows.
  for (int r = 1; r <= 3; ++r) {
    // The half puts each line in the middle of a pixel row: 120.5, 240.5 and 360.5.
    double d = std::abs(y - (120 * r + 0.5));
    if (x > 490 && x < 630 && d < 1.2) c = Mix(c, RgbOf(205, 218, 226), float(1 - SmoothStep(0.3, 1.2, d)));
  }
  // Shallow sockets where the caught balls land.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) {
      // Centres are 35 pixels apart across and 120 down, the first at (495, 38). The 15 is half of
      // the 30-pixel ball picture, so a ball placed at the socket's corner sits centred.
      double cx = 480 + 35 * k + 15, cy = 120 * r + 23 + 15;
      double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > 16.5) continue;
      Rgb in = Scale(c, float(0.965 + 0.02 * (dx + dy) / 15));
      double rim = 1 - SmoothStep(0.3, 1.3, std::abs(d - 15));
      Rgb s = Mix(in, Scale(c, 0.9f), float(rim));
      // The socket fades out by 16.2, inside the 16.5 cut-off above, so the early continue leaves
      // no visible edge.
      c = Mix(s, c, float(SmoothStep(15.0, 16.2, d)));
    }
  return c;
}

Rgb BackgroundAt(double x, double y, double pixel) {
  if (x >= 480) return Column(x, y);
  double dx = x - kPoolCx, dy = y - kPoolCy, r = std::sqrt(dx * dx + dy * dy);
  if (r < kRimInner) return Water(x, y, r);
  if (r < kRimOuter) return Coping(dx, dy, r);
  Rgb d = Deck(x, y, pixel);
  // The coping throws a soft shadow to the lower right onto the deck.
  double sx = dx - 2.5, sy = dy - 3.5, sr = std::sqrt(sx * sx + sy * sy);
  return Scale(d, float(1 - 0.15 * (1 - SmoothStep(kRimOuter - 1, kRimOuter + 4, sr))));
}

// ---- Shark ---------------------------------------------------------------------------

// Half width of the body at v (master drawing: 76 long, nose at v = -38, pointing up).
double BodyHalfWidth(double v) {
  constexpr double kW = 9.2;
  // The tail base is at v = 22. Outside 0 to 1 the result is negative, which SharkMaster takes as
  // no body. Both formulas below give the full 9.2 at t = 0.3, so the outline has no step there.
  double t = (v + 38) / 60;  // nose 0, base of the tail 1
  if (t < 0 || t > 1) return -1;
  if (t < 0.3) {
    double k = (0.3 - t) / 0.3;
    return kW * std::pow(1 - k * k, 0.55);
  }
  double k = (t - 0.3) / 0.7;
  return kW * (1 - 0.84 * std::pow(k, 1.4));
}

// Parts are tried from top to bottom and the first one hit returns, so the body hides the roots of
// the fins. Moving a block changes what covers what.
Sample SharkMaster(double u, double v) {
  const Rgb back = RgbOf(46, 64, 92), flank = RgbOf(104, 124, 148), belly = RgbOf(182, 194, 206);
  const Rgb fin = RgbOf(66, 86, 116), fin_edge = RgbOf(122, 142, 166);
  // Folding u to its absolute value mirrors the shark: eyes, gills and paired fins are described
  // once, for the right side.
  double au = std::abs(u);
  // Body, with its eyes and the dorsal fin on top.
  double w = BodyHalfWidth(v);
  if (w > 0 && au <= w) {
    double s = au / w;
    Rgb c = Mix(back, flank, float(SmoothStep(0.0, 0.75, s)));
    c = Mix(c, belly, float(SmoothStep(0.72, 1.0, s)));
    // Dorsal fin seen from above: a narrow dark blade along the spine.
    if (v > -10 && v < 9) {
      // The blade narrows from a half width of 2.8 at v = -10 to 0.4 at v = 9.
      double dw = 2.4 * (1 - (v + 10) / 19) + 0.4;
      if (au < dw) c = Mix(RgbOf(40, 56, 80), c, float(au / dw * 0.5));
    }
    double ex = au - 5.0, ey = v + 27.5;
    if (ex * ex + ey * ey < 1.25 * 1.25) c = RgbOf(16, 20, 28);
    // Gill slits.
    for (int g = 0; g < 3; ++g) {
      double gv = -19.5 + 2.6 * g;
      if (std::abs(v - gv - 0.35 * (au - 6)) < 0.45 && au > 5.2 && au < 7.8) c = Mix(c, back, 0.7f);
    }
    return {c, 1};
  }
  // Pectoral fins, swept back.
  {
    // Pairs of u and v; the count passed to InPolygon must match the number of pairs.
    const double p[] = {6.0, -17.5, 8.8, -18.0, 16.5, -8.0, 22.5, 0.5, 21.0, 1.8, 15.0, -2.0, 7.5, -7.0};
    if (InPolygon(au, v, p, 7)) {
      double tip = SmoothStep(12, 22, au);
      return {Mix(fin, fin_edge, float(tip * 0.6)), 1};
    }
  }
  // Pelvic fins.
  {
    const double p[] = {3.2, 9.0, 5.0, 9.5, 9.6, 16.5, 8.5, 17.6, 2.8, 14.5};
    if (InPolygon(au, v, p, 5)) return {fin, 1};
  }
  // Tail: the stalk, then two tapering lobes.
  if (v >= 20 && v <= 27 && au <= 1.5) return {fin, 1};
  for (int side = -1; side <= 1; side += 2) {
    double ax = 0, ay = 22, bx = side * 9.8, by = 37.2;
    double d = DistToSegment(u, v, ax, ay, bx, by);
    // How far along the lobe the point lies, 0 at the root and 1 at the tip; the half width
    // shrinks with it from 2.7 to 0.7.
    double t = Clamp01(((u - ax) * (bx - ax) + (v - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)));
    if (d <= 2.7 - 2.0 * t) return {Mix(fin, fin_edge, float(t * 0.5)), 1};
  }
  return {};
}

// ---- Numerals ------------------------------------------------------------------------

constexpr double kNumeralHeight = 24;
constexpr double kNumeralStroke = 2.1;   // half width of the white stroke
constexpr double kNumeralOutline = 1.7;  // dark border around it

}  // namespace

// Headings are in degrees, 0 up and 90 to the right. Pictures 0 to 7 start at 90 and turn
// clockwise; 8 to 15 start at 270 and turn the other way, so 1 gives 135 and 9 gives 225.
double SharkHeading(int k) {
  if (k < 8) return std::fmod(45.0 * k + 90, 360);
  double a = std::fmod(360.0 - 45.0 * (k - 8), 360);
  return std::fmod(a - 90 + 360, 360);
}

Sample BallSample(int kind, double cx, double cy, double radius, double x, double y) {
  static const Rgb kBase[4] = {RgbOf(250, 222, 104), RgbOf(255, 172, 188), RgbOf(186, 32, 52),
                               RgbOf(104, 52, 170)};
  double dx = (x - cx) / radius, dy = (y - cy) / radius, d2 = dx * dx + dy * dy;
  if (d2 > 1) return {};
  // Height of a unit sphere above this point, which makes (dx, dy, nz) the surface normal. Points
  // with d2 above 1 have already left, so the root is real.
  double nz = std::sqrt(1 - d2);
  // Light from the upper left, in front.
  const double lx = -0.45, ly = -0.6, lz = 0.66;
  double diffuse = std::max(0.0, dx * lx + dy * ly + nz * lz);
  // The highlight sits towards the upper left, mostly clear of the character drawn on top.
  const double hx = -0.46, hy = -0.52, hz = 0.72;
  // The negative part is cut off before the power, since an even exponent would turn it into a
  // second highlight on the far side.
  double specular = std::pow(std::max(0.0, dx * hx + dy * hy + nz * hz), 44);
  // The mask keeps the index inside the table; kind 5 gives the same colour as 1.
  Rgb base = kBase[kind & 3];
  Rgb c = Scale(base, float(0.5 + 0.62 * diffuse));
  // Water light bounced into the lower rim.
  c = Add(c, kWater, 0.22 * SmoothStep(0.55, 1.0, std::sqrt(d2)) * Clamp01(dy + 0.3));
  c = Add(c, RgbOf(255, 255, 255), 0.85 * specular);
  // The diffuse factor reaches about 1.12 and the highlight is added on top, so the channels need
  // this limit.
  return {RgbOf(std::min(255.0f, c.r), std::min(255.0f, c.g), std::min(255.0f, c.b)), 1};
}

// Rotates the sample point and not the drawing. At heading 90 and scale 1, a point 38 pixels right
// of the centre becomes u = 0, v = -38, which is the nose.
Sample SharkSample(double heading, double cx, double cy, double scale, double x, double y) {
  double h = heading * kPi / 180, ch = std::cos(h), sh = std::sin(h);
  double dx = (x - cx) / scale, dy = (y - cy) / scale;
  // Screen offsets back into the upright master drawing.
  double u = dx * ch + dy * sh, v = -dx * sh + dy * ch;
  return SharkMaster(u, v);
}

PictureRecipe BackgroundRecipe() {
  PictureRecipe r{"Haikei.bmp", 640, 480, 3, false, {},
                  [](double x, double y) { return Sample{BackgroundAt(x, y, 1.0), 1.0f}; }};
  r.shader_at = [](double factor) -> Shader {
    return [pixel = 1.0 / factor](double x, double y) { return Sample{BackgroundAt(x, y, pixel), 1.0f}; };
  };
  return r;
}

PictureRecipe BallRecipe(int kind) {
  return {"ball" + std::to_string(kind) + ".bmp", 30, 30, kSS, true, Mix(kWater, kColumn, 0.35f),
          [kind](double x, double y) { return BallSample(kind, 15, 15, 14.8, x, y); }};
}

PictureRecipe SharkRecipe(int k) {
  double heading = SharkHeading(k);
  return {"same" + std::to_string(k) + ".bmp", 80, 80, kSS, true, kWater,
          [heading](double x, double y) { return SharkSample(heading, 40, 40, 1.0, x, y); }};
}

PictureRecipe ExplosionRecipe() {
  constexpr int kSize = 34;
  constexpr double kC = kSize / 2.0;
  return {"bakuhatu.bmp", kSize, kSize, kSS, true, RgbOf(226, 60, 30), [](double x, double y) -> Sample {
    double dx = x - kC, dy = y - kC, r = std::sqrt(dx * dx + dy * dy);
    double a = std::atan2(dy, dx);
    // Fourteen spikes of uneven length.
    constexpr int kSpikes = 14;
    double f = (a + kPi) / (2 * kPi) * kSpikes;
    int i = int(std::floor(f)) % kSpikes;
    double frac = f - std::floor(f);
    double len = 0.72 + 0.28 * Hash01(i, 0, 11);
    double spike = std::pow(1 - std::abs(frac - 0.5) * 2, 1.6);
    double edge = kC * (0.5 + (len - 0.5) * spike) - 0.3;
    if (r > edge) return {};
    double t = r / edge;
    Rgb col = t < 0.35   ? Mix(RgbOf(255, 255, 236), RgbOf(255, 236, 110), float(t / 0.35))
              : t < 0.7  ? Mix(RgbOf(255, 236, 110), RgbOf(255, 150, 40), float((t - 0.35) / 0.35))
                         : Mix(RgbOf(255, 150, 40), RgbOf(226, 60, 30), float((t - 0.7) / 0.3));
    return {col, 1};
  }};
}

PictureRecipe Point1Recipe() {
  return {"Point1.bmp", 24, 24, kSS, true, kDeck, [](double x, double y) -> Sample {
    double dx = x - 12, dy = y - 12, r = std::sqrt(dx * dx + dy * dy);
    if (r > 11.2) return {};
    if (r > 8.2) {
      double t = (r - 8.2) / 3.0;
      double lit = (-dx * 0.6 - dy * 0.8) / std::max(r, 1e-6);
      Rgb gold = Scale(RgbOf(232, 178, 58), float(0.88 + 0.18 * lit * std::sin(kPi * t)));
      return {gold, 1};
    }
    Rgb c = Mix(RgbOf(44, 78, 156), RgbOf(20, 38, 96), float(r / 8.2));
    double hx = dx + 2.8, hy = dy + 2.8;
    c = Mix(c, RgbOf(170, 200, 250), float(0.8 * (1 - SmoothStep(0.0, 3.0, std::sqrt(hx * hx + hy * hy)))));
    return {c, 1};
  }};
}

PictureRecipe Point2Recipe() {
  return {"Point2.bmp", 8, 8, kSS, true, kDeck, [](double x, double y) -> Sample {
    double dx = x - 4, dy = y - 4, r = std::sqrt(dx * dx + dy * dy);
    if (r > 3.3) return {};
    return {Mix(RgbOf(70, 100, 170), RgbOf(30, 52, 112), float(r / 3.3)), 1};
  }};
}

PictureRecipe NumberRecipe(int j) {
  std::string text = std::to_string(j == 0 ? 12 : j);
  double unit_w = 0;
  std::vector<Polyline> strokes = TextStrokes(text, &unit_w);
  const double pad = kNumeralStroke + kNumeralOutline + 1;
  int w = int(std::ceil(unit_w * kNumeralHeight + 2 * pad));
  int h = int(std::ceil(kNumeralHeight + 2 * pad));
  w += w & 1;
  h += h & 1;
  double ox = (w - unit_w * kNumeralHeight) / 2, oy = (h - kNumeralHeight) / 2;
  return {"No" + std::to_string(j) + ".bmp", w, h, kSS, true, RgbOf(22, 42, 92),
          [strokes, ox, oy, h](double x, double y) -> Sample {
            double d = DistToStrokes(strokes, (x - ox) / kNumeralHeight, (y - oy) / kNumeralHeight) * kNumeralHeight;
            if (d > kNumeralStroke + kNumeralOutline) return {};
            if (d > kNumeralStroke) return {RgbOf(22, 42, 92), 1};
            return {Mix(RgbOf(255, 253, 244), RgbOf(236, 238, 230), float(y / h)), 1};
          }};
}

std::vector<PictureRecipe> ShowPictureRecipes() {
  std::vector<PictureRecipe> out;
  out.push_back(BackgroundRecipe());
  for (int i = 0; i < 4; ++i) out.push_back(BallRecipe(i));
  for (int k = 0; k < 16; ++k) out.push_back(SharkRecipe(k));
  out.push_back(ExplosionRecipe());
  out.push_back(Point1Recipe());
  out.push_back(Point2Recipe());
  for (int j = 0; j < 12; ++j) out.push_back(NumberRecipe(j));
  return out;
}

kumoyomi::Image DrawPicture(const PictureRecipe& r) {
  Canvas c = Render(r.w, r.h, r.ss, r.shader);
  return r.keyed ? ToKeyed(c, r.edge) : ToOpaque(c);
}

kumoyomi::Image DrawLargePicture(const PictureRecipe& r, double factor) {
  const int w = kumoyomi::LargePictureSide(r.w, factor), h = kumoyomi::LargePictureSide(r.h, factor);
  const double kx = double(r.w) / w, ky = double(r.h) / h;
  // Sampled as densely as the small picture where that stays cheap: the sprites' edges are
  // what the eye follows, the background is smooth inside its pixels.
  const int ss = r.keyed ? 4 : 2;
  const Shader shader = r.shader_at ? r.shader_at(factor) : r.shader;
  Canvas c = Render(w, h, ss, [&](double x, double y) { return shader(x * kx, y * ky); });
  if (r.keyed) {
    // The small picture's key bounds the large one's alpha: a mask from its opacity, taken
    // between pixel centres and steepened, is 1 over its opaque pixels and a quarter pixel past
    // them and 0 inside black surrounded by black. So thin tips that the small picture's
    // threshold drops fade out here too, and the edges stay the drawing's own.
    const kumoyomi::Image small = DrawPicture(r);
    auto opaque = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < r.w && y < r.h && (small.at(x, y) & 0xFFFFFFu) != 0 ? 1.0 : 0.0;
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double u = (x + 0.5) * kx - 0.5, v = (y + 0.5) * ky - 0.5;
        const int i = int(std::floor(u)), j = int(std::floor(v));
        const double fu = u - i, fv = v - j;
        const double b = (opaque(i, j) * (1 - fu) + opaque(i + 1, j) * fu) * (1 - fv) +
                         (opaque(i, j + 1) * (1 - fu) + opaque(i + 1, j + 1) * fu) * fv;
        const float m = float(Clamp01(4 * b));
        Px& p = c.at(x, y);
        p = {p.r * m, p.g * m, p.b * m, p.a * m};
      }
  }
  return ToStraightAlpha(c);
}

std::vector<Picture> MakeShowPictures() {
  std::vector<Picture> out;
  for (const PictureRecipe& r : ShowPictureRecipes()) out.push_back({r.name, DrawPicture(r)});
  return out;
}

}  // namespace assetgen
