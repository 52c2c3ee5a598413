#pragma once

// The pieces the measured runs share to tell what a thread's work consists of: the kind an event is
// filed under, the kinds of the probe interval with the most CPU time of the thread (kept apart from
// the interval in progress), the kinds sorted for printing, and a percentile of a list of figures.
// Plain values and functions owned by their caller, used on the thread that records; nothing here
// fails (an empty list has a percentile of 0).

#include <QByteArray>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace BenchSupport {

// The kind of an event: its type and the receiver's class (with its object name), and the classes
// of up to three objects above the receiver, which tell whose a timer or a socket notifier is.
inline QByteArray EventKindOf(const QObject *pReceiver, const QEvent *pEvent)
{
    QByteArray kind = QMetaEnum::fromType<QEvent::Type>().valueToKey(pEvent->type());
    if (kind.isEmpty())
        kind = QByteArray::number(int(pEvent->type()));
    kind += ' ';
    kind += pReceiver->metaObject()->className();
    if (!pReceiver->objectName().isEmpty())
        kind += " \"" + pReceiver->objectName().toUtf8() + '"';
    const QObject *pParent = pReceiver->parent();
    for (int n = 0; n < 3 && pParent; ++n, pParent = pParent->parent()) {
        kind += " < ";
        kind += pParent->metaObject()->className();
    }
    return kind;
}

// The kinds recorded in the current interval of a lateness probe, and those of the interval with the
// most CPU time of the thread so far. Kind_t is the recorder's own figures of a kind.
template <typename Kind_t> class LongestStretch
{
public:
    using Kinds_t = std::map<QByteArray, Kind_t>;

    void Clear()
    {
        m_stretch.clear();
        m_longest.clear();
        m_longestMs = 0;
    }
    // The kinds of the interval in progress, to be added to.
    Kinds_t &Current() { return m_stretch; }
    // The probe fired after busyMs of the thread's CPU time since it fired before: the interval in
    // progress ends, and is kept if it was the longest.
    void Interval(double busyMs)
    {
        if (busyMs > m_longestMs) {
            m_longestMs = busyMs;
            m_longest = m_stretch;
        }
        m_stretch.clear();
    }

    const Kinds_t &Longest() const { return m_longest; }
    double LongestMs() const { return m_longestMs; }

private:
    Kinds_t m_stretch;
    Kinds_t m_longest;
    double m_longestMs = 0;
};

// The kinds in the order fBefore(a, b) gives (the first to print first).
template <typename Kind_t, typename Before_t>
std::vector<std::pair<QByteArray, Kind_t>> SortedKinds(const std::map<QByteArray, Kind_t> &kinds, Before_t fBefore)
{
    std::vector<std::pair<QByteArray, Kind_t>> sorted(kinds.begin(), kinds.end());
    std::sort(sorted.begin(), sorted.end(),
              [&fBefore](const auto &a, const auto &b) { return fBefore(a.second, b.second); });
    return sorted;
}

// The value below which the given fraction of the values lie (the largest for 1); 0 for none.
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[n];
}

} // namespace BenchSupport
