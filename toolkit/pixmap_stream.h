#pragma once
// A file picture's rendering streamed into a fresh X pixmap strip by strip
// while it is decoded: the display converts each strip while the decoder
// makes the next, and the screenful of pixels never exists whole in this
// process. The pixmap stays the picture's display copy until the next load.

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <memory>

#include "imaging/strip_target.h"
#include "toolkit/gtk_handles.h"
#include "toolkit/strip_sender.h"
#include "toolkit/x_error_watch.h"
#include "toolkit/x_handles.h"

class PixmapStream final : public imaging::StripTarget {
 public:
  // A pixmap of `extent` on the default screen, 32-bit premultiplied ARGB
  // like the bitmap. An `opaque` rendering goes instead, where the screen
  // allows, into a pixmap of the screen's own format (the same words, the
  // alpha byte left out), which the display copies to a window as it is
  // rather than blending it. Null when there is no display, it offers no
  // such format, or a side is beyond what a pixmap can have: the picture
  // then keeps a bitmap. Raises EOutOfResources when the pixmap cannot be
  // set up.
  static std::unique_ptr<PixmapStream> Open(imaging::Size extent, bool opaque = false);
  ~PixmapStream() override;
  PixmapStream(const PixmapStream&) = delete;
  PixmapStream& operator=(const PixmapStream&) = delete;

  // Before the first row: the strips go from a thread of their own over a
  // second connection (StripSender) where one can be had; else, and by
  // default, from the decoder's thread.
  void OfferSecondCore() override;
  // Whether the strips go from a thread of their own (until arrival).
  bool SendsFromSecondThread() const { return sender_ != nullptr; }
  // Waits until the display has taken every strip; raises EOutOfResources
  // with the display's reason when it failed any of them.
  void ConfirmArrival() override;
  // The pixmap as a Cairo source; whole once arrival is confirmed.
  cairo_surface_t* Surface() const { return surface_.get(); }
  // Whether the pixmap holds no alpha: every pixel is drawn opaque.
  bool Opaque() const { return depth_ != kArgbDepth; }
  // The display's pixmap and its depth.
  unsigned long XPixmap() const { return pixmap_; }
  int Depth() const { return depth_; }

 private:
  static constexpr int kArgbDepth = 32;

  // `visual`: the screen's, for a pixmap of its depth; null for ARGB in
  // `format`.
  PixmapStream(imaging::Size extent, Display* display, int depth, Visual* visual, XRenderPictFormat* format);
  void Send(int firstRow, int rowCount, const std::uint32_t* pixels) noexcept override;

  Display* display_;
  // From making the pixmap until the rows have arrived: the requests are
  // answered later, and an error must fail the load, not the program.
  XErrorWatch errors_;
  int depth_;
  Pixmap pixmap_ = None;
  XGcPtr gc_;
  CairoSurfacePtr surface_;
  bool refusedImage_ = false;            // Xlib refused a strip's description
  std::unique_ptr<StripSender> sender_;  // while the strips go from a thread of their own
};
