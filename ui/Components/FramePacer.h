#pragma once

#include "ui/Components/WindowPacer.h"

#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <atomic>

// Keeps a window's GUI thread from waiting for the frame that its render thread is still busy with.
// With a render thread, the GUI thread hands each new frame over in a synchronisation that waits
// until that thread is free. The software renderer's thread, after a synchronisation, draws the
// frame and then sleeps until a screen refresh has passed since the frame before (it has no
// vertical sync), or, when the synchronisation changed nothing, sleeps a screen refresh; so a frame
// asked for soon after another one held the GUI thread for up to a refresh and the drawing, doing
// nothing (several times a second at a scene switch or a zoom step). With a pacer the window's
// request for a frame (its update request) that comes while the render thread is busy so (from
// the end of a synchronisation to the frame's swap, or a screen refresh after the synchronisation
// when no drawing started) waits, and the window asks again once that thread is free: at the swap,
// at the end of that refresh, or at the latest after `fallbackMs` (a swap that never comes leaves
// no window without frames). Nothing is lost: changes made meanwhile go into the next frame, which
// comes at the pace the render thread allows anyway. Without a render thread (the basic render
// loop draws on the GUI thread) the pacer does nothing.
//
// Ownership: a QML object, owned by the QML engine or its parent; it holds the window weakly
// (WindowPacer), and its filter of the window's events goes with it. Thread: the GUI thread; the
// drawing's start and the swap are recorded from the render thread (atomic flags). Failure: none;
// without a window it does nothing.
class FramePacer : public WindowPacer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int fallbackMs READ fallbackMs WRITE setFallbackMs NOTIFY fallbackMsChanged)
    // Whether the window's frames come from a render thread (known from its first frame on): only
    // then are requests held back.
    Q_PROPERTY(bool pacing READ pacing NOTIFY pacingChanged)
    // The update requests held back since the start, for the benchmarks and the tests.
    Q_PROPERTY(int heldRequests READ heldRequests NOTIFY heldRequestsChanged)
    // Of those, the ones asked again by the fallback timer instead of at a swap or at the end of a
    // refresh, for the benchmarks and the tests.
    Q_PROPERTY(int fallbacks READ fallbacks NOTIFY fallbacksChanged)

public:
    explicit FramePacer(QObject *parent = nullptr);
    ~FramePacer() override;

    int fallbackMs() const { return m_nFallbackMs; }
    void setFallbackMs(int nMs);

    bool pacing() const { return m_fPacing; }
    int heldRequests() const { return m_nHeld; }
    int fallbacks() const { return m_nFallbacks; }

    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

signals:
    void fallbackMsChanged();
    void pacingChanged();
    void heldRequestsChanged();
    void fallbacksChanged();

protected:
    void Attach(QQuickWindow &window) override;
    void Detach(QQuickWindow *pWindow) override;

private:
    // The render thread has synchronised a frame, starts drawing it, or has swapped it.
    void OnSynchronized();
    void OnDrawing();
    void OnSwapped();
    // How long the render thread stays busy with the frame it has (0: it is free), and whether it
    // draws it (then until its swap, at most the fallback).
    int BusyMs(bool &fDrawing) const;
    // The window asks for the frame it held back.
    void AskAgain();

    QTimer m_fallback;
    int m_nFallbackMs = 50;
    // A screen refresh, in nanoseconds.
    qint64 m_nRefreshNs = 16666667;
    // When the render thread synchronised the frame it has (steady clock; 0: none).
    std::atomic<qint64> m_nSynchronizedNs{0};
    std::atomic<bool> m_fDrawing{false};
    std::atomic<bool> m_fHeld{false};
    int m_nHeld = 0;
    int m_nFallbacks = 0;
    // Whether the request held back waits for a swap (else for the end of a refresh).
    bool m_fWaitsForSwap = false;
    bool m_fPacing = false;
    std::atomic<bool> m_fPacingSeen{false};
};
