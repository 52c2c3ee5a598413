#include "ui/Components/HoverPacer.h"

#include <private/qquickdeliveryagent_p_p.h>
#include <private/qquickitem_p.h>
#include <private/qquickwindow_p.h>
#include <QGuiApplication>

namespace {

constexpr int s_nDefaultIntervalMs = 100;

// The window's event delivery, while the window is whole (not while it is being destroyed).
QQuickDeliveryAgentPrivate *DeliveryOf(QQuickWindow *pWindow)
{
    if (!pWindow)
        return nullptr;
    QQuickWindowPrivate *pWindowPrivate = QQuickWindowPrivate::get(pWindow);
    return pWindowPrivate->inDestructor ? nullptr : pWindowPrivate->deliveryAgentPrivate();
}

// Whether an item changed since the last frame in a way that can change which item is under a
// still pointer: it moved, was resized, turned, shown, hidden, restacked or reparented, or got or
// lost children, while it (or an item under it) takes hover. A change of what an item draws (a
// colour, a text, a meter's bars) or of its opacity moves nothing.
bool HoverItemsChanged(QQuickWindow *pWindow)
{
    constexpr quint32 nDrawingOnly = QQuickItemPrivate::Content | QQuickItemPrivate::Smooth
                                     | QQuickItemPrivate::OpacityValue | QQuickItemPrivate::Antialiasing;
    QQuickWindowPrivate *pWindowPrivate = QQuickWindowPrivate::get(pWindow);
    for (QQuickItem *pItem = pWindowPrivate->dirtyItemList; pItem;) {
        QQuickItemPrivate *pItemPrivate = QQuickItemPrivate::get(pItem);
        if ((pItemPrivate->dirtyAttributes & ~nDrawingOnly)
            && (pItemPrivate->subtreeHoverEnabled || pItemPrivate->hoverEnabled))
            return true;
        pItem = pItemPrivate->nextDirtyItem;
    }
    return false;
}

// Whether Qt Quick sends the window a hover event on every frame in which an item changed.
void SetFrameHoverEnabled(QQuickWindow *pWindow, bool fEnabled)
{
    if (QQuickDeliveryAgentPrivate *pAgent = DeliveryOf(pWindow))
        pAgent->frameSynchronousHoverEnabled = fEnabled;
}

} // namespace

HoverPacer::HoverPacer(QObject *parent) : WindowPacer(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(s_nDefaultIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &HoverPacer::DeliverHover);
}

HoverPacer::~HoverPacer()
{
    ReleaseTarget();
}

void HoverPacer::Attach(QQuickWindow &window)
{
    SetFrameHoverEnabled(&window, false);
    // Emitted on the GUI thread once a frame, before the scene graph is synchronised.
    Connect(&window, &QQuickWindow::afterAnimating, this, &HoverPacer::OnFrame, Qt::DirectConnection);
}

void HoverPacer::Detach(QQuickWindow *pWindow)
{
    m_timer.stop();
    SetFrameHoverEnabled(pWindow, true);
}

void HoverPacer::setInterval(int nMs)
{
    nMs = qMax(0, nMs);
    if (nMs == m_timer.interval())
        return;
    m_timer.setInterval(nMs);
    emit intervalChanged();
}

void HoverPacer::OnFrame()
{
    if (!m_timer.isActive() && m_pWindow && HoverItemsChanged(m_pWindow))
        m_timer.start();
}

void HoverPacer::DeliverHover()
{
    QQuickDeliveryAgentPrivate *pAgent = DeliveryOf(m_pWindow);
    // The last position is null while the pointer is outside the window.
    if (!pAgent || m_pWindow->mouseGrabberItem() || pAgent->lastMousePosition.isNull())
        return;
    pAgent->deliverHoverEvent(pAgent->lastMousePosition, pAgent->lastMousePosition,
                              QGuiApplication::keyboardModifiers(), 0);
}
