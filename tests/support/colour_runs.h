#pragma once
// The runs of colour along a line of a picture, and the rule a face drawn at a density follows.

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tarvello::support {

struct ColourRun {
  std::uint32_t colour;  // 0xRRGGBB
  int length;
};

// Where a pixel boundary of the 1 × face falls among device pixels: rounded, half up, as Qt's
// raster engine fills a rectangle.
inline int deviceBoundary(int boundary, double scale) {
  return static_cast<int>(std::floor(boundary * scale + 0.5));
}

// The runs of the colours `colourAt(d)` gives for d from `from` up to `to`.
template <typename ColourAt>
std::vector<ColourRun> runsOf(ColourAt colourAt, int from, int to) {
  std::vector<ColourRun> runs;
  for (int d = from; d < to; ++d) {
    const std::uint32_t c = colourAt(d);
    if (!runs.empty() && runs.back().colour == c) {
      ++runs.back().length;
    } else {
      runs.push_back({c, 1});
    }
  }
  return runs;
}

// The same colours in the same order, each run within a device pixel of `scale` times its 1 ×
// length.
inline bool sameRunsAtScale(const std::vector<ColourRun>& atOne,
                            const std::vector<ColourRun>& scaled, double scale) {
  if (atOne.size() != scaled.size()) return false;
  for (std::size_t i = 0; i < atOne.size(); ++i) {
    if (atOne[i].colour != scaled[i].colour ||
        std::abs(scaled[i].length - atOne[i].length * scale) >= 1 + 1e-9) {
      return false;
    }
  }
  return true;
}

inline std::string describe(const std::vector<ColourRun>& runs) {
  std::ostringstream s;
  for (const ColourRun& r : runs) s << r.length << "×" << std::hex << r.colour << std::dec << " ";
  return s.str();
}

}  // namespace tarvello::support
