#pragma once

#include <private/qquickitemchangelistener_p.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>

class DrawingCacheCopy;
class DrawingCachePaintBudget;

// Keeps an item's drawing, its children's with it, as one picture while the software renderer
// draws the window: `DrawingCache.zoom: z` on any item, with z the scale at which the screen shows
// the item (the zoom of the grid that holds it); 0, the default, keeps nothing. The software
// renderer walks every node of the window on every frame, so a part of a view with many items and
// nothing that changes often (a header with its combo box, a tab bar, a meter's scale) costs a
// frame one node instead of one or more for each of its items. The picture is painted again only
// when something in the item's drawing changed since (a text, a colour, a hover), at the zoom
// times the window's device pixel ratio, so that one pixel of it is one pixel of the screen and its
// text is as sharp as when drawn directly; it is shown with whole pixels (no smoothing). A new zoom
// alone does not paint it at once: the picture of the old zoom is shown scaled (smoothed) in the
// same place until it is painted again at the new one, which the pictures of a window take in turns
// within a few milliseconds of each frame (DrawingCachePaintBudget), the shown ones only, so that a
// zoom step of a view with many pictures shows at once and sharpens over the next frames. A GPU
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
    // Whether the picture's opaque part is shown once more as opaque (true, the default), so that
    // the renderer skips what lies under it where something over it changes. The renderer unites
    // every opaque part of the window on every frame, at a cost that grows with their number: a
    // picture over which nothing changes (a header, a card under panels that keep opaque parts of
    // their own) is better shown without.
    Q_PROPERTY(bool opaquePart READ opaquePart WRITE setOpaquePart NOTIFY opaquePartChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit DrawingCache(QObject *parent = nullptr);
    ~DrawingCache() override;

    static DrawingCache *qmlAttachedProperties(QObject *object);

    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    bool opaquePart() const { return m_fOpaquePart; }
    void setOpaquePart(bool opaquePart);
    // Whether the item's drawing is kept as a picture now (a zoom above 0 with the software renderer).
    bool active() const { return m_pCopy != nullptr; }

signals:
    void zoomChanged();
    void opaquePartChanged();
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
    bool m_fOpaquePart = true;
    bool m_fExplicitlyVisible = true;
    DrawingCacheCopy *m_pCopy = nullptr;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_zConnection;
    QMetaObject::Connection m_clipConnection;
};

// The sibling that shows a DrawingCache's picture (made only by DrawingCache). It holds the item's
// drawing on the render thread: a layer of the scene graph that paints the item's nodes, painted
// when a watcher on those nodes saw a change or, after a new zoom, when the window's paint budget
// lets it, and an image node that shows the layer's own picture (no copy of it is kept), with a
// second one over it that shows the picture's opaque part as opaque, so that the renderer copies
// that part and skips what lies under it when something over the picture changes.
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
    // With `opaquePart` false the picture is shown without its opaque part (no node for it).
    DrawingCacheCopy(QQuickItem &source, qreal zoom, bool opaquePart);

    QQuickItem *source() const { return &m_source; }

    void SetZoom(qreal zoom);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QQuickItem &m_source;
    qreal m_zoom;
    bool m_fOpaquePart;
    DrawingCachePaintBudget *m_pBudget = nullptr;
};

// The time that painting pictures again at a new zoom may take in one frame of a window, shared by
// the window's DrawingCache pictures on its render thread: a picture whose drawing changed paints
// at once and counts against it, one that only waits for a new zoom paints while the frame has time
// left (one at least per frame) and otherwise asks for another frame. So a zoom step of a grid of
// pictures adds at most about the budget to each frame's rendering (and so to the GUI thread's wait
// for it at the next synchronisation) instead of the painting of every picture at once.
//
// Ownership: a child of its window, made by the first picture shown in it (Of). Thread: made on the
// GUI thread; its count is kept on the render thread (reset as each frame's rendering starts), and
// a frame asked for there is requested from the GUI thread (a queued call). Failure: none.
class DrawingCachePaintBudget : public QObject
{
    Q_OBJECT

public:
    // The budget of a window, made on first use (GUI thread).
    static DrawingCachePaintBudget &Of(QQuickWindow &window);

    // Render thread, while the frame renders: whether a picture waiting for a new zoom may paint
    // now, the painting time spent in this frame, and one more frame for the pictures still waiting.
    bool MayPaint() const { return m_nSpentNs < s_nFrameBudgetNs; }
    void Spend(qint64 nNs) { m_nSpentNs += nNs; }
    void RequestFrame();

private:
    explicit DrawingCachePaintBudget(QQuickWindow &window);

    // A few milliseconds: with the rest of a frame's rendering well inside the 16 ms of a frame.
    static constexpr qint64 s_nFrameBudgetNs = 4'000'000;

    QQuickWindow &m_window;
    qint64 m_nSpentNs = 0;
    std::atomic_bool m_fFrameRequested{false};
};
