#include "ui/Components/FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

FramePacer::FramePacer(QObject *parent) : QObject(parent)
{
    m_fallback.setSingleShot(true);
    // A frame that never reports its swap no longer holds requests back.
    connect(&m_fallback, &QTimer::timeout, this, [this]() {
        m_fDrawing = false;
        m_nSynchronizedNs = 0;
        AskAgain();
    });
}

FramePacer::~FramePacer()
{
    Release();
}

void FramePacer::setTarget(QQuickWindow *pWindow)
{
    if (pWindow == m_pWindow)
        return;
    Release();
    m_pWindow = pWindow;
    if (m_pWindow) {
        m_pWindow->installEventFilter(this);
        if (const QScreen *pScreen = m_pWindow->screen(); pScreen && pScreen->refreshRate() >= 1)
            m_nRefreshNs = qint64(1e9 / pScreen->refreshRate());
        // They come on the render thread (on the GUI thread with the basic render loop).
        m_synchronized = connect(m_pWindow, &QQuickWindow::afterSynchronizing, this, &FramePacer::OnSynchronized,
                                 Qt::DirectConnection);
        m_drawing =
            connect(m_pWindow, &QQuickWindow::beforeRendering, this, &FramePacer::OnDrawing, Qt::DirectConnection);
        m_swapped = connect(m_pWindow, &QQuickWindow::frameSwapped, this, &FramePacer::OnSwapped, Qt::DirectConnection);
    }
    emit targetChanged();
}

void FramePacer::setFallbackMs(int nMs)
{
    nMs = qMax(0, nMs);
    if (nMs == m_nFallbackMs)
        return;
    m_nFallbackMs = nMs;
    emit fallbackMsChanged();
}

void FramePacer::Release()
{
    disconnect(m_synchronized);
    disconnect(m_drawing);
    disconnect(m_swapped);
    if (m_pWindow)
        m_pWindow->removeEventFilter(this);
    m_fDrawing = false;
    m_nSynchronizedNs = 0;
    if (m_fHeld.exchange(false) && m_pWindow)
        m_pWindow->requestUpdate();
    m_fallback.stop();
    m_pWindow = nullptr;
}

bool FramePacer::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() != QEvent::UpdateRequest || pWatched != m_pWindow)
        return false;
    m_fHeld = true;
    const int nBusyMs = BusyMs();
    if (nBusyMs == 0) {
        // The render thread is free (or became free meanwhile): the request goes on.
        m_fHeld = false;
        return false;
    }
    ++m_nHeld;
    emit heldRequestsChanged();
    m_fallback.start(nBusyMs);
    return true;
}

int FramePacer::BusyMs() const
{
    if (m_fDrawing)
        return std::max(m_nFallbackMs, 1);
    const qint64 nSynchronizedNs = m_nSynchronizedNs;
    if (nSynchronizedNs == 0)
        return 0;
    const qint64 nLeftNs = nSynchronizedNs + m_nRefreshNs - NowNs();
    return nLeftNs > 0 ? int(nLeftNs / 1000000) + 1 : 0;
}

void FramePacer::OnSynchronized()
{
    // With the basic render loop the GUI thread draws itself: nothing to wait for.
    if (QThread::currentThread() == thread())
        return;
    m_nSynchronizedNs = NowNs();
    if (!m_fPacingSeen.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this]() {
                m_fPacing = true;
                emit pacingChanged();
            },
            Qt::QueuedConnection);
    }
}

void FramePacer::OnDrawing()
{
    if (QThread::currentThread() != thread())
        m_fDrawing = true;
}

void FramePacer::OnSwapped()
{
    m_fDrawing = false;
    m_nSynchronizedNs = 0;
    if (m_fHeld.exchange(false))
        QMetaObject::invokeMethod(this, &FramePacer::AskAgain, Qt::QueuedConnection);
}

void FramePacer::AskAgain()
{
    m_fallback.stop();
    m_fHeld = false;
    if (m_pWindow)
        m_pWindow->requestUpdate();
}
