// ZINTRA_SCREEN with the desktop's area.
#include "runtime/host/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

namespace zintra {

namespace {

constexpr std::string_view kDesktop = "desktop";

}  // namespace

// "desktop" is checked first and matched exactly, since parseFixedScreen gives null for it;
// "Desktop" goes on to that parser and fails.
std::optional<QSize> parseScreenSetting(std::string_view setting, QSize desktopArea) {
    if (setting == kDesktop) return desktopArea;
    const std::optional<ScreenSize> size = parseFixedScreen(setting);
    if (!size) return std::nullopt;
    return QSize(size->width, size->height);
}

QSize screenSizeFromEnvironment() {
    if (screenSetting() != kDesktop) {
        const ScreenSize size = fixedScreenFromEnvironment();
        return {size.width, size.height};
    }
    // primaryScreen gives null when Qt knows of no screen, and then the default size is used;
    // availableGeometry leaves out areas such as panels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : kDefaultScreen;
}

}  // namespace zintra
