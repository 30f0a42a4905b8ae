#include "picture_loads.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "fuzz_check.h"
#include "imaging/picture.h"
#include "runtime/exceptions.h"
#include "tests/unit/imaging/test_pictures.h"

namespace fuzz {
namespace {

// The time a decode takes follows the size the header claims, not the
// bytes behind it: a few bytes can claim a picture of billions of pixels
// that the decoder then fills. Such claims are left to the unit tests of
// the decoders' limits; here they would only make every run slow.
constexpr long long kLargestPixelCount = 4096LL * 4096;

struct TooLargeToTry {};

// A small box that pictures sticking out of are fitted into, so that both
// the direct path (a picture drawn at its own size) and the resampling path
// are taken.
constexpr imaging::Size kBox{97, 61};
constexpr FillRules kFit{.stretch = false, .proportional = true};

imaging::Size SmallScreen(int width, int height) {
  if (static_cast<long long>(width) * height > kLargestPixelCount) throw TooLargeToTry{};
  return FillSize(width, height, kBox.width, kBox.height, kFit);
}

struct Outcome {
  bool tried = true;  // false when the claimed size was too large to try
  std::string error;  // kind and message; empty after a load
  imaging::Size source;
  std::vector<std::uint32_t> pixels;
};

template <class Load>
Outcome Try(Load&& load) {
  Outcome outcome;
  try {
    load(outcome);
  } catch (const TooLargeToTry&) {
    outcome.tried = false;
  } catch (const Exception& e) {
    outcome.error = std::string(e.ClassName()) + ": " + e.Message();
  }
  return outcome;
}

}  // namespace

void CheckPictureLoads(const std::uint8_t* data, std::size_t size, MemoryDecoder decode, const std::string& fileName) {
  static const test::ScratchDirectory directory;
  static TPicture* const picture = [] {
    auto* p = new TPicture;
    p->SetDrawBox(kBox, kFit);
    return p;
  }();

  const std::span<const unsigned char> bytes(data, size);
  const Outcome fromMemory = Try([&](Outcome& o) {
    imaging::DecodedPicture decoded = decode(bytes, SmallScreen);
    o.source = decoded.source;
    o.pixels = std::move(decoded.bitmap.pixels);
  });
  // The picture object has no way to skip a huge claim: only what the
  // memory decode tried is loaded as a file too.
  if (!fromMemory.tried) return;
  const std::string path = directory.Write(fileName, test::Bytes(bytes.begin(), bytes.end()));
  const Outcome fromFile = Try([&](Outcome& o) {
    picture->LoadFromFile(path);
    o.source = {picture->Width(), picture->Height()};
    if (!picture->Empty()) {
      const imaging::Size drawn = picture->DrawSize();
      o.pixels = picture->Rendering(drawn.width, drawn.height).pixels;
    }
  });

  Require(fromMemory.error == fromFile.error,
          "from memory \"" + fromMemory.error + "\", from a file \"" + fromFile.error + "\"");
  if (!fromMemory.error.empty()) return;
  Require(fromMemory.source == fromFile.source, "the two ways read different sizes");
  Require(fromMemory.pixels == fromFile.pixels, "the two ways give different pixels");
}

}  // namespace fuzz
