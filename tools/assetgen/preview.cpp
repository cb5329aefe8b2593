/*
 * Builds two pictures for people to look at from a list of named ones. Both start as a float
 * Canvas and become an image in the last step, through ToOpaque. The contact sheet works out every
 * position first, then copies pixels over a checker. The mock frame looks its pictures up by name,
 * turns each into a canvas with black see-through and lays it over what is already there, so the
 * order of the calls is the stacking order.
 */
#include "tools/assetgen/preview.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The first match wins. An unknown name gives an empty image of static lifetime, so the reference
// stays valid and a Sprite of it paints nothing; otherwise the reference points into the vector
// and lives only as long as that does.
const kumoyomi::Image& Find(const std::vector<Picture>& pictures, const std::string& name) {
  static const kumoyomi::Image kEmpty;
  for (const Picture& p : pictures)
    if (p.name == name) return p.image;
  return kEmpty;
}

// Checker where the picture is see-through, nearest-neighbour zoom.
void PutOnChecker(Canvas& dst, const kumoyomi::Image& img, int x0, int y0, int zoom) {
  for (int y = 0; y < img.height * zoom; ++y)
    for (int x = 0; x < img.width * zoom; ++x) {
      int tx = x0 + x, ty = y0 + y;
      if (tx < 0 || ty < 0 || tx >= dst.w || ty >= dst.h) continue;
      // The top byte is masked off, so the key test looks at colour alone.
      uint32_t v = img.at(x / zoom, y / zoom) & 0xFFFFFFu;
      Px p;
      if (v == 0) {
        float g = (((x / 6) + (y / 6)) & 1) ? 150.f : 118.f;
        p = {g, g, g, 1};
      } else {
        p = {float(v >> 16), float((v >> 8) & 255), float(v & 255), 1};
      }
      dst.at(tx, ty) = p;
    }
}

// Like the show's sprite: exact black see-through, drawn with an opacity; an optional
// halving as for the hour marks.
void Sprite(Canvas& dst, const kumoyomi::Image& img, int x, int y, float opacity = 1, bool half = false) {
  Canvas c = FromKeyed(img);
  if (half) {
    Canvas h(c.w / 2, c.h / 2);
    for (int j = 0; j < h.h; ++j)
      for (int i = 0; i < h.w; ++i) {
        // Each target pixel is the mean of a 2x2 block: k & 1 picks the column, k >> 1 the row.
        // Averaging premultiplied values keeps see-through neighbours from darkening the edge
        // colour. An odd last row or column is dropped.
        Px s;
        for (int k = 0; k < 4; ++k) {
          const Px& q = c.at(2 * i + (k & 1), 2 * j + (k >> 1));
          s.r += q.r / 4, s.g += q.g / 4, s.b += q.b / 4, s.a += q.a / 4;
        }
        h.at(i, j) = s;
      }
    c = h;
  }
  Over(dst, c, x, y, opacity);
}

// Blends a flat ARGB colour over the canvas; 0x99 in the top byte gives an opacity of 153/255 =
// 0.6. Clipping covers the right and bottom edges only, so x and y must not be negative.
void Panel(Canvas& dst, int x, int y, int w, int h, uint32_t argb) {
  float a = float(argb >> 24) / 255;
  for (int j = y; j < y + h && j < dst.h; ++j)
    for (int i = x; i < x + w && i < dst.w; ++i) {
      Px& d = dst.at(i, j);
      d.r = d.r * (1 - a) + float((argb >> 16) & 255) * a;
      d.g = d.g * (1 - a) + float((argb >> 8) & 255) * a;
      d.b = d.b * (1 - a) + float(argb & 255) * a;
    }
}

// Stand-in for a line of text: little glyph-like marks, 13 pixels high.
void FakeText(Canvas& dst, int x, int y, int glyphs, Rgb colour, int seed) {
  // Each mark is three strokes in a 13-pixel cell. The hash of glyph, stroke and seed picks
  // direction, offset and length, so a given seed draws the same marks on every run.
  for (int g = 0; g < glyphs; ++g) {
    int gx = x + 1 + g * 13;
    for (int s = 0; s < 3; ++s) {
      bool horizontal = Hash01(g, s, seed) < 0.5;
      int a = 2 + int(Hash01(g, s + 7, seed) * 8);
      int len = 5 + int(Hash01(g, s + 13, seed) * 6);
      for (int k = 0; k < len; ++k) {
        int px = horizontal ? gx + k : gx + a, py = horizontal ? y + 2 + a : y + 2 + k;
        if (px < dst.w && py < dst.h) dst.at(px, py) = {colour.r, colour.g, colour.b, 1};
      }
    }
  }
}

// The point at angle a (degrees, 0 up, clockwise) and radius r about the pool's centre.
void OnCircle(double a, double r, int* x, int* y) {
  // With 0 pointing up and angles running clockwise, sine drives x and cosine is subtracted from
  // y, which grows downwards. Angle 90 at radius 230 gives (470, 240).
  double rad = a * kPi / 180;
  *x = 240 + int(std::nearbyint(std::sin(rad) * r));
  *y = 240 - int(std::nearbyint(std::cos(rad) * r));
}

// Draws both hands from the pool's centre as thick lines with round ends, the hour hand reaching
// 140 pixels and the minute hand 190.
void Hands(Canvas& dst, double hour_angle, double minute_angle) {
  int hx, hy, mx, my;
  OnCircle(hour_angle, 140, &hx, &hy);
  OnCircle(minute_angle, 190, &mx, &my);
  Canvas c = Render(480, 480, 2, [&](double x, double y) -> Sample {
    // GDI paints the pen over whole pixels: no anti-aliasing.
    double px = std::floor(x) + 0.5, py = std::floor(y) + 0.5;
    // All four samples of a pixel were snapped to its centre, so they agree and the pixel is
    // either fully covered or empty. The limits are half widths: 8 pixels for the hour hand, 6 for
    // the minute hand.
    if (DistToSegment(px, py, 240, 240, hx, hy) <= 4 || DistToSegment(px, py, 240, 240, mx, my) <= 3)
      return {Rgb{0, 0, 0}, 1};
    return {};
  });
  for (Px& p : c.px) p.a = p.a > 0.5f ? 1.f : 0.f;
  Over(dst, c, 0, 0);
}

}  // namespace

kumoyomi::Image MakeContactSheet(const std::vector<Picture>& pictures) {
  constexpr int kW = 1300, kGap = 12;
  // Lay out first, then paint.
  struct Place {
    // Points into the caller's vector, which outlives the layout, so no image is copied.
    const kumoyomi::Image* img;
    int x, y, zoom;
  };
  std::vector<Place> places;
  int x = kGap, y = kGap, row_h = 0;
  auto put = [&](const kumoyomi::Image& img, int zoom) {
    int w = img.width * zoom, h = img.height * zoom;
    // Starts a new row when the picture and its right margin would not fit; the row's height is
    // that of its tallest picture.
    if (x + w + kGap > kW) {
      x = kGap;
      y += row_h + kGap;
      row_h = 0;
    }
    places.push_back({&img, x, y, zoom});
    x += w + kGap;
    row_h = std::max(row_h, h);
  };
  for (const Picture& p : pictures) {
    bool big = p.image.width > 200;
    put(p.image, 1);
    // Pictures up to 200 pixels wide appear a second time at three times their size.
    if (!big) put(p.image, 3);
  }
  // The sheet's height is known only once the last row is laid out, which is why painting waits
  // until here.
  int h = y + row_h + kGap;
  Canvas c = RenderOpaque(kW, h, 1, [](double, double) { return Rgb{64, 64, 68}; });
  for (const Place& p : places) PutOnChecker(c, *p.img, p.x, p.y, p.zoom);
  return ToOpaque(c);
}

kumoyomi::Image MakeMockFrame(const std::vector<Picture>& pictures) {
  Canvas c = FromKeyed(Find(pictures, "Haikei.bmp"));
  // Without a background of the right width the frame starts as an empty 640x480 canvas, so the
  // rest can still be drawn.
  if (c.w != 640) c = Canvas(640, 480);

  // Clock dial, numerals, hands (10:08), centre cap.
  const kumoyomi::Image& p1 = Find(pictures, "Point1.bmp");
  const kumoyomi::Image& p2 = Find(pictures, "Point2.bmp");
  for (int i = 0; i < 60; ++i) {
    int cx, cy;
    OnCircle(6 * i, 230, &cx, &cy);
    // The 60 marks are 6 degrees apart. Every fifth uses the larger picture at half size, so its
    // centre lies a quarter of the full width and height from its corner.
    if (i % 5)
      Sprite(c, p2, cx - p2.width / 2, cy - p2.height / 2);
    else
      Sprite(c, p1, cx - p1.width / 4, cy - p1.height / 4, 1, true);
  }
  for (int j = 0; j < 12; ++j) {
    const kumoyomi::Image& n = Find(pictures, "No" + std::to_string(j) + ".bmp");
    int cx, cy;
    OnCircle(30 * j, 190, &cx, &cy);
    Sprite(c, n, cx - n.width / 2, cy - n.height / 2);
  }
  // The hour hand moves half a degree per minute: 10:08 gives 304 degrees, and 48 for the minute
  // hand.
  Hands(c, 10 * 30 + 8 * 0.5, 8 * 6);
  // Drawn after the hands so that it covers the point where they meet.
  Sprite(c, p1, 240 - p1.width / 2, 240 - p1.height / 2);

  // Row 0 complete (reading and purple meaning), row 1 half built with blue meaning shown.
  const Rgb kPurple{128, 0, 128}, kBlue{0, 0, 255}, kBlack{0, 0, 0};
  const int meaning_glyphs[3][3] = {{13, 13, 5}, {13, 4, 0}, {9, 0, 0}};
  for (int r = 0; r < 2; ++r)
    for (int j = 0; j < 3; ++j) {
      int n = meaning_glyphs[r][j];
      if (!n) continue;
      // Panels are right-aligned 3 pixels from the edge: 13 glyphs give a width of 172 and a left
      // side at 465.
      int w = 13 * n + 3, y = 60 + 120 * r + 20 * j;
      Panel(c, 640 - w - 3, y, w, 14, 0x99FFFFFF);
      FakeText(c, 640 - w - 3, y, n, r == 0 ? kPurple : kBlue, 10 * r + j);
    }
  Panel(c, 480, 3, 13 * 7 + 3, 14, 0x9900FF00);
  FakeText(c, 480, 3, 7, kBlack, 99);

  // Shark at 300 degrees swimming clockwise: sector 294..338 is "same7.bmp".
  const kumoyomi::Image& shark = Find(pictures, "same7.bmp");
  int sx, sy;
  OnCircle(300, 180, &sx, &sy);
  Sprite(c, shark, sx - shark.width / 2, sy - shark.height / 2);

  // Balls: row 0 placed, two of row 1 placed, one flying, the rest swimming.
  struct B {
    int x, y;
  };
  const B balls[12] = {{480, 23}, {515, 23}, {550, 23}, {585, 23}, {480, 143}, {515, 143},
                       {300, 150}, {150, 90}, {200, 300}, {330, 330}, {90, 250}, {210, 200}};
  // The index modulo 4 cycles through the four ball pictures; the positions are top-left corners.
  for (int i = 0; i < 12; ++i)
    Sprite(c, Find(pictures, "ball" + std::to_string(i % 4) + ".bmp"), balls[i].x, balls[i].y);
  Sprite(c, Find(pictures, "bakuhatu.bmp"), 96, 118, 0.5f);

  // Music title bottom left.
  Panel(c, 5, 450, 13 * 12 + 3, 14, 0x990000FF);
  FakeText(c, 5, 450, 12, Rgb{255, 0, 0}, 7);
  return ToOpaque(c);
}

}  // namespace assetgen
