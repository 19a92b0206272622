// Debug output to standard error, one whole write per line so threads do not interleave.
#include "platform/debug_output.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/code_page.h"

namespace zintra {

bool debugOutputEnabled() {
    static const bool enabled = std::getenv("ZINTRA_DEBUG") != nullptr;
    return enabled;
}

void debugOutput(std::string_view text) {
    if (!debugOutputEnabled() || text.empty()) return;
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void debugOutput(std::u16string_view text) {
    if (!debugOutputEnabled()) return;
    debugOutput(utf16ToUtf8(text));
}

}  // namespace zintra
