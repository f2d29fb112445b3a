// The embedded picture decoded, broken and damaged pictures refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "jpeg_decoder.h"

namespace {

// A file that cannot be opened gives an empty vector, which the damage loop below could not take:
// it divides by the size.
std::vector<std::uint8_t> readPicture() {
  std::ifstream in(TARVELLO_PICTURE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(JpegDecoder, DecodesTheEmbeddedPictureInGreyTones) {
  const DecodedJpeg d = decodeJpeg(readPicture());
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_EQ(d.width, 199);
  EXPECT_EQ(d.height, 312);
  ASSERT_EQ(d.rgb.size(), 199U * 312U * 3U);
  int maxSpread = 0;
  for (std::size_t i = 0; i < d.rgb.size(); i += 3) {
    // The braced list makes minmax return values, not references into a temporary, so lo and hi
    // stay valid.
    const auto [lo, hi] = std::minmax({d.rgb[i], d.rgb[i + 1], d.rgb[i + 2]});
    maxSpread = std::max(maxSpread, hi - lo);
  }
  EXPECT_LE(maxSpread, 2) << "grey tones";
}

// Broken pictures are errors, never an exit or a crash.
TEST(JpegDecoder, BrokenPicturesGiveAnError) {
  const std::vector<std::uint8_t> good = readPicture();
  const std::vector<std::vector<std::uint8_t>> broken{
      {},
      {0xFF, 0xD8},
      {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'},
      {good.begin(), good.begin() + 20},
  };
  for (const auto& data : broken) {
    const DecodedJpeg d = decodeJpeg(data);
    EXPECT_FALSE(d.error.empty());
    EXPECT_TRUE(d.rgb.empty());
  }
}

TEST(JpegDecoder, DamagedPicturesNeverCrash) {
  const std::vector<std::uint8_t> good = readPicture();
  // The fixed seed gives the same 300 damaged pictures on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> data = good;
    for (int i = 0; i < 8; ++i) data[random() % data.size()] = static_cast<std::uint8_t>(random());
    // Cuts to between one byte and the full length; the size is read before the resize and is
    // never zero.
    data.resize(random() % data.size() + 1);
    const DecodedJpeg d = decodeJpeg(data);
    // Damage may still leave a decodable picture, so success is allowed, but only with a buffer
    // matching its dimensions.
    if (d.error.empty()) {
      EXPECT_EQ(d.rgb.size(), static_cast<std::size_t>(d.width) * d.height * 3);
    }
  }
}

TEST(JpegDecoder, RefusesHugeDimensions) {
  std::vector<std::uint8_t> data = readPicture();
  // The frame header (SOF0) holds height then width, big-endian, after the precision byte.
  for (std::size_t i = 0; i + 8 < data.size(); ++i) {
    // Two length bytes and the precision follow the marker, so height starts at i + 5. The width
    // stays 199, claiming 199 × 65535 × 3, about 39 million bytes. Were no marker found, the
    // intact picture would decode and fail the test.
    if (data[i] == 0xFF && data[i + 1] == 0xC0) {
      data[i + 5] = 0xFF, data[i + 6] = 0xFF;  // height 65535
      break;
    }
  }
  const DecodedJpeg d = decodeJpeg(data);
  EXPECT_FALSE(d.error.empty());
}

}  // namespace
