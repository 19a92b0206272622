// The logo is drawn here rather than shipped as a picture: the toolkit can paint it at any
// pixel ratio, and no image plug-in is needed.
#include "compiler_ui/logo.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zintra {

// The pixmap holds 150 x 40 logical pixels times the screen's ratio, and setDevicePixelRatio keeps
// every coordinate below in the 150 x 40 space: at ratio 2 the pixmap is 300 x 80 device pixels.
// Without an application object the ratio falls back to 1.
QPixmap zintraLogo() {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(150, 40) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared first; the corners outside the rounded
    // frame stay see-through.
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 150, 40);
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x9c));
    sky.setColorAt(1, QColor(0x2e, 0x9c, 0x7a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sky);
    // The half-pixel inset keeps the antialiased edge inside the pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 149, 39), 7, 7);

    // The mark: a Z whose middle stroke is an arrow, compile then run.
    QPainterPath mark;
    mark.moveTo(8, 9);
    mark.lineTo(30, 9);
    mark.lineTo(14, 28);
    mark.lineTo(31, 28);
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xd3, 0x4e));
    // The triangle's tip at (35, 28) lies on the line of the last stroke, four units past that
    // stroke's end at x 31.
    painter.drawPolygon(QPolygonF({QPointF(27, 23), QPointF(35, 28), QPointF(27, 33)}));

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text box starts at x 42, right of the mark, and ends at 146, inside the 150-pixel width.
    painter.drawText(QRectF(42, 0, 104, 40), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Zintra"));
    return pixmap;
}

QIcon zintraIcon() {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Both sizes are drawn on a 48-unit grid: at 16 pixels the scale is 1/3, so the frame from
        // 3 to 45 lands on 1 to 15, and the 5-unit pen shrinks with it.
        painter.scale(size / 48.0, size / 48.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x4e, 0x9c));
        painter.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);
        QPainterPath mark;
        mark.moveTo(13, 13);
        mark.lineTo(33, 13);
        mark.lineTo(16, 33);
        mark.lineTo(35, 33);
        painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
        // Painting ends before the pixmap is added, rather than when the painter is destroyed
        // after the addPixmap call.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace zintra
