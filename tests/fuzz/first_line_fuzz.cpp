// Any bytes as a file whose first line is read: the line is every byte up
// to the first line feed or carriage return, the whole file when there is
// neither, cut at the longest line the reader keeps.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "runtime/text_file.h"
#include "tests/unit/imaging/test_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const test::ScratchDirectory directory;
  const std::string path = directory.Write("time.cfg", test::Bytes(data, data + size));
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string expected = bytes.substr(0, bytes.find_first_of("\n\r"));

  const std::string line = ReadFirstLine(path);
  fuzz::Require(line == expected, "read " + std::to_string(line.size()) + " bytes, the first line has " +
                                      std::to_string(expected.size()));
  return 0;
}
