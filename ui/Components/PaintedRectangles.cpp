#include "ui/Components/PaintedRectangles.h"

#include "ui/Components/ItemListProperty.h"

#include <QColor>
#include <QLoggingCategory>
#include <QMatrix4x4>
#include <QMetaMethod>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGRenderNode>
#include <QtMath>

namespace {

Q_LOGGING_CATEGORY(lcPaintedRectangles, "sonavik.ui.paintedrectangles")

// The rectangle's place in the coordinates of the item that paints it: its own x and y plus its
// parents' (none of them is in a window).
QPointF PlaceOf(const QQuickItem &rectangle)
{
    QPointF place;
    for (const QQuickItem *pItem = &rectangle; pItem; pItem = pItem->parentItem())
        place += pItem->position();
    return place;
}

// The software renderer's node: paints the shapes straight into the window's painter, with the
// node's transform, as that renderer paints each Rectangle item (RectanglePainting), whenever the
// renderer paints its area. It holds a copy of the shapes, made while the GUI thread is blocked.
class PaintedRectanglesNode : public QSGRenderNode
{
public:
    explicit PaintedRectanglesNode(QQuickWindow &window) : m_window(window) {}

    void SetShapes(const QList<Shape> &shapes)
    {
        m_shapes = shapes;
        // What a shape paints: its rectangle aligned outward to whole units, and a unit more for
        // the smoothed edge of a rounded corner.
        QRectF bounds;
        for (const Shape &shape : m_shapes)
            bounds |= QRectF(shape.rect.toAlignedRect()).adjusted(-1, -1, 1, 1);
        m_bounds = bounds;
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState *pState) override
    {
        auto *pPainter = static_cast<QPainter *>(
            m_window.rendererInterface()->getResource(&m_window, QSGRendererInterface::PainterResource));
        if (!pPainter)
            return;
        pPainter->save();
        // The clip (in the device's pixels) before the transform, as the renderer hands it over.
        const QRegion *pClip = pState->clipRegion();
        if (pClip && !pClip->isEmpty())
            pPainter->setClipRegion(*pClip, Qt::ReplaceClip);
        pPainter->setTransform(matrix()->toTransform());
        pPainter->setOpacity(inheritedOpacity());
        for (const Shape &shape : std::as_const(m_shapes)) {
            // Each shape in its own coordinates, as each Rectangle item is painted at its place.
            pPainter->save();
            pPainter->translate(shape.rect.topLeft());
            m_painting.Paint(*pPainter, QRectF(QPointF(0, 0), shape.rect.size()), shape.radius, shape.color);
            pPainter->restore();
        }
        pPainter->restore();
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return m_bounds; }

private:
    QQuickWindow &m_window;
    QList<Shape> m_shapes;
    QRectF m_bounds;
    RectanglePainting m_painting;
};

} // namespace

PaintedRectangles::PaintedRectangles(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QQmlListProperty<QQuickItem> PaintedRectangles::rectangles()
{
    return ItemListProperty(this);
}

void PaintedRectangles::Append(QQuickItem *pItem)
{
    if (!pItem)
        return;
    if (!pItem->inherits("QQuickRectangle")) {
        qCWarning(lcPaintedRectangles) << "Not a Rectangle, left out:" << pItem;
        return;
    }
    // A Rectangle's own properties are read through its meta-object (the class is Qt Quick's
    // private one), found once here.
    const QMetaObject *pMeta = pItem->metaObject();
    Listed listed{
        pItem, {}, pMeta->property(pMeta->indexOfProperty("color")), pMeta->property(pMeta->indexOfProperty("radius"))};
    const QMetaMethod repaint = staticMetaObject.method(staticMetaObject.indexOfSlot("update()"));
    for (const char *szSignal : {"xChanged()", "yChanged()", "widthChanged()", "heightChanged()", "visibleChanged()",
                                 "colorChanged()", "radiusChanged()"}) {
        const int index = pMeta->indexOfSignal(szSignal);
        if (index >= 0)
            listed.connections.append(connect(pItem, pMeta->method(index), this, repaint));
    }
    m_listed.append(listed);
    update();
    emit rectanglesChanged();
}

void PaintedRectangles::Clear()
{
    for (const Listed &listed : std::as_const(m_listed)) {
        for (const QMetaObject::Connection &connection : listed.connections)
            disconnect(connection);
    }
    m_listed.clear();
    update();
    emit rectanglesChanged();
}

qsizetype PaintedRectangles::ItemCount() const
{
    return m_listed.size();
}

QQuickItem *PaintedRectangles::ItemAt(qsizetype index) const
{
    return m_listed.value(index).item.data();
}

QList<Shape> PaintedRectangles::Shapes() const
{
    QList<Shape> shapes;
    shapes.reserve(m_listed.size());
    for (const Listed &listed : m_listed) {
        const QQuickItem *pRectangle = listed.item.data();
        if (!pRectangle || !pRectangle->isVisible() || pRectangle->width() <= 0 || pRectangle->height() <= 0)
            continue;
        Shape shape;
        shape.rect = QRectF(PlaceOf(*pRectangle), pRectangle->size());
        shape.radius = listed.radius.read(pRectangle).toReal();
        shape.color = listed.color.read(pRectangle).value<QColor>();
        if (shape.color.alpha() == 0)
            continue;
        shapes.append(shape);
    }
    return shapes;
}

void PaintedRectangles::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A GPU renderer's image follows the item's place on the pixel grid.
    if (!m_fSoftware)
        update();
}

void PaintedRectangles::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QSGNode *PaintedRectangles::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    const QList<Shape> shapes = Shapes();
    m_nPainted = int(shapes.size());
    QQuickWindow *pWindow = window();
    const bool fSoftware = pWindow && pWindow->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (oldNode && fSoftware != m_fSoftware) {
        delete oldNode;
        oldNode = nullptr;
    }
    m_fSoftware = fSoftware;
    if (!fSoftware)
        return m_nodes.Update(*this, oldNode, shapes, false);
    // Kept while nothing is painted (a bar at 0), with the corners it keeps.
    auto *pNode = static_cast<PaintedRectanglesNode *>(oldNode);
    if (!pNode)
        pNode = new PaintedRectanglesNode(*pWindow);
    pNode->SetShapes(shapes);
    return pNode;
}
