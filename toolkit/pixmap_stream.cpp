#include "toolkit/pixmap_stream.h"

#include <cairo-xlib-xrender.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <optional>
#include <string>

#include "runtime/exceptions.h"
#include "runtime/startup_marks.h"
#include "toolkit/argb_upload.h"
#include "toolkit/journal_line.h"
#include "toolkit/program_title.h"

namespace {

// Strips of this many rows: about 240 KB at 1920 pixels a row, small beside
// the screenful, large enough that each request carries real work.
constexpr int kStripRows = 32;
// The protocol's largest pixmap side; a larger rendering stays a bitmap.
constexpr int kLargestSide = 32767;

bool ScreenHasDepth(Display* display, int screen, int depth) {
  int count = 0;
  int* depths = XListDepths(display, screen, &count);
  if (depths == nullptr) return false;
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || depths[i] == depth;
  XFree(depths);
  return found;
}

// The screen's own visual when it holds the bitmap's words as they are: 24
// bits of red, green and blue in the same places, 32 bits a pixel in an
// image. Null otherwise.
Visual* VisualTakingBitmapWords(Display* display, int screen) {
  Visual* visual = DefaultVisual(display, screen);
  if (DefaultDepth(display, screen) != 24 || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
    return nullptr;
  }
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  if (formats == nullptr) return nullptr;
  bool wordPerPixel = false;
  for (int i = 0; i < count; ++i)
    wordPerPixel = wordPerPixel || (formats[i].depth == 24 && formats[i].bits_per_pixel == 32);
  XFree(formats);
  return wordPerPixel ? visual : nullptr;
}

std::string ErrorText(Display* display, int code) {
  char text[160] = {};
  XGetErrorText(display, code, text, sizeof text);
  return text;
}

}  // namespace

std::unique_ptr<PixmapStream> PixmapStream::Open(imaging::Size extent, bool opaque) {
  if (extent.width > kLargestSide || extent.height > kLargestSide) return nullptr;
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (gdkDisplay == nullptr) return nullptr;
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  const int screen = DefaultScreen(display);
  if (opaque) {
    if (Visual* visual = VisualTakingBitmapWords(display, screen)) {
      return std::unique_ptr<PixmapStream>(new PixmapStream(extent, display, 24, visual, nullptr));
    }
  }
  XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardARGB32);
  if (format == nullptr || !ScreenHasDepth(display, screen, kArgbDepth)) return nullptr;
  return std::unique_ptr<PixmapStream>(new PixmapStream(extent, display, kArgbDepth, nullptr, format));
}

// The window may not exist yet when the first slide loads, so the pixmap
// belongs to the root window; any window of the screen can draw it.
PixmapStream::PixmapStream(imaging::Size extent, Display* display, int depth, Visual* visual, XRenderPictFormat* format)
    : StripTarget(extent, kStripRows), display_(display), errors_(display), depth_(depth) {
  const int screen = DefaultScreen(display);
  pixmap_ = XCreatePixmap(display, RootWindow(display, screen), static_cast<unsigned>(extent.width),
                          static_cast<unsigned>(extent.height), static_cast<unsigned>(depth));
  gc_ = MakeGc(display, pixmap_);
  if (!gc_) {
    XFreePixmap(display, pixmap_);
    throw EOutOfResources("The display could not take the picture: no graphics context");
  }
  if (visual != nullptr) {
    surface_.reset(cairo_xlib_surface_create(display, pixmap_, visual, extent.width, extent.height));
  } else {
    surface_.reset(cairo_xlib_surface_create_with_xrender_format(display, pixmap_, ScreenOfDisplay(display, screen),
                                                                 format, extent.width, extent.height));
  }
}

// An X error nobody watches ends the program, and freeing a pixmap the
// display failed to make is one: the frees are watched too, by the load's
// watch when the load failed, else by one of their own.
PixmapStream::~PixmapStream() {
  sender_.reset();  // the thread stops before anything it sends to goes
  std::optional<XErrorWatch> dropping;
  if (!errors_.Active()) dropping.emplace(display_);
  // Cairo lets go of what it made on the pixmap before the pixmap goes.
  cairo_surface_finish(surface_.get());
  surface_.reset();
  gc_.reset();
  XFreePixmap(display_, pixmap_);
  // A failed load's own error is the one reported; this one is only told.
  if (const int code = dropping ? dropping->End() : errors_.End()) {
    WriteJournalLine(ProgramTitle(), "the display failed freeing a picture: " + ErrorText(display_, code),
                     JournalPriority::kWarning);
  }
}

// The second connection's requests must find the pixmap made: the display
// has it once it has answered this one.
void PixmapStream::OfferSecondCore() {
  if (sender_ || !errors_.Active()) return;
  XSync(display_, False);
  sender_ = StripSender::Start(display_, pixmap_, Extent().width, StripRows(), depth_);
  if (sender_) PlaceStripsAt(sender_->NextRoom());
}

void PixmapStream::Send(int firstRow, int rowCount, const std::uint32_t* pixels) noexcept {
  const std::int64_t began = StartupClockNs();
  if (sender_) {
    sender_->Send(firstRow, rowCount);
    PlaceStripsAt(sender_->NextRoom());
  } else if (!PutArgbRows(display_, pixmap_, gc_.get(), pixels, Extent().width, firstRow, rowCount, depth_)) {
    refusedImage_ = true;
  }
  AddStartupUpload(began);
}

void PixmapStream::ConfirmArrival() {
  const std::int64_t began = StartupClockNs();
  // The strips of the second connection first, then this one's requests.
  int code = 0;
  if (sender_) {
    code = sender_->Finish();
    sender_.reset();  // no row comes after arrival: its rooms may go
    PlaceStripsAt(nullptr);
    if (code == StripSender::kImageRefused) {
      refusedImage_ = true;
      code = 0;
    }
  }
  if (const int own = errors_.End(); code == 0) code = own;  // the display finishing the strips sent
  AddStartupUpload(began);
  if (code != 0) throw EOutOfResources("The display could not take the picture: " + ErrorText(display_, code));
  if (refusedImage_) throw EOutOfResources("The display could not take the picture: image refused");
  if (!Complete()) throw EOutOfResources("The display could not take the picture: rows missing");
  if (const cairo_status_t status = cairo_surface_status(surface_.get()); status != CAIRO_STATUS_SUCCESS) {
    throw EOutOfResources(std::string("The display could not take the picture: ") + cairo_status_to_string(status));
  }
  cairo_surface_mark_dirty(surface_.get());
}
