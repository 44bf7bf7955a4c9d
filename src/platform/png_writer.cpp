/*
 * Writes a picture to a PNG file through libpng, one row at a time. The path is opened as a file
 * descriptor, which a FILE then takes over for libpng, and each row is repacked from 32-bit pixels
 * into bytes. Failures leave through fail, which sets the message and returns false.
 */
#include "platform/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/keyscript.h"
#include "platform/record_file.h"

namespace zantil::platform {

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint32_t>& pixels, std::string* error, PngAlpha alpha) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + ShownPath(path) + ": " + why;
    return false;
  };
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return fail("picture has no pixels");
  // Only a regular file, never waited on: a FIFO or a device is refused.
  std::string reason;
  const int fd = OpenRegularForWriting(path, &reason);
  if (fd < 0) return fail(reason);
  // From here the FILE owns fd and closes it on every return; only when fdopen fails does fd have
  // to be closed by hand.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(fd, "wb"), &std::fclose);
  if (!file) {
    ::close(fd);
    return fail(std::strerror(errno));
  }

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return fail("out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail("out of memory");
  }
  // Four bytes per pixel are enough for RGB too. The buffer is built before setjmp, because libpng
  // reports errors by a longjmp that would skip its destructor if it were made afterwards.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return fail("write error");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha == PngAlpha::Kept ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::size_t channels = alpha == PngAlpha::Kept ? 4 : 3;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      png_byte* out = &row[static_cast<std::size_t>(x) * channels];
      // 0x80AA5500 gives AA 55 00, then 80 as alpha when that is kept.
      out[0] = static_cast<png_byte>(p >> 16);
      out[1] = static_cast<png_byte>(p >> 8);
      out[2] = static_cast<png_byte>(p);
      if (channels == 4) out[3] = static_cast<png_byte>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The last buffered bytes may reach the file only here, and the result of the later fclose is
  // not seen.
  if (std::fflush(file.get()) != 0) return fail(std::strerror(errno));
  return true;
}

}  // namespace zantil::platform
