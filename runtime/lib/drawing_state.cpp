// Fonts and pens made from the applets' descriptions.
#include "runtime/lib/drawing_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QFontMetrics>

namespace zintra {

namespace {

// Larger than any screen in either direction; such a font is refused as the platform refuses one
// it has no memory for.
constexpr int kLargestFontPixels = 4096;
constexpr int kDeviceFontPixels = 13;

}  // namespace

FontDescription defaultFontDescription() {
    FontDescription d;
    d.height = 18;
    d.width = 10;
    d.weight = 400;
    d.face = u"arial";
    return d;
}

QFont deviceDefaultFont() {
    QFont font;
    font.setPixelSize(kDeviceFontPixels);
    return font;
}

std::optional<MadeFont> makeFont(const FontDescription& d) {
    if (std::abs(d.height) > kLargestFontPixels || std::abs(d.width) > kLargestFontPixels)
        return std::nullopt;
    QFont font = deviceDefaultFont();
    if (!d.face.empty())
        font.setFamily(QString::fromUtf16(d.face.data(), static_cast<qsizetype>(d.face.size())));
    if (d.height < 0) font.setPixelSize(-d.height);
    if (d.height > 0) {
        // A positive height is the whole cell, ascent plus descent, not the em square.
        font.setPixelSize(d.height);
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(
                                              double(d.height) * d.height / cell))));
    }
    if (d.width != 0) {
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(
                static_cast<int>(std::lround(100.0 * std::abs(d.width) / average)), 1, 4000));
    }
    font.setWeight(d.weight <= 0 ? QFont::Normal
                                 : static_cast<QFont::Weight>(std::min(d.weight, 1000)));
    font.setItalic(d.italic);
    font.setUnderline(d.underline);
    font.setStrikeOut(d.strikeOut);
    return MadeFont{font, d.escapement};
}

std::optional<QPen> makePen(int style, int width, const QColor& colour) {
    Qt::PenStyle qtStyle = Qt::SolidLine;
    switch (style) {
        case 0:
        case 6:
            qtStyle = Qt::SolidLine;
            break;
        case 1:
            qtStyle = Qt::DashLine;
            break;
        case 2:
            qtStyle = Qt::DotLine;
            break;
        case 3:
            qtStyle = Qt::DashDotLine;
            break;
        case 4:
            qtStyle = Qt::DashDotDotLine;
            break;
        case 5:
            qtStyle = Qt::NoPen;
            break;
        default:
            return std::nullopt;
    }
    if (width <= 1) {
        // One pixel wide, painting both end points; the line built-in restores its end point.
        return QPen(colour, 0, qtStyle, Qt::SquareCap, Qt::MiterJoin);
    }
    // Wide pens are drawn solid with round ends and joins, whatever style was asked for.
    if (qtStyle != Qt::NoPen) qtStyle = Qt::SolidLine;
    return QPen(colour, width, qtStyle, Qt::RoundCap, Qt::RoundJoin);
}

QPen defaultPen() {
    return QPen(Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

}  // namespace zintra
