// The device screen an applet sees: screenx and screeny report it, the host window's drawing
// area has exactly this size, and console mode and --screenshot use it too.
#pragma once

#include <optional>
#include <string_view>

#include <QSize>

namespace zintra {

// A handheld's portrait screen, the one applets of this kind were laid out for.
inline constexpr QSize kDefaultScreen{240, 320};

// The value of ZINTRA_SCREEN: "WxH" (each 16 to 8192), or "desktop" for the desktop's available
// area (desktopArea). Unset or empty gives the default; anything else gives null.
std::optional<QSize> parseScreenSetting(std::string_view setting, QSize desktopArea);

// From the environment, after the application object exists; a setting that cannot be read is
// reported on standard error and the default used.
QSize screenSizeFromEnvironment();

}  // namespace zintra
