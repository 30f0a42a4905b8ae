// The executable carries the committed pictures unchanged, under their file names.
#include <gtest/gtest.h>

#include <algorithm>

#include "picture_reading.h"
#include "toolkit/resource.h"

namespace {

TEST(EmbeddedPictures, AreByteForByteTheCommittedFiles) {
  for (const char* name : {"form1_icon.ico", "logo.png", "logo_shadow.png", "mainicon.ico"}) {
    SCOPED_TRACE(name);
    const Resource* resource = FindResource(name);
    // An assertion, since the lines below dereference the pointer.
    ASSERT_NE(resource, nullptr);
    const std::vector<std::uint8_t> file = ReadResourceFile(name);
    EXPECT_EQ(resource->bytes.size(), file.size());
    // With four iterators std::equal compares the lengths too, so a shorter file gives false and
    // is not read past its end. The separate size check shows the two lengths when they differ.
    EXPECT_TRUE(std::equal(resource->bytes.begin(), resource->bytes.end(), file.begin(), file.end()));
  }
}

}  // namespace
