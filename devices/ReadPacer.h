#pragma once

#include <QList>

#include <memory>

class QThread;
class QTimer;

namespace Orvo {

class TcpSocketConnector;

// The read tick of paced TCP connectors (TcpSocketConnector::SetPacedReading): one coarse timer that
// fires every GetTickMs() while any connector is on it, and at each firing lets every connector on it
// take what the kernel holds for it. So a thread with many busy streams wakes at the tick rate, not
// once per arrival.
//
// Ownership: one owner holds the pacer by shared pointer (a device controller holds one for all its
// connectors) and makes and destroys it on its own thread; connectors keep only a weak reference. The
// timer is the pacer's own (no QObject parent) and is made and destroyed with it.
//
// Threads: the pacer belongs to the thread that made it for its whole life, and everything but
// GetThread and GetTickMs is called on that thread only. It ticks only connectors of that thread: a
// connector on another thread, or one whose thread has no event loop, is refused and reads as usual.
// It knows the connectors on its tick by plain pointer, so a connector leaves the tick before it is
// destroyed or moved to another thread; when the pacer goes first, or its thread finishes (and with
// it the thread's timers), it stops its timer and hands every connector on the tick back to ordinary
// reading, so that neither the timer nor a connector is left waiting for the other.
//
// Failure: a refusal of Add is the only one; the connector then reads without the tick.
class ReadPacer
{
public:
    // A tick well inside a meter's frame: a reading reaches its listeners at most two ticks late.
    static constexpr int sDefaultTickMs = 15;

    // A tick of tickMs (sDefaultTickMs when not positive) on the calling thread.
    explicit ReadPacer(int tickMs = sDefaultTickMs);
    ~ReadPacer();

    ReadPacer(const ReadPacer &) = delete;
    ReadPacer &operator=(const ReadPacer &) = delete;

    // The thread the pacer was made on (callable on any thread).
    QThread *GetThread() const;
    int GetTickMs() const;

    // Puts the connector on the tick and starts the timer; false when called off the pacer's thread,
    // when the connector lives on another thread, or when the thread has no event loop.
    bool Add(TcpSocketConnector *pConnector);
    // Takes the connector off the tick; the timer stops with the last one.
    void Remove(TcpSocketConnector *pConnector);

    int GetConnectorCount() const;
    bool IsTicking() const;

private:
    void Tick();
    // Stops the timer and hands every connector on the tick back to ordinary reading.
    void ReleaseAll();

    QThread *const m_pThread;
    const int m_tickMs;
    const std::unique_ptr<QTimer> m_pTimer;
    QList<TcpSocketConnector *> m_connectors;
};

} // namespace Orvo
