#include "check/jpeg_facts.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

#include "toolkit/imaging/coefficient_memory.h"

namespace {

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
  facts.rowBytes = static_cast<std::uint64_t>(facts.width) * static_cast<std::uint64_t>(facts.components) *
                   static_cast<std::uint64_t>(tallest) * 8 * 2;
}

}  // namespace

JpegFacts ReadJpegFacts(const std::string& path) {
  JpegFacts facts;
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 2> start{};
  if (!in.read(reinterpret_cast<char*>(start.data()), 2) || start[0] != 0xFF || start[1] != 0xD8) return facts;
  for (;;) {
    int byte = in.get();
    while (byte != EOF && byte != 0xFF) byte = in.get();  // to the next marker
    while (byte == 0xFF) byte = in.get();                 // fill bytes
    if (byte == EOF || byte == 0xD9 || byte == 0xDA) return facts;
    const int marker = byte;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
    const int high = in.get(), low = in.get();
    if (low == EOF) return facts;
    const int length = (high << 8) | low;
    if (length < 2) return facts;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      in.seekg(length - 2, std::ios::cur);
      continue;
    }
    std::vector<unsigned char> header(static_cast<std::size_t>(length - 2));
    if (header.size() < 6 ||
        !in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()))) {
      return facts;
    }
    facts.found = true;
    facts.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    facts.arithmetic = marker >= 0xC9;
    facts.height = (header[1] << 8) | header[2];
    facts.width = (header[3] << 8) | header[4];
    facts.components = header[5];
    std::vector<imaging::ComponentSampling> components;
    for (std::size_t i = 0; i < static_cast<std::size_t>(facts.components) && 6 + 3 * i + 1 < header.size(); ++i) {
      const unsigned char sampling = header[6 + 3 * i + 1];
      components.push_back({std::max(1, sampling >> 4), std::max(1, sampling & 0x0F)});
    }
    AddMemory(facts, components);
    return facts;
  }
}

std::string JpegKind(const JpegFacts& facts) {
  std::string kind = facts.progressive ? "progressive" : "baseline";
  if (facts.components == 1) return kind + " grayscale";
  if (facts.components == 4) return kind + " CMYK";
  return kind + " colour";
}
