#pragma once

#include <QObject>
#include <QSharedPointer>

#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace Orvo {
namespace Zelt {

// The times at which the range flags of many transmitters fall, on one timer: each transmitter has an
// entry, scheduled for a deadline on the steady clock; the queue keeps the entries in deadline order
// and arms its one single-shot timer (whole milliseconds, rounded up, so that it never fires early)
// for the earliest. When it fires, every entry that is due leaves the queue and its callback runs in
// deadline order; a callback may schedule its entry again. A transmitter controller shares one queue
// among all its transmitters, so that hundreds of them cost one timer of the event loop instead of
// one each.
//
// Ownership: held by shared pointer (the controller and each transmitter that uses it); an entry
// belongs to its transmitter, which cancels it before it goes. Thread: the queue and its timer live
// on the thread that made it, and every call is made there (the controller's thread, where the
// transmitters take their heartbeats). Failure: none; an entry scheduled twice is moved to the later
// call's deadline. On a thread without an event loop (left at exit) entries are kept but never fire.
class RangeExpiryQueue : public QObject
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<RangeExpiryQueue>;

    // The time on the steady clock that deadlines count on, in nanoseconds.
    static int64_t NowNs();

    class Entry
    {
    public:
        explicit Entry(std::function<void()> fnExpired) : m_fnExpired(std::move(fnExpired)) {}
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;
        bool IsScheduled() const { return m_fScheduled; }

    private:
        friend class RangeExpiryQueue;
        std::function<void()> m_fnExpired;
        bool m_fScheduled = false;
        std::multimap<int64_t, Entry *>::iterator m_it;
    };

    RangeExpiryQueue();
    ~RangeExpiryQueue() override;

    // Queues the entry for the deadline (NowNs() based).
    void Schedule(Entry &entry, int64_t nDeadlineNs);
    // Takes the entry out of the queue; nothing when it is not queued.
    void Cancel(Entry &entry);
    // How many entries are queued.
    int Size() const { return int(m_entries.size()); }

private:
    void OnTimeout();
    // Arms the timer for the earliest deadline, or stops it when nothing is queued.
    void Arm();

    std::multimap<int64_t, Entry *> m_entries;
    // A QObject child of the queue.
    QTimer *const m_pTimer;
};

} // namespace Zelt
} // namespace Orvo
