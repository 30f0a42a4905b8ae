/*
 * Makes JPEG and PNG files in memory for the imaging tests and measures the bitmaps decoded from
 * them. The JPEG builders all go through EncodeJpeg, which asks a callback for the samples of each
 * pixel. The damage helpers look for markers in the finished bytes with FindMarker, so a test can
 * change one header field or cut the data at a known place. A failure inside an encoder aborts the
 * process, while a missing marker, unequal sizes or file trouble throws.
 */
#include "test_pictures.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test {
namespace {

// libjpeg requires that error_exit does not return, since the encoder's state is unusable after
// it. The text is formatted first because the message exists only as a code and parameters in
// info->err.
[[noreturn]] void EncoderFailed(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  std::fprintf(stderr, "test JPEG encoder: %s\n", message);
  std::abort();
}

// EncodeJpeg takes both the row size and the distance between pixels from this count, so an input
// space that is not listed must have exactly three samples.
int ComponentsOf(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return 1;
    case JCS_CMYK:
    case JCS_YCCK:
      return 4;
    default:
      return 3;
  }
}

// Returns the offset of the FF byte, not of the code after it. The search starts at 2, past the
// start-of-image marker, and goes byte by byte rather than from segment to segment. Writing the
// bound as i + 1 keeps it from wrapping on empty input.
std::size_t FindMarker(const Bytes& jpeg, bool (*wanted)(unsigned char)) {
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && wanted(jpeg[i + 1])) return i;
  }
  throw std::runtime_error("marker not found");
}

}  // namespace

Bytes EncodeJpeg(const JpegOptions& options, const PixelFunction& pixel) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  // jpeg_std_error fills in every handler, so the replacement has to come after it, and before
  // jpeg_create_compress, which can already report errors.
  errors.error_exit = EncoderFailed;
  jpeg_create_compress(&info);
  // With a null buffer jpeg_mem_dest allocates with malloc and replaces the block as the output
  // grows. The caller owns the final block, hence the free below.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);

  const int components = ComponentsOf(options.input);
  info.image_width = static_cast<JDIMENSION>(options.width);
  info.image_height = static_cast<JDIMENSION>(options.height);
  info.input_components = components;
  info.in_color_space = options.input;
  // The defaults depend on in_color_space and overwrite the other settings, so every option is
  // applied after this call.
  jpeg_set_defaults(&info);
  if (options.stored) jpeg_set_colorspace(&info, *options.stored);
  // Has to follow jpeg_set_colorspace, which sets this flag itself.
  if (options.adobeMarker) info.write_Adobe_marker = *options.adobeMarker ? TRUE : FALSE;
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&info);
  if (options.arithmetic) info.arith_code = TRUE;
  info.restart_in_rows = options.restartRows;

  jpeg_start_compress(&info, TRUE);
  // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
  for (const auto& [marker, payload] : options.markers) {
    jpeg_write_marker(&info, marker, payload.data(), static_cast<unsigned>(payload.size()));
  }
  std::vector<unsigned char> row(static_cast<std::size_t>(options.width * components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < options.width; ++x) pixel(x, y, row.data() + x * components);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Pointer and size are final only once jpeg_finish_compress has flushed the output.
  Bytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

// The samples are copied whole into each pixel, so there must be exactly one per input component:
// three for JCS_RGB, four for JCS_CMYK.
Bytes SolidJpeg(const JpegOptions& options, std::vector<unsigned char> samples) {
  return EncodeJpeg(options, [&](int, int, unsigned char* out) { std::memcpy(out, samples.data(), samples.size()); });
}

// C4, C8 and CC lie in the range of frame markers but are not frame headers. The 4 passes the
// marker and the two length bytes.
std::size_t FramePrecisionOffset(const Bytes& jpeg) {
  return FindMarker(jpeg,
                    [](unsigned char m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }) +
         4;
}

std::size_t ScanDataOffset(const Bytes& jpeg) {
  std::size_t scan = FindMarker(jpeg, [](unsigned char m) { return m == 0xDA; });
  // The big-endian length counts itself but not the marker. For three components it is 00 0C, so
  // the data begins at scan + 2 + 12.
  return scan + 2 + (static_cast<std::size_t>(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
}

Bytes BadProgressionJpeg() {
  Bytes bytes = EncodeJpeg(JpegOptions().Sized(32, 32).Progressive(), [](int x, int y, unsigned char* rgb) {
    rgb[0] = static_cast<unsigned char>(x * 8);
    rgb[1] = static_cast<unsigned char>(y * 8);
    rgb[2] = 90;
  });
  std::size_t scan = FindMarker(bytes, [](unsigned char m) { return m == 0xDA; });
  // The second search runs on a copy that starts after the first scan marker, so its result is
  // relative and scan + 2 is added back. Scan data cannot match by chance: the encoder puts a 00
  // after each FF in it.
  scan = scan + 2 + FindMarker(Bytes(bytes.begin() + static_cast<long>(scan) + 2, bytes.end()), [](unsigned char m) {
           return m == 0xDA;
         });
  const std::size_t components = bytes[scan + 4];
  const std::size_t spectral = scan + 5 + 2 * components;  // Ss, then Se
  // A range that starts at 5 and ends at 2 is impossible.
  bytes[spectral] = 5;
  bytes[spectral + 1] = 2;
  return bytes;
}

Bytes EncodePng(const PngOptions& options, const std::vector<Bytes>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes out;
  // libpng reports errors by jumping back here, so this must stand before the calls that write.
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(options.width), static_cast<png_uint_32>(options.height),
               options.bitDepth, options.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!options.palette.empty()) {
    std::vector<png_color> colors;
    // Takes whole triples only: 7 bytes give two colours.
    for (std::size_t i = 0; i + 2 < options.palette.size(); i += 3) {
      colors.push_back({options.palette[i], options.palette[i + 1], options.palette[i + 2]});
    }
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  }
  if (!options.paletteAlpha.empty()) {
    png_set_tRNS(png, info, options.paletteAlpha.data(), static_cast<int>(options.paletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);
  // libpng reads as many bytes as the header implies, whatever the vector's size; a row of 10
  // pixels at 1 bit needs 2 bytes.
  for (const Bytes& row : rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Argb At(const imaging::Bitmap& bitmap, int x, int y) {
  // The word holds alpha in the top byte, then red, green and blue: 0x80FF0010 gives 128, 255, 0,
  // 16.
  const std::uint32_t word = bitmap.pixels.at(static_cast<std::size_t>(y) * bitmap.width + x);
  return {static_cast<int>(word >> 24), static_cast<int>(word >> 16 & 0xFF), static_cast<int>(word >> 8 & 0xFF),
          static_cast<int>(word & 0xFF)};
}

int MaxDifference(const imaging::Bitmap& one, const imaging::Bitmap& other) {
  if (one.width != other.width || one.height != other.height) throw std::runtime_error("sizes differ");
  int most = 0;
  for (std::size_t i = 0; i < one.pixels.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      int a = static_cast<int>(one.pixels[i] >> shift & 0xFF), b = static_cast<int>(other.pixels[i] >> shift & 0xFF);
      most = std::max(most, std::abs(a - b));
    }
  }
  return most;
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "imaging-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so the pattern must be a writable
  // string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // The error_code form keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::Write(const std::string& name, const Bytes& bytes) const {
  std::string path = path_ + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Buffered bytes may reach the disk only here, so a full disk shows up at the flush and not at
  // the write.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace test
