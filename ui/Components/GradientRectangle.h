#pragma once

#include "ui/Components/ShapeNodes.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

// A rectangle filled with a linear gradient, as a Rectangle with a Gradient of GradientStops
// draws it, in one object instead of one per stop plus the gradient: for the soft shadow edges
// that every channel strip repeats. `stops` lists [position, colour] pairs (positions from 0 at
// the top, or the left when `horizontal`, to 1); `radius` rounds the corners.
//
// Drawn through ShapeNodes: one image node painted as the software renderer paints such a
// Rectangle, or the GPU renderer's own gradient rectangle node, so it looks as the Rectangle did.
//
// Ownership: a QML item, owned by the QML engine or its visual parent. Thread: the GUI thread
// (its nodes on the render thread). Failure: a pair that is no [number, colour] is left out (with
// a logged warning); without stops nothing is drawn.
class GradientRectangle : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList stops READ stops WRITE setStops NOTIFY stopsChanged)
    Q_PROPERTY(bool horizontal READ horizontal WRITE setHorizontal NOTIFY horizontalChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit GradientRectangle(QQuickItem *parent = nullptr);

    QVariantList stops() const { return m_stopValues; }
    void setStops(const QVariantList &stops);
    bool horizontal() const { return m_horizontal; }
    void setHorizontal(bool horizontal);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The colour the gradient has at `position` (0 to 1), for tests.
    Q_INVOKABLE QColor colorAt(qreal position) const;

signals:
    void stopsChanged();
    void horizontalChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QVariantList m_stopValues;
    QGradientStops m_stops;
    bool m_horizontal = false;
    qreal m_radius = 0;
    ShapeNodes m_nodes;
};
