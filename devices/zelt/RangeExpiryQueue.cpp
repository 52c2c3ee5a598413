#include "devices/zelt/RangeExpiryQueue.h"

#include "core/SteadyClock.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <limits>

namespace Orvo {
namespace Zelt {

int64_t RangeExpiryQueue::NowNs()
{
    return Utils::SteadyNs();
}

RangeExpiryQueue::RangeExpiryQueue() : m_pTimer(new QTimer(this))
{
    m_pTimer->setSingleShot(true);
    m_pTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pTimer, &QTimer::timeout, this, &RangeExpiryQueue::OnTimeout);
}

RangeExpiryQueue::~RangeExpiryQueue()
{
    // The entries outlive a queue only when their transmitters go after it: they are let go unqueued.
    for (auto &[nDeadline, pEntry] : m_entries)
        pEntry->m_fScheduled = false;
}

void RangeExpiryQueue::Schedule(Entry &entry, int64_t nDeadlineNs)
{
    const bool fWasFirst = entry.m_fScheduled && entry.m_it == m_entries.begin();
    if (entry.m_fScheduled)
        m_entries.erase(entry.m_it);
    entry.m_it = m_entries.emplace(nDeadlineNs, &entry);
    entry.m_fScheduled = true;
    // Only a new first entry, or a first one moved, changes what the timer waits for.
    if (fWasFirst || entry.m_it == m_entries.begin())
        Arm();
}

void RangeExpiryQueue::Cancel(Entry &entry)
{
    if (!entry.m_fScheduled)
        return;
    const bool fWasFirst = entry.m_it == m_entries.begin();
    m_entries.erase(entry.m_it);
    entry.m_fScheduled = false;
    if (fWasFirst)
        Arm();
}

void RangeExpiryQueue::OnTimeout()
{
    const int64_t nNow = NowNs();
    // A callback may schedule its entry again, always later than now, or cancel others.
    while (!m_entries.empty() && m_entries.begin()->first <= nNow) {
        Entry *pEntry = m_entries.begin()->second;
        m_entries.erase(m_entries.begin());
        pEntry->m_fScheduled = false;
        pEntry->m_fnExpired();
    }
    Arm();
}

void RangeExpiryQueue::Arm()
{
    if (m_entries.empty()) {
        m_pTimer->stop();
        return;
    }
    // The thread's event loop has gone (transmitters let go after the application, at exit): nothing
    // could fire any more, and a timer cannot be started there.
    if (!QAbstractEventDispatcher::instance(thread()))
        return;
    const int64_t nRestNs = m_entries.begin()->first - NowNs();
    // Rounded up: a timer of whole milliseconds never fires before the deadline.
    const int64_t nRestMs = nRestNs <= 0 ? 0 : (nRestNs + 999999) / 1000000;
    m_pTimer->start(int(std::min<int64_t>(nRestMs, std::numeric_limits<int>::max())));
}

} // namespace Zelt
} // namespace Orvo
