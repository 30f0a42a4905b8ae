#pragma once
// The picture an image shows. The image tells it where it is drawn (the
// box and the fill rules); loading then decodes the whole file straight to
// the size they give before it returns, and keeps only that rendering (a
// large slide is reduced while it is decoded, so memory follows the screen,
// not the file). On failure the picture stays exactly as it was and the
// error is raised. A repaint at the drawn size never rescales, and no
// repaint ever reads a file. A file's rendering may instead be streamed,
// strip by strip as it is decoded, to where it is shown (StreamFilesTo):
// then it is never held here whole, and the picture keeps that target.

#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/decoded_picture.h"
#include "imaging/image_fill.h"
#include "imaging/input_file.h"
#include "imaging/strip_target.h"

class TPicture {
  enum class Kind { None, Jpeg, Png };

 public:
  // Width and height of the picture as stored in its file (0 when empty).
  int Width() const { return sourceWidth_; }
  int Height() const { return sourceHeight_; }
  bool Empty() const { return sourceWidth_ == 0 || sourceHeight_ == 0; }

  // The kind is chosen by the name's ending: ".jpg" JPEG, ".png" PNG.
  // Raises EFOpenError, EInvalidGraphic or EJPEG; a 0-byte file empties the
  // picture without an error.
  void LoadFromFile(const std::string& path);
  // The file `name` in a folder held open: found there even when the
  // folder's path has since come to lead elsewhere, and named in messages
  // by the folder's path and `name`, as by that path.
  void LoadFromFile(const OpenFolder& folder, const std::string& name);
  // A picture stored in a description: the picture class name says the kind
  // ("TPortableNetworkGraphic" is PNG, "TJPEGImage" JPEG). The bytes are
  // copied, so the caller's buffer need not outlive the call.
  void LoadFromData(const std::string& className, std::span<const unsigned char> bytes);

  // LoadFromData in three steps, so that the decoding can run on another
  // thread: PrepareData (on the picture's own thread) checks the class and
  // takes the bytes and the draw size as they are now; Decode (on any
  // thread, the picture untouched meanwhile) decodes; AdoptData (back on
  // the picture's thread) puts the result in, or raises the decode's error
  // and leaves the picture as it was. Together they do what LoadFromData
  // does at the moment of PrepareData.
  class PendingData {
   public:
    void Decode() noexcept;

   private:
    friend class TPicture;
    Kind kind_ = Kind::None;
    std::vector<unsigned char> bytes_;
    imaging::Size box_;  // the picture's box and fill rules at PrepareData
    FillRules rules_;
    imaging::DecodedPicture decoded_;
    std::exception_ptr failure_;
  };
  PendingData PrepareData(const std::string& className, std::span<const unsigned char> bytes) const;
  void AdoptData(PendingData&& pending);

  // Where the picture is drawn: the box of its image and the fill rules,
  // given by the image whenever they change. Unset, the picture is drawn at
  // its own size.
  void SetDrawBox(imaging::Size box, FillRules rules);
  // The size the picture is drawn at in that box.
  imaging::Size DrawSize() const;

  // Where a file's rendering goes, asked with its draw size (and whether it
  // is wholly opaque) once the file's header is read: a strip target whose
  // rows go where they are shown, or null to keep them in a bitmap here.
  // The load succeeds only once every strip arrived (ConfirmArrival); on
  // failure the target is dropped and the picture stays as it was. Unset,
  // every rendering is a bitmap.
  using StreamFactory = std::function<std::unique_ptr<imaging::StripTarget>(imaging::Size drawn, bool opaque)>;
  void StreamFilesTo(StreamFactory factory) { streamFactory_ = std::move(factory); }
  // The streamed rendering of the file last loaded, at the draw size of its
  // load; null when the rendering is a bitmap (then see Rendering).
  const imaging::StripTarget* Streamed() const { return streamed_.get(); }

  // The rendering to draw at drawWidth x drawHeight (empty when streamed). The kept one when its
  // size matches; otherwise made anew and kept: stored data is decoded again
  // from the picture's own copy, a file picture's kept rendering is scaled
  // (the file is never read again). Empty for an empty picture or a size
  // with no pixels.
  const imaging::Bitmap& Rendering(int drawWidth, int drawHeight);

  // Called after the picture changed (a successful load).
  std::function<void()> OnChange;

 private:
  // The kind that a file name's ending chooses; raises EInvalidGraphic.
  static Kind FileKind(const std::string& name);
  void LoadFrom(Kind kind, imaging::InputFile& file);
  imaging::Size TargetSize(int sourceWidth, int sourceHeight) const;
  imaging::DecodedPicture Decode(Kind kind, imaging::InputFile& file, const imaging::DrawSizeFunction& drawSize,
                                 imaging::Bitmap&& reusable, const imaging::StreamFunction& stream) const;
  static imaging::DecodedPicture Decode(Kind kind, std::span<const unsigned char> bytes,
                                        const imaging::DrawSizeFunction& drawSize);
  void Replace(Kind kind, imaging::DecodedPicture&& picture, std::vector<unsigned char>&& data,
               std::unique_ptr<imaging::StripTarget> streamed);
  bool DecodeDataAgain(imaging::Size size, imaging::Bitmap& out) const;

  imaging::Size box_;
  FillRules rules_;
  Kind kind_ = Kind::None;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  std::vector<unsigned char> data_;  // a stored picture's bytes; none for a file
  imaging::Bitmap rendering_;
  // The rendering of the picture before, kept as storage for the next load:
  // a slide change then writes into pages already in memory.
  imaging::Bitmap spare_;
  StreamFactory streamFactory_;
  std::unique_ptr<imaging::StripTarget> streamed_;
};
