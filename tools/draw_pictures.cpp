// Draws the window's pictures and the program's icons into a directory, and
// with a second directory the icon's sizes as PNG files for the desktop's
// icon theme (vitrana-SIDE.png):
//   draw_pictures OUTPUT_DIRECTORY [THEME_ICON_DIRECTORY]
// The output is committed; the same program gives the same bytes every run.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ico_encoder.h"
#include "logo_drawing.h"
#include "png_encoder.h"
#include "stand_icon.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

constexpr int kIconSides[] = {256, 128, 64, 48, 32, 16};

std::vector<std::uint8_t> MainIcon() {
  std::vector<IcoImage> images;
  for (int side : kIconSides) images.push_back({DrawStandIcon(side, side), side == 256});
  return EncodeIco(images);
}

void WriteThemeIcons(const std::filesystem::path& directory) {
  for (int side : kIconSides) {
    WriteFile(directory / ("vitrana-" + std::to_string(side) + ".png"), EncodePng(DrawStandIcon(side, side)));
  }
}

void RequireDirectory(const std::filesystem::path& directory) {
  if (!std::filesystem::is_directory(directory)) throw std::runtime_error("not a directory: " + directory.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "draw_pictures") << " OUTPUT_DIRECTORY [THEME_ICON_DIRECTORY]\n";
    return 2;
  }
  try {
    const std::filesystem::path directory = argv[1];
    RequireDirectory(directory);
    const std::vector<std::uint8_t> coverage = DrawLogoCoverage();
    WriteFile(directory / "logo.png", EncodePng(LogoPicture(coverage)));
    WriteFile(directory / "logo_shadow.png", EncodePng(LogoShadow(coverage)));
    const IcoImage window_icon[] = {{DrawStandIcon(32, 28), false}};
    WriteFile(directory / "form1_icon.ico", EncodeIco(window_icon));
    WriteFile(directory / "mainicon.ico", MainIcon());
    if (argc == 3) {
      RequireDirectory(argv[2]);
      WriteThemeIcons(argv[2]);
    }
  } catch (const std::exception& error) {
    std::cerr << "draw_pictures: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
