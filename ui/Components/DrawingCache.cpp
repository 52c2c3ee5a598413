#include "ui/Components/DrawingCache.h"

#include <private/qquickitem_p.h>
#include <private/qsgabstractrenderer_p.h>
#include <private/qsgadaptationlayer_p.h>
#include <private/qsgcontext_p.h>
#include <private/qsgplaintexture_p.h>
#include <private/qsgsoftwarelayer_p.h>
#include <QElapsedTimer>
#include <qpa/qplatformpixmap.h>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace {

// The largest part of a picture (premultiplied ARGB pixels) found whose pixels are all opaque, in
// its pixels: grown row by row from the middle row's longest opaque run while the rectangle's area
// grows, so that a rounded card or panel gives its body less the corners' rows. Empty when the
// middle row has no opaque pixel.
QRect OpaqueRect(const QImage &image)
{
    const int nWidth = image.width();
    const int nHeight = image.height();
    if (nWidth <= 0 || nHeight <= 0 || image.depth() != 32)
        return {};
    const auto line = [&image](int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y)); };
    const int yMiddle = nHeight / 2;
    const QRgb *pMiddle = line(yMiddle);
    int nLongest = 0;
    int xLongest = 0;
    for (int x = 0; x < nWidth;) {
        if (qAlpha(pMiddle[x]) != 255) {
            ++x;
            continue;
        }
        const int xStart = x;
        while (x < nWidth && qAlpha(pMiddle[x]) == 255)
            ++x;
        if (x - xStart > nLongest) {
            nLongest = x - xStart;
            xLongest = xStart;
        }
    }
    if (nLongest == 0)
        return {};
    // Each row's opaque run through the middle of that run (empty where that pixel is not opaque).
    const int xCentre = xLongest + nLongest / 2;
    std::vector<int> lefts(nHeight);
    std::vector<int> rights(nHeight);
    for (int y = 0; y < nHeight; ++y) {
        const QRgb *pLine = line(y);
        int nLeft = xCentre;
        int nRight = xCentre;
        if (qAlpha(pLine[xCentre]) == 255) {
            while (nLeft > 0 && qAlpha(pLine[nLeft - 1]) == 255)
                --nLeft;
            ++nRight;
            while (nRight < nWidth && qAlpha(pLine[nRight]) == 255)
                ++nRight;
        }
        lefts[y] = nLeft;
        rights[y] = nRight;
    }
    int nTop = yMiddle;
    int nBottom = yMiddle + 1;
    int nLeft = lefts[yMiddle];
    int nRight = rights[yMiddle];
    qint64 nArea = nRight - nLeft;
    const auto areaWith = [&](int y) {
        const int nWidthWith = std::min(nRight, rights[y]) - std::max(nLeft, lefts[y]);
        return nWidthWith > 0 ? qint64(nWidthWith) * (nBottom - nTop + 1) : qint64(-1);
    };
    for (;;) {
        const qint64 nUp = nTop > 0 ? areaWith(nTop - 1) : -1;
        const qint64 nDown = nBottom < nHeight ? areaWith(nBottom) : -1;
        if (nUp < nArea && nDown < nArea)
            break;
        const int y = nUp >= nDown ? --nTop : nBottom++;
        nLeft = std::max(nLeft, lefts[y]);
        nRight = std::min(nRight, rights[y]);
        nArea = std::max(nUp, nDown);
    }
    return QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
}

// The node of a DrawingCacheCopy. It takes the root node of the item's drawing (which the item has
// while an effect uses it) out of the window's tree, so that the window's renderer neither walks
// nor paints it, and shows it through a layer of the scene graph that paints it into a picture and
// an image node (its child) that shows the layer's picture itself. When a node under that root
// changes, it asks for one preprocessing step of the frame, in which it paints the picture again; a
// frame without a change does not reach it. A new zoom alone keeps the old picture, shown smoothed
// over the same part of the item, until the window's paint budget lets it paint at the new one.
//
// The item still updates its nodes under that root as ever; the root is put back where it was
// before the item's own update can look for it (when the drawing stops being kept: this node is
// destroyed at the start of the next synchronisation, before the items are updated), or deleted
// with the node when the item left the window or is gone (the item no longer knows the root then).
class CacheNode : public QSGNode
{
public:
    // Made while the GUI thread is blocked, as the item's pointer is taken.
    // With fOpaquePart false the picture's opaque part is not shown (there is no node for it).
    CacheNode(QQuickWindow &window, QSGLayer *pLayer, QQuickItem &source, DrawingCachePaintBudget &budget,
              bool fOpaquePart)
        : m_pLayer(pLayer), m_pSource(&source), m_budget(budget), m_watcher(*this)
    {
        // The first frame finds the root and paints the picture.
        setFlag(UsePreprocess);
        m_pLayer->setLive(false);
        m_pLayer->setHasMipmaps(false);
        // Upright: the software layer's picture needs no turn (GPU textures do).
        m_pLayer->setMirrorVertical(false);
        m_pImage = window.createImageNode();
        m_pImage->setFlag(OwnedByParent);
        // The layer is the picture: it shows nothing until it has painted once.
        m_pImage->setOwnsTexture(false);
        m_pImage->setTexture(m_pLayer);
        appendChildNode(m_pImage);
        // The picture's opaque part, over it (UpdateOpaquePart); no area while it has none.
        if (!fOpaquePart)
            return;
        m_pOpaque = window.createImageNode();
        m_pOpaque->setFlag(OwnedByParent);
        m_pOpaque->setOwnsTexture(false);
        appendChildNode(m_pOpaque);
        m_pOpaqueTexture = new QSGPlainTexture;
        m_pOpaqueTexture->setOwnsTexture(false);
        m_pOpaqueTexture->setHasAlphaChannel(true);
        m_pOpaque->setTexture(m_pOpaqueTexture);
    }

    ~CacheNode() override
    {
        // The watcher knows whether the root is still there (a root takes its renderers off when
        // it is destroyed).
        QSGRootNode *pRoot = m_watcher.rootNode();
        m_watcher.setRootNode(nullptr);
        m_pLayer->setItem(nullptr);
        if (pRoot && !pRoot->parent()) {
            // Destroyed while the GUI thread is blocked (at the start of a synchronisation), so
            // that the item, if it is still there, stands still.
            QQuickItemPrivate *pSource = m_pSource ? QQuickItemPrivate::get(m_pSource.data()) : nullptr;
            if (pSource && pSource->rootNode() == pRoot) {
                // The item's chain of nodes: its own, its opacity's and its clip's, then the root.
                QSGNode *pParent = pSource->clipNode();
                if (!pParent)
                    pParent = pSource->opacityNode();
                if (!pParent)
                    pParent = pSource->itemNode();
                pParent->appendChildNode(pRoot);
            } else {
                delete pRoot;
            }
        }
        // The image nodes go before the pictures they show, the opaque part's picture (which reads
        // the layer's pixels) before the layer.
        delete m_pImage;
        delete m_pOpaque;
        delete m_pOpaqueTexture;
        delete m_pLayer;
    }

    // The item's size, the picture's size in pixels, the part of the item (from its top left) that
    // it shows, the scale between the two and the scale at which the screen shows the item. The
    // scale is the layer's device pixel ratio, so that the item's nodes paint themselves as they do
    // on a screen of that ratio (a rounded rectangle's corners, a line of one pixel), not as a
    // picture of ratio 1 would show them scaled.
    void SetArea(const QSizeF &itemSize, const QSize &size, const QRectF &rect, qreal scale, qreal shownScale)
    {
        if (itemSize == m_itemSize && size == m_size && rect == m_rect && scale == m_scale
            && shownScale == m_shownScale)
            return;
        const bool fPainted = m_fPainted && !m_fChanged;
        const bool fSameItem = itemSize == m_itemSize;
        const bool fNewPicture = size != m_size || rect != m_rect || scale != m_scale;
        m_itemSize = itemSize;
        m_size = size;
        m_rect = rect;
        m_scale = scale;
        m_shownScale = shownScale;
        m_pLayer->setDevicePixelRatio(scale);
        m_pLayer->setSize(size);
        m_pLayer->setRect(rect);
        if (fPainted && fSameItem) {
            // A new zoom: the picture there is shown smoothed until it is painted at the new one.
            ShowParts();
            if (fNewPicture) {
                m_fZoomPending = true;
                Preprocess();
            }
            return;
        }
        Changed();
    }

    // The item's own node, read while the GUI thread is blocked; it holds until the frame's end.
    void SetSourceNode(QSGNode *pNode)
    {
        m_pSourceNode = pNode;
        if (!m_pRoot)
            Changed();
    }

    // Asks for a preprocessing step in this frame that paints the picture (called while the nodes
    // change, on the render thread).
    void Changed()
    {
        m_fChanged = true;
        Preprocess();
    }

    void preprocess() override
    {
        if (m_pRoot && m_watcher.rootNode() != m_pRoot)
            m_pRoot = nullptr;
        if (!m_pRoot && m_pSourceNode)
            TakeRoot();
        m_pSourceNode = nullptr;
        if (!m_pRoot)
            return;
        // The item put the root back into its chain (a change of its own opacity, clip or
        // visibility does): out again.
        if (QSGNode *pParent = m_pRoot->parent()) {
            pParent->removeChildNode(m_pRoot);
            m_fChanged = true;
        }
        if (m_fChanged || m_fZoomPending) {
            // A picture that only waits for the new zoom waits for a frame with time left.
            if (!m_fChanged && !m_budget.MayPaint()) {
                m_budget.RequestFrame();
                return;
            }
            Paint();
        }
        setFlag(UsePreprocess, false);
        markDirty(DirtyUsePreprocess);
    }

private:
    // Told of every change under the root, as each renderer of those nodes is; what painting the
    // picture marks on the nodes is not a change.
    class Watcher : public QSGAbstractRenderer
    {
    public:
        explicit Watcher(CacheNode &node) : m_node(node) {}
        void renderScene() override {}

    protected:
        void nodeChanged(QSGNode *, QSGNode::DirtyState) override
        {
            if (!m_node.m_fPainting)
                m_node.Changed();
        }

    private:
        CacheNode &m_node;
    };

    void Preprocess()
    {
        if (flags() & UsePreprocess)
            return;
        setFlag(UsePreprocess);
        markDirty(DirtyUsePreprocess);
    }

    // One pixel of the picture is one pixel of the screen: copied, not smoothed; a picture made at
    // another scale than it is shown (below a scale of 1, or of the zoom before) is smoothed.
    QSGTexture::Filtering Filtering() const
    {
        return qFuzzyCompare(m_paintedScale, m_shownScale) ? QSGTexture::Nearest : QSGTexture::Linear;
    }

    void Paint()
    {
        QElapsedTimer timer;
        timer.start();
        m_fChanged = false;
        m_fZoomPending = false;
        m_fPainting = true;
        m_pLayer->scheduleUpdate();
        m_pLayer->updateTexture();
        m_fPainting = false;
        MarkTranslucent();
        m_fPainted = true;
        m_paintedScale = m_scale;
        m_paintedRect = m_rect;
        m_pImage->setTexture(m_pLayer);
        m_pImage->setSourceRect(QRectF(0, 0, m_size.width(), m_size.height()));
        UpdateOpaquePart();
        m_budget.Spend(timer.nsecsElapsed());
    }

    // The software renderer blends a picture with an alpha channel over what lies under it and
    // paints all of that again wherever a node above changes (a live meter over a panel), while it
    // copies an opaque one and skips what it hides. So the picture's opaque part is shown again over
    // it by an image node of its own whose texture reads the same pixels (no copy) and says it has
    // no alpha; a picture that is opaque throughout is shown by that node alone. Too small a part
    // is not worth the node the renderer walks on every frame.
    void UpdateOpaquePart()
    {
        const QPixmap &picture = static_cast<QSGSoftwareLayer *>(m_pLayer)->pixmap();
        const QPlatformPixmap *pPicture = picture.handle();
        const QImage *pImage = pPicture ? const_cast<QPlatformPixmap *>(pPicture)->buffer() : nullptr;
        const QRect opaque = pImage && m_pOpaque ? OpaqueRect(*pImage) : QRect();
        const qint64 nArea = qint64(opaque.width()) * opaque.height();
        const qint64 nPictureArea = pImage ? qint64(pImage->width()) * pImage->height() : 0;
        m_opaque = nArea >= std::max<qint64>(s_nMinimumOpaqueArea, nPictureArea / 4) ? opaque : QRect();
        // A view of the layer's pixels: the layer paints into the same buffer while its size holds,
        // and the view is made again after each painting.
        m_opaqueView = m_opaque.isEmpty() ? QImage()
                                          : QImage(pImage->constBits(), pImage->width(), pImage->height(),
                                                   pImage->bytesPerLine(), pImage->format());
        ShowParts();
    }

    // Shows the picture as painted, and its opaque part over it only while one pixel of the picture
    // is one of the screen (a picture shown smoothed would be sampled up to the opaque part's edges
    // alone there, and so look sharper along them than the picture beside it). The opaque part's
    // node stays in the tree when it shows nothing (a node added under this one after it joined
    // the window's tree would miss the transform above it in the software renderer, which keeps
    // that state per transform, clip and opacity node); it then shows no picture and says it has
    // an alpha channel, since the renderer still gives a node without area the pixel at its origin
    // and paints an opaque one there as opaque, which would leave a hole in what lies under it.
    void ShowParts()
    {
        const bool fOpaque = !m_opaque.isEmpty() && Filtering() == QSGTexture::Nearest;
        m_pImage->setFiltering(Filtering());
        m_pImage->setRect(m_paintedRect);
        m_pImage->markDirty(DirtyMaterial | DirtyGeometry);
        if (!m_pOpaque)
            return;
        m_pOpaqueTexture->setImage(fOpaque ? m_opaqueView : QImage());
        m_pOpaqueTexture->setHasAlphaChannel(!fOpaque);
        m_pOpaque->setTexture(m_pOpaqueTexture);
        m_pOpaque->setFiltering(Filtering());
        m_pOpaque->setSourceRect(QRectF(m_opaque));
        m_pOpaque->setRect(fOpaque ? QRectF(m_opaque.x() / m_paintedScale, m_opaque.y() / m_paintedScale,
                                            m_opaque.width() / m_paintedScale, m_opaque.height() / m_paintedScale)
                                   : QRectF());
        m_pOpaque->markDirty(DirtyMaterial | DirtyGeometry);
    }

    // The software layer makes its picture in the screen's opaque format and paints it as if it
    // had an alpha channel (cleared to transparent, every pixel blended with its alpha), so its
    // pixels are those of a premultiplied picture with alpha. Taken for opaque, it would be copied
    // into the window with its alpha (the window then shows holes where the item draws nothing: a
    // rounded corner, the part of a pixel past the item's edge) and hide what lies under it from
    // the window's renderer; so it is given the format its pixels have (no copy, no conversion).
    void MarkTranslucent()
    {
        QPixmap &picture = const_cast<QPixmap &>(static_cast<QSGSoftwareLayer *>(m_pLayer)->pixmap());
        QPlatformPixmap *pPicture = picture.handle();
        QImage *pImage = pPicture ? pPicture->buffer() : nullptr;
        if (pImage && pImage->format() == QImage::Format_RGB32)
            pImage->reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Under the item's node, its opacity and clip nodes, then the root node that the item has
    // while an effect uses it (made in the item's update of this frame).
    void TakeRoot()
    {
        QSGNode *pNode = m_pSourceNode->firstChild();
        while (pNode && (pNode->type() == OpacityNodeType || pNode->type() == ClipNodeType))
            pNode = pNode->firstChild();
        if (!pNode || pNode->type() != RootNodeType || !pNode->parent())
            return;
        m_pRoot = static_cast<QSGRootNode *>(pNode);
        m_pRoot->parent()->removeChildNode(m_pRoot);
        m_watcher.setRootNode(m_pRoot);
        m_pLayer->setItem(m_pRoot);
        m_fChanged = true;
    }

    QSGLayer *m_pLayer;
    QPointer<QQuickItem> m_pSource;
    DrawingCachePaintBudget &m_budget;
    Watcher m_watcher;
    // Pictures with fewer opaque pixels than this (or a quarter of theirs) show no opaque part.
    static constexpr qint64 s_nMinimumOpaqueArea = 256;

    QSGImageNode *m_pImage = nullptr;
    QSGImageNode *m_pOpaque = nullptr;
    QSGPlainTexture *m_pOpaqueTexture = nullptr;
    QSGNode *m_pSourceNode = nullptr;
    QSGRootNode *m_pRoot = nullptr;
    QSizeF m_itemSize;
    QSize m_size;
    QRectF m_rect;
    qreal m_scale = 1;
    qreal m_shownScale = 1;
    qreal m_paintedScale = 1;
    // The rectangle (of the item) of the picture as painted, and its opaque part (in its pixels;
    // empty when it has none) with a view of the layer's pixels for it.
    QRectF m_paintedRect;
    QRect m_opaque;
    QImage m_opaqueView;
    bool m_fChanged = true;
    bool m_fZoomPending = false;
    bool m_fPainted = false;
    bool m_fPainting = false;
};

bool DrawsWithSoftware(const QQuickItem &item)
{
    const QQuickWindow *pWindow = item.window();
    return pWindow && pWindow->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

} // namespace

DrawingCache::DrawingCache(QObject *parent) : QObject(parent), m_pItem(qobject_cast<QQuickItem *>(parent))
{
    if (!m_pItem) {
        qWarning("DrawingCache: %s is no item; its drawing is not kept",
                 parent ? parent->metaObject()->className() : "null");
        return;
    }
    m_windowConnection = connect(m_pItem, &QQuickItem::windowChanged, this, &DrawingCache::Update);
}

DrawingCache::~DrawingCache()
{
    Deactivate();
}

DrawingCache *DrawingCache::qmlAttachedProperties(QObject *object)
{
    return new DrawingCache(object);
}

void DrawingCache::setZoom(qreal zoom)
{
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    if (m_pCopy && m_zoom > 0)
        m_pCopy->SetZoom(m_zoom);
    Update();
    emit zoomChanged();
}

void DrawingCache::setOpaquePart(bool opaquePart)
{
    if (opaquePart == m_fOpaquePart)
        return;
    m_fOpaquePart = opaquePart;
    // The picture's nodes are made with or without the part.
    if (m_pCopy)
        Renew();
    emit opaquePartChanged();
}

void DrawingCache::Update()
{
    const bool fWanted = m_zoom > 0 && m_pItem && m_pItem->parentItem() && DrawsWithSoftware(*m_pItem);
    if (fWanted && !m_pCopy)
        Activate();
    else if (!fWanted && m_pCopy)
        Deactivate();
}

void DrawingCache::Activate()
{
    m_pCopy = new DrawingCacheCopy(*m_pItem, m_zoom, m_fOpaquePart);
    QQuickItemPrivate::get(m_pCopy)->setTransparentForPositioner(true);
    m_pCopy->setParentItem(m_pItem->parentItem());
    m_pCopy->stackAfter(m_pItem);
    QQuickItemPrivate *pItem = QQuickItemPrivate::get(m_pItem);
    pItem->refFromEffectItem(false);
    pItem->addItemChangeListener(this, QQuickItemPrivate::Geometry | QQuickItemPrivate::Visibility
                                           | QQuickItemPrivate::Opacity | QQuickItemPrivate::Parent
                                           | QQuickItemPrivate::Destroyed);
    m_fExplicitlyVisible = pItem->explicitVisible;
    m_zConnection = connect(m_pItem, &QQuickItem::zChanged, this, &DrawingCache::Follow);
    // A new opacity or clip changes the chain of the item's nodes above the root that the sibling
    // took out of the window's tree: the sibling gives it back first and takes it again.
    m_clipConnection = connect(m_pItem, &QQuickItem::clipChanged, this, &DrawingCache::Renew);
    Follow();
    emit activeChanged();
}

void DrawingCache::Deactivate()
{
    if (!m_pCopy)
        return;
    disconnect(m_zConnection);
    disconnect(m_clipConnection);
    if (m_pItem) {
        QQuickItemPrivate *pItem = QQuickItemPrivate::get(m_pItem);
        pItem->removeItemChangeListener(this, QQuickItemPrivate::Geometry | QQuickItemPrivate::Visibility
                                                  | QQuickItemPrivate::Opacity | QQuickItemPrivate::Parent
                                                  | QQuickItemPrivate::Destroyed);
        pItem->derefFromEffectItem(false);
    }
    delete m_pCopy;
    m_pCopy = nullptr;
    emit activeChanged();
}

void DrawingCache::Follow()
{
    if (!m_pCopy || !m_pItem)
        return;
    m_pCopy->setPosition(m_pItem->position());
    m_pCopy->setSize(m_pItem->size());
    m_pCopy->setVisible(m_pItem->isVisible());
    m_pCopy->setOpacity(m_pItem->opacity());
    m_pCopy->setZ(m_pItem->z());
}

void DrawingCache::itemGeometryChanged(QQuickItem *, QQuickGeometryChange, const QRectF &)
{
    Follow();
}

void DrawingCache::itemVisibilityChanged(QQuickItem *pItem)
{
    // The item's own visibility changes the chain of its nodes (as its opacity does); a parent's
    // changes only whether the sibling shows.
    const bool fShown = QQuickItemPrivate::get(pItem)->explicitVisible;
    if (fShown != m_fExplicitlyVisible) {
        Renew();
        return;
    }
    Follow();
}

void DrawingCache::itemOpacityChanged(QQuickItem *)
{
    Renew();
}

void DrawingCache::Renew()
{
    Deactivate();
    Update();
}

void DrawingCache::itemParentChanged(QQuickItem *, QQuickItem *pParent)
{
    if (!m_pCopy)
        return;
    if (!pParent) {
        Deactivate();
        return;
    }
    m_pCopy->setParentItem(pParent);
    m_pCopy->stackAfter(m_pItem);
    Follow();
}

void DrawingCache::itemDestroyed(QQuickItem *)
{
    // The item tells its listeners while it is being destroyed: the sibling goes with it, and the
    // item, which drops its listeners itself, is not touched again.
    m_pItem = nullptr;
    disconnect(m_zConnection);
    disconnect(m_clipConnection);
    delete m_pCopy;
    m_pCopy = nullptr;
}

DrawingCacheCopy::DrawingCacheCopy(QQuickItem &source, qreal zoom, bool opaquePart)
    : m_source(source), m_zoom(zoom), m_fOpaquePart(opaquePart)
{
    setFlag(ItemHasContents);
}

void DrawingCacheCopy::SetZoom(qreal zoom)
{
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    update();
}

QSGNode *DrawingCacheCopy::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    QQuickWindow *pWindow = window();
    if (!pWindow || !m_pBudget || width() <= 0 || height() <= 0 || m_zoom <= 0) {
        delete oldNode;
        return nullptr;
    }
    // Whole pixels of the screen: the picture reaches up to a pixel past the item's right and
    // bottom edges, so that it is shown without being scaled.
    // Below a scale of 1 (a zoom that makes the item smaller) the picture is made at 1 and shown
    // smaller: the software renderer paints rounded corners and lines thinner than a pixel poorly
    // into a picture of a device pixel ratio below 1.
    const qreal shownScale = m_zoom * pWindow->effectiveDevicePixelRatio();
    const qreal scale = qMax(shownScale, qreal(1));
    const QSize pictureSize(qMax(1, qCeil(width() * scale - 0.001)), qMax(1, qCeil(height() * scale - 0.001)));
    const QRectF rect(0, 0, pictureSize.width() / scale, pictureSize.height() / scale);
    auto *pNode = static_cast<CacheNode *>(oldNode);
    if (!pNode) {
        QQuickItemPrivate *pThis = QQuickItemPrivate::get(this);
        pNode = new CacheNode(*pWindow, pThis->sceneGraphContext()->createLayer(pThis->sceneGraphRenderContext()),
                              m_source, *m_pBudget, m_fOpaquePart);
    }
    pNode->SetArea(size(), pictureSize, rect, scale, shownScale);
    pNode->SetSourceNode(QQuickItemPrivate::get(&m_source)->itemNode());
    return pNode;
}

void DrawingCacheCopy::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        m_pBudget = value.window ? &DrawingCachePaintBudget::Of(*value.window) : nullptr;
    QQuickItem::itemChange(change, value);
}

DrawingCachePaintBudget &DrawingCachePaintBudget::Of(QQuickWindow &window)
{
    auto *pBudget = window.findChild<DrawingCachePaintBudget *>(QString(), Qt::FindDirectChildrenOnly);
    return pBudget ? *pBudget : *new DrawingCachePaintBudget(window);
}

DrawingCachePaintBudget::DrawingCachePaintBudget(QQuickWindow &window) : QObject(&window), m_window(window)
{
    // As each frame's rendering starts (render thread).
    connect(
        &window, &QQuickWindow::beforeRendering, this,
        [this]() {
            m_nSpentNs = 0;
            m_fFrameRequested = false;
        },
        Qt::DirectConnection);
}

void DrawingCachePaintBudget::RequestFrame()
{
    if (m_fFrameRequested.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this, [this]() { m_window.update(); }, Qt::QueuedConnection);
}
