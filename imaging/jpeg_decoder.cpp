#include "imaging/jpeg_decoder.h"

#include <jerror.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/coefficient_memory.h"
#include "imaging/cores.h"
#include "imaging/decode_budget.h"
#include "imaging/decode_progress.h"
#include "imaging/jpeg_decompressor.h"
#include "imaging/pixel_layout.h"
#include "imaging/resampler.h"
#include "imaging/resampling_pipeline.h"
#include "runtime/exceptions.h"

namespace imaging {
namespace {

constexpr JDIMENSION kLargestSide = 65500;
constexpr std::size_t kInputBufferSize = 65536;
// The decoder writes colour pictures straight in the bitmap's layout.
constexpr J_COLOR_SPACE kBitmapColorSpace = kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// Reads the file in chunks while decoding, so the file's size adds nothing to
// the memory a slide needs.
struct FileSource {
  jpeg_source_mgr pub;
  InputFile* file;
  bool readFailed;
  bool reachedEnd;  // the file ended before the picture did
  JOCTET buffer[kInputBufferSize];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<FileSource*>(info->src);
  long got = source->file->ReadNoThrow(source->buffer, kInputBufferSize);
  if (got < 0) {
    source->readFailed = true;
    ERREXIT(info, JERR_FILE_READ);
  }
  if (got == 0) {
    // A premature end: an end-of-image marker lets the decoder finish the
    // picture with what it has, as it does for any truncated stream.
    WARNMS(info, JWRN_JPEG_EOF);
    source->reachedEnd = true;
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = static_cast<std::size_t>(got);
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  if (count <= 0) return;
  while (static_cast<std::size_t>(count) > source->bytes_in_buffer) {
    count -= static_cast<long>(source->bytes_in_buffer);
    FillInput(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

bool StartsWithImageMarker(const unsigned char* bytes, std::size_t size) {
  return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

// CMYK as the decoder gives it, to opaque RGB in place: in the bitmap's
// layout, or packed red, green, blue (each pixel is read before its bytes
// are written, so packing in place is safe). Files with an Adobe marker
// store the inks inverted (0 is full ink), others plainly.
void CmykToRgbRow(std::uint8_t* row, JDIMENSION width, bool inverted, RowFormat format) {
  const unsigned flip = inverted ? 0 : 255;
  const std::uint8_t* in = row;
  for (JDIMENSION x = 0; x < width; ++x, in += 4) {
    const unsigned c = in[0] ^ flip, m = in[1] ^ flip, y = in[2] ^ flip, k = in[3] ^ flip;
    const std::uint8_t red = MulDiv255(c, k), green = MulDiv255(m, k), blue = MulDiv255(y, k);
    if (format == RowFormat::kBitmap) {
      PutPixel(row + 4 * x, red, green, blue, 255);
    } else {
      row[3 * x] = red;
      row[3 * x + 1] = green;
      row[3 * x + 2] = blue;
    }
  }
}

bool Unusable(const jpeg_decompress_struct& info) {
  return info.arith_code || info.data_precision != 8 || info.image_width > kLargestSide ||
         info.image_height > kLargestSide || info.image_width == 0 || info.image_height == 0;
}

// What the decoder keeps of the whole picture at once: nothing for a
// single-scan (baseline) picture, which it decodes one row of blocks at a
// time; every coefficient for a progressive picture (or one in several
// scans).
std::size_t WholePictureBytes(const jpeg_decompress_struct& info) {
  if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info))) return 0;
  std::vector<ComponentSampling> components;
  for (int i = 0; i < info.num_components; ++i) {
    components.push_back({info.comp_info[i].h_samp_factor, info.comp_info[i].v_samp_factor});
  }
  return static_cast<std::size_t>(WholePictureCoefficientBytes(info.image_width, info.image_height, components));
}

// After a premature end the decoder makes every later block of a
// single-scan picture empty, so its rows become one same row: a few header
// bytes claiming 65500 x 65500 would otherwise keep the thread busy for
// seconds. Rows this many block rows past the end are the decoder's own
// filler (the bits it held, and the smoothing between block rows, reach
// less far); the first of them that is one colour stands for all the rest.
constexpr JDIMENSION kBlockRowsToFiller = 3;

JDIMENSION FillerStartsAt(const jpeg_decompress_struct& info) {
  const JDIMENSION blockRow = static_cast<JDIMENSION>(info.max_v_samp_factor) * DCTSIZE;
  return (info.output_scanline / blockRow + kBlockRowsToFiller) * blockRow;
}

bool OneColour(const std::uint8_t* row, JDIMENSION width, RowFormat format) {
  const std::size_t pixel = format == RowFormat::kBitmap ? 4 : 3;
  const std::size_t bytes = pixel * width;
  for (std::size_t k = pixel; k < bytes; ++k) {
    if (row[k] != row[k - pixel]) return false;
  }
  return true;
}

std::size_t BitmapBytes(Size size) {
  if (size.width <= 0 || size.height <= 0) return 0;
  return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * sizeof(std::uint32_t);
}

// Header, size, then the rows into the resampler. `attach` installs the data
// source; `source` is the file source when there is one, to tell a read
// failure from bad data.
template <class Attach>
DecodedPicture Decode(Attach attach, const FileSource* source, const DrawSizeFunction& drawSize, Bitmap&& reusable,
                      const StreamFunction& stream) {
  JpegDecompressor decompressor;
  j_decompress_ptr info = decompressor.Info();
  auto raise = [source]() {
    if (source != nullptr && source->readFailed) source->file->RaiseUnreadable();
    throw EJPEG("JPEG error");
  };

  if (!decompressor.Guarded([&] {
        jpeg_create_decompress(info);
        attach(info);
        jpeg_read_header(info, TRUE);
      })) {
    raise();
  }
  // The library itself decodes arithmetic coding and wider samples; neither
  // is accepted here.
  if (Unusable(*info)) throw EJPEG("JPEG error");

  DecodedPicture picture;
  picture.source = {static_cast<int>(info->image_width), static_cast<int>(info->image_height)};
  const Size drawn = drawSize(picture.source.width, picture.source.height);
  // Refused before the first large allocation when over the budget; the
  // library's own limit then holds the rest of what it allocates to it (it
  // fails rather than take more, having no backing store).
  const std::size_t budget = DecodeBudget();
  const std::size_t bitmapBytes = BitmapBytes(drawn);
  if (bitmapBytes + WholePictureBytes(*info) > budget) throw EJPEG("JPEG error");
  info->mem->max_memory_to_use = static_cast<long>(budget - bitmapBytes);
  RenderingRows rows(picture, drawn, /*opaque=*/true, stream, std::move(reusable));
  // At the draw size the decoder writes the target's rows itself; otherwise
  // packed RGB, a quarter less for the resampler to read than with alpha.
  ResamplingPipeline resampler(picture.source, rows.Target(), RowFormat::kRgb);
  const RowFormat format = resampler.Direct() ? RowFormat::kBitmap : RowFormat::kRgb;
  if (!resampler.Threaded() && MoreThanOneCore()) rows.Target().OfferSecondCore();

  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  const bool inverted = info->saw_Adobe_marker;
  if (cmyk) {
    info->out_color_space = JCS_CMYK;
  } else {
    info->out_color_space = format == RowFormat::kBitmap ? kBitmapColorSpace : JCS_RGB;
  }
  info->scale_num = 1;
  info->scale_denom = 1;
  info->dct_method = JDCT_ISLOW;
  info->do_fancy_upsampling = TRUE;
  info->buffered_image = FALSE;  // a progressive picture only once complete
  // The library reports each pass over the picture's rows, the absorbing of
  // a progressive file's scans included: a long decode is seen to move.
  jpeg_progress_mgr progress{};
  progress.progress_monitor = [](j_common_ptr) { ReportDecodeProgress(); };
  info->progress = &progress;

  if (!decompressor.Guarded([&] {
        jpeg_start_decompress(info);
        const bool fillerCanRepeat = source != nullptr && !jpeg_has_multiple_scans(info);
        std::optional<JDIMENSION> filler;  // the first row that is surely filler, once the file has ended
        while (info->output_scanline < info->output_height) {
          JSAMPROW row = resampler.NextRow();
          if (jpeg_read_scanlines(info, &row, 1) != 1) break;  // only a suspending source stops
          if (cmyk) CmykToRgbRow(row, info->output_width, inverted, format);
          if (filler && info->output_scanline > *filler && OneColour(row, info->output_width, format)) {
            resampler.RemainingRowsLikeThis();
            break;
          }
          resampler.RowDone();
          if (!filler && fillerCanRepeat && source->reachedEnd) filler = FillerStartsAt(*info);
        }
        if (info->output_scanline == info->output_height) jpeg_finish_decompress(info);
      })) {
    raise();
  }
  // Every row must have come, or reused storage would show old pixels.
  if (resampler.Finish() != picture.source.height) throw EJPEG("JPEG error");
  return picture;
}

}  // namespace

DecodedPicture DecodeJpeg(InputFile& file, const DrawSizeFunction& drawSize, Bitmap&& reusable,
                          const StreamFunction& stream) {
  auto source = std::make_unique<FileSource>();
  source->file = &file;
  source->readFailed = false;
  source->reachedEnd = false;
  const std::size_t got = file.Read(source->buffer, kInputBufferSize);
  if (got == 0) return {};
  if (!StartsWithImageMarker(source->buffer, got)) throw EInvalidGraphic("Wrong image format");

  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = FillInput;
  source->pub.skip_input_data = SkipInput;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = got;
  FileSource* attached = source.get();
  return Decode([attached](j_decompress_ptr info) { info->src = &attached->pub; }, attached, drawSize,
                std::move(reusable), stream);
}

DecodedPicture DecodeJpeg(std::span<const unsigned char> data, const DrawSizeFunction& drawSize, Bitmap&& reusable,
                          const StreamFunction& stream) {
  if (data.empty()) return {};
  if (!StartsWithImageMarker(data.data(), data.size())) throw EInvalidGraphic("Wrong image format");
  return Decode(
      [data](j_decompress_ptr info) { jpeg_mem_src(info, data.data(), static_cast<unsigned long>(data.size())); },
      nullptr, drawSize, std::move(reusable), stream);
}

}  // namespace imaging
