// ZINTRA_SCREEN as a fixed size.
#include "runtime/host/screen_setting.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace zintra {

namespace {

// Each side of a fixed screen must lie in this range, bounds included: "8x8" and "9000x100" both
// give null.
constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 8192;

// A side must be the whole text as a decimal number. from_chars takes no "+" and no spaces, so "
// 240" and "240px" fail, and "-5" parses but falls below the range.
std::optional<int> side(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < kSmallestSide || value > kLargestSide) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ScreenSize> parseFixedScreen(std::string_view setting) {
    if (setting.empty()) return kDefaultScreenSize;
    // Only the first x or X splits the text, so "640x480x2" leaves "480x2" for the height, which
    // fails.
    const std::size_t x = setting.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = side(setting.substr(0, x));
    const std::optional<int> height = side(setting.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return ScreenSize{*width, *height};
}

std::string_view screenSetting() {
    const char* value = std::getenv("ZINTRA_SCREEN");
    return value ? value : "";
}

ScreenSize fixedScreenFromEnvironment() {
    // Any setting that parseFixedScreen rejects, "desktop" among them, is reported here.
    if (const std::optional<ScreenSize> size = parseFixedScreen(screenSetting())) return *size;
    std::fprintf(stderr, "znrun: ZINTRA_SCREEN must be WxH or desktop; using %dx%d\n",
                 kDefaultScreenSize.width, kDefaultScreenSize.height);
    return kDefaultScreenSize;
}

}  // namespace zintra
