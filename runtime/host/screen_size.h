// The device screen as Qt sizes it, with the desktop's available area for "desktop".
#pragma once

#include <optional>
#include <string_view>

#include <QSize>

#include "runtime/host/screen_setting.h"

namespace zintra {

inline constexpr QSize kDefaultScreen{kDefaultScreenSize.width, kDefaultScreenSize.height};

// The value of ZINTRA_SCREEN: "WxH" (each 16 to 8192), or "desktop" for the desktop's available
// area (desktopArea). Unset or empty gives the default; anything else gives null.
std::optional<QSize> parseScreenSetting(std::string_view setting, QSize desktopArea);

// From the environment, after the application object exists; a setting that cannot be read is
// reported on standard error and the default used.
QSize screenSizeFromEnvironment();

}  // namespace zintra
