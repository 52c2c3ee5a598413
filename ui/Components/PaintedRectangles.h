#pragma once

#include "ui/Components/ShapeNodes.h"

#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Draws Rectangle items that are not shown themselves as one item: `rectangles` lists them in the
// order they are painted (a later one over an earlier one). A listed rectangle belongs to no
// window: it has no visual parent, or a parent that has none and is listed too (a segment inside a
// bar), so the window neither walks nor paints it; it keeps its bindings, its properties and its
// `visible` for whoever reads them. Each one that is visible (after its parents) and has a size is
// painted with its colour and radius (no border or gradient, at full opacity) at its place in this
// item's coordinates: its x and y plus those of its parents.
//
// Why: the software renderer keeps the corners of a rounded Rectangle item as a small pixmap that
// it makes again whenever the rectangle's size changes, which a live bar does with every reading.
// With that renderer the item is one render node that paints the rectangles straight into the
// window's painter, as the renderer paints Rectangle items (RectanglePainting, the corners kept
// once per radius and colour), whenever the renderer paints its area: no pixmap and no image per
// reading, and one node instead of one per bar. With a GPU renderer it makes the renderer's own
// rectangle nodes (ShapeNodes).
//
// A change of a listed rectangle's place, size, visibility, colour or radius paints the item again
// in the next frame; a change of a parent's place that is not listed does not.
//
// Ownership: a QML item, owned by the QML engine or its visual parent; it holds its rectangles
// weakly (their owner is the document that declares them). Thread: the GUI thread (its nodes on
// the render thread). Failure: a listed object that is no Rectangle, or that is gone, is left out.
class PaintedRectangles : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlListProperty<QQuickItem> rectangles READ rectangles NOTIFY rectanglesChanged)
    // How many rectangles the last paint drew (read by tests after a frame).
    Q_PROPERTY(int painted READ painted)

public:
    explicit PaintedRectangles(QQuickItem *parent = nullptr);

    QQmlListProperty<QQuickItem> rectangles();
    int painted() const { return m_nPainted; }

    // The rectangles as they are painted now, in this item's coordinates.
    QList<Shape> Shapes() const;

signals:
    void rectanglesChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    struct Listed
    {
        QPointer<QQuickItem> item;
        QList<QMetaObject::Connection> connections;
        QMetaProperty color;
        QMetaProperty radius;
    };

    void Append(QQuickItem *pItem);
    void Clear();
    qsizetype ItemCount() const;
    QQuickItem *ItemAt(qsizetype index) const;
    template <typename Owner> friend QQmlListProperty<QQuickItem> ItemListProperty(Owner *pOwner);

    QList<Listed> m_listed;
    int m_nPainted = 0;
    // The kind of node last made: the renderer only changes with the window.
    bool m_fSoftware = false;
    ShapeNodes m_nodes;
};
