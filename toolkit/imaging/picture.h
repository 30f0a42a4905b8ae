#pragma once
// The picture an image shows. Loading decodes the whole file before it
// returns; on failure the picture stays exactly as it was and the error is
// raised. The decoded picture is kept only at the size its image draws it
// (a large slide is reduced while it is decoded, so memory follows the
// screen, not the file), and a repaint at that size never rescales it.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "toolkit/imaging/bitmap.h"
#include "toolkit/imaging/decoded_picture.h"
#include "toolkit/imaging/input_file.h"

class TPicture {
 public:
  // Width and height of the picture as stored in its file (0 when empty).
  int Width() const { return sourceWidth_; }
  int Height() const { return sourceHeight_; }
  bool Empty() const { return sourceWidth_ == 0 || sourceHeight_ == 0; }

  // The kind is chosen by the name's ending: ".jpg" JPEG, ".png" PNG.
  // Raises EFOpenError, EInvalidGraphic or EJPEG; a 0-byte file empties the
  // picture without an error.
  void LoadFromFile(const std::string& path);
  // A picture stored in a description: the picture class name says the kind
  // ("TPortableNetworkGraphic" is PNG, "TJPEGImage" JPEG). The bytes are
  // copied, so the caller's buffer need not outlive the call.
  void LoadFromData(const std::string& className, std::span<const unsigned char> bytes);

  // The rendering to draw at drawWidth x drawHeight. The kept one when its
  // size matches; otherwise made anew from the source (the file is decoded
  // again, stored data resampled again) and kept. Empty for an empty picture
  // or a size with no pixels.
  const imaging::Bitmap& Rendering(int drawWidth, int drawHeight);

  // The size the picture will be drawn at, for a picture of the given
  // source size; set by the image that owns the picture, so that a large
  // picture can be reduced while it is decoded. Unset: full size.
  std::function<imaging::Size(int sourceWidth, int sourceHeight)> DrawSize;
  // Called after the picture changed (a successful load).
  std::function<void()> OnChange;

 private:
  enum class Kind { None, Jpeg, Png };

  imaging::Size TargetSize(int sourceWidth, int sourceHeight) const;
  imaging::DecodedPicture Decode(Kind kind, imaging::InputFile& file, const imaging::DrawSizeFunction& drawSize,
                                 imaging::Bitmap&& reusable = imaging::Bitmap{}) const;
  imaging::DecodedPicture Decode(Kind kind, std::span<const unsigned char> bytes,
                                 const imaging::DrawSizeFunction& drawSize) const;
  void Replace(Kind kind, imaging::DecodedPicture&& picture, std::string&& path, imaging::FileStamp stamp,
               std::vector<unsigned char>&& data);
  bool RenderAgain(imaging::Size size, imaging::Bitmap& out) const;

  Kind kind_ = Kind::None;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  std::string path_;                 // where a file picture came from
  imaging::FileStamp stamp_;         // that file, as it was when loaded
  std::vector<unsigned char> data_;  // a stored picture's bytes
  imaging::Bitmap rendering_;
  // The rendering of the picture before, kept as storage for the next load:
  // a slide change then writes into pages already in memory.
  imaging::Bitmap spare_;
};
