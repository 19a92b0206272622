// The device screen an applet sees: screenx and screeny report it, the host window's drawing
// area has exactly this size, and console mode and --screenshot use it too. This part reads
// ZINTRA_SCREEN without the GUI toolkit; only "desktop" needs it (screen_size.h).
#pragma once

#include <optional>
#include <string_view>

namespace zintra {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// A handheld's portrait screen, the one applets of this kind were laid out for.
inline constexpr ScreenSize kDefaultScreenSize{240, 320};

// A setting of "WxH" (each 16 to 8192) gives that size, unset or empty the default; anything
// else, "desktop" included, gives null.
std::optional<ScreenSize> parseFixedScreen(std::string_view setting);

// ZINTRA_SCREEN, as the environment has it ("" when unset).
std::string_view screenSetting();

// The screen for any setting but "desktop": a setting that cannot be read is reported on
// standard error and the default used.
ScreenSize fixedScreenFromEnvironment();

}  // namespace zintra
