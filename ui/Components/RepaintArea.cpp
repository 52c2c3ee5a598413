#include "ui/Components/RepaintArea.h"

#include "ui/Components/ItemListProperty.h"

#include <private/qquickitem_p.h>
#include <private/qsgplaintexture_p.h>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>

namespace {

// Whether the item or one of its children or grandchildren changed since the last frame (a change
// not yet synchronised): a meter's parts lie that near it, and deeper lie the parts of its kept
// pictures (a scale), which show their changes as their pictures' own.
bool Changed(const QQuickItem &item, int depth = 2)
{
    const QQuickItemPrivate *pItem = QQuickItemPrivate::get(&item);
    if (pItem->dirtyAttributes != 0)
        return true;
    if (depth == 0)
        return false;
    // The item's own list, not a copy of it.
    for (const QQuickItem *pChild : pItem->childItems) {
        if (Changed(*pChild, depth - 1))
            return true;
    }
    return false;
}

// Whether the item itself moved or changed its size since the last frame.
bool Moved(const QQuickItem &item)
{
    return (QQuickItemPrivate::get(&item)->dirtyAttributes & (QQuickItemPrivate::Position | QQuickItemPrivate::Size))
           != 0;
}

} // namespace

RepaintArea::RepaintArea(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QQmlListProperty<QQuickItem> RepaintArea::items()
{
    return ItemListProperty(this);
}

void RepaintArea::Append(QQuickItem *pItem)
{
    if (!pItem)
        return;
    m_items.append(pItem);
    update();
    emit itemsChanged();
}

void RepaintArea::Clear()
{
    m_items.clear();
    update();
    emit itemsChanged();
}

qsizetype RepaintArea::ItemCount() const
{
    return m_items.size();
}

QQuickItem *RepaintArea::ItemAt(qsizetype index) const
{
    return m_items.value(index).data();
}

QRectF RepaintArea::coveredRect() const
{
    QRectF covered;
    for (const QPointer<QQuickItem> &pItem : m_items) {
        if (pItem && pItem->width() > 0 && pItem->height() > 0)
            covered |= pItem->mapRectToItem(this, QRectF(0, 0, pItem->width(), pItem->height()));
    }
    return covered;
}

bool RepaintArea::Software() const
{
    const QQuickWindow *pWindow = window();
    return pWindow && pWindow->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

void RepaintArea::Connect()
{
    QObject::disconnect(m_sync);
    QQuickWindow *pWindow = window();
    if (!pWindow)
        return;
    // Before the items' nodes are updated: a mark made then joins this frame.
    m_sync = connect(pWindow, &QQuickWindow::beforeSynchronizing, this, &RepaintArea::CheckItems, Qt::DirectConnection);
}

void RepaintArea::CheckItems()
{
    // The node that the area's last update made; it follows its items' place from here on, so that
    // the area itself asks for no update (one asked for during the synchronisation would make the
    // render loop draw another frame).
    auto *pNode = static_cast<QSGImageNode *>(QQuickItemPrivate::get(this)->paintNode);
    if (!pNode || !isVisible())
        return;
    bool fChanged = false;
    bool fMoved = false;
    for (const QPointer<QQuickItem> &pItem : m_items) {
        const QQuickItem *pShown = pItem.data();
        if (pShown && Changed(*pShown)) {
            fChanged = true;
            fMoved = fMoved || Moved(*pShown);
        }
    }
    if (!fChanged)
        return;
    // The items' places are mapped only when one of them moved (mapping reads every transform up
    // to the window's).
    const QRectF covered = fMoved ? coveredRect() : pNode->rect();
    if (covered != pNode->rect())
        pNode->setRect(covered);
    else
        pNode->markDirty(QSGNode::DirtyMaterial);
    ++m_nMarks;
}

void RepaintArea::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        Connect();
    QQuickItem::itemChange(change, value);
}

QSGNode *RepaintArea::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (!Software()) {
        delete oldNode;
        return nullptr;
    }
    // Made also while the items have no size yet: the node follows them (CheckItems).
    const QRectF covered = coveredRect();
    auto *pNode = static_cast<QSGImageNode *>(oldNode);
    if (!pNode) {
        // A picture without pixels, which the renderer passes over when it paints (a rectangle of
        // no colour it would still fill) and takes for translucent.
        pNode = window()->createImageNode();
        auto *pTexture = new QSGPlainTexture;
        pTexture->setHasAlphaChannel(true);
        pNode->setTexture(pTexture);
        pNode->setOwnsTexture(true);
    }
    pNode->setRect(covered);
    return pNode;
}
