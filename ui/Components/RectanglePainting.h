#pragma once

#include <QColor>
#include <QGradientStops>
#include <QHash>
#include <QImage>
#include <QRect>

class QPainter;

// Paints filled rectangles, rounded or square, with or without a border, the way Qt Quick's
// software renderer paints a Rectangle item: the rectangle is the item's rectangle aligned outward
// to whole units, the straight parts are unsmoothed fills and the rounded corners are quarters of
// one smoothed circle of the corner's radius (the radius is cut to half the shorter side and to a
// whole number), drawn once into a small pixmap and copied. A painted item that draws several
// rectangles through it therefore shows, at scale 1 and at a whole-pixel position, exactly the
// pixels that the same rectangles as separate Rectangle items show, with one scene node instead of
// one per rectangle.
//
// A gradient runs over the rectangle's aligned area from its top (or left) edge to its bottom (or
// right) edge, as the software renderer's does.
//
// Ownership: a value type that owns its corner images (a small cache keyed by radius, colours and
// border, cleared when it grows past a few entries). Thread: any one thread at a time (images
// only, no pixmaps). Failure: a rectangle that is empty or fully transparent paints nothing;
// nothing else can fail.
class RectanglePainting
{
public:
    // Paints `rect` (in the painter's current coordinates, aligned outward to whole units first)
    // filled with `color`, its corners rounded by `radius`, with a border of `borderWidth` in
    // `borderColor` inside the rectangle (no border for 0 or a transparent colour).
    void Paint(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal borderWidth = 0,
               const QColor &borderColor = QColor());
    // The same with a gradient fill (`stops` not empty), vertical unless `horizontal`.
    void PaintGradient(QPainter &painter, const QRectF &rect, qreal radius, const QGradientStops &stops,
                       bool horizontal, qreal borderWidth = 0, const QColor &borderColor = QColor());

    // Drops the cached corner pixmaps.
    void Clear() { m_corners.clear(); }

private:
    struct CornerKey
    {
        int radius;
        QRgb fill;
        QRgb border;
        qreal borderWidth;
        qreal devicePixelRatio;
        bool operator==(const CornerKey &other) const
        {
            return radius == other.radius && fill == other.fill && border == other.border
                   && borderWidth == other.borderWidth && devicePixelRatio == other.devicePixelRatio;
        }
    };
    friend size_t qHash(const CornerKey &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.radius, key.fill, key.border, key.borderWidth, key.devicePixelRatio);
    }

    const QImage &Corner(const CornerKey &key);
    void PaintShape(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color,
                    const QGradientStops &stops, bool horizontal, qreal borderWidth, const QColor &borderColor);

    QHash<CornerKey, QImage> m_corners;
};
