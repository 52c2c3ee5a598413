/*
 * Paints a rectangle as pieces laid side by side: border strips, corner images, then the area
 * inside the border. Both public methods end in PaintShape, which takes the gradient path when
 * there are stops and asks Corner for the rounded parts. Corner images stay cached between calls.
 * Pieces in a plain colour meet without overlapping, since a translucent colour painted twice
 * would show as a denser seam.
 */
#include "ui/Components/RectanglePainting.h"

#include <QLinearGradient>
#include <QMarginsF>
#include <QPaintDevice>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

// More distinct corners than a handful means colours that keep changing: start afresh rather
// than keep every one.
constexpr int kMaxCachedCorners = 16;

} // namespace

// The reference points into the cache, which a later call may clear or rehash, so use it before
// asking for another corner.
const QImage &RectanglePainting::Corner(const CornerKey &key)
{
    const auto found = m_corners.constFind(key);
    if (found != m_corners.constEnd())
        return *found;
    // Emptied before the insertion, so at most 16 images are held: a seventeenth distinct key
    // drops them and starts again at one.
    if (m_corners.size() >= kMaxCachedCorners)
        m_corners.clear();

    // A circle of the corner's radius in a square of twice the radius; each corner copies its
    // quarter.
    const int side = qRound(key.radius * 2 * key.devicePixelRatio);
    QImage corner(side, side, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in logical units: radius 5 at ratio 2 gives 20 by 20 pixels,
    // painted as a square of 10.
    corner.setDevicePixelRatio(key.devicePixelRatio);
    corner.fill(Qt::transparent);
    if (key.radius > 0) {
        QPainter painter(&corner);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source replaces what lies beneath instead of blending, so a translucent fill shows no
        // border through it, and a transparent one (the gradient case) cuts the border down to a
        // ring.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRectF square(0, 0, key.radius * 2, key.radius * 2);
        if (key.borderWidth > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(key.border));
            painter.drawRoundedRect(square, key.radius, key.radius);
        }
        if (key.radius > key.borderWidth) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(key.fill));
            const QMarginsF inset(key.borderWidth, key.borderWidth, key.borderWidth, key.borderWidth);
            // Qt limits the radius to half the inset square: radius 8 with border 2 leaves a
            // square of 12 and a circle of radius 6.
            painter.drawRoundedRect(square.marginsRemoved(inset), key.radius, key.radius);
        }
    }
    return *m_corners.insert(key, corner);
}

void RectanglePainting::Paint(QPainter &painter, const QRectF &area, qreal cornerRadius, const QColor &color,
                              qreal borderWidth, const QColor &borderColor)
{
    PaintShape(painter, area, cornerRadius, color, QGradientStops(), false, borderWidth, borderColor);
}

void RectanglePainting::PaintGradient(QPainter &painter, const QRectF &area, qreal cornerRadius,
                                      const QGradientStops &stops, bool horizontal, qreal borderWidth,
                                      const QColor &borderColor)
{
    PaintShape(painter, area, cornerRadius, QColor(Qt::transparent), stops, horizontal, borderWidth, borderColor);
}

void RectanglePainting::PaintShape(QPainter &painter, const QRectF &area, qreal cornerRadius, const QColor &color,
                                   const QGradientStops &stops, bool horizontal, qreal borderWidth,
                                   const QColor &borderColor)
{
    const QRect rect = area.toAlignedRect();
    if (rect.isEmpty())
        return;
    const qreal penWidth = borderWidth > 0 && borderColor.alpha() > 0 ? borderWidth : 0;
    // Rounded down so that the corners end on whole units: 21 by 9 with cornerRadius 6 gives the
    // smaller of 4.5 and 6, cut to 4.
    const int radius = qFloor(std::min(std::min(rect.width(), rect.height()) * 0.5, cornerRadius));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;

    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::Antialiasing, false);

    const qreal left = rect.x();
    const qreal top = rect.y();
    const qreal right = rect.x() + rect.width();
    const qreal bottom = rect.y() + rect.height();

    if (penWidth > 0) {
        // The border's straight parts; borders are at most half the rectangle.
        const qreal borderX = std::min(penWidth, rect.width() * 0.5);
        const qreal borderY = std::min(penWidth, rect.height() * 0.5);
        auto fill = [&](const QRectF &part) {
            if (part.isValid())
                painter.fillRect(part, borderColor);
        };
        // A border thicker than the radius reaches past the corner squares, so top and bottom take
        // two strips each. For 40 by 20, radius 4, border 6, the top is x 4 to 36 over y 0 to 4,
        // then x 6 to 34 over y 4 to 6; the sides fill x 0 to 6 and 34 to 40 from y 4 to 16.
        if (borderX > radius) {
            fill(QRectF(QPointF(left + radius, top), QPointF(right - radius, top + radius)));
            fill(QRectF(QPointF(left + borderX, top + radius), QPointF(right - borderX, top + borderY)));
            fill(QRectF(QPointF(left + radius, bottom - radius), QPointF(right - radius, bottom)));
            fill(QRectF(QPointF(left + borderX, bottom - borderY), QPointF(right - borderX, bottom - radius)));
        } else {
            fill(QRectF(QPointF(left + radius, top), QPointF(right - radius, top + borderY)));
            fill(QRectF(QPointF(left + radius, bottom - borderY), QPointF(right - radius, bottom)));
        }
        fill(QRectF(QPointF(left, top + radius), QPointF(left + borderX, bottom - radius)));
        fill(QRectF(QPointF(right - borderX, top + radius), QPointF(right, bottom - radius)));
    }

    if (radius > 0) {
        // With a gradient the corner pieces hold the border only; the gradient is drawn whole below.
        const QRgb fill = stops.isEmpty() ? color.rgba() : 0u;
        const QImage &corner = Corner(CornerKey{radius, fill, penWidth > 0 ? borderColor.rgba() : 0u, penWidth, ratio});
        // A full circle, such as 10 by 10 with radius 5, is the whole image in one copy; 11 by 11
        // still has a gap between its corners and takes the quarters.
        if (radius * 2 >= rect.width() && radius * 2 >= rect.height()) {
            painter.drawImage(QRectF(rect), corner, QRectF(corner.rect()));
        } else {
            // The source quarters are measured in image pixels, the targets in logical units.
            const qreal scaled = qRound(radius * ratio);
            painter.drawImage(QRectF(QPointF(left, top), QPointF(left + radius, top + radius)), corner,
                              QRectF(0, 0, scaled, scaled));
            painter.drawImage(QRectF(QPointF(right - radius, top), QPointF(right, top + radius)), corner,
                              QRectF(scaled, 0, scaled, scaled));
            painter.drawImage(QRectF(QPointF(left, bottom - radius), QPointF(left + radius, bottom)), corner,
                              QRectF(0, scaled, scaled, scaled));
            painter.drawImage(QRectF(QPointF(right - radius, bottom - radius), QPointF(right, bottom)), corner,
                              QRectF(scaled, scaled, scaled, scaled));
        }
    }

    QRectF inner = QRectF(rect).marginsRemoved(QMarginsF(penWidth, penWidth, penWidth, penWidth));
    // A border wider than half the rectangle turns the size negative: width 10 with border 6 gives
    // -2, cut to 0.
    if (inner.width() < 0)
        inner.setWidth(0);
    if (inner.height() < 0)
        inner.setHeight(0);
    const qreal innerRadius = std::max(0.0, radius - penWidth);
    if (!stops.isEmpty()) {
        // The gradient over the aligned rectangle, from its own origin.
        QLinearGradient gradient(QPoint(0, 0), QPoint(horizontal ? rect.width() : 0, horizontal ? 0 : rect.height()));
        gradient.setStops(stops);
        const QBrush brush(gradient);
        if (innerRadius > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            painter.drawRoundedRect(inner, innerRadius, innerRadius);
        } else {
            painter.fillRect(inner, brush);
        }
    } else if (color.alpha() > 0) {
        // Three strips leave the corner squares to the images: 30 by 20 with radius 5 and no
        // border fills x 5 to 25 at full height, then both sides from y 5 to 15.
        if (innerRadius > 0) {
            const qreal innerRight = inner.x() + inner.width();
            const qreal innerBottom = inner.y() + inner.height();
            painter.fillRect(
                QRectF(QPointF(inner.x() + innerRadius, inner.y()), QPointF(innerRight - innerRadius, innerBottom)),
                color);
            painter.fillRect(QRectF(QPointF(inner.x(), inner.y() + innerRadius),
                                    QPointF(inner.x() + innerRadius, innerBottom - innerRadius)),
                             color);
            painter.fillRect(QRectF(QPointF(innerRight - innerRadius, inner.y() + innerRadius),
                                    QPointF(innerRight, innerBottom - innerRadius)),
                             color);
        } else {
            painter.fillRect(inner, color);
        }
    }

    // This call only switches hints on, which is enough because antialiasing is the one hint
    // switched off above.
    painter.setRenderHints(hints);
}
