#pragma once

#include "ui/Components/RectanglePainting.h"

#include <QByteArray>
#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QList>
#include <QRectF>

class QQuickItem;
class QSGNode;

// One rectangle of an item that draws several (RoundedBars, ShadowBands), described as the
// Rectangle item it stands for: its place and size in the drawing item's coordinates, its radius,
// its colour or its gradient (vertical, or horizontal when `horizontalGradient`), and whether it
// is turned by 180 degrees about its own centre.
struct Shape
{
    QRectF rect;
    qreal radius = 0;
    QColor color;
    QGradientStops stops;
    bool horizontalGradient = false;
    bool turned = false;
};

// Makes and updates the scene-graph nodes of an item that draws `shapes`, so that they look
// exactly like the Rectangle items they describe, with as few nodes as the renderer allows.
//
// With the software renderer (which walks and paints every node on each frame) the shapes are
// painted into one image, as that renderer paints each Rectangle (RectanglePainting), and shown by
// one image node; the image is copied pixel for pixel (so at scale 1 and a whole-pixel position
// its pixels are those of the Rectangle items). With a GPU renderer every shape is the renderer's
// own rectangle node under a transform node of its own, the tree a Rectangle item makes. With
// `flipped` the whole drawing is turned by 180 degrees about the item's centre.
//
// With the software renderer the last few images are kept (a handful of small images per item), so
// that a display that goes back to a state it showed before is not painted again.
//
// Ownership: a value type kept by the item; the nodes belong to the scene graph (the item returns
// them from updatePaintNode). Thread: the render thread, in updatePaintNode, while the GUI thread
// is blocked. Failure: an item without a window or without a size draws nothing (no node).
class ShapeNodes
{
public:
    QSGNode *Update(QQuickItem &item, QSGNode *oldNode, const QList<Shape> &shapes, bool flipped);

    // Paints the shapes as the software renderer paints them (the image of the software path).
    void Paint(QPainter &painter, const QList<Shape> &shapes, qreal width, qreal height, bool flipped);

private:
    QSGNode *SoftwareNode(QQuickItem &item, QSGNode *oldNode, const QList<Shape> &shapes, bool flipped);
    QSGNode *GpuNode(QQuickItem &item, QSGNode *oldNode, const QList<Shape> &shapes, bool flipped);

    // The image of the software path for what it shows (the shapes, the turn, the image's size and
    // place on the pixel grid), painted or taken from the last few: a live display (LED columns,
    // signal bars) goes back and forth between a few states, which are then painted once each.
    QImage SoftwareImage(const QList<Shape> &shapes, qreal width, qreal height, bool flipped, const QSize &size,
                         qreal ratio, const QPointF &offset);

    struct PaintedImage
    {
        QByteArray key;
        QImage image;
    };

    RectanglePainting m_painting;
    // The images last painted, the latest first.
    QList<PaintedImage> m_images;
    // The kind of tree last made: the renderer only changes with the window.
    bool m_software = false;
};
