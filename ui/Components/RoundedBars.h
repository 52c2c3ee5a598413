#pragma once

#include "ui/Components/ShapeNodes.h"

#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

// A row or column of rounded bars drawn by one item: LED columns, signal bars, quality bars and
// battery segments, which were one Rectangle item (and one scene node) per bar. Bar i is
// `barWidth` wide along the row (or column) and `barHeight + i * heightStep` long across it,
// placed at i * (`barWidth` + `spacing`) from the start, aligned across by `alignment`, with
// corners of `radius`; with `evenLengths` each length is rounded to an even number (half-way up),
// so that centred bars sit on whole pixels. A row starts at the left, a column (`vertical`) at the
// top; `flipped` turns the drawing by 180 degrees about the item's centre, as a rotated item is
// drawn (a column then starts at the bottom).
//
// A bar lights when bit i of `litMask` is set (bars from 31 on have no bit), or, with
// `thresholds`, when `value` reaches `minimum + i * valueStep` (a value that is no number reaches
// none; `litMask` then reads the first 31 bars' states). Lit, bar i takes `colors[i]` when the
// list has a colour there, else `litColor`; unlit, `unlitColor`. Each bar is painted as the
// software renderer paints a Rectangle of the same geometry (RectanglePainting), so the look is
// that of the Rectangle items it replaces.
//
// How it is drawn depends on the renderer (ShapeNodes): with the software renderer, which walks
// and paints every node on each frame, the bars are one image (one node) painted as that renderer
// paints Rectangle items of the same geometry; with a GPU renderer, which batches nodes, each bar
// is the renderer's own rectangle node, as a Rectangle item is drawn. The item is a display only: it takes no input and
// draws again only when something that it shows changes. `litMask`, `barLit(i)`, `barColor(i)` and the geometry are
// readable, so tests can check what it shows without reading pixels.
//
// Ownership: a QML item, owned by the QML engine or its visual parent. Thread: the GUI thread.
// Failure: a colour entry that is no colour paints the bar in `litColor`; a count below zero draws
// nothing.
class RoundedBars : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(qreal barWidth READ barWidth WRITE setBarWidth NOTIFY barWidthChanged)
    Q_PROPERTY(qreal barHeight READ barHeight WRITE setBarHeight NOTIFY barHeightChanged)
    Q_PROPERTY(qreal heightStep READ heightStep WRITE setHeightStep NOTIFY heightStepChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool evenLengths READ evenLengths WRITE setEvenLengths NOTIFY evenLengthsChanged)
    Q_PROPERTY(bool vertical READ vertical WRITE setVertical NOTIFY verticalChanged)
    Q_PROPERTY(bool flipped READ flipped WRITE setFlipped NOTIFY flippedChanged)
    Q_PROPERTY(Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(int litMask READ litMask WRITE setLitMask NOTIFY litMaskChanged)
    Q_PROPERTY(bool thresholds READ thresholds WRITE setThresholds NOTIFY thresholdsChanged)
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(qreal minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
    Q_PROPERTY(qreal valueStep READ valueStep WRITE setValueStep NOTIFY valueStepChanged)
    Q_PROPERTY(QColor litColor READ litColor WRITE setLitColor NOTIFY litColorChanged)
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor NOTIFY unlitColorChanged)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY colorsChanged)

public:
    // Where the bars sit across the row's direction. Start: at the top of a row (the left of a
    // column); End: at the bottom (right); Center: in the middle, rounded to whole pixels as a
    // centring anchor places an item; Middle: in the middle without rounding, as a binding of
    // (size - bar) / 2 places it.
    enum Alignment
    {
        Start,
        Center,
        End,
        Middle
    };
    Q_ENUM(Alignment)

    explicit RoundedBars(QQuickItem *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    qreal barWidth() const { return m_barWidth; }
    void setBarWidth(qreal width);
    qreal barHeight() const { return m_barHeight; }
    void setBarHeight(qreal height);
    qreal heightStep() const { return m_heightStep; }
    void setHeightStep(qreal step);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool evenLengths() const { return m_evenLengths; }
    void setEvenLengths(bool even);
    bool vertical() const { return m_vertical; }
    void setVertical(bool vertical);
    bool flipped() const { return m_flipped; }
    void setFlipped(bool flipped);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    int litMask() const { return m_shownMask; }
    void setLitMask(int mask);
    bool thresholds() const { return m_thresholds; }
    void setThresholds(bool thresholds);
    qreal value() const { return m_value; }
    void setValue(qreal value);
    qreal minimum() const { return m_minimum; }
    void setMinimum(qreal minimum);
    qreal valueStep() const { return m_valueStep; }
    void setValueStep(qreal step);
    QColor litColor() const { return m_litColor; }
    void setLitColor(const QColor &color);
    QColor unlitColor() const { return m_unlitColor; }
    void setUnlitColor(const QColor &color);
    QVariantList colors() const { return m_colorValues; }
    void setColors(const QVariantList &colors);

    // Bar i's rectangle in the item's own coordinates before `flipped` (what a Rectangle of the bar
    // would have as x, y, width and height).
    Q_INVOKABLE QRectF barRect(int index) const;
    // Bar i's rectangle in the item's own coordinates as drawn (after `flipped`).
    Q_INVOKABLE QRectF shownRect(int index) const;
    // Whether bar i is lit now.
    Q_INVOKABLE bool barLit(int index) const;
    // The colour bar i is drawn in now.
    Q_INVOKABLE QColor barColor(int index) const;

    // The bars as the rectangles they stand for.
    QList<Shape> Shapes() const;

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

signals:
    void countChanged();
    void barWidthChanged();
    void barHeightChanged();
    void heightStepChanged();
    void spacingChanged();
    void radiusChanged();
    void evenLengthsChanged();
    void verticalChanged();
    void flippedChanged();
    void alignmentChanged();
    void thresholdsChanged();
    void valueChanged();
    void minimumChanged();
    void valueStepChanged();
    void litColorChanged();
    void unlitColorChanged();
    void colorsChanged();
    void litMaskChanged();

private:
    template <typename T> void Set(T &member, const T &value, void (RoundedBars::*changed)());
    // Works out which bars are lit; repaints and tells when that changed.
    void UpdateLit();

    int m_count = 0;
    qreal m_barWidth = 0;
    qreal m_barHeight = 0;
    qreal m_heightStep = 0;
    qreal m_spacing = 0;
    qreal m_radius = 0;
    bool m_evenLengths = false;
    bool m_vertical = false;
    bool m_flipped = false;
    Alignment m_alignment = End;
    int m_litMask = 0;
    bool m_thresholds = false;
    qreal m_value = 0;
    qreal m_minimum = 0;
    qreal m_valueStep = 0;
    // What is drawn: the lit state of every bar, and of the first 31 as a mask.
    QList<bool> m_lit;
    int m_shownMask = 0;
    QColor m_litColor = Qt::green;
    QColor m_unlitColor = Qt::gray;
    QVariantList m_colorValues;
    QList<QColor> m_colors;
    ShapeNodes m_nodes;
};
