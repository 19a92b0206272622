// The graphics library's state between calls: pen, brush, the three colours, the current and
// default font descriptions and the font made from the current one. Only the applet thread uses
// it; the images it draws on are the host's DrawingSurface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QFont>
#include <QPen>

namespace zintra {

// A logical font as applets describe it: heights in pixels (positive: the cell, negative: the
// characters, 0: the default), the average character width (0: the face's own), the text angle
// in tenths of a degree counter-clockwise, weight 0..1000 (0 and 400 normal, 700 bold).
struct FontDescription {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::u16string face;  // at most kLongestFaceName characters
};

inline constexpr std::size_t kLongestFaceName = 31;

// Height 18, width 10, normal weight, "arial" (Liberation Sans through fontconfig).
FontDescription defaultFontDescription();

// A font made from a description, with the angle its text is drawn at.
struct MadeFont {
    QFont font;
    int escapement = 0;
};

// Null when no font can be made from the description: a height or width beyond what any screen
// can show, which would only cost memory for glyphs nobody sees.
std::optional<MadeFont> makeFont(const FontDescription& description);
// The font text uses before the applet chooses one: the desktop's general face, 13 pixels.
QFont deviceDefaultFont();

// A pen from the platform's style codes (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 none, 6 inside frame drawn solid) and a width in pixels (0 and 1: one pixel); null for any
// other style code, which the platform refuses.
std::optional<QPen> makePen(int style, int width, const QColor& colour);
// Solid black, one pixel: what outlines use while the applet has set no pen.
QPen defaultPen();

struct DrawingState {
    std::optional<QPen> pen;
    QColor brush = Qt::white;
    std::uint32_t textColour = 0;            // 0x00BBGGRR
    std::uint32_t textBackground = 0xFFFFFF;
    std::uint32_t pixelColour = 0;
    FontDescription currentFont;             // all zero until a font is made
    std::optional<MadeFont> font;            // none: the device's default font
};

}  // namespace zintra
