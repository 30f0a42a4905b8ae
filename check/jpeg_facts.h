#pragma once
// What a JPEG file's headers say about the picture, read by the decoder
// without decoding a pixel: how it is coded and what decoding it takes.
// Describes a slide; whether the slide loads is the picture loader's to say.

#include <cstdint>
#include <string>

struct JpegFacts {
  bool found = false;  // the headers were read
  bool progressive = false;
  bool arithmetic = false;
  int components = 0;
  int width = 0;
  int height = 0;
  // Bytes of the coefficients a progressive picture keeps until it is
  // complete (0 for a sequential one).
  std::uint64_t coefficientBytes = 0;
  // Bytes of the rows the decoder works on at once.
  std::uint64_t rowBytes = 0;
};

// Never raises: a file it cannot read or make sense of gives found false.
JpegFacts ReadJpegFacts(const std::string& path);

// "baseline colour", "progressive grayscale", "baseline CMYK", ...
std::string JpegKind(const JpegFacts& facts);
