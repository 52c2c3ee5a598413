/*
 * Keeps one process-wide listing of the interfaces behind a mutex and renews it on demand inside
 * Get. Replacing the provider or the clock only marks the listing as stale, so the next Get does
 * the actual work with the new function.
 */
#include "devices/NetworkInterfaceList.h"

#include "core/SteadyClock.h"
#include "core/Utils.h"

#include <mutex>

namespace Orvo {

namespace {

struct State_t
{
    std::mutex lock;
    NetworkInterfaceList::Provider_t provider;
    NetworkInterfaceList::Clock_t clock;
    NetworkInterfaceList::List_t list;
    qint64 nListedMs = 0;
    bool fListed = false;
};

State_t &State()
{
    // A function-local static is built at first use, and C++ makes that safe when several threads
    // arrive together.
    static State_t state;
    return state;
}

} // namespace

NetworkInterfaceList::List_t NetworkInterfaceList::Get()
{
    State_t &state = State();
    // Held while the clock and provider run, so neither may call back into this class: the mutex
    // is not recursive.
    const std::lock_guard locker(state.lock);
    const qint64 nNowMs = state.clock ? state.clock() : Utils::SteadyMs();
    // Listed at 5000 ms, the list is reused at 5999 and renewed at 6000. A clock that reads less
    // than 5000 also renews it, or the list could outlive its age limit.
    if (!state.fListed || nNowMs - state.nListedMs >= s_nMaxAgeMs || nNowMs < state.nListedMs) {
        state.list = state.provider ? state.provider() : Utils::GetNetworkInterfaces();
        state.nListedMs = nNowMs;
        state.fListed = true;
    }
    // The returned copy is made before the lock is released, so later renewals don't change it.
    return state.list;
}

void NetworkInterfaceList::SetProvider(const Provider_t &provider)
{
    State_t &state = State();
    const std::lock_guard locker(state.lock);
    state.provider = provider;
    state.fListed = false;
}

void NetworkInterfaceList::SetClock(const Clock_t &clock)
{
    State_t &state = State();
    const std::lock_guard locker(state.lock);
    state.clock = clock;
    state.fListed = false;
}

} // namespace Orvo
