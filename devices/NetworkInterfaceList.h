#pragma once

#include <QList>
#include <QNetworkInterface>

#include <functional>

namespace Orvo {

// The machine's network interfaces but loop-back (Utils::GetNetworkInterfaces) as the connectors and
// scanners send and join on them, listed at most once in s_nMaxAgeMs: a keep-alive pass writes a few
// datagrams to every receiver, and listing the interfaces for each of them (a query of the system's
// network configuration, a tenth of a millisecond or more) held the GUI thread for milliseconds. An
// interface that appears or goes is seen at most s_nMaxAgeMs later.
//
// Thread-safe: any thread may list, several at once; the listing runs under a lock, on the thread
// that finds the last one too old. The provider and the clock are replaceable for tests (an empty
// function restores the default); replacing either forgets the last listing. Never fails: a
// provider that lists nothing gives an empty list.
class NetworkInterfaceList
{
public:
    using List_t = QList<QNetworkInterface>;
    using Provider_t = std::function<List_t()>;
    // Milliseconds of a steady clock.
    using Clock_t = std::function<qint64()>;

    static constexpr qint64 s_nMaxAgeMs = 1000;

    // The interfaces, listed anew when the last listing is s_nMaxAgeMs old or older.
    static List_t Get();
    static void SetProvider(const Provider_t &provider);
    static void SetClock(const Clock_t &clock);
};

} // namespace Orvo
