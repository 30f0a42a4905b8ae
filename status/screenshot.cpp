/*
 * Takes a picture of the screen and writes it as a PNG file. From an X server the root window is
 * captured and resampled if it must shrink; from a Wayland compositor grim writes a file into a
 * temporary folder, which is decoded to the wanted size. Both ways end in a bitmap for EncodePng,
 * and the requested file is written only after capture and encoding have succeeded.
 */
#include "status/screenshot.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "glib_support/glib_owners.h"
#include "imaging/png_decoder.h"
#include "imaging/resampler.h"
#include "status/command.h"
#include "status/textfile.h"
#include "status/x_display.h"

namespace {

// The size that fits a square of `side`, never larger than the picture.
imaging::Size Fit(int width, int height, int side) {
  if (side <= 0 || (width <= side && height <= side)) return {width, height};
  // The longer side becomes `side` and the other keeps the proportion: 1920x1080 into 320 gives
  // 320x180. A very flat picture, 2000x3 into 100, would round to height 0, hence the least of 1.
  if (width >= height) return {side, std::max(1, static_cast<int>(static_cast<long>(height) * side / width))};
  return {std::max(1, static_cast<int>(static_cast<long>(width) * side / height)), side};
}

std::string EncodePng(const imaging::Bitmap& bitmap) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(bitmap.width) * bitmap.height * 3);
  for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
    // The top byte is dropped and the rest is red, green, blue: 0xFF102030 gives 0x10, 0x20, 0x30.
    const std::uint32_t pixel = bitmap.pixels[i];  // opaque: premultiplied is plain
    rgb[i * 3] = static_cast<png_byte>(pixel >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(pixel >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(pixel);
  }
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // Without a buffer this call only works out the size. The row stride of 0 says that rows follow
  // each other without padding, as rgb is filled.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG error: ") + image.message);
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG error: ") + image.message);
  }
  // The second call sets size to the bytes really written.
  bytes.resize(size);
  return bytes;
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    GError* failure = nullptr;
    gchar* made = g_dir_make_tmp("vitrana-status-XXXXXX", &failure);
    // Owns the error, so it is freed when the next line throws; on success it is null and frees
    // nothing.
    const GErrorPtr error(failure);
    if (made == nullptr) throw std::runtime_error(std::string("cannot make a temporary folder: ") + error->message);
    path_ = made;
    g_free(made);
  }
  ~TemporaryFolder() {
    // The file goes first, since rmdir removes only an empty folder. Failures are ignored: grim
    // may have written no file.
    std::remove(File().c_str());
    rmdir(path_.c_str());
  }
  // A copy's destructor would remove the folder while the other object still uses it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::string File() const { return path_ + "/screen.png"; }

 private:
  std::string path_;
};

imaging::Bitmap FromCompositor(const DisplayView& view, int thumbnail) {
  if (view.waylandDisplay.empty()) {
    throw std::runtime_error("the X display " + view.xDisplay +
                             " is a Wayland compositor's XWayland, and the user manager's environment names no "
                             "WAYLAND_DISPLAY to take its output from");
  }
  // Must live until the picture is read; its destructor clears up on return and on every throw
  // below.
  const TemporaryFolder folder;
  const CommandResult grim =
      RunCommand({"grim", "-t", "png", folder.File()},
                 {"WAYLAND_DISPLAY=" + view.waylandDisplay, "XDG_RUNTIME_DIR=" + view.runtimeDirectory});
  if (grim.exitStatus != 0) {
    throw std::runtime_error("the Wayland compositor at " + view.waylandDisplay +
                             " gave no copy of its output: " + DescribeFailure("grim", grim));
  }
  // A file that cannot be opened gives empty data here, not an exception.
  std::ifstream in(folder.File(), std::ios::binary);
  const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto picture = imaging::DecodePng(data, [&](int width, int height) { return Fit(width, height, thumbnail); });
  if (picture.bitmap.Empty()) throw std::runtime_error("grim wrote no picture");
  return picture.bitmap;
}

imaging::Bitmap FromXServer(const DisplayView& view, int thumbnail) {
  const XDisplay display(view.xDisplay);
  imaging::Bitmap screen = display.CaptureRoot();
  const imaging::Size size = Fit(screen.width, screen.height, thumbnail);
  if (size == imaging::Size{screen.width, screen.height}) return screen;
  return imaging::Resample(screen, size);
}

}  // namespace

void TakeScreenshot(const DisplayView& view, const ScreenshotRequest& request) {
  imaging::Bitmap picture;
  switch (view.server) {
    case DisplayServer::Unnamed:
      throw std::runtime_error(
          "the user manager's environment names no display (neither DISPLAY nor WAYLAND_DISPLAY): no session has "
          "handed one over to the show");
    case DisplayServer::X11:
      picture = FromXServer(view, request.thumbnail);
      break;
    // An XWayland root window does not hold the composed screen, so the picture is asked of the
    // compositor although an X display is named.
    case DisplayServer::XWayland:
    case DisplayServer::Wayland:
      picture = FromCompositor(view, request.thumbnail);
      break;
  }
  WriteFileWhole(request.path, EncodePng(picture));
}
