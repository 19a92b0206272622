// ZINTRA_SCREEN and the device screen's size.
#include "runtime/host/screen_size.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>

namespace zintra {

namespace {

constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 8192;

std::optional<int> side(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < kSmallestSide || value > kLargestSide) return std::nullopt;
    return value;
}

}  // namespace

std::optional<QSize> parseScreenSetting(std::string_view setting, QSize desktopArea) {
    if (setting.empty()) return kDefaultScreen;
    if (setting == "desktop") return desktopArea;
    const std::size_t x = setting.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = side(setting.substr(0, x));
    const std::optional<int> height = side(setting.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return QSize(*width, *height);
}

QSize screenSizeFromEnvironment() {
    const char* value = std::getenv("ZINTRA_SCREEN");
    const std::string_view setting = value ? value : "";
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->availableGeometry().size() : kDefaultScreen;
    if (const std::optional<QSize> size = parseScreenSetting(setting, desktop)) return *size;
    std::fprintf(stderr, "znrun: ZINTRA_SCREEN must be WxH or desktop; using %dx%d\n",
                 kDefaultScreen.width(), kDefaultScreen.height());
    return kDefaultScreen;
}

}  // namespace zintra
