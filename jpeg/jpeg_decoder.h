#pragma once
// The picture decoder: JPEG to 8-bit RGB, or an error text.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Decodes a JPEG with libjpeg into 8-bit RGB. A broken or unreasonable picture gives an error
// text: libjpeg's own error handler would end the program.
struct DecodedJpeg {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom
  std::string error;              // empty on success
};

// Pictures larger than this are refused rather than allocated.
inline constexpr int kMaxJpegSide = 4096;

DecodedJpeg decodeJpeg(std::span<const std::uint8_t> data);
