// Stored pictures decoded ahead on a second thread: a load takes exactly
// what its own decode would have given, a failure included, and only once.
#include "toolkit/imaging/prepared_decodes.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "runtime/exceptions.h"
#include "tests/unit/imaging/test_pictures.h"
#include "toolkit/imaging/picture.h"

namespace {

test::Bytes GradientPng(int width, int height) {
  std::vector<test::Bytes> rows;
  for (int y = 0; y < height; ++y) {
    test::Bytes row;
    for (int x = 0; x < width; ++x) {
      row.insert(row.end(), {static_cast<unsigned char>(x * 5), static_cast<unsigned char>(y * 11),
                             static_cast<unsigned char>(x ^ y), static_cast<unsigned char>(x * 3 + y)});
    }
    rows.push_back(row);
  }
  return test::EncodePng(test::PngOptions(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8), rows);
}

// The preparation runs once a process, so one test covers its cases.
TEST(PreparedDecodes, LoadsTakeWhatTheirOwnDecodeWouldGiveFailuresIncluded) {
  const test::Bytes picture = GradientPng(40, 13);
  test::Bytes damaged = picture;
  damaged.resize(damaged.size() - 30);
  const test::Bytes unprepared = GradientPng(7, 5);
  imaging::PrepareStoredPngs({picture, damaged});

  TPicture plain;  // decoded here, from a copy the preparation never saw
  const test::Bytes copy = picture;
  plain.LoadFromData("TPortableNetworkGraphic", copy);

  TPicture prepared;
  prepared.LoadFromData("TPortableNetworkGraphic", picture);
  EXPECT_EQ(prepared.Rendering(40, 13).pixels, plain.Rendering(40, 13).pixels);
  EXPECT_EQ(prepared.Rendering(17, 29).pixels, plain.Rendering(17, 29).pixels);

  std::string preparedFailure, ownFailure;
  try {
    TPicture failing;
    failing.LoadFromData("TPortableNetworkGraphic", damaged);
  } catch (const EInvalidGraphic& e) {
    preparedFailure = e.Message();
  }
  try {
    TPicture failing;
    failing.LoadFromData("TPortableNetworkGraphic", damaged);  // handed out already: decoded here
  } catch (const EInvalidGraphic& e) {
    ownFailure = e.Message();
  }
  EXPECT_EQ(preparedFailure.rfind("PNG error: ", 0), 0u) << preparedFailure;
  EXPECT_EQ(preparedFailure, ownFailure);

  EXPECT_FALSE(imaging::TakePreparedPng(picture).has_value()) << "handed out twice";
  EXPECT_FALSE(imaging::TakePreparedPng(unprepared).has_value());
}

}  // namespace
