// libjpeg behind an error handler that returns instead of ending the program.
#include "jpeg_decoder.h"

#include <array>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  std::array<char, JMSG_LENGTH_MAX> message;
};

extern "C" void returnOnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message.data());
  std::longjmp(err->jump, 1);
}

// Warnings (a corrupt but readable stream) are not errors; stay quiet about them.
extern "C" void ignoreMessage(j_common_ptr /*info*/, int /*level*/) {}

// Everything that lives across the jump is reached through `out` and `cinfo`, which the caller
// keeps, so no local changes between setjmp and longjmp.
bool decodeInto(jpeg_decompress_struct& cinfo, ErrorManager& err,
                std::span<const std::uint8_t> data, DecodedJpeg& out) {
  if (setjmp(err.jump) != 0) {
    out.error = err.message.data();
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > kMaxJpegSide || cinfo.image_height > kMaxJpegSide) {
    out.error = "picture too large";
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  const std::size_t stride = static_cast<std::size_t>(out.width) * 3;
  out.rgb.resize(stride * static_cast<std::size_t>(out.height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

DecodedJpeg decodeJpeg(std::span<const std::uint8_t> data) {
  DecodedJpeg out;
  if (data.empty()) {
    out.error = "empty picture";
    return out;
  }
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = returnOnError;
  err.pub.emit_message = ignoreMessage;
  if (!decodeInto(cinfo, err, data, out)) {
    out.width = out.height = 0;
    out.rgb.clear();
  }
  jpeg_destroy_decompress(&cinfo);
  return out;
}
