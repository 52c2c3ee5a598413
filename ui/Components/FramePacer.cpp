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

FramePacer::FramePacer(QObject *parent) : WindowPacer(parent)
{
    m_fallback.setSingleShot(true);
    // A frame that never reports its swap no longer holds requests back.
    connect(&m_fallback, &QTimer::timeout, this, [this]() {
        m_fDrawing = false;
        m_nSynchronizedNs = 0;
        // The end of a refresh after a synchronisation that started no drawing is no fallback.
        if (m_fWaitsForSwap) {
            ++m_nFallbacks;
            emit fallbacksChanged();
        }
        AskAgain();
    });
}

FramePacer::~FramePacer()
{
    ReleaseTarget();
}

void FramePacer::Attach(QQuickWindow &window)
{
    window.installEventFilter(this);
    if (const QScreen *pScreen = window.screen(); pScreen && pScreen->refreshRate() >= 1)
        m_nRefreshNs = qint64(1e9 / pScreen->refreshRate());
    // They come on the render thread (on the GUI thread with the basic render loop).
    Connect(&window, &QQuickWindow::afterSynchronizing, this, &FramePacer::OnSynchronized, Qt::DirectConnection);
    Connect(&window, &QQuickWindow::beforeRendering, this, &FramePacer::OnDrawing, Qt::DirectConnection);
    Connect(&window, &QQuickWindow::frameSwapped, this, &FramePacer::OnSwapped, Qt::DirectConnection);
}

void FramePacer::setFallbackMs(int nMs)
{
    nMs = qMax(0, nMs);
    if (nMs == m_nFallbackMs)
        return;
    m_nFallbackMs = nMs;
    emit fallbackMsChanged();
}

void FramePacer::Detach(QQuickWindow *pWindow)
{
    if (pWindow)
        pWindow->removeEventFilter(this);
    m_fDrawing = false;
    m_nSynchronizedNs = 0;
    // The window asks for the frame that was held back itself now.
    if (m_fHeld.exchange(false) && pWindow)
        pWindow->requestUpdate();
    m_fallback.stop();
}

bool FramePacer::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() != QEvent::UpdateRequest || pWatched != m_pWindow)
        return false;
    m_fHeld = true;
    bool fDrawing = false;
    const int nBusyMs = BusyMs(fDrawing);
    if (nBusyMs == 0) {
        // The render thread is free (or became free meanwhile): the request goes on.
        m_fHeld = false;
        return false;
    }
    ++m_nHeld;
    emit heldRequestsChanged();
    m_fWaitsForSwap = fDrawing;
    m_fallback.start(nBusyMs);
    return true;
}

int FramePacer::BusyMs(bool &fDrawing) const
{
    fDrawing = m_fDrawing;
    if (fDrawing)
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
