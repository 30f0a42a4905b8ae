#include "picture_loads.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "fuzz_check.h"
#include "runtime/exceptions.h"
#include "tests/unit/imaging/test_pictures.h"
#include "toolkit/imaging/picture.h"

namespace fuzz {
namespace {

// The time a decode takes follows the size the header claims, not the
// bytes behind it: a few bytes can claim a picture of billions of pixels
// that the decoder then fills. Such claims are left to the unit tests of
// the decoders' limits; here they would only make every run slow.
constexpr long long kLargestPixelCount = 4096LL * 4096;

struct TooLargeToTry {};

// A small screen, so that both the direct path (a picture that already has
// the screen's size) and the resampling path are taken.
imaging::Size SmallScreen(int width, int height) {
  if (static_cast<long long>(width) * height > kLargestPixelCount) throw TooLargeToTry{};
  return {std::min(width, 97), std::min(height, 61)};
}

struct Outcome {
  bool tried = true;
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
    p->DrawSize = SmallScreen;
    return p;
  }();

  const std::span<const unsigned char> bytes(data, size);
  const Outcome fromMemory = Try([&](Outcome& o) {
    imaging::DecodedPicture decoded = decode(bytes, SmallScreen);
    o.source = decoded.source;
    o.pixels = std::move(decoded.bitmap.pixels);
  });
  const std::string path = directory.Write(fileName, test::Bytes(bytes.begin(), bytes.end()));
  const Outcome fromFile = Try([&](Outcome& o) {
    picture->LoadFromFile(path);
    o.source = {picture->Width(), picture->Height()};
    if (!picture->Empty()) {
      const imaging::Size screen = SmallScreen(o.source.width, o.source.height);
      o.pixels = picture->Rendering(screen.width, screen.height).pixels;
    }
  });

  if (!fromMemory.tried || !fromFile.tried) {
    Require(fromMemory.tried == fromFile.tried, "one way tried the picture, the other refused its size");
    return;
  }
  Require(fromMemory.error == fromFile.error,
          "from memory \"" + fromMemory.error + "\", from a file \"" + fromFile.error + "\"");
  if (!fromMemory.error.empty()) return;
  Require(fromMemory.source == fromFile.source, "the two ways read different sizes");
  Require(fromMemory.pixels == fromFile.pixels, "the two ways give different pixels");
}

}  // namespace fuzz
