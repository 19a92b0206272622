// The platform's debug output: lines go to standard error only when ZINTRA_DEBUG is set.
#pragma once

#include <string_view>

namespace zintra {

bool debugOutputEnabled();
void debugOutput(std::string_view text);
void debugOutput(std::u16string_view text);

}  // namespace zintra
