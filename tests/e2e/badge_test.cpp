// The version badge as start-up builds it: the stored caption, one blank
// and the version file's first line as it stands (line ends, blanks, links),
// with "&" underlining the character after it.

#include "startup_screen.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Runs the program on x with this version file until the show is up, and
// returns the badge's corner.
RgbImage BadgeFor(const XServer& x, Marker marker, const std::string& content) {
  PlaceMarker(marker, content);
  Program program(x);
  const int w = x.options().width, h = x.options().height;
  if (!WaitForShow(x, program)) {
    ADD_FAILURE() << program.Describe();
    return {};
  }
  const bool drawn = WaitUntil([&] { return InkExtent(BadgeArea(x, w, h), kSlideColour, kInkTolerance).width > 0; });
  EXPECT_TRUE(drawn) << "no badge for " << testing::PrintToString(content);
  const RgbImage badge = BadgeArea(x, w, h);
  const pid_t pid = program.Pid();
  program.Kill();
  // The next run must not see this one's window.
  EXPECT_TRUE(WaitUntil([&] { return ProgramWindows(x.display(), pid).empty(); }));
  return badge;
}

// Whether columns from to to (excluded) of two pictures are alike.
bool SameColumns(const RgbImage& a, const RgbImage& b, int from, int to) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = from; x < to; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// Where the text after the stored caption begins in a badge.
int VersionLeft(const RgbImage& badge, const Rect& caption) {
  const int from = caption.x + caption.width + 1;
  return InkExtent(badge, {from, 0, badge.width() - from, badge.height()}, kSlideColour, kInkTolerance).x;
}

class StartupBadge : public SandboxedTest {};

// The badge reads "Kalvenor", one blank and the first line of the version
// file, taken as it stands.
TEST_F(StartupBadge, ShowsTheFirstLineAsItStands) {
  WriteShow();
  XServer x;
  const RgbImage reference = BadgeFor(x, Marker::kFile, "1.7.2");
  const RgbImage captionOnly = BadgeFor(x, Marker::kFile, "");
  const RgbImage blanks = BadgeFor(x, Marker::kFile, "   1.7.2\n");
  ASSERT_FALSE(HasFailure());
  const Rect caption = InkExtent(captionOnly, kSlideColour, kInkTolerance);
  ASSERT_GT(caption.width, 40) << SaveArtifact(captionOnly, "caption");
  // The stored caption comes first, as it stands.
  EXPECT_TRUE(SameColumns(reference, captionOnly, 0, Right(caption) + 1));
  EXPECT_TRUE(SameColumns(blanks, captionOnly, 0, Right(caption) + 1));

  // Leading blanks are kept: the same version text, three blanks further
  // right.
  const int versionLeft = VersionLeft(reference, caption);
  const int blank = (VersionLeft(blanks, caption) - versionLeft) / 3;
  EXPECT_GE(blank, 3) << SaveArtifact(blanks, "blanks");
  EXPECT_LE(blank, 12);
  EXPECT_EQ(Right(InkExtent(blanks, kSlideColour, kInkTolerance)) - VersionLeft(blanks, caption),
            Right(InkExtent(reference, kSlideColour, kInkTolerance)) - versionLeft);
  // One blank between the caption and the version: at least its width,
  // less than two.
  EXPECT_GE(versionLeft - Right(caption), blank) << SaveArtifact(reference, "reference");
  EXPECT_LT(versionLeft - Right(caption), 2 * blank);

  struct Row {
    const char* name;
    Marker marker;
    std::string content;
    const RgbImage& same;  // the badge it must equal
  };
  const Row rows[] = {
      {"line feed and more lines", Marker::kFile, "1.7.2\nfurther lines\n", reference},
      {"carriage return and line feed", Marker::kFile, "1.7.2\r\nfurther", reference},
      {"lone carriage return", Marker::kFile, "1.7.2\rfurther", reference},
      {"link to a readable file", Marker::kLinkToFile, "1.7.2\n", reference},
      {"a line end first", Marker::kFile, "\n1.7.2\n", captionOnly},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RgbImage badge = BadgeFor(x, row.marker, row.content);
    if (badge.empty()) continue;
    EXPECT_TRUE(SameColumns(badge, row.same, 0, badge.width())) << SaveArtifact(badge, "badge");
  }
}

// A single "&" is not drawn and underlines the character after it: the
// glyphs stand exactly as without it, and only a line under the one
// character is added.
TEST_F(StartupBadge, AmpersandUnderlinesTheNextCharacter) {
  WriteShow();
  XServer x;
  const RgbImage plain = BadgeFor(x, Marker::kFile, "17\n");
  const RgbImage second = BadgeFor(x, Marker::kFile, "1&7\n");
  const RgbImage first = BadgeFor(x, Marker::kFile, "&17\n");
  ASSERT_FALSE(HasFailure());
  const Rect text = InkExtent(plain, kSlideColour, kInkTolerance);
  // The differences from the plain badge.
  auto underline = [&](const RgbImage& marked) {
    Rect diff{};
    int left = 200, top = 30, right = -1, bottom = -1;
    for (int y = 0; y < 30; ++y)
      for (int px = 0; px < 200; ++px)
        if (!Near(marked.at(px, y), plain.at(px, y), 2)) {
          left = std::min(left, px), top = std::min(top, y);
          right = std::max(right, px), bottom = std::max(bottom, y);
        }
    if (right >= 0) diff = {left, top, right - left + 1, bottom - top + 1};
    return diff;
  };
  const Rect under7 = underline(second), under1 = underline(first);
  for (const Rect& u : {under7, under1}) {
    ASSERT_GT(u.width, 3) << "no underline; " << SaveArtifact(second, "1&7") << " " << SaveArtifact(first, "&17");
    EXPECT_LE(u.width, 16) << "one character wide";
    EXPECT_LE(u.height, 3) << "a line";
    EXPECT_GE(u.y, text.y + text.height - 1) << "under the glyphs, which stand as they are";
  }
  EXPECT_LT(under1.x + under1.width, under7.x + 3) << "the 1 comes before the 7";
  EXPECT_GE(under7.x + under7.width, text.x + text.width - 2) << "under the last character";
}

}  // namespace
}  // namespace e2e
