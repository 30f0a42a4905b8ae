#pragma once
// A slide's file name: "N.jpg", N its number (1 to 65535) in decimal
// without sign or leading zeros. The show builds it; the checker, the
// publisher and the status tool read numbers in the same form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "show/fixed_paths.h"

// "<n>.jpg", the slide's name in its folder.
std::string SlideFileName(unsigned number);

// "/opt/marvio/<n>.jpg"; the checker names the same slide in another folder
// (ending with "/").
std::string SlidePath(unsigned number, const std::string& directory = kDataDirectory);

// The number in N's form, or none: "7" gives 7; "07", "+7", "0", "65536" none.
std::optional<std::uint16_t> ParseSlideNumber(std::string_view digits);

// The number of a slide file name ("7.jpg"), or none for any other name.
std::optional<std::uint16_t> ParseSlideFileName(std::string_view name);
