/*
 * Turns the bar settings into a list of plain rectangles with colours and hands it to the shared
 * node builder when the scene graph asks for a frame. Setters store a value, request a repaint and
 * signal; those that bear on which bars are lit also go through UpdateLit, which keeps the lit
 * list and the mask that is read back. Geometry is worked out afresh on each call and not stored,
 * while the lit states are, so anything that changes their inputs has to run UpdateLit.
 */
#include "ui/Components/RoundedBars.h"

#include <algorithm>
#include <cmath>

namespace {

// Bars from this index on have no bit in the mask.
constexpr int kMaskBits = 31;

// Half a length as a centring anchor takes it: an odd whole length is split with the extra pixel
// before the centre, so that centred items land on whole pixels.
qreal AnchorCentre(qreal length)
{
    // The fraction is dropped only to test for odd: 7 gives 4, 8 gives 4, and 7.5 counts as odd
    // and gives 4.25.
    const int whole = static_cast<int>(length);
    return whole % 2 ? (length + 1) / 2 : length / 2;
}

} // namespace

RoundedBars::RoundedBars(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode.
    setFlag(ItemHasContents);
}

void RoundedBars::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Alignment and the flip depend on the item's width and height; a move alone asks for no
    // repaint here.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void RoundedBars::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

// Stores before it signals, so a handler that reads the property back gets the new value. An equal
// value ends here, which also stops binding loops.
template <typename T> void RoundedBars::Set(T &member, const T &value, void (RoundedBars::*changed)())
{
    if (member == value)
        return;
    member = value;
    update();
    emit(this->*changed)();
}

void RoundedBars::setCount(int count)
{
    Set(m_count, count, &RoundedBars::countChanged);
    // Runs after countChanged, so a handler of that signal still finds the lit states of the old
    // count.
    UpdateLit();
}

void RoundedBars::setBarWidth(qreal width)
{
    Set(m_barWidth, width, &RoundedBars::barWidthChanged);
}

void RoundedBars::setBarHeight(qreal height)
{
    Set(m_barHeight, height, &RoundedBars::barHeightChanged);
}

void RoundedBars::setHeightStep(qreal step)
{
    Set(m_heightStep, step, &RoundedBars::heightStepChanged);
}

void RoundedBars::setSpacing(qreal spacing)
{
    Set(m_spacing, spacing, &RoundedBars::spacingChanged);
}

void RoundedBars::setRadius(qreal radius)
{
    Set(m_radius, radius, &RoundedBars::radiusChanged);
}

void RoundedBars::setEvenLengths(bool even)
{
    Set(m_evenLengths, even, &RoundedBars::evenLengthsChanged);
}

void RoundedBars::setVertical(bool vertical)
{
    Set(m_vertical, vertical, &RoundedBars::verticalChanged);
}

void RoundedBars::setFlipped(bool flipped)
{
    Set(m_flipped, flipped, &RoundedBars::flippedChanged);
}

void RoundedBars::setAlignment(Alignment alignment)
{
    Set(m_alignment, alignment, &RoundedBars::alignmentChanged);
}

void RoundedBars::setLitMask(int mask)
{
    // Compares with the requested mask, not with what litMask() returns. That getter gives the
    // shown mask, cut to the bars that exist: with 3 bars, a request of 9 (bits 0 and 3) reads
    // back as 1.
    if (m_litMask == mask)
        return;
    m_litMask = mask;
    UpdateLit();
}

void RoundedBars::setThresholds(bool thresholds)
{
    Set(m_thresholds, thresholds, &RoundedBars::thresholdsChanged);
    UpdateLit();
}

// A new reading only repaints when it lights or darkens a bar.
void RoundedBars::setValue(qreal value)
{
    // NaN differs from itself, so without the second test a repeated NaN would signal every time.
    if (m_value == value || (std::isnan(m_value) && std::isnan(value)))
        return;
    m_value = value;
    emit valueChanged();
    UpdateLit();
}

void RoundedBars::setMinimum(qreal minimum)
{
    if (m_minimum == minimum)
        return;
    m_minimum = minimum;
    emit minimumChanged();
    UpdateLit();
}

void RoundedBars::setValueStep(qreal step)
{
    if (m_valueStep == step)
        return;
    m_valueStep = step;
    emit valueStepChanged();
    UpdateLit();
}

void RoundedBars::UpdateLit()
{
    const int count = std::max(0, m_count);
    QList<bool> lit(count, false);
    int mask = 0;
    for (int index = 0; index < count; ++index) {
        // The threshold as the binding worked it out: minimum + step * index, in doubles.
        const bool on = m_thresholds ? m_value >= m_minimum + m_valueStep * index
                                     : index < kMaskBits && (m_litMask & (1 << index)) != 0;
        lit[index] = on;
        if (on && index < kMaskBits)
            mask |= 1 << index;
    }
    // The lists also differ when only their length does, so a new unlit bar still repaints.
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
    // A bar from 31 on, or an added unlit bar, changes the list but not the mask, and then no
    // signal is sent.
    if (mask != m_shownMask) {
        m_shownMask = mask;
        emit litMaskChanged();
    }
}

void RoundedBars::setLitColor(const QColor &color)
{
    Set(m_litColor, color, &RoundedBars::litColorChanged);
}

void RoundedBars::setUnlitColor(const QColor &color)
{
    Set(m_unlitColor, color, &RoundedBars::unlitColorChanged);
}

void RoundedBars::setColors(const QVariantList &values)
{
    QList<QColor> colors;
    colors.reserve(values.size());
    for (const QVariant &value : values) {
        // A colour or a colour name; anything else is no colour and the bar takes `litColor`.
        QColor color =
            value.metaType().id() == QMetaType::QColor ? value.value<QColor>() : QColor::fromString(value.toString());
        colors.append(color);
    }
    // Compared after conversion, so a colour and its name count as the same and the values held
    // before stay.
    if (colors == m_colors && values.size() == m_colorValues.size())
        return;
    m_colors = colors;
    m_colorValues = values;
    update();
    emit colorsChanged();
}

QRectF RoundedBars::barRect(int index) const
{
    if (index < 0 || index >= m_count)
        return QRectF();
    qreal length = m_barHeight + index * m_heightStep;
    if (m_evenLengths)
        length = 2 * std::floor(length / 2 + 0.5);
    const qreal along = index * (m_barWidth + m_spacing);
    const qreal room = m_vertical ? width() : height();
    qreal across = 0;
    switch (m_alignment) {
    case Start: across = 0; break;
    case End: across = room - length; break;
    // With room 20 and length 7 this gives 10 - 4 = 6, where Middle gives 6.5.
    case Center: across = AnchorCentre(room) - AnchorCentre(length); break;
    case Middle: across = (room - length) / 2; break;
    }
    return m_vertical ? QRectF(across, along, length, m_barWidth) : QRectF(along, across, m_barWidth, length);
}

QRectF RoundedBars::shownRect(int index) const
{
    const QRectF bar = barRect(index);
    if (!m_flipped || bar.isNull())
        return bar;
    // In an item of 100 by 20, a bar of 4 by 8 at (0, 12) is shown at (96, 0).
    return QRectF(width() - bar.x() - bar.width(), height() - bar.y() - bar.height(), bar.width(), bar.height());
}

bool RoundedBars::barLit(int index) const
{
    return index >= 0 && index < m_lit.size() && m_lit.at(index);
}

QColor RoundedBars::barColor(int index) const
{
    if (!barLit(index))
        return m_unlitColor;
    if (index < m_colors.size() && m_colors.at(index).isValid())
        return m_colors.at(index);
    return m_litColor;
}

QList<Shape> RoundedBars::Shapes() const
{
    QList<Shape> shapes;
    shapes.reserve(std::max(0, m_count));
    for (int index = 0; index < m_count; ++index) {
        Shape shape;
        // The unflipped rectangle, because updatePaintNode passes `m_flipped` on and the turn is
        // applied there; shownRect here would turn the bars twice.
        shape.rect = barRect(index);
        shape.radius = m_radius;
        shape.color = barColor(index);
        shapes.append(shape);
    }
    return shapes;
}

QSGNode *RoundedBars::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    return m_nodes.Update(*this, oldNode, Shapes(), m_flipped);
}
