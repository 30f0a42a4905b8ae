/*
 * Opens the file, has libjpeg parse it as far as the header, and copies the picture's size and
 * coding into a JpegFacts. ReadJpegFacts then passes each component's sampling factors to
 * AddMemory, which works out the two memory figures from fields already filled in, so it has to
 * come last. JpegKind puts the finished facts into words.
 */
#include "check/jpeg_facts.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "imaging/coefficient_memory.h"
#include "imaging/jpeg_decompressor.h"

namespace {

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The coefficients a progressive picture keeps, by the decoder's own rule;
// and one band of rows of the tallest sampling, for each component, before
// and after upsampling.
void AddMemory(JpegFacts& facts, const std::vector<imaging::ComponentSampling>& components) {
  int tallest = 1;
  for (const imaging::ComponentSampling& c : components) tallest = std::max(tallest, c.vertical);
  if (facts.progressive) {
    facts.coefficientBytes = imaging::WholePictureCoefficientBytes(
        static_cast<std::uint32_t>(facts.width), static_cast<std::uint32_t>(facts.height), components);
  }
  // Each component counts at full width, even one stored at reduced sampling. A width of 1920 with
  // 3 components and a tallest factor of 2 gives 1920 * 3 * 2 * 8 * 2 = 184320 bytes.
  facts.rowBytes = static_cast<std::uint64_t>(facts.width) * static_cast<std::uint64_t>(facts.components) *
                   static_cast<std::uint64_t>(tallest) * 8 * 2;
}

}  // namespace

JpegFacts ReadJpegFacts(const std::string& path) {
  JpegFacts facts;
  // Declared before the decompressor so that it is closed after it: the stdio source keeps the
  // bare FILE pointer.
  const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) return facts;
  imaging::JpegDecompressor decompressor;
  j_decompress_ptr info = decompressor.Info();
  if (!decompressor.Guarded([&] {
        jpeg_create_decompress(info);
        jpeg_stdio_src(info, file.get());
        jpeg_read_header(info, TRUE);
      })) {
    return facts;
  }
  facts.found = true;
  facts.progressive = info->progressive_mode;
  facts.arithmetic = info->arith_code;
  facts.width = static_cast<int>(info->image_width);
  facts.height = static_cast<int>(info->image_height);
  facts.components = info->num_components;
  std::vector<imaging::ComponentSampling> components;
  for (int i = 0; i < info->num_components; ++i) {
    components.push_back({info->comp_info[i].h_samp_factor, info->comp_info[i].v_samp_factor});
  }
  AddMemory(facts, components);
  return facts;
}

// Any count other than 1 or 4 reads as colour. Facts with found false would read as "baseline
// colour", so look at found first.
std::string JpegKind(const JpegFacts& facts) {
  std::string kind = facts.progressive ? "progressive" : "baseline";
  if (facts.components == 1) return kind + " grayscale";
  if (facts.components == 4) return kind + " CMYK";
  return kind + " colour";
}
