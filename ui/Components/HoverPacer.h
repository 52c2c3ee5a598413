#pragma once

#include "ui/Components/WindowPacer.h"

#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Keeps the hover state of a window's items in step with items that move under a pointer that
// stays still, at a pace instead of on every frame. Qt Quick, on every frame in which any item
// changed, sends the window a hover event at the pointer's last position (in case an item moved
// under it), and that event walks every item of the window that holds a hover-enabled item: with
// live meters the window changes on nearly every frame, so the walk runs at the frame rate over
// every strip. With a pacer the window's own per-frame hover is off; after a frame in which an item
// that takes hover (or holds one that does) moved, was resized, shown, hidden, restacked or
// reparented, the pacer sends one such hover event once `interval` milliseconds have passed (at most
// one per interval while such frames go on, and one after the last), only while the pointer is in
// the window and no item holds the mouse, as Qt Quick does. A frame that only changes what items
// draw (live texts, colours, meters) or items without hover moves nothing under the pointer and
// sends none. A hover state follows a moved item at most `interval` later; a real pointer move is
// handled at once, as before.
//
// Ownership: a QML object, owned by the QML engine or its parent; it holds the window weakly
// (WindowPacer) and gives the window (`target`) its own per-frame hover back when it lets go of it
// (another window, null, or its destruction). Thread: the GUI thread. Failure: none; without a
// window it does nothing.
class HoverPacer : public WindowPacer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)

public:
    explicit HoverPacer(QObject *parent = nullptr);
    ~HoverPacer() override;

    int interval() const { return m_timer.interval(); }
    void setInterval(int nMs);

signals:
    void intervalChanged();

protected:
    void Attach(QQuickWindow &window) override;
    // The window sends its own per-frame hover again.
    void Detach(QQuickWindow *pWindow) override;

private:
    void OnFrame();
    void DeliverHover();

    QTimer m_timer;
};
