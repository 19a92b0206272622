// The graphics built-ins. Every figure is painted with the same painter settings on the window
// surface and then on the off-screen picture, so both hold the same pixels. Shapes follow the
// handheld platform's conventions: the right and bottom edges given bound the figure and are
// not painted, and a line leaves out its end point.
#include "runtime/lib/graphics.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/path_mapping.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/drawing_state.h"
#include "runtime/lib/drawing_surface.h"
#include "runtime/lib/gui_host.h"
#include "runtime/lib/host.h"
#include "runtime/lib/library_state.h"

namespace zintra {

namespace {

DrawingState& stateOf(Machine& m) {
    return GuiHost::of(m).drawingSurface().state();
}

DrawingSurface& surfaceOf(Machine& m) {
    return GuiHost::of(m).drawingSurface();
}

// Three components, popped blue first; each keeps its low 8 bits.
std::uint32_t popColour(Machine& m) {
    const std::int32_t blue = m.popInt();
    const std::int32_t green = m.popInt();
    const std::int32_t red = m.popInt();
    return colourValue(red, green, blue);
}

struct Box {
    int left, top, right, bottom;
};

Box popBox(Machine& m) {
    const std::int32_t bottom = m.popInt();
    const std::int32_t right = m.popInt();
    const std::int32_t top = m.popInt();
    const std::int32_t left = m.popInt();
    return {left, top, right, bottom};
}

// The area a shape covers: from left, top up to but not including right, bottom, whichever way
// round the corners were given. Null when it has no width or no height.
std::optional<QRect> shapeArea(Box box) {
    const int left = std::min(box.left, box.right);
    const int right = std::max(box.left, box.right);
    const int top = std::min(box.top, box.bottom);
    const int bottom = std::max(box.top, box.bottom);
    if (left == right || top == bottom) return std::nullopt;
    // A one-pixel outline of QRect(x, y, w, h) covers x..x+w, so w is one less than the span.
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

// Draws one shape with the brush and the pen (the default pen while none was set).
void drawShape(Machine& m, std::optional<QRect> area,
               const std::function<void(QPainter&, const QRect&)>& figure) {
    if (!area) return;
    const DrawingState& state = stateOf(m);
    const QPen pen = state.pen.value_or(defaultPen());
    const QBrush brush(state.brush);
    const QRect rect = *area;
    surfaceOf(m).draw([&](QPainter& p) {
        p.setBrush(brush);
        p.setPen(pen);
        figure(p, rect);
    });
}

void cleargHandler(Machine& m) {
    DrawingSurface& surface = surfaceOf(m);
    const QRect all(QPoint(0, 0), surface.size());
    surface.draw([&](QPainter& p) { p.fillRect(all, Qt::white); });
    m.setResultNone();
}

void setbkcolorHandler(Machine& m) {
    stateOf(m).textBackground = popColour(m);
    m.setResultNone();
}

void settextcolorHandler(Machine& m) {
    stateOf(m).textColour = popColour(m);
    m.setResultNone();
}

// Makes the font from a description, which becomes the current one; when no font can be made
// the applet is told and text falls back to the device's default font.
void selectFont(Machine& m, const FontDescription& description) {
    DrawingState& state = stateOf(m);
    state.currentFont = description;
    state.font = makeFont(description);
    if (!state.font)
        Host::of(m).notice(u"Out of memory When Creating Font", u"Zintra Memory Warning",
                           BoxIcon::None);
}

void settextangleHandler(Machine& m) {
    const std::int32_t angle = m.popInt();
    FontDescription description = stateOf(m).currentFont;
    description.escapement = angle;
    selectFont(m, description);
    m.setResultNone();
}

void settextdefaultHandler(Machine& m) {
    selectFont(m, defaultFontDescription());
    m.setResultNone();
}

void setfontattrHandler(Machine& m) {
    FontDescription d;
    d.height = m.popInt();
    d.width = m.popInt();
    d.weight = m.popInt();
    d.strikeOut = (m.popInt() & 0xFF) != 0;
    d.underline = (m.popInt() & 0xFF) != 0;
    d.italic = (m.popInt() & 0xFF) != 0;
    const OwnedString face = m.popString();
    m.setResultNone();
    if (face.isNull()) {
        Host::of(m).debugOutput("SetTextFont parameter FontName cannot be Empty!\n");
        return;
    }
    const FontDescription& current = stateOf(m).currentFont;
    d.escapement = current.escapement;
    d.orientation = current.orientation;
    d.face = face.view().substr(0, kLongestFaceName);
    selectFont(m, d);
}

void setpenattrHandler(Machine& m) {
    const QColor colour = qtColour(popColour(m));
    const std::int32_t width = m.popInt();
    const std::int32_t style = m.popInt();
    stateOf(m).pen = makePen(style, width, colour);
    m.setResultNone();
}

void setbrushattrHandler(Machine& m) {
    stateOf(m).brush = qtColour(popColour(m));
    m.setResultNone();
}

void setpixelHandler(Machine& m) {
    const std::int32_t y = m.popInt();
    const std::int32_t x = m.popInt();
    surfaceOf(m).setPixel(x, y, qtColour(stateOf(m).pixelColour).rgb());
    m.setResultNone();
}

void setpixelattrHandler(Machine& m) {
    stateOf(m).pixelColour = popColour(m);
    m.setResultNone();
}

template <int shift>
void getpixelHandler(Machine& m) {
    const std::int32_t y = m.popInt();
    const std::int32_t x = m.popInt();
    m.setResultInt(static_cast<std::int32_t>((surfaceOf(m).pixel(x, y) >> shift) & 0xFF));
}

// The glyphs in the text colour on cells of the background colour, the top-left corner at x, y,
// turned about that corner by the font's angle.
void textHandler(Machine& m) {
    const OwnedString text = m.popString();
    const std::int32_t y = m.popInt();
    const std::int32_t x = m.popInt();
    m.setResultNone();
    if (text.isNull()) {
        Host::of(m).debugOutput("NULL Input to text() function\n");
        return;
    }
    if (text.view().empty()) return;
    const DrawingState& state = stateOf(m);
    const QFont font = state.font ? state.font->font : deviceDefaultFont();
    const double angle = state.font ? state.font->escapement / 10.0 : 0.0;
    const QString s = QString::fromUtf16(text.view().data(), qsizetype(text.view().size()));
    const QColor colour = qtColour(state.textColour);
    const QColor background = qtColour(state.textBackground);
    surfaceOf(m).draw([&](QPainter& p) {
        p.setFont(font);
        const QFontMetrics metrics = p.fontMetrics();
        p.translate(x, y);
        if (angle != 0.0) p.rotate(-angle);
        p.fillRect(QRect(0, 0, metrics.horizontalAdvance(s), metrics.height()), background);
        p.setPen(colour);
        p.drawText(0, metrics.ascent(), s);
    });
}

void lineHandler(Machine& m) {
    const std::int32_t y2 = m.popInt();
    const std::int32_t x2 = m.popInt();
    const std::int32_t y1 = m.popInt();
    const std::int32_t x1 = m.popInt();
    m.setResultNone();
    if (x1 == x2 && y1 == y2) return;  // only the end point, which a line leaves out
    const QPen pen = stateOf(m).pen.value_or(defaultPen());
    surfaceOf(m).draw([&](QPainter& p) {
        // A one-pixel line leaves out its end point whichever way it runs; Qt's flat ends
        // leave out the lower or right one instead. So the whole line is painted and the end
        // point given back its colour.
        auto& image = static_cast<QImage&>(*p.device());
        const bool restore = pen.isCosmetic() && image.rect().contains(x2, y2);
        const QRgb endColour = restore ? image.pixel(x2, y2) : 0;
        p.setPen(pen);
        p.drawLine(x1, y1, x2, y2);
        if (!restore) return;
        p.end();
        image.setPixel(x2, y2, endColour);
    });
}

void rectHandler(Machine& m) {
    drawShape(m, shapeArea(popBox(m)), [](QPainter& p, const QRect& r) { p.drawRect(r); });
    m.setResultNone();
}

void circleHandler(Machine& m) {
    const std::int32_t r = m.popInt();
    const std::int32_t y = m.popInt();
    const std::int32_t x = m.popInt();
    drawShape(m, shapeArea({x - r, y - r, x + r, y + r}),
              [](QPainter& p, const QRect& area) { p.drawEllipse(area); });
    m.setResultNone();
}

void ellipseHandler(Machine& m) {
    drawShape(m, shapeArea(popBox(m)), [](QPainter& p, const QRect& r) { p.drawEllipse(r); });
    m.setResultNone();
}

void roundrectHandler(Machine& m) {
    const std::int32_t cornerHeight = m.popInt();
    const std::int32_t cornerWidth = m.popInt();
    const Box box = popBox(m);
    drawShape(m, shapeArea(box), [&](QPainter& p, const QRect& r) {
        p.drawRoundedRect(r, std::abs(cornerWidth) / 2.0, std::abs(cornerHeight) / 2.0);
    });
    m.setResultNone();
}

// The raster operations of drawbitblt's modes: 1 AND, 2 XOR, 3 OR, anything else a copy.
QPainter::CompositionMode rasterOperation(std::int32_t mode) {
    switch (mode) {
        case 1:
            return QPainter::RasterOp_SourceAndDestination;
        case 2:
            return QPainter::RasterOp_SourceXorDestination;
        case 3:
            return QPainter::RasterOp_SourceOrDestination;
        default:
            return QPainter::CompositionMode_Source;
    }
}

// Loads the file (BMP, PNG or JPEG, whatever its name says) and combines it, at its own size,
// with both images. A file that cannot be read draws nothing. Transparency is not kept: the
// device's pictures are opaque.
void drawBitmapFile(Machine& m, const OwnedString& file, int x, int y,
                    QPainter::CompositionMode operation) {
    QImage image(QFile::decodeName(QByteArray::fromStdString(mapPath(file.view()))));
    if (image.isNull()) return;
    image = image.convertToFormat(QImage::Format_RGB32);
    surfaceOf(m).draw([&](QPainter& p) {
        p.setCompositionMode(operation);
        p.drawImage(x, y, image);
    });
}

void drawbitmapHandler(Machine& m) {
    const std::int32_t y = m.popInt();
    const std::int32_t x = m.popInt();
    const OwnedString file = m.popString();
    drawBitmapFile(m, file, x, y, QPainter::CompositionMode_Source);
    m.setResultNone();
}

void drawbitbltHandler(Machine& m) {
    const std::int32_t mode = m.popInt();
    const std::int32_t y = m.popInt();
    const std::int32_t x = m.popInt();
    const OwnedString file = m.popString();
    drawBitmapFile(m, file, x, y, rasterOperation(mode));
    m.setResultNone();
}

void keepscreenOnHandler(Machine& m) {
    surfaceOf(m).setKeepScreen(true);
    m.setResultNone();
}

void keepscreenOffHandler(Machine& m) {
    surfaceOf(m).setKeepScreen(false);
    m.setResultNone();
}

}  // namespace

void registerGraphicsBuiltins(HandlerTable& table) {
    bindHandlers(table, {
                            {builtinIndex("clearg"), &cleargHandler},
                            {builtinIndex("setbkcolor"), &setbkcolorHandler},
                            {builtinIndex("settextcolor"), &settextcolorHandler},
                            {builtinIndex("settextangle"), &settextangleHandler},
                            {builtinIndex("settextdefault"), &settextdefaultHandler},
                            {builtinIndex("setfontattr"), &setfontattrHandler},
                            {builtinIndex("setpenattr"), &setpenattrHandler},
                            {builtinIndex("setbrushattr"), &setbrushattrHandler},
                            {builtinIndex("setpixel"), &setpixelHandler},
                            {builtinIndex("setpixelattr"), &setpixelattrHandler},
                            {builtinIndex("getpixelR"), &getpixelHandler<0>},
                            {builtinIndex("getpixelG"), &getpixelHandler<8>},
                            {builtinIndex("getpixelB"), &getpixelHandler<16>},
                            {builtinIndex("text"), &textHandler},
                            {builtinIndex("line"), &lineHandler},
                            {builtinIndex("rect"), &rectHandler},
                            {builtinIndex("circle"), &circleHandler},
                            {builtinIndex("ellipse"), &ellipseHandler},
                            {builtinIndex("roundrect"), &roundrectHandler},
                            {builtinIndex("drawbitmap"), &drawbitmapHandler},
                            {builtinIndex("drawbitblt"), &drawbitbltHandler},
                            {builtinIndex("keepscreen_on"), &keepscreenOnHandler},
                            {builtinIndex("keepscreen_off"), &keepscreenOffHandler},
                        });
}

}  // namespace zintra
