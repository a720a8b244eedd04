#pragma once
// A picture of a page as a grid of pixels, read from a PNG file: which pixels
// carry ink, and how far every pixel lies from the nearest one that does.

#include <string>
#include <vector>

class Raster {
 public:
  // An empty raster (0 x 0) when the file cannot be read as PNG.
  static Raster ReadPng(const std::string& path);
  Raster() = default;
  Raster(int width, int height) : w(width), h(height), on(std::size_t(width) * height, 0) {}

  int Width() const { return w; }
  int Height() const { return h; }
  bool Empty() const { return on.empty(); }
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[Index(x, y)]; }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) on[Index(x, y)] = 1;
  }
  // Set on one pixel of every stretch of half a pixel along the segment.
  void Line(double x0, double y0, double x1, double y1);
  // An ink pixel beside one without ink (or beside the raster's edge).
  bool Edge(int x, int y) const {
    return At(x, y) && !(At(x - 1, y) && At(x + 1, y) && At(x, y - 1) && At(x, y + 1));
  }
  // Per pixel, its distance in pixels to the nearest pixel set; very large when
  // none is.
  std::vector<float> Distances() const;

 private:
  std::size_t Index(int x, int y) const { return std::size_t(y) * w + x; }

  int w = 0, h = 0;
  std::vector<unsigned char> on;
};
