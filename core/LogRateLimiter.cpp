/*
 * Decides per key whether a complaint is logged now, and counts the ones held back. The log
 * methods go through AdmitParts to the timed Admit, which does its work under the lock; the line
 * itself is written after the lock is released.
 */
#include "core/LogRateLimiter.h"
#include "core/Utils.h"

namespace Orvo {
namespace Utils {

LogRateLimiter::LogRateLimiter(std::chrono::milliseconds interval) : m_interval(interval) {}

bool LogRateLimiter::Admit(const QString &sKey, quint64 &nDropped)
{
    return Admit(sKey, Clock::now(), nDropped);
}

bool LogRateLimiter::Admit(const QString &sKey, Clock::time_point now, quint64 &nDropped)
{
    const std::lock_guard locker(m_lock);
    auto it = m_keys.find(sKey);
    if (it == m_keys.end()) {
        if (m_keys.size() >= s_nMaxKeys) {
            m_keys.removeIf([&](const QHash<QString, Key_t>::iterator &key) {
                return now - key.value().lastAdmitted >= m_interval;
            });
            if (m_keys.size() >= s_nMaxKeys)
                m_keys.clear();
        }
        m_keys.insert(sKey, Key_t{now, 0});
        nDropped = 0;
        return true;
    }
    // With an interval of 60 s and an admission at 0 s, complaints at 10 s and 59 s are dropped
    // and one at 60 s is admitted with nDropped 2. A dropped one leaves lastAdmitted alone, so a
    // steady flood still gets its line per interval.
    if (now - it->lastAdmitted < m_interval) {
        ++it->nDropped;
        return false;
    }
    nDropped = it->nDropped;
    it->nDropped = 0;
    it->lastAdmitted = now;
    return true;
}

QString LogRateLimiter::DroppedNote(quint64 nDropped)
{
    if (nDropped == 0)
        return QString();
    return QStringLiteral("%1 more like it not logged").arg(nDropped);
}

bool LogRateLimiter::AdmitParts(QStringList &parts)
{
    if (parts.isEmpty())
        return false;
    quint64 nDropped = 0;
    if (!Admit(parts.first(), nDropped))
        return false;
    if (nDropped != 0)
        parts.append(DroppedNote(nDropped));
    return true;
}

void LogRateLimiter::LogDebug(QStringList parts)
{
    if (AdmitParts(parts))
        Utils::LogDebug(parts);
}

void LogRateLimiter::LogWarning(QStringList parts)
{
    if (AdmitParts(parts))
        Utils::LogWarning(parts);
}

} // namespace Utils
} // namespace Orvo
