// Draws the window's pictures and the program's icons into a directory:
//   draw_pictures OUTPUT_DIRECTORY
// The output is committed; the same program gives the same bytes every run.
#include "ico_encoder.h"
#include "logo_drawing.h"
#include "png_encoder.h"
#include "stand_icon.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> MainIcon() {
  std::vector<IcoImage> images;
  images.push_back({DrawStandIcon(256, 256), true});
  for (int side : {128, 64, 48, 32, 16}) images.push_back({DrawStandIcon(side, side), false});
  return EncodeIco(images);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "draw_pictures") << " OUTPUT_DIRECTORY\n";
    return 2;
  }
  try {
    const std::filesystem::path directory = argv[1];
    if (!std::filesystem::is_directory(directory)) {
      throw std::runtime_error("not a directory: " + directory.string());
    }
    const std::vector<std::uint8_t> coverage = DrawLogoCoverage();
    WriteFile(directory / "logo.png", EncodePng(LogoPicture(coverage)));
    WriteFile(directory / "logo_shadow.png", EncodePng(LogoShadow(coverage)));
    const IcoImage window_icon[] = {{DrawStandIcon(32, 28), false}};
    WriteFile(directory / "form1_icon.ico", EncodeIco(window_icon));
    WriteFile(directory / "mainicon.ico", MainIcon());
  } catch (const std::exception& error) {
    std::cerr << "draw_pictures: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
