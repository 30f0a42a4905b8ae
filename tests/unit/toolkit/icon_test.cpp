/*
 * Checks that stored and hand-built icon files decode to images of the right sizes and pixels, and
 * that damaged ones throw. Small helpers reduce decoded images to plain lists of sizes or channel
 * values, so that one comparison covers a whole icon. The last test goes through GTK's default
 * icon list, which the whole process shares, and therefore clears it before and after.
 */
#include "toolkit/icon.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/exceptions.h"
#include "toolkit/default_icons.h"
#include "toolkit/resource.h"

namespace {

// Keeps the order of the images, so a comparison with the result also checks the order in which
// they were decoded.
std::vector<std::pair<int, int>> Sizes(const std::vector<GObjectPtr<GdkPixbuf>>& images) {
  std::vector<std::pair<int, int>> sizes;
  for (const auto& image : images)
    sizes.emplace_back(gdk_pixbuf_get_width(image.get()), gdk_pixbuf_get_height(image.get()));
  return sizes;
}

TEST(Icon, EveryImageOfTheStoredIconsDecodes) {
  const Resource* application = FindResource("mainicon.ico");
  ASSERT_NE(application, nullptr);
  const auto images = DecodeIcon(application->bytes);
  EXPECT_EQ(Sizes(images),
            (std::vector<std::pair<int, int>>{{256, 256}, {128, 128}, {64, 64}, {48, 48}, {32, 32}, {16, 16}}));
  for (const auto& image : images) EXPECT_TRUE(gdk_pixbuf_get_has_alpha(image.get()));

  const Resource* window = FindResource("form1_icon.ico");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Sizes(DecodeIcon(window->bytes)), (std::vector<std::pair<int, int>>{{32, 28}}));
}

// A one-image icon file holding a 2 x 2 bitmap of that depth: colour rows
// bottom-up (blue, green, red[, alpha]), then the mask rows (set: clear).
std::vector<unsigned char> TwoByTwoIcon(int bits) {
  // The height field says 4 for a 2-row image because an icon's bitmap counts its colour rows and
  // its mask rows together.
  std::vector<unsigned char> dib = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, static_cast<unsigned char>(bits), 0};
  dib.resize(40, 0);
  const unsigned char bottom[2][4] = {{10, 20, 30, 255}, {40, 50, 60, 128}};
  const unsigned char top[2][4] = {{70, 80, 90, 0}, {100, 110, 120, 255}};
  for (const auto* row : {bottom, top}) {
    std::size_t written = 0;
    for (int x = 0; x < 2; ++x, written += static_cast<std::size_t>(bits / 8)) {
      dib.insert(dib.end(), row[x], row[x] + bits / 8);
    }
    // Bitmap rows end on a 4-byte boundary: at 24 bits, two pixels take 6 bytes and get 2 of
    // padding; at 32 bits they take 8 and get none.
    for (; written % 4; ++written) dib.push_back(0);
  }
  // Mask: the top row's first pixel is clear.
  dib.insert(dib.end(), {0, 0, 0, 0, 0x80, 0, 0, 0});
  std::vector<unsigned char> ico = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, static_cast<unsigned char>(bits), 0};
  const auto size = static_cast<std::uint32_t>(dib.size());
  // The size goes in lowest byte first: at 24 bits it is 40 + 2 * 8 + 2 * 4 = 64, written as 64,
  // 0, 0, 0.
  for (int i = 0; i < 4; ++i) ico.push_back(static_cast<unsigned char>(size >> (8 * i)));
  // The image starts right after the 6-byte file header and its single 16-byte entry.
  ico.insert(ico.end(), {22, 0, 0, 0});
  ico.insert(ico.end(), dib.begin(), dib.end());
  return ico;
}

std::vector<int> Pixels(const GdkPixbuf* image) {
  std::vector<int> values;
  for (int y = 0; y < gdk_pixbuf_get_height(image); ++y) {
    // Rows are found by the stride, since a pixbuf may pad them; the copy below takes four
    // channels a pixel, so the image must have alpha.
    const guchar* row = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image);
    values.insert(values.end(), row, row + 4 * gdk_pixbuf_get_width(image));
  }
  return values;
}

TEST(Icon, BitmapImagesTakeAlphaFromTheirPixelsOrFromTheMask) {
  const auto withAlpha = DecodeIcon(TwoByTwoIcon(32));
  ASSERT_EQ(withAlpha.size(), 1u);
  EXPECT_EQ(Pixels(withAlpha[0].get()),
            (std::vector<int>{90, 80, 70, 0, 120, 110, 100, 255, 30, 20, 10, 255, 60, 50, 40, 128}));
  // Without alpha in the pixels, the mask decides: its one set bit makes the top left pixel 0, and
  // the bottom right one becomes 255 instead of 128.
  const auto masked = DecodeIcon(TwoByTwoIcon(24));
  ASSERT_EQ(masked.size(), 1u);
  EXPECT_EQ(Pixels(masked[0].get()),
            (std::vector<int>{90, 80, 70, 0, 120, 110, 100, 255, 30, 20, 10, 255, 60, 50, 40, 255}));
  // 8 bits a pixel need a palette, which this image lacks.
  EXPECT_THROW(DecodeIcon(TwoByTwoIcon(8)), Exception);
}

TEST(Icon, DamagedIconFailsLoudly) {
  const Resource* window = FindResource("form1_icon.ico");
  ASSERT_NE(window, nullptr);
  std::vector<unsigned char> cut(window->bytes.begin(), window->bytes.begin() + 100);  // image runs past the end
  EXPECT_THROW(DecodeIcon(cut), Exception);
  const unsigned char notAnIcon[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
  EXPECT_THROW(DecodeIcon(notAnIcon), Exception);
}

// Settling decodes the kept icons once; icons that cannot be decoded fail
// it once and are dropped, leaving the icons as they were.
TEST(Icon, KeptApplicationIconsAreDecodedOnceWhenSettled) {
  gtk_window_set_default_icon_list(nullptr);
  const Resource* window = FindResource("form1_icon.ico");
  ASSERT_NE(window, nullptr);
  // With one image the directory takes 22 bytes, so only 8 bytes of the image are left.
  const std::vector<unsigned char> cut(window->bytes.begin(), window->bytes.begin() + 30);
  auto defaultIcons = [] {
    GList* icons = gtk_window_get_default_icon_list();
    const unsigned count = g_list_length(icons);
    // Frees the list cells only; the images still belong to GTK.
    g_list_free(icons);
    return count;
  };

  KeepDefaultIcons(cut);
  EXPECT_THROW(SettleDefaultIcons(), Exception);
  EXPECT_NO_THROW(SettleDefaultIcons());
  EXPECT_EQ(defaultIcons(), 0u);

  KeepDefaultIcons(window->bytes);
  EXPECT_EQ(defaultIcons(), 0u) << "nothing is decoded before the settling";
  SettleDefaultIcons();
  EXPECT_EQ(defaultIcons(), 1u);
  SettleDefaultIcons();
  EXPECT_EQ(defaultIcons(), 1u);
  gtk_window_set_default_icon_list(nullptr);
}

}  // namespace
