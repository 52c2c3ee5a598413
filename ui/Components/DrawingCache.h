#pragma once

#include <private/qquickitemchangelistener_p.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class DrawingCacheCopy;

// Keeps an item's drawing, its children's with it, as one picture while the software renderer
// draws the window: `DrawingCache.zoom: z` on any item, with z the scale at which the screen shows
// the item (the zoom of the grid that holds it); 0, the default, keeps nothing. The software
// renderer walks every node of the window on every frame, so a part of a view with many items and
// nothing that changes often (a header with its combo box, a tab bar, a meter's scale) costs a
// frame one node instead of one or more for each of its items. The picture is painted again only
// when something in the item's drawing changed since (a text, a colour, a hover), at the zoom
// times the window's device pixel ratio, so that one pixel of it is one pixel of the screen and its
// text is as sharp as when drawn directly; it is shown with whole pixels (no smoothing). A GPU
// renderer keeps its batches from frame to frame and a picture there would be one more render
// target per item: with one, the item draws as it is. Nothing of the item outside its own
// rectangle is shown: an item whose children reach outside it is kept by a larger parent.
//
// It differs from an item layer (`layer.enabled`), which the software renderer paints again on
// every frame of the window (its own painting marks it changed) and whose node is prepared on every
// frame: this one paints when the drawing changed, and a frame in which nothing in it changed costs
// one check.
//
// The picture is shown by an item of its own (a sibling placed over the item, in the item's place
// in the stacking order, with its geometry, visibility, opacity and z, and passed over by
// positioners and layouts), while the item's own drawing is hidden from the window; the item keeps
// its input, its focus and its children.
//
// Ownership: the attached object belongs to its item (its QObject parent) and owns the sibling it
// makes (destroyed with it or when the zoom goes to 0). Thread: the GUI thread; the sibling's
// scene-graph nodes live on the render thread. Failure: on an object that is no item it does
// nothing (a warning); an item without a size or a window shows nothing until it has both.
class DrawingCache : public QObject, public QQuickItemChangeListener
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DrawingCache is an attached property")
    QML_ATTACHED(DrawingCache)
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit DrawingCache(QObject *parent = nullptr);
    ~DrawingCache() override;

    static DrawingCache *qmlAttachedProperties(QObject *object);

    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    // Whether the item's drawing is kept as a picture now (a zoom above 0 with the software renderer).
    bool active() const { return m_pCopy != nullptr; }

signals:
    void zoomChanged();
    void activeChanged();

private:
    void itemGeometryChanged(QQuickItem *pItem, QQuickGeometryChange change, const QRectF &oldGeometry) override;
    void itemVisibilityChanged(QQuickItem *pItem) override;
    void itemOpacityChanged(QQuickItem *pItem) override;
    void itemParentChanged(QQuickItem *pItem, QQuickItem *pParent) override;
    void itemDestroyed(QQuickItem *pItem) override;

    // Makes or drops the sibling after the zoom, the window and its renderer.
    void Update();
    void Activate();
    void Deactivate();
    // Puts the sibling in the item's place with its look.
    void Follow();
    // Makes the sibling anew.
    void Renew();

    QPointer<QQuickItem> m_pItem;
    qreal m_zoom = 0;
    bool m_fExplicitlyVisible = true;
    DrawingCacheCopy *m_pCopy = nullptr;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_zConnection;
    QMetaObject::Connection m_clipConnection;
};

// The sibling that shows a DrawingCache's picture (made only by DrawingCache). It holds the item's
// drawing on the render thread: a layer of the scene graph that paints the item's nodes, painted
// when a watcher on those nodes saw a change, and an image node with its picture.
//
// Ownership: owned by its DrawingCache; its nodes belong to the scene graph. Thread: the GUI
// thread; the nodes work on the render thread (in updatePaintNode while the GUI thread is blocked,
// and in the frame's preprocessing). Failure: while the item has no nodes yet it shows nothing.
class DrawingCacheCopy : public QQuickItem
{
    Q_OBJECT
    // The item whose drawing it shows.
    Q_PROPERTY(QQuickItem *source READ source CONSTANT)

public:
    DrawingCacheCopy(QQuickItem &source, qreal zoom);

    QQuickItem *source() const { return &m_source; }

    void SetZoom(qreal zoom);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    QQuickItem &m_source;
    qreal m_zoom;
};
