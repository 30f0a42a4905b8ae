// The window icon and the application icon: ICO layout, bitmap format,
// mask, and the drawing's blue frame at every size.
#include <gtest/gtest.h>

#include "picture_reading.h"

namespace {

// The counts overlap: a blue or white pixel is also counted as opaque. A partly transparent pixel
// falls into none of them.
struct Census {
  int blue = 0, white = 0, transparent = 0, opaque = 0;
};

Census Count(const Pixels& pixels) {
  Census census;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint8_t* p = pixels.At(x, y);
      census.transparent += p[3] == 0;
      census.opaque += p[3] == 255;
      census.blue += p[0] == 0 && p[1] == 129 && p[2] == 177 && p[3] == 255;
      census.white += p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
    }
  }
  return census;
}

// The drawing: a blue frame around a white board, on a transparent background.
void ExpectStandDrawing(const Pixels& pixels) {
  const Census census = Count(pixels);
  EXPECT_GT(census.blue, 0);
  // The limits are loose, so the same checks suit each size from 16 to 256 pixels. Integer
  // division rounds them down: at 32 by 28 more than 298 pixels must be opaque.
  EXPECT_GT(census.white, census.blue / 4);
  EXPECT_GT(census.transparent, 0);
  EXPECT_GT(census.opaque, pixels.width * pixels.height / 3);
}

// Checks the directory entry first and then the bitmap it points to, so that both headers agree
// with the expected size.
void ExpectBitmapEntry(std::span<const std::uint8_t> file, const IcoEntry& entry, int width, int height) {
  EXPECT_EQ(entry.width, width);
  EXPECT_EQ(entry.height, height);
  EXPECT_EQ(entry.colours, 0);
  EXPECT_EQ(entry.reserved, 0);
  EXPECT_EQ(entry.planes, 1);
  EXPECT_EQ(entry.bit_count, 32);
  // The mask has one bit per pixel and its rows are padded to 32 bits. A width of 48 gives 79 / 32
  // = 2 words, so 8 bytes, while 16 and 32 both give 4.
  const std::size_t mask_row = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  // Header, four bytes per pixel, then the mask. For 32 by 28 that is 40 + 3584 + 112 = 3736.
  EXPECT_EQ(entry.size, 40 + static_cast<std::size_t>(width) * height * 4 + mask_row * height);

  const IcoBitmap bitmap = DecodeIcoBitmap(EntryBytes(file, entry));
  EXPECT_EQ(bitmap.width, width);
  // An icon's bitmap header counts the colour rows and the mask rows together, so 28 visible rows
  // are stored as 56.
  EXPECT_EQ(bitmap.height_field, 2 * height);
  EXPECT_EQ(bitmap.planes, 1);
  EXPECT_EQ(bitmap.compression, 0u);
  ExpectStandDrawing(bitmap.pixels);
  // Readers that ignore alpha go by the mask: it must mark exactly the clear pixels.
  int mismatched = 0;
  // Mismatches are summed and tested once, so a bad mask gives one failure and not one for each
  // pixel.
  for (int i = 0; i < width * height; ++i) {
    mismatched += bitmap.transparent_in_mask[i] != (bitmap.pixels.rgba[i * 4 + 3] == 0);
  }
  EXPECT_EQ(mismatched, 0);
}

TEST(WindowIcon, IsOne32By28BitmapWithMask) {
  const std::vector<std::uint8_t> file = ReadResourceFile("form1_icon.ico");
  // A 6-byte header, one 16-byte directory entry and 3736 bytes of image make 3758. The image
  // therefore starts at offset 22.
  EXPECT_EQ(file.size(), 3758u);
  const IcoFile ico = ReadIcoDirectory(file);
  EXPECT_EQ(ico.reserved, 0);
  EXPECT_EQ(ico.type, 1);
  ASSERT_EQ(ico.entries.size(), 1u);
  EXPECT_EQ(ico.entries[0].offset, 22u);
  EXPECT_EQ(ico.entries[0].size, 3736u);
  ExpectBitmapEntry(file, ico.entries[0], 32, 28);
}

TEST(ApplicationIcon, HoldsSixSizesLargestAsPng) {
  const std::vector<std::uint8_t> file = ReadResourceFile("mainicon.ico");
  const IcoFile ico = ReadIcoDirectory(file);
  EXPECT_EQ(ico.reserved, 0);
  EXPECT_EQ(ico.type, 1);
  // The entries are indexed below up to number 5, so a wrong count has to end the test here.
  ASSERT_EQ(ico.entries.size(), 6u);

  const IcoEntry& large = ico.entries[0];
  EXPECT_EQ(large.width, 256);
  EXPECT_EQ(large.height, 256);
  EXPECT_EQ(large.planes, 1);
  EXPECT_EQ(large.bit_count, 32);
  const auto png = EntryBytes(file, large);
  ASSERT_TRUE(LooksLikePng(png));
  const PngHeader header = ReadPngHeader(png);
  EXPECT_EQ(header.width, 256u);
  EXPECT_EQ(header.height, 256u);
  EXPECT_EQ(header.bit_depth, 8);
  // Colour type 6 at depth 8 is RGBA with one byte per channel.
  EXPECT_EQ(header.colour_type, 6);
  ExpectStandDrawing(DecodePng(png));

  const int sides[] = {128, 64, 48, 32, 16};
  for (std::size_t i = 0; i < std::size(sides); ++i) {
    SCOPED_TRACE(sides[i]);
    // Entry 0 is the PNG checked above, so sides[i] belongs to entry i + 1.
    EXPECT_FALSE(LooksLikePng(EntryBytes(file, ico.entries[i + 1])));
    ExpectBitmapEntry(file, ico.entries[i + 1], sides[i], sides[i]);
  }

  // The images follow the directory back to back and fill the file.
  std::size_t expected_offset = 6 + 16 * ico.entries.size();
  for (const IcoEntry& entry : ico.entries) {
    EXPECT_EQ(entry.offset, expected_offset);
    expected_offset = entry.offset + entry.size;
  }
  EXPECT_EQ(expected_offset, file.size());
}

}  // namespace
