#include "ui/Components/PaintedRectangles.h"

#include <QColor>
#include <QLoggingCategory>
#include <QMetaMethod>

namespace {

Q_LOGGING_CATEGORY(lcPaintedRectangles, "sonavik.ui.paintedrectangles")

// A Rectangle's own properties, read through its meta-object (the class is Qt Quick's private one).
QColor ColorOf(const QQuickItem &rectangle)
{
    return rectangle.property("color").value<QColor>();
}

qreal RadiusOf(const QQuickItem &rectangle)
{
    return rectangle.property("radius").toReal();
}

// The rectangle's place in the coordinates of the item that paints it: its own x and y plus its
// parents' (none of them is in a window).
QPointF PlaceOf(const QQuickItem &rectangle)
{
    QPointF place;
    for (const QQuickItem *pItem = &rectangle; pItem; pItem = pItem->parentItem())
        place += pItem->position();
    return place;
}

} // namespace

PaintedRectangles::PaintedRectangles(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QQmlListProperty<QQuickItem> PaintedRectangles::rectangles()
{
    return QQmlListProperty<QQuickItem>(this, nullptr, &PaintedRectangles::AppendItem, &PaintedRectangles::CountItems,
                                        &PaintedRectangles::ItemAt, &PaintedRectangles::ClearItems);
}

void PaintedRectangles::Append(QQuickItem *pItem)
{
    if (!pItem)
        return;
    if (!pItem->inherits("QQuickRectangle")) {
        qCWarning(lcPaintedRectangles) << "Not a Rectangle, left out:" << pItem;
        return;
    }
    Listed listed{pItem, {}};
    const QMetaMethod repaint = staticMetaObject.method(staticMetaObject.indexOfSlot("update()"));
    const QMetaObject *pMeta = pItem->metaObject();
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

void PaintedRectangles::AppendItem(QQmlListProperty<QQuickItem> *pList, QQuickItem *pItem)
{
    static_cast<PaintedRectangles *>(pList->object)->Append(pItem);
}

qsizetype PaintedRectangles::CountItems(QQmlListProperty<QQuickItem> *pList)
{
    return static_cast<PaintedRectangles *>(pList->object)->m_listed.size();
}

QQuickItem *PaintedRectangles::ItemAt(QQmlListProperty<QQuickItem> *pList, qsizetype index)
{
    return static_cast<PaintedRectangles *>(pList->object)->m_listed.value(index).item.data();
}

void PaintedRectangles::ClearItems(QQmlListProperty<QQuickItem> *pList)
{
    static_cast<PaintedRectangles *>(pList->object)->Clear();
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
        shape.radius = RadiusOf(*pRectangle);
        shape.color = ColorOf(*pRectangle);
        if (shape.color.alpha() == 0)
            continue;
        shapes.append(shape);
    }
    return shapes;
}

void PaintedRectangles::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The image's place on the pixel grid follows the item's.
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
    return m_nodes.Update(*this, oldNode, shapes, false);
}
