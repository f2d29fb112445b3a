// libFuzzer entry for the picture decoder.
#include <cstddef>
#include <cstdint>

#include "jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DecodedJpeg d = decodeJpeg({data, size});
  // A decode without an error must carry exactly three bytes per pixel; the cast widens the
  // product before it is multiplied.
  if (d.error.empty() && d.rgb.size() != static_cast<std::size_t>(d.width) * d.height * 3) {
    __builtin_trap();
  }
  return 0;
}
