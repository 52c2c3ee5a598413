/*
 * Draws a rectangle, with a corner radius, filled by a horizontal or vertical gradient that QML
 * gives as a list of position and colour pairs. The setters store their value, schedule a repaint
 * and then signal the change. The next updatePaintNode turns the stored state into one shape for
 * the node helper. colorAt reads the same sorted stops, so its answers follow the list that is
 * painted.
 */
#include "ui/Components/GradientRectangle.h"

#include <QDebug>

#include <algorithm>

GradientRectangle::GradientRectangle(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void GradientRectangle::setStops(const QVariantList &values)
{
    QGradientStops stops;
    for (const QVariant &value : values) {
        const QVariantList pair = value.toList();
        bool number = false;
        // A value that isn't a pair leaves number false, so the check below rejects it together
        // with a position that doesn't convert.
        const qreal position = pair.size() == 2 ? pair.at(0).toReal(&number) : 0;
        const QVariant colorValue = pair.size() == 2 ? pair.at(1) : QVariant();
        const QColor color = colorValue.metaType().id() == QMetaType::QColor
                                 ? colorValue.value<QColor>()
                                 : QColor::fromString(colorValue.toString());
        if (!number || !color.isValid()) {
            qWarning() << "GradientRectangle: a stop is no [position, colour] pair:" << value;
            continue;
        }
        stops.append({position, color});
    }
    // As a Gradient hands its stops to the renderer: in the order of their positions.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    // The list is kept as given, in its own order and with any rejected entries, while m_stops
    // holds just the sorted, usable ones.
    m_stopValues = values;
    m_stops = stops;
    update();
    emit stopsChanged();
}

void GradientRectangle::setHorizontal(bool horizontal)
{
    if (m_horizontal == horizontal)
        return;
    m_horizontal = horizontal;
    update();
    emit horizontalChanged();
}

void GradientRectangle::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    update();
    emit radiusChanged();
}

// Blends linearly between the two stops around the position; outside the stops the nearest end's
// colour holds. With stops at 0.2 and 0.6, position 0.3 gives t = 0.1 / 0.4 = 0.25, a quarter of
// the way to the second colour. Where two stops share a position, that exact position gets the
// earlier one's colour, and positions just past it blend from the later one.
QColor GradientRectangle::colorAt(qreal position) const
{
    if (m_stops.isEmpty())
        return QColor();
    if (position <= m_stops.first().first)
        return m_stops.first().second;
    for (int index = 1; index < m_stops.size(); ++index) {
        const QGradientStop &before = m_stops.at(index - 1);
        const QGradientStop &after = m_stops.at(index);
        if (position <= after.first) {
            const qreal span = after.first - before.first;
            const qreal t = span > 0 ? (position - before.first) / span : 1;
            return QColor::fromRgbF(before.second.redF() + t * (after.second.redF() - before.second.redF()),
                                    before.second.greenF() + t * (after.second.greenF() - before.second.greenF()),
                                    before.second.blueF() + t * (after.second.blueF() - before.second.blueF()),
                                    before.second.alphaF() + t * (after.second.alphaF() - before.second.alphaF()));
        }
    }
    return m_stops.last().second;
}

void GradientRectangle::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The shape is built in the item's own coordinates from (0, 0), so a move alone needs no
    // repaint.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *GradientRectangle::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    QList<Shape> shapes;
    // Without stops or an area the list stays empty, but Update still runs and receives the old
    // node.
    if (!m_stops.isEmpty() && width() > 0 && height() > 0) {
        Shape shape;
        shape.rect = QRectF(0, 0, width(), height());
        shape.radius = m_radius;
        shape.stops = m_stops;
        shape.horizontalGradient = m_horizontal;
        shapes.append(shape);
    }
    return m_nodes.Update(*this, oldNode, shapes, false);
}
