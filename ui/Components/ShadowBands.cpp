/*
 * Builds four gradient rectangles just outside the item's edges from its size and one colour, and
 * passes them to the shared node builder for each repaint. Only a new colour or size requests one.
 */
#include "ui/Components/ShadowBands.h"

namespace {

QGradientStops Falloff(const QColor &color, std::initializer_list<std::pair<qreal, qreal>> stops)
{
    QGradientStops gradient;
    for (const auto &[position, alpha] : stops) {
        QColor shade = color;
        // The stop's alpha replaces the colour's own, so only the red, green and blue of `color`
        // count.
        shade.setAlphaF(float(alpha));
        gradient.append({position, shade});
    }
    return gradient;
}

} // namespace

ShadowBands::ShadowBands(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void ShadowBands::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void ShadowBands::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QList<Shape> ShadowBands::Shapes() const
{
    const qreal w = width();
    const qreal h = height();
    const QGradientStops side = Falloff(m_color, {{0.0, 0.5}, {0.2, 0.29}, {0.6, 0.05}, {1.0, 0.0}});
    Shape foot;
    foot.rect = QRectF(0, h, w, 7);
    foot.stops = Falloff(m_color, {{0.0, 0.867}, {1.0 / 7, 0.711}, {3.0 / 7, 0.289}, {5.0 / 7, 0.048}, {1.0, 0.0}});
    Shape top;
    top.rect = QRectF(0, -2, w, 2);
    top.stops = Falloff(m_color, {{0.0, 0.013}, {0.5, 0.048}, {1.0, 0.135}});
    Shape right;
    right.rect = QRectF(w, 2, 5, h);
    right.stops = side;
    right.horizontalGradient = true;
    // Copied once the stops and direction are set, so both sides share them.
    Shape left = right;
    left.rect = QRectF(-5, 2, 5, h);
    // The gradient runs from local x 0, the outer edge here; the half turn brings its 0.5 end to x
    // = 0, against the frame.
    left.turned = true;
    return {foot, top, right, left};
}

QSGNode *ShadowBands::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    return m_nodes.Update(*this, oldNode, Shapes(), false);
}
