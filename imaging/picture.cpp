/*
 * Loads a JPEG or PNG from a file or from bytes in memory and keeps a rendering at the size the
 * fill rules give for the draw box. Loads decode into a separate DecodedPicture and end in
 * Replace, which puts the new state in place and calls OnChange. Bytes in memory pass through
 * PrepareData, PendingData::Decode and AdoptData in that order, so the decode in the middle works
 * only on its own copies. Rendering serves repaints from what the last load kept.
 */
#include "imaging/picture.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"
#include "imaging/resampler.h"
#include "runtime/exceptions.h"

namespace {

// A dot counts only after the last slash: "/a.b/c" gives an empty ending, "/a/c.JPG" gives ".jpg".
std::string LowerCaseEnding(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ending = path.substr(dot);
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ending;
}

}  // namespace

// DrawSize follows the new box at once, but the kept rendering stays as it is until a load or a
// Rendering call for another size.
void TPicture::SetDrawBox(imaging::Size box, FillRules rules) {
  box_ = box;
  rules_ = rules;
}

imaging::Size TPicture::DrawSize() const { return TargetSize(sourceWidth_, sourceHeight_); }

imaging::Size TPicture::TargetSize(int sourceWidth, int sourceHeight) const {
  return FillSize(sourceWidth, sourceHeight, box_.width, box_.height, rules_);
}

imaging::DecodedPicture TPicture::Decode(Kind kind, imaging::InputFile& file, const imaging::DrawSizeFunction& drawSize,
                                         imaging::Bitmap&& reusable, const imaging::StreamFunction& stream) const {
  if (kind == Kind::Jpeg) return imaging::DecodeJpeg(file, drawSize, std::move(reusable), stream);
  return imaging::DecodePng(file.ReadAll(), drawSize, stream);
}

imaging::DecodedPicture TPicture::Decode(Kind kind, std::span<const unsigned char> bytes,
                                         const imaging::DrawSizeFunction& drawSize) {
  if (kind == Kind::Jpeg) return imaging::DecodeJpeg(bytes, drawSize);
  return imaging::DecodePng(bytes, drawSize);
}

TPicture::Kind TPicture::FileKind(const std::string& name) {
  const std::string ending = LowerCaseEnding(name);
  if (ending == ".jpg" || ending == ".jpeg") return Kind::Jpeg;
  if (ending == ".png") return Kind::Png;
  throw EInvalidGraphic("Unknown picture file extension \"" + ending + "\"");
}

void TPicture::LoadFromFile(const std::string& path) {
  // The ending is judged before the file is opened, so an unknown one raises EInvalidGraphic even
  // when no such file exists.
  const Kind kind = FileKind(path);
  imaging::InputFile file(path);
  LoadFrom(kind, file);
}

void TPicture::LoadFromFile(const OpenFolder& folder, const std::string& name) {
  const Kind kind = FileKind(name);
  imaging::InputFile file(folder, name);
  LoadFrom(kind, file);
}

void TPicture::LoadFrom(Kind kind, imaging::InputFile& file) {
  auto drawSize = [this](int width, int height) { return TargetSize(width, height); };
  std::unique_ptr<imaging::StripTarget> streamed;
  imaging::StreamFunction stream;
  if (streamFactory_) {
    // The decoder gets only a raw pointer, so the target is owned by this frame, which outlives
    // the decode.
    stream = [this, &streamed](imaging::Size drawn, bool opaque) {
      streamed = streamFactory_(drawn, opaque);
      return streamed.get();
    };
  }
  imaging::DecodedPicture picture = Decode(kind, file, drawSize, std::move(spare_), stream);
  // Comes before Replace, so that an exception here would still leave the old picture in place.
  if (streamed) streamed->ConfirmArrival();
  Replace(kind, std::move(picture), {}, std::move(streamed));
}

void TPicture::LoadFromData(const std::string& className, std::span<const unsigned char> bytes) {
  PendingData pending = PrepareData(className, bytes);
  pending.Decode();
  AdoptData(std::move(pending));
}

TPicture::PendingData TPicture::PrepareData(const std::string& className, std::span<const unsigned char> bytes) const {
  Kind kind = Kind::None;
  if (className == "TJPEGImage") kind = Kind::Jpeg;
  if (className == "TPortableNetworkGraphic") kind = Kind::Png;
  if (kind == Kind::None) throw EInvalidGraphic("Unknown picture class \"" + className + "\"");
  PendingData pending;
  pending.kind_ = kind;
  // Bytes, box and rules are copied, so the decode depends neither on the caller's buffer nor on
  // later SetDrawBox calls.
  pending.bytes_.assign(bytes.begin(), bytes.end());
  pending.box_ = box_;
  pending.rules_ = rules_;
  return pending;
}

void TPicture::PendingData::Decode() noexcept {
  auto drawSize = [this](int width, int height) { return FillSize(width, height, box_.width, box_.height, rules_); };
  try {
    decoded_ = TPicture::Decode(kind_, bytes_, drawSize);
  } catch (...) {
    // Kept for AdoptData to raise again; letting it out of a noexcept function would end the
    // process.
    failure_ = std::current_exception();
  }
}

void TPicture::AdoptData(PendingData&& pending) {
  if (pending.failure_) std::rethrow_exception(pending.failure_);
  Replace(pending.kind_, std::move(pending.decoded_), std::move(pending.bytes_), nullptr);
}

// Everything new is made before this point, so a failure anywhere earlier
// leaves the picture as it was. A streamed rendering lives where it was
// sent: the bitmaps kept here are let go, no later load would write them.
void TPicture::Replace(Kind kind, imaging::DecodedPicture&& picture, std::vector<unsigned char>&& data,
                       std::unique_ptr<imaging::StripTarget> streamed) {
  kind_ = kind;
  sourceWidth_ = picture.source.width;
  sourceHeight_ = picture.source.height;
  // A file load passes no bytes, which empties data_ and so tells DecodeDataAgain that there is
  // nothing to decode.
  data_.swap(data);
  if (streamed) {
    spare_ = imaging::Bitmap{};
  } else {
    // Must precede the assignment to rendering_ below: the old bitmap becomes storage that the
    // next file load may reuse.
    spare_ = std::move(rendering_);
  }
  rendering_ = std::move(picture.bitmap);
  streamed_ = std::move(streamed);
  // Called last, so the handler already sees the whole new picture.
  if (OnChange) OnChange();
}

const imaging::Bitmap& TPicture::Rendering(int drawWidth, int drawHeight) {
  static const imaging::Bitmap kNothing;
  if (Empty() || drawWidth <= 0 || drawHeight <= 0) return kNothing;
  if (rendering_.width == drawWidth && rendering_.height == drawHeight) return rendering_;

  const imaging::Size size{drawWidth, drawHeight};
  imaging::Bitmap fresh;
  // A rendering at the stored size holds every pixel of the data: it is
  // scaled, which costs far less than decoding the data again.
  const bool whole = rendering_.width == sourceWidth_ && rendering_.height == sourceHeight_;
  // A 4000 x 3000 picture kept at 800 x 600 and asked for at 400 x 300 is not whole: with stored
  // data it is decoded again, otherwise the 800 x 600 pixels are scaled.
  if (whole || !DecodeDataAgain(size, fresh)) fresh = imaging::Resample(rendering_, size);
  rendering_ = std::move(fresh);
  return rendering_;
}

// Stored data is decoded again from the kept bytes, at full quality. A file
// picture kept none of its file, and a repaint never reads one: false, and
// the caller scales the kept rendering, so the picture shown never changes
// without a load.
bool TPicture::DecodeDataAgain(imaging::Size size, imaging::Bitmap& out) const {
  if (data_.empty()) return false;
  auto fixedSize = [size](int, int) { return size; };
  try {
    imaging::DecodedPicture picture = Decode(kind_, data_, fixedSize);
    if (picture.source != imaging::Size{sourceWidth_, sourceHeight_}) return false;
    out = std::move(picture.bitmap);
    return true;
  } catch (const Exception&) {
    // A failed decode falls back to scaling, so a repaint still gets pixels; exceptions not
    // derived from Exception pass through.
    return false;
  }
}
