#include "toolkit/icon.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runtime/exceptions.h"
#include "toolkit/resource.h"

namespace {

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

TEST(Icon, DamagedIconFailsLoudly) {
  const Resource* window = FindResource("form1_icon.ico");
  ASSERT_NE(window, nullptr);
  std::vector<unsigned char> cut(window->bytes.begin(), window->bytes.begin() + 100);  // image runs past the end
  EXPECT_THROW(DecodeIcon(cut), Exception);
  const unsigned char notAnIcon[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
  EXPECT_THROW(DecodeIcon(notAnIcon), Exception);
}

}  // namespace
