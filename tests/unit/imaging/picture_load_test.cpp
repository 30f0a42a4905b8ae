// Every outcome of loading a picture file, each from a file made for it, with
// the previous picture checked to stay exactly as it was on every failure.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "imaging/decode_budget.h"
#include "imaging/picture.h"
#include "runtime/exceptions.h"
#include "runtime/open_folder.h"
#include "test_pictures.h"

namespace {

using test::Bytes;

// Pictures are stretched to this box whatever their own size, so the same probe points serve files
// of different sizes.
constexpr imaging::Size kBox{24, 16};

struct Probe {
  int x, y;  // in the 24 x 16 rendering
  int r, g, b;
};

// The kind decides which of the other fields are checked. Empty uses none of them.
struct Outcome {
  enum Kind { Loads, Empty, Fails } kind;
  // Loads: the stored size and colours at some points.
  int width = 0, height = 0;
  std::vector<Probe> probes = {};
  // Fails: the exception kind and message; "@" stands for the path.
  std::string kind_name = {};
  std::string message = {};
};

Outcome Loads(int width, int height, std::vector<Probe> probes) {
  return {Outcome::Loads, width, height, std::move(probes)};
}
Outcome Fails(const char* kind, const char* message) { return {Outcome::Fails, 0, 0, {}, kind, message}; }

Bytes Solid(test::JpegOptions options, std::vector<unsigned char> samples) {
  return test::SolidJpeg(options, std::move(samples));
}

// Top half one colour, bottom half another.
Bytes TwoBands(test::JpegOptions options) {
  // At a height of 30, rows 0 to 14 are blue and 15 to 29 yellow. The two colours are repeated in
  // `bands` in Cases(), so a change here needs one there.
  return test::EncodeJpeg(options, [&](int, int y, unsigned char* rgb) {
    const bool top = y < options.height / 2;
    rgb[0] = top ? 20 : 240;
    rgb[1] = top ? 40 : 200;
    rgb[2] = top ? 230 : 30;
  });
}

// Works on its own copy of the bytes. at() throws when a patch would run past the end, so a wrong
// offset cannot write outside the file.
Bytes Patched(Bytes bytes, std::size_t at, std::vector<unsigned char> values) {
  for (std::size_t i = 0; i < values.size(); ++i) bytes.at(at + i) = values[i];
  return bytes;
}

// Keeps the headers and the first two fifths of the scan data: of 100 bytes, 40 stay. The end
// marker is lost too. The top band comes first in the scan, so its colour can still be probed.
Bytes Truncated() {
  Bytes bytes = TwoBands(test::JpegOptions().Sized(64, 64));
  bytes.resize(test::ScanDataOffset(bytes) + (bytes.size() - test::ScanDataOffset(bytes)) * 2 / 5);
  return bytes;
}

// Scan data overwritten in the middle of the picture: the decoder warns and
// carries on.
Bytes Damaged() {
  Bytes bytes = TwoBands(test::JpegOptions().Sized(64, 64));
  const std::size_t middle = test::ScanDataOffset(bytes) + (bytes.size() - test::ScanDataOffset(bytes)) / 2;
  // The remainder by 255 lies between 0 and 254, so 0xFF, the byte that begins a JPEG marker, is
  // not written. The damage stays within the coded data and does not look like a new segment.
  for (std::size_t i = middle; i < middle + 24; ++i) bytes[i] = static_cast<unsigned char>(i * 37 % 255);
  return bytes;
}

// A few hundred bytes of progressive JPEG whose frame claims 65500 x 65500:
// the whole-picture buffer for that would take some 16 GB.
Bytes ProgressiveBomb() {
  Bytes b = TwoBands(test::JpegOptions().Sized(16, 16).Progressive());
  // The height and width follow the precision byte, two bytes each with the high one first, and
  // 0xFFDC is 65500. That is the largest side libjpeg accepts, so the size limit lets the file
  // through and the memory budget has to refuse it.
  return Patched(b, test::FramePrecisionOffset(b) + 1, {0xFF, 0xDC, 0xFF, 0xDC});
}

// Red on the left, blue on the right. Were the turn applied, the stored size would be 16 x 32 and
// the colours would lie one above the other, so both the size and the probes at middle height
// would show it.
Bytes ExifRotated() {
  // Orientation 6: a viewer that applied it would turn the picture a quarter.
  const Bytes exif = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                      0x12, 0x01, 3,   0,   1, 0, 0,   0,   6,  0, 0, 0, 0, 0, 0, 0};
  test::JpegOptions options = test::JpegOptions().Sized(32, 16).Marker(JPEG_APP0 + 1, exif);
  return test::EncodeJpeg(options, [](int x, int, unsigned char* rgb) {
    rgb[0] = x < 16 ? 230 : 10;
    rgb[1] = 20;
    rgb[2] = x < 16 ? 10 : 230;
  });
}

Bytes RedPng() {
  return test::EncodePng(test::PngOptions(2, 2, PNG_COLOR_TYPE_RGB, 8),
                         {{250, 0, 0, 250, 0, 0}, {250, 0, 0, 250, 0, 0}});
}

struct Case {
  const char* name;
  const char* file;  // name in the scratch directory
  // A function instead of plain bytes, since some cases need a directory, a pipe or a link at the
  // path, and one needs nothing there.
  std::function<void(const std::string& path)> make;
  Outcome expected;
};

// GoogleTest finds this by its name and prints the case with it. Without it a failure would show
// the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The returned function holds its own copy of the bytes, so it can run long after the table was
// built. A failed ASSERT leaves just that function; the test that called it goes on.
std::function<void(const std::string&)> Writes(Bytes bytes) {
  return [bytes](const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // An empty vector may have a null data pointer, so fwrite is left out. fopen has already made
    // the empty file the case needs.
    if (!bytes.empty()) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    }
    std::fclose(out);
  };
}

// Inks C 20 %, M 40 %, Y 0, K 20 % give this RGB.
const std::vector<Probe> kInkColour = {{12, 8, 163, 122, 204}};
// In the order C, M, Y, K, with 255 as full ink: 51 is 20 % and 102 is 40 %. Red is 255 * 0.8 *
// 0.8 = 163, green 255 * 0.6 * 0.8 = 122 and blue 255 * 0.8 = 204, the colour in kInkColour.
const std::vector<unsigned char> kInks = {51, 102, 0, 51};
// 255 minus the value in kInks, the way Adobe files store their inks. Both tables must therefore
// give the same colour on the screen.
const std::vector<unsigned char> kInvertedInks = {204, 153, 255, 204};

// The file name matters as much as the content: the same PNG bytes load as a.png and are refused
// as a.jpg. A case's name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores.
std::vector<Case> Cases() {
  // Rows 1 and 14 of 16 lie far from the border at row 8, where scaling blends the two bands. The
  // truncated and the damaged file are probed in the top band alone, as the lower one may be lost.
  const std::vector<Probe> bands = {{12, 1, 20, 40, 230}, {12, 14, 240, 200, 30}};
  return {
      {"ycbcr", "a.jpg", Writes(Solid(test::JpegOptions(), {30, 160, 220})), Loads(16, 16, {{12, 8, 30, 160, 220}})},
      {"grayscale_shown_gray", "a.jpg", Writes(Solid(test::JpegOptions().From(JCS_GRAYSCALE), {90})),
       Loads(16, 16, {{12, 8, 90, 90, 90}})},
      {"rgb_stored_as_rgb", "a.jpg", Writes(Solid(test::JpegOptions().StoredAs(JCS_RGB), {200, 40, 90})),
       Loads(16, 16, {{12, 8, 200, 40, 90}})},
      {"cmyk_adobe_inverted", "a.jpg",
       Writes(Solid(test::JpegOptions().From(JCS_CMYK).StoredAs(JCS_CMYK).AdobeMarker(true), kInvertedInks)),
       Loads(16, 16, kInkColour)},
      {"cmyk_plain", "a.jpg",
       Writes(Solid(test::JpegOptions().From(JCS_CMYK).StoredAs(JCS_CMYK).AdobeMarker(false), kInks)),
       Loads(16, 16, kInkColour)},
      {"ycck_adobe", "a.jpg", Writes(Solid(test::JpegOptions().From(JCS_CMYK).StoredAs(JCS_YCCK), kInvertedInks)),
       Loads(16, 16, kInkColour)},
      {"progressive", "a.jpg", Writes(TwoBands(test::JpegOptions().Sized(40, 30).Progressive())), Loads(40, 30, bands)},
      {"exif_orientation_not_applied", "a.jpg", Writes(ExifRotated()),
       Loads(32, 16, {{2, 8, 230, 20, 10}, {21, 8, 10, 20, 230}})},
      {"truncated_shows_what_arrived", "a.jpg", Writes(Truncated()), Loads(64, 64, {bands[0]})},
      {"damaged_data_decoder_gets_past", "a.jpg", Writes(Damaged()), Loads(64, 64, {bands[0]})},
      {"png_file", "a.png", Writes(RedPng()), Loads(2, 2, {{12, 8, 250, 0, 0}})},
      {"empty_file", "a.jpg", Writes({}), {Outcome::Empty}},

      {"arithmetic_coding", "a.jpg", Writes(Solid(test::JpegOptions().Arithmetic(), {1, 2, 3})),
       Fails("EJPEG", "JPEG error")},
      {"twelve_bit_samples", "a.jpg", Writes([] {
         // Just the precision byte changes; the scan data stays as the encoder wrote it.
         Bytes b = Solid(test::JpegOptions(), {1, 2, 3});
         return Patched(b, test::FramePrecisionOffset(b), {12});
       }()),
       Fails("EJPEG", "JPEG error")},
      {"side_above_65500", "a.jpg", Writes([] {
         Bytes b = Solid(test::JpegOptions(), {1, 2, 3});
         // Height and width both become 65535, over libjpeg's limit of 65500.
         return Patched(b, test::FramePrecisionOffset(b) + 1, {0xFF, 0xFF, 0xFF, 0xFF});
       }()),
       Fails("EJPEG", "JPEG error")},
      {"progressive_over_the_memory_budget", "a.jpg", Writes(ProgressiveBomb()), Fails("EJPEG", "JPEG error")},
      {"start_marker_only", "a.jpg", Writes({0xFF, 0xD8}), Fails("EJPEG", "JPEG error")},
      {"no_picture", "a.jpg", Writes({0xFF, 0xD8, 0xFF, 0xD9}), Fails("EJPEG", "JPEG error")},
      {"broken_marker_length", "a.jpg", Writes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0x00, 0x00}),
       Fails("EJPEG", "JPEG error")},
      {"bad_progression_after_header", "a.jpg", Writes(test::BadProgressionJpeg()), Fails("EJPEG", "JPEG error")},
      {"png_named_jpg", "a.jpg", Writes(RedPng()), Fails("EInvalidGraphic", "Wrong image format")},
      {"one_byte", "a.jpg", Writes({0xFF}), Fails("EInvalidGraphic", "Wrong image format")},
      {"jpeg_named_png", "a.png", Writes(Solid(test::JpegOptions(), {1, 2, 3})),
       Fails("EInvalidGraphic", "Wrong image format")},
      {"missing", "a.jpg", [](const std::string&) {}, Fails("EFOpenError", "Unable to open file \"@\"")},
      {"directory", "a.jpg", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); },
       Fails("EFOpenError", "Unable to open file \"@\"")},
      // Neither is ever opened: a pipe would wait for a writer for good, a
      // device yield bytes without end.
      {"named_pipe", "a.jpg", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       Fails("EFOpenError", "Unable to open file \"@\"")},
      {"link_to_a_device", "a.jpg", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
       Fails("EFOpenError", "Unable to open file \"@\"")},
      {"unknown_ending", "a.gif", Writes(Solid(test::JpegOptions(), {1, 2, 3})),
       Fails("EInvalidGraphic", "Unknown picture file extension \".gif\"")},
  };
}

// Replaces the first "@" and does not look at the text again, so a path that itself holds that
// sign does no harm. A message without one comes back unchanged.
std::string WithPath(std::string text, const std::string& path) {
  if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, path);
  return text;
}

// Begins each case with a known picture already loaded, so that a failed load can be shown to have
// left it alone.
class PictureLoad : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    picture_.SetDrawBox(kBox, {.stretch = true});
    picture_.OnChange = [this] { ++changes_; };
    picture_.LoadFromFile(scratch_.Write("previous.jpg", Solid(test::JpegOptions().Sized(6, 4), {0, 200, 0})));
    // A copy of the pixels, not a reference: the picture may reuse its storage, and the comparison
    // would then be of the pixels with themselves.
    before_ = picture_.Rendering(kBox.width, kBox.height).pixels;
    // The load just above has already reported a change. From here on the count covers the case's
    // own load.
    changes_ = 0;
  }

  test::ScratchDirectory scratch_;
  TPicture picture_;
  int changes_ = 0;
  std::vector<std::uint32_t> before_;

  // Loads the case's file with `load` and checks the outcome; `path` is the
  // file's whole path.
  void ExpectOutcome(const std::function<void()>& load, const std::string& path);
};

TEST_P(PictureLoad, HasItsOutcome) {
  const std::string path = scratch_.Path() + "/" + GetParam().file;
  GetParam().make(path);
  ExpectOutcome([&] { picture_.LoadFromFile(path); }, path);
}

// Found by its name in the folder held, a file loads as by its path, and
// messages name it by its whole path.
TEST_P(PictureLoad, HasTheSameOutcomeFoundInItsFolder) {
  const std::string path = scratch_.Path() + "/" + GetParam().file;
  GetParam().make(path);
  const OpenFolder folder(scratch_.Path() + "/");
  ExpectOutcome([&] { picture_.LoadFromFile(folder, GetParam().file); }, path);
}

// Calls load exactly once. A case that must fail is checked for its error and for the untouched
// previous picture, then returns; the other two kinds share the single change notice and part
// after it.
void PictureLoad::ExpectOutcome(const std::function<void()>& load, const std::string& path) {
  const Outcome& expected = GetParam().expected;
  if (expected.kind == Outcome::Fails) {
    try {
      load();
      // FAIL returns from this function, so the checks of the kept picture are skipped when no
      // error came.
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), expected.kind_name.c_str());
      EXPECT_EQ(e.Message(), WithPath(expected.message, path));
    }
    // A failed load sends no change notice, and the 6 x 4 picture from SetUp stays, equal pixel
    // for pixel and not just nearly.
    EXPECT_EQ(changes_, 0);
    EXPECT_EQ(picture_.Width(), 6);
    EXPECT_EQ(picture_.Height(), 4);
    EXPECT_EQ(picture_.Rendering(kBox.width, kBox.height).pixels, before_);
    return;
  }

  load();
  EXPECT_EQ(changes_, 1);
  // An empty file is a successful load: the change is reported once and the previous picture is
  // gone.
  if (expected.kind == Outcome::Empty) {
    EXPECT_TRUE(picture_.Empty());
    EXPECT_TRUE(picture_.Rendering(kBox.width, kBox.height).Empty());
    return;
  }
  EXPECT_EQ(picture_.Width(), expected.width);
  EXPECT_EQ(picture_.Height(), expected.height);
  const imaging::Bitmap& shown = picture_.Rendering(kBox.width, kBox.height);
  // Ends the check on a wrong size, since the probes below are positions within the box.
  ASSERT_EQ(shown.width, kBox.width);
  ASSERT_EQ(shown.height, kBox.height);
  for (const Probe& p : expected.probes) {
    const test::Argb got = test::At(shown, p.x, p.y);
    EXPECT_EQ(got.a, 255);
    // Six steps either way make room for lossy coding and rounding. The bands lie far further
    // apart, with red at 20 in one and 240 in the other.
    EXPECT_NEAR(got.r, p.r, 6) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(got.g, p.g, 6) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(got.b, p.b, 6) << "at " << p.x << "," << p.y;
  }
}

// Both TEST_P bodies run for each entry, once loading by path and once through the folder.
INSTANTIATE_TEST_SUITE_P(Files, PictureLoad, testing::ValuesIn(Cases()),
                         [](const auto& param) { return std::string(param.param.name); });

// The bomb is refused before the decoder allocates anything large.
TEST(PictureLoadMemory, RefusalOverTheBudgetAllocatesNothingLarge) {
  test::ScratchDirectory scratch;
  const std::string path = scratch.Write("bomb.jpg", ProgressiveBomb());
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  TPicture picture;
  picture.SetDrawBox(kBox, {.stretch = true});
  EXPECT_THROW(picture.LoadFromFile(path), EJPEG);
  ::getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is the peak so far, counted in KiB on Linux, so the limit is 64 MiB, against the 16
  // GB the file's header asks for.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB of peak memory";
}

// What is free at the moment does not count: the same slide decodes the same
// way on every pass.
TEST(DecodeBudget, HalfTheMachinesMemoryUpToOneGibibyte) {
  // The total of 1000000 kB halves to 500000 kB, times 1024 for bytes, whether 20000 or 900000 kB
  // are available. Half of 24000000 kB is over the cap, so the cap counts. A missing or unreadable
  // total gives the cap as well.
  const std::pair<const char*, std::size_t> cases[] = {
      {"MemTotal:        1000000 kB\nMemFree:           10000 kB\nMemAvailable:      20000 kB\n",
       500000 * std::size_t{1024}},
      {"MemTotal:        1000000 kB\nMemAvailable:     900000 kB\n", 500000 * std::size_t{1024}},
      {"MemTotal:       24000000 kB\nMemAvailable:     100000 kB\n", imaging::kLargestDecodeBudget},
      {"MemAvailable:     800000 kB\n", imaging::kLargestDecodeBudget},  // no total: the largest
      {"MemTotal:  lots\n", imaging::kLargestDecodeBudget},
  };
  for (const auto& [meminfo, budget] : cases) EXPECT_EQ(imaging::DecodeBudget(meminfo), budget) << meminfo;
}

// A file the loading user may not read: run the load as "nobody" in a child,
// which reports the outcome through a pipe.
TEST(PictureLoadRights, UnreadableFileCannotBeOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  test::ScratchDirectory scratch;
  // The other user must be able to pass through the directory, so that the refusal comes from the
  // file's own mode.
  ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
  const std::string path = scratch.Write("1.jpg", test::SolidJpeg(test::JpegOptions(), {1, 2, 3}));
  // Leaves no read permission for anyone. Root reads the file regardless, which is why the load
  // has to run under another user.
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);

  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    std::string report = "no error";
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      report = "could not drop rights";
    } else {
      try {
        TPicture picture;
        picture.LoadFromFile(path);
      } catch (const Exception& e) {
        report = std::string(e.ClassName()) + ": " + e.Message();
      }
    }
    // The text is short enough for the pipe's buffer, so the write does not wait for a reader.
    // _exit then leaves without running destructors, which would otherwise remove the scratch
    // directory the parent still uses.
    [[maybe_unused]] ssize_t written = ::write(channel[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[512];
  // read returns 0 once no write end is open. The parent has closed its own copy above, so the
  // child's exit ends this loop; with that copy open it would wait for good.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The report also tells a load that succeeded ("no error") and a failed change of user from the
  // expected refusal, so the child's exit status need not be looked at.
  EXPECT_EQ(report, "EFOpenError: Unable to open file \"" + path + "\"");
}

}  // namespace
