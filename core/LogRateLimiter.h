#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>

namespace Orvo {
namespace Utils {

// Keeps a flood of one complaint from flooding the log: a peer that sends malformed datagrams or
// reports as fast as the link carries them would otherwise write (and flush) one log line each. The
// first complaint of a key (a sender, or a sender and a kind of fault) is admitted, then at most one
// per interval (a minute unless given otherwise); an admitted complaint reports how many of its key
// were dropped since the one before it, for the log line to say so.
//
// Ownership: a plain member of whoever logs (a device, a connector); not copyable. Thread: every
// operation takes the limiter's own lock, so one limiter may serve any thread. Failure: none. The
// keys tracked are bounded (s_nMaxKeys): when a new key finds the table full, the keys whose interval
// has run out are forgotten, and when none has, all are, so that their next complaints count as
// first ones again; a peer that invents senders cannot make the table grow without bound.
class LogRateLimiter
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds s_defaultInterval{60 * 1000};
    static constexpr int s_nMaxKeys = 1024;

    explicit LogRateLimiter(std::chrono::milliseconds interval = s_defaultInterval);
    LogRateLimiter(const LogRateLimiter &) = delete;
    LogRateLimiter &operator=(const LogRateLimiter &) = delete;

    // Whether a complaint of sKey is to be logged now. When it is, nDropped is the number of
    // complaints of that key that were not admitted since the last one that was (0 for a first one).
    bool Admit(const QString &sKey, quint64 &nDropped);
    // The same at a given time, for the tests of the limiter itself.
    bool Admit(const QString &sKey, Clock::time_point now, quint64 &nDropped);

    // The part an admitted line carries after dropped ones ("12 more like it not logged"); empty for 0.
    static QString DroppedNote(quint64 nDropped);

    // A complaint logged as Utils::LogDebug or Utils::LogWarning would (the parts joined), keyed by its
    // first part, when that key is admitted; an admitted line after dropped ones ends with the note.
    // Empty parts log nothing.
    void LogDebug(QStringList parts);
    void LogWarning(QStringList parts);

private:
    // Admit by the first part; appends the dropped note to an admitted complaint.
    bool AdmitParts(QStringList &parts);

    struct Key_t
    {
        Clock::time_point lastAdmitted;
        quint64 nDropped = 0;
    };

    const std::chrono::milliseconds m_interval;
    std::mutex m_lock;
    QHash<QString, Key_t> m_keys;
};

} // namespace Utils
} // namespace Orvo
