#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define SONAVIK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SONAVIK_THREAD_SANITIZER 1
#endif
#endif

#ifdef SONAVIK_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace Orvo {
namespace Utils {

// The one way the project hands work from one thread to another through Qt: a queued call, a
// posted event or a task started on a thread pool. Qt orders such a hand-off under its own locks,
// which the thread sanitizer does not see in a Qt that is not built with the sanitizer (the system's),
// so that all the poster wrote before the hand-off would look unordered against what the receiving
// thread reads of it. These helpers tell the sanitizer of that order (with the instrumented Qt of
// scripts/sanitize they repeat what it already sees) and compile to the plain hand-off, with no cost,
// in every other build.
//
// HandOffRelease is called on the posting thread after the last write to what is handed over and
// before the hand-off; HandOffAcquire on the receiving thread before the first read of it, with the
// same token (the address of the event or the task). PostToThread and HandOff wrap a functor so
// that both happen around it. Ownership of the functor and of what it captures passes to Qt as with
// QMetaObject::invokeMethod; a call Qt drops (its context deleted) destroys the functor unrun, on
// the thread that drops it. No failure of their own.

inline void HandOffRelease([[maybe_unused]] const void *pToken)
{
#ifdef SONAVIK_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(pToken));
#endif
}

inline void HandOffAcquire([[maybe_unused]] const void *pToken)
{
#ifdef SONAVIK_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(pToken));
#endif
}

#ifdef SONAVIK_THREAD_SANITIZER
// A functor moved to the heap before the release, so that none of what the receiver reads of it is
// written after: Qt's copies of the wrapper hold only the pointer, copied with atomic operations,
// and the last copy deletes the functor. Each copy is made on the posting thread inside memory that
// Qt allocates there and runs and frees on the receiving thread; the release at the end of each
// constructor and the acquires in the call and the destructor order those after the copy's writes.
template <typename Functor> class HandedOffFunctor
{
public:
    explicit HandedOffFunctor(Functor fn)
    {
        Shared *pShared = new Shared{{1}, std::move(fn)};
        HandOffRelease(pShared);
        m_pShared.store(pShared, std::memory_order_relaxed);
        HandOffRelease(this);
    }
    HandedOffFunctor(const HandedOffFunctor &other)
    {
        Shared *pShared = other.m_pShared.load(std::memory_order_relaxed);
        pShared->refs.fetch_add(1, std::memory_order_relaxed);
        m_pShared.store(pShared, std::memory_order_relaxed);
        HandOffRelease(this);
    }
    HandedOffFunctor &operator=(const HandedOffFunctor &) = delete;
    ~HandedOffFunctor()
    {
        HandOffAcquire(this);
        Shared *pShared = m_pShared.load(std::memory_order_relaxed);
        if (pShared->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        HandOffAcquire(pShared);
        delete pShared;
    }

    decltype(auto) operator()() const
    {
        HandOffAcquire(this);
        Shared *pShared = m_pShared.load(std::memory_order_relaxed);
        HandOffAcquire(pShared);
        // Qt counts its references to the copy it runs with its own atomics, so the last of them may
        // go on either thread: what the run wrote is released for the thread that destroys the
        // functor and the copy.
        const RunEnd end{pShared, this};
        return pShared->fn();
    }

private:
    struct RunEnd
    {
        const void *pShared;
        const void *pCopy;
        ~RunEnd()
        {
            HandOffRelease(pShared);
            HandOffRelease(pCopy);
        }
    };
    struct Shared
    {
        std::atomic<int> refs;
        Functor fn;
    };
    std::atomic<Shared *> m_pShared;
};
#endif

// The functor, ready to be handed to Qt for a run on another thread (a queued call, QtConcurrent).
template <typename Functor> auto HandOff(Functor &&fn)
{
#ifdef SONAVIK_THREAD_SANITIZER
    return HandedOffFunctor<std::decay_t<Functor>>(std::forward<Functor>(fn));
#else
    return std::decay_t<Functor>(std::forward<Functor>(fn));
#endif
}

// Queues fn to run on pContext's thread, as QMetaObject::invokeMethod with Qt::QueuedConnection
// does (dropped when pContext is deleted first). False when Qt refuses the call.
template <typename Functor> bool PostToThread(QObject *pContext, Functor &&fn)
{
    return QMetaObject::invokeMethod(pContext, HandOff(std::forward<Functor>(fn)), Qt::QueuedConnection);
}

} // namespace Utils
} // namespace Orvo
