#include "ui/Components/ShapeNodes.h"

#include <private/qquickitem_p.h>
#include <private/qsgadaptationlayer_p.h>
#include <private/qsgcontext_p.h>
#include <QImage>
#include <QMatrix4x4>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTransformNode>
#include <QtMath>

#include <algorithm>

namespace {

// The turn of a drawing by 180 degrees about the centre of a box, as the scene turns an item.
QTransform TurnAbout(qreal width, qreal height)
{
    QTransform turn;
    turn.translate(width / 2, height / 2);
    turn.rotate(180);
    turn.translate(-width / 2, -height / 2);
    return turn;
}

QMatrix4x4 TurnMatrixAbout(qreal width, qreal height)
{
    QMatrix4x4 turn;
    turn.translate(float(width / 2), float(height / 2));
    turn.rotate(180, 0, 0, 1);
    turn.translate(float(-width / 2), float(-height / 2));
    return turn;
}

// How many images an item keeps: an LED column or a row of bars shows a few states in turn.
constexpr int s_nKeptImages = 8;

// What one image shows, as bytes to compare: the numbers as they are (an image is kept only for
// exactly the same drawing).
QByteArray ImageKey(const QList<Shape> &shapes, qreal width, qreal height, bool flipped, const QSize &size, qreal ratio,
                    const QPointF &offset)
{
    QByteArray key;
    key.reserve(int(64 + shapes.size() * 64));
    const auto add = [&key](auto value) { key.append(reinterpret_cast<const char *>(&value), sizeof(value)); };
    add(width);
    add(height);
    add(flipped);
    add(size.width());
    add(size.height());
    add(ratio);
    add(offset.x());
    add(offset.y());
    for (const Shape &shape : shapes) {
        add(shape.rect.x());
        add(shape.rect.y());
        add(shape.rect.width());
        add(shape.rect.height());
        add(shape.radius);
        add(shape.color.rgba64());
        add(shape.horizontalGradient);
        add(shape.turned);
        add(qsizetype(shape.stops.size()));
        for (const QGradientStop &stop : shape.stops) {
            add(stop.first);
            add(stop.second.rgba64());
        }
    }
    return key;
}

} // namespace

QSGNode *ShapeNodes::Update(QQuickItem &item, QSGNode *oldNode, const QList<Shape> &shapes, bool flipped)
{
    QQuickWindow *pWindow = item.window();
    const bool software = pWindow && pWindow->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (oldNode && software != m_software) {
        delete oldNode;
        oldNode = nullptr;
    }
    m_software = software;
    return software ? SoftwareNode(item, oldNode, shapes, flipped) : GpuNode(item, oldNode, shapes, flipped);
}

void ShapeNodes::Paint(QPainter &painter, const QList<Shape> &shapes, qreal width, qreal height, bool flipped)
{
    if (flipped)
        painter.setTransform(TurnAbout(width, height), true);
    for (const Shape &shape : shapes) {
        // Each shape in its own coordinates, as each Rectangle item is painted at its position.
        painter.save();
        painter.translate(shape.rect.topLeft());
        if (shape.turned)
            painter.setTransform(TurnAbout(shape.rect.width(), shape.rect.height()), true);
        const QRectF own(0, 0, shape.rect.width(), shape.rect.height());
        if (shape.stops.isEmpty())
            m_painting.Paint(painter, own, shape.radius, shape.color);
        else
            m_painting.PaintGradient(painter, own, shape.radius, shape.stops, shape.horizontalGradient);
        painter.restore();
    }
}

QSGNode *ShapeNodes::SoftwareNode(QQuickItem &item, QSGNode *oldNode, const QList<Shape> &shapes, bool flipped)
{
    QQuickWindow *pWindow = item.window();
    if (!pWindow || shapes.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    // The image covers the item and whatever the shapes paint beyond it: a Rectangle paints its
    // area aligned outward, so a shape at a fractional place reaches up to a pixel past its own
    // rectangle. The image starts on a whole pixel, so that it is copied without resampling.
    const QTransform turn = flipped ? TurnAbout(item.width(), item.height()) : QTransform();
    QRectF reach(0, 0, item.width(), item.height());
    for (const Shape &shape : shapes) {
        const QRectF area(shape.rect.x() - 1, shape.rect.y() - 1, qCeil(shape.rect.width()) + 2,
                          qCeil(shape.rect.height()) + 2);
        reach |= turn.mapRect(area);
    }
    // At scale 1 the image is placed on the window's pixel grid and the shapes keep their
    // fractional part within it, so that each edge rounds as a Rectangle's does where it stands.
    const QTransform toWindow = QQuickItemPrivate::get(&item)->itemToWindowTransform();
    QPointF fraction;
    if (toWindow.type() <= QTransform::TxTranslate)
        fraction = QPointF(toWindow.dx() - qFloor(toWindow.dx()), toWindow.dy() - qFloor(toWindow.dy()));
    const QPoint origin(qFloor(reach.left()), qFloor(reach.top()));
    const QPoint end(qCeil(reach.right()), qCeil(reach.bottom()));
    const qreal ratio = pWindow->effectiveDevicePixelRatio();
    const QSize size(qCeil((end.x() - origin.x()) * ratio), qCeil((end.y() - origin.y()) * ratio));
    if (size.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    auto *pNode = static_cast<QSGImageNode *>(oldNode);
    if (!pNode) {
        pNode = pWindow->createImageNode();
        pNode->setOwnsTexture(true);
        // Copied pixel for pixel, also when the item is scaled (as a Rectangle's corner pieces are).
        pNode->setFiltering(QSGTexture::Nearest);
    }
    const QImage image =
        SoftwareImage(shapes, item.width(), item.height(), flipped, size, ratio, fraction - QPointF(origin));
    pNode->setTexture(pWindow->createTextureFromImage(image));
    pNode->setRect(QRectF(QPointF(origin) - fraction, QSizeF(size.width() / ratio, size.height() / ratio)));
    pNode->setSourceRect(QRectF(0, 0, size.width(), size.height()));
    return pNode;
}

QImage ShapeNodes::SoftwareImage(const QList<Shape> &shapes, qreal width, qreal height, bool flipped, const QSize &size,
                                 qreal ratio, const QPointF &offset)
{
    const QByteArray key = ImageKey(shapes, width, height, flipped, size, ratio, offset);
    const auto kept = std::find_if(m_images.begin(), m_images.end(),
                                   [&key](const PaintedImage &painted) { return painted.key == key; });
    if (kept != m_images.end()) {
        PaintedImage painted = *kept;
        m_images.erase(kept);
        m_images.prepend(painted);
        return painted.image;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(offset);
        Paint(painter, shapes, width, height, flipped);
    }
    m_images.prepend(PaintedImage{key, image});
    if (m_images.size() > s_nKeptImages)
        m_images.removeLast();
    return image;
}

QSGNode *ShapeNodes::GpuNode(QQuickItem &item, QSGNode *oldNode, const QList<Shape> &shapes, bool flipped)
{
    QSGContext *pContext = QQuickItemPrivate::get(&item)->sceneGraphContext();
    if (!pContext || shapes.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    // Under the root (the item's turn when flipped), one transform per shape (its position, and
    // its own turn) holding the renderer's rectangle node of the shape's size.
    auto *pRoot = static_cast<QSGTransformNode *>(oldNode);
    if (!pRoot)
        pRoot = new QSGTransformNode;
    pRoot->setMatrix(flipped ? TurnMatrixAbout(item.width(), item.height()) : QMatrix4x4());
    const int count = int(shapes.size());
    while (pRoot->childCount() > count) {
        QSGNode *pLast = pRoot->lastChild();
        pRoot->removeChildNode(pLast);
        delete pLast;
    }
    while (pRoot->childCount() < count) {
        auto *pPlace = new QSGTransformNode;
        pPlace->setFlag(QSGNode::OwnedByParent);
        QSGInternalRectangleNode *pRectangle = pContext->createInternalRectangleNode();
        pRectangle->setFlag(QSGNode::OwnedByParent);
        pPlace->appendChildNode(pRectangle);
        pRoot->appendChildNode(pPlace);
    }
    int index = 0;
    for (QSGNode *pChild = pRoot->firstChild(); pChild; pChild = pChild->nextSibling(), ++index) {
        const Shape &shape = shapes.at(index);
        auto *pPlace = static_cast<QSGTransformNode *>(pChild);
        QMatrix4x4 place;
        place.translate(float(shape.rect.x()), float(shape.rect.y()));
        if (shape.turned)
            place *= TurnMatrixAbout(shape.rect.width(), shape.rect.height());
        pPlace->setMatrix(place);
        auto *pRectangle = static_cast<QSGInternalRectangleNode *>(pPlace->firstChild());
        pRectangle->setRect(QRectF(0, 0, shape.rect.width(), shape.rect.height()));
        // As a Rectangle item sets its node: smoothed when rounded.
        pRectangle->setColor(shape.stops.isEmpty() ? shape.color : QColor(Qt::white));
        pRectangle->setPenWidth(0);
        pRectangle->setRadius(shape.radius);
        pRectangle->setAntialiasing(shape.radius != 0);
        pRectangle->setGradientStops(shape.stops);
        pRectangle->setGradientVertical(!shape.horizontalGradient);
        pRectangle->update();
    }
    return pRoot;
}
