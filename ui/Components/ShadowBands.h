#pragma once

#include "ui/Components/ShapeNodes.h"

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The drawn drop shadow of a raised button (OrvoButton with `drawnShadow`): the button frame's
// shadow as four gradient bands around the item's own rectangle (the frame), drawn by one item
// instead of four gradient Rectangle items. The bands carry the blurred layer's profile, black
// under a Gaussian blur of deviation 1.8 (radius 5 with 11 samples) 2 pixels down: a band of 7
// under the foot (0.867 at the frame, 0.711 after one pixel, 0.289 after three, 0.048 after five,
// none at seven), one of 2 over the top (0.013, 0.048, 0.135 towards the frame) and one of 5 at
// each side, 2 pixels down (0.5 at the frame, 0.29 at a fifth, 0.05 at three fifths, none at the
// end; the left one is the right one turned round). The alphas scale `color`. The bands meet at
// the corners without overlapping; the frame, drawn over the item, hides nothing of them.
//
// Drawn through ShapeNodes: one image node with the software renderer, the renderer's own
// gradient rectangle nodes with a GPU renderer, so that it looks as the four Rectangle items did.
//
// Ownership: a QML item, owned by the QML engine or its visual parent. Thread: the GUI thread
// (its nodes on the render thread). Failure: none; an empty item draws the bands of an empty frame.
class ShadowBands : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ShadowBands(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The four bands (foot, top, right, left) as the rectangles they stand for.
    QList<Shape> Shapes() const;

signals:
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_color = Qt::black;
    ShapeNodes m_nodes;
};
