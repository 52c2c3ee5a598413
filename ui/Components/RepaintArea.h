#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Makes the software renderer paint the live parts of a view again as one rectangle: `items`, the
// parts (a widget's meters), are covered by one node of no colour that marks itself changed in
// every frame in which anything in them changed, so that what the renderer paints again there is
// the rectangle around them all.
//
// That renderer paints again, in every node under or over a node that changed, the part of the
// frame's changed area that the node covers, clipped to that area. Several meters that change
// together in a panel (two LED columns side by side, bars beside their scale) make that area
// several rectangles, and the panel's picture under them is then painted through a clip of several
// rectangles, which the raster engine splits into parts for Qt's thread pool once the clip has a
// few dozen rows: waking a thread for each part of a few hundred pixels costs far more than painting
// them. Through one rectangle the picture is copied row by row at once, and the frame's changed
// area, which every node of the window is checked against twice per frame, holds one rectangle per
// view instead of one per meter. A part that reaches outside the items' rectangles (a bar over the
// top of its scale) still paints there, in a rectangle of its own.
//
// The area is the union of the items' rectangles in its parent's coordinates (the item's own
// geometry is not used); it draws nothing (its node is a picture without pixels). A change is any
// change of an item, of its children or of their children (place, size, visibility, content), seen
// as the window synchronises the frame. With a GPU renderer, which keeps its batches between frames
// and paints the whole window, it makes no node.
//
// Ownership: a QML item, owned by the QML engine or its visual parent; it holds its items weakly.
// Thread: the GUI thread; the check of the items runs on the render thread while the GUI thread is
// blocked (before the frame's synchronisation). Failure: an item that is gone is left out; without
// items its node covers nothing.
class RepaintArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlListProperty<QQuickItem> items READ items NOTIFY itemsChanged)
    // How many frames it marked changed (read by tests after a frame).
    Q_PROPERTY(int marks READ marks)

public:
    explicit RepaintArea(QQuickItem *parent = nullptr);

    QQmlListProperty<QQuickItem> items();
    int marks() const { return m_nMarks; }

    // The rectangle its node covers, in the area's own coordinates (empty without items).
    Q_INVOKABLE QRectF coveredRect() const;

signals:
    void itemsChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Render thread, GUI thread blocked: marks the area's node changed when an item changed, and
    // moves it after its items.
    void CheckItems();
    void Connect();
    bool Software() const;
    void Append(QQuickItem *pItem);
    void Clear();

    qsizetype ItemCount() const;
    QQuickItem *ItemAt(qsizetype index) const;
    template <typename Owner> friend QQmlListProperty<QQuickItem> ItemListProperty(Owner *pOwner);

    QList<QPointer<QQuickItem>> m_items;
    QMetaObject::Connection m_sync;
    int m_nMarks = 0;
};
