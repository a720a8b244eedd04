#include "support/raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace {

// A pixel is ink when any of its channels, over white, is clearly short of full:
// pale fills count, the faint fringe of antialiasing does not.
constexpr int kInkBelow = 230;

class PngImage {
 public:
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image image{};
};

// Squared distances along one row or column (Felzenszwalb and Huttenlocher):
// f holds 0 at a set pixel and a large value elsewhere, and gets the squared
// distance to the nearest low point of the lower envelope of parabolas.
void Envelope(std::vector<double>& f) {
  const int n = static_cast<int>(f.size());
  std::vector<int> v(n);
  std::vector<double> z(n + 1), d(n);
  auto meet = [&](int q, int p) {
    return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
  };
  int k = 0;
  v[0] = 0;
  z[0] = -INFINITY;
  z[1] = INFINITY;
  for (int q = 1; q < n; ++q) {
    double s = meet(q, v[k]);
    while (s <= z[k]) s = meet(q, v[--k]);
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = INFINITY;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const double dq = q - v[k];
    d[q] = dq * dq + f[v[k]];
  }
  f = d;
}

}  // namespace

Raster Raster::ReadPng(const std::string& path) {
  PngImage png;
  if (!png_image_begin_read_from_file(&png.image, path.c_str())) return {};
  png.image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png.image));
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&png.image, &white, rgb.data(), 0, nullptr)) return {};
  Raster r(static_cast<int>(png.image.width), static_cast<int>(png.image.height));
  for (std::size_t i = 0; i < r.on.size(); ++i)
    r.on[i] = std::min({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}) < kInkBelow;
  return r;
}

void Raster::Line(double x0, double y0, double x1, double y1) {
  const int n = 1 + static_cast<int>(2 * std::hypot(x1 - x0, y1 - y0));
  for (int i = 0; i <= n; ++i) {
    const double t = double(i) / n;
    Set(static_cast<int>(std::floor(x0 + t * (x1 - x0))), static_cast<int>(std::floor(y0 + t * (y1 - y0))));
  }
}

std::vector<float> Raster::Distances() const {
  constexpr double kNone = 1e20;
  std::vector<double> sq(on.size());
  for (std::size_t i = 0; i < on.size(); ++i) sq[i] = on[i] ? 0 : kNone;
  std::vector<double> line;
  for (int x = 0; x < w; ++x) {
    line.resize(h);
    for (int y = 0; y < h; ++y) line[y] = sq[Index(x, y)];
    if (h > 0) Envelope(line);
    for (int y = 0; y < h; ++y) sq[Index(x, y)] = line[y];
  }
  for (int y = 0; y < h; ++y) {
    line.assign(sq.begin() + Index(0, y), sq.begin() + Index(0, y) + w);
    if (w > 0) Envelope(line);
    std::copy(line.begin(), line.end(), sq.begin() + Index(0, y));
  }
  std::vector<float> d(on.size());
  for (std::size_t i = 0; i < on.size(); ++i) d[i] = static_cast<float>(std::sqrt(sq[i]));
  return d;
}
