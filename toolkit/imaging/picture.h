#pragma once
// The picture an image shows. Loading decodes the whole file before it
// returns; on failure the picture stays exactly as it was and the error is
// raised. The decoded picture is kept at the size its image draws it, so a
// repaint never rescales it.

#include "toolkit/imaging/bitmap.h"

#include <functional>
#include <span>
#include <string>

class TPicture {
 public:
  // Width and height of the picture as stored in its file (0 when empty).
  int Width() const { return sourceWidth_; }
  int Height() const { return sourceHeight_; }
  bool Empty() const { return sourceWidth_ == 0 || sourceHeight_ == 0; }

  // The kind is chosen by the name's ending: ".jpg" JPEG, ".png" PNG.
  void LoadFromFile(const std::string& path);
  // A picture stored in a description: the picture class name says the kind
  // ("TPortableNetworkGraphic" is PNG, "TJPEGImage" JPEG).
  void LoadFromData(const std::string& className, std::span<const unsigned char> bytes);

  // The rendering to draw at drawWidth x drawHeight, made from the source
  // when the kept one has another size.
  const imaging::Bitmap& Rendering(int drawWidth, int drawHeight);

  // The size the picture will be drawn at, for a picture of the given
  // source size; set by the image that owns the picture, so that a large
  // picture can be reduced while it is decoded.
  std::function<imaging::Size(int sourceWidth, int sourceHeight)> DrawSize;
  // Called after the picture changed.
  std::function<void()> OnChange;

 private:
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  std::string path_;                   // where a file picture came from
  std::span<const unsigned char> data_;  // where a stored picture came from
  imaging::Bitmap rendering_;
};
