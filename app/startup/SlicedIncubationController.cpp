#include "app/startup/SlicedIncubationController.h"

#include <QElapsedTimer>
#include <QQmlEngine>

#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>

#include <algorithm>

namespace Orvo {

namespace {

// The memory manager's rules (Qt 6.4): an allocation that finds no free slot collects when the heap
// holds more than 16 chunks and more than twice the slots used after the last collection; any
// allocation collects once the memory that the heap's items hold outside it (a text's characters)
// passes its limit, which the collection then doubles while that memory fills more than three
// quarters of it, or halves (down to 128 KiB) while it fills less than a quarter.
constexpr std::size_t s_nMinSlotsToCollect = QV4::Chunk::AvailableSlots * 16;
constexpr std::size_t s_nOverallocationPercent = 200;
constexpr std::size_t s_nMinUnmanagedLimit = 128 * 1024;

// A collection is near when a slice of half again the recent ones' largest allocation would reach
// it, and at least one chunk's slots or 64 KiB outside the heap.
constexpr std::size_t s_nMinSlotsClear = QV4::Chunk::AvailableSlots;
constexpr std::size_t s_nMinUnmanagedClear = 64 * 1024;

QV4::MemoryManager *MemoryOf(QQmlEngine *pEngine)
{
    QV4::ExecutionEngine *pV4 = pEngine ? pEngine->handle() : nullptr;
    return pV4 ? pV4->memoryManager : nullptr;
}

std::size_t TotalSlots(const QV4::MemoryManager &memory)
{
    return memory.blockAllocator.totalSlots() + memory.icAllocator.totalSlots();
}

std::size_t UsedSlots(const QV4::MemoryManager &memory)
{
    return memory.blockAllocator.usedMem() / QV4::Chunk::SlotSize + memory.icAllocator.usedMem() / QV4::Chunk::SlotSize;
}

} // namespace

SlicedIncubationController::SlicedIncubationController()
{
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_pause, &QTimer::timeout, &m_pause, [this]() { Step(); });
}

void SlicedIncubationController::incubatingObjectCountChanged(int nIncubatingObjectCount)
{
    if (nIncubatingObjectCount > 0 && !m_pause.isActive())
        m_pause.start(0);
}

void SlicedIncubationController::Step()
{
    // Never twice in a row: a collection that freed too little for the margin leaves it to the slice.
    const Near_e near = m_fCollectedBefore ? Near_e::None : CollectionNear();
    QElapsedTimer timer;
    timer.start();
    if (near != Near_e::None) {
        Collect(near);
        m_fCollectedBefore = true;
        m_longestCollectionMs = std::max(m_longestCollectionMs, double(timer.nsecsElapsed()) / 1e6);
    } else {
        Slice();
        m_fCollectedBefore = false;
        m_longestSliceMs = std::max(m_longestSliceMs, double(timer.nsecsElapsed()) / 1e6);
    }
    if (incubatingObjectCount() > 0)
        m_pause.start(PauseMs);
}

SlicedIncubationController::Near_e SlicedIncubationController::CollectionNear() const
{
    const QV4::MemoryManager *pMemory = MemoryOf(engine());
    if (!pMemory || pMemory->gcBlocked)
        return Near_e::None;
    const Allocation largest = Largest();
    const std::size_t nSlotsClear = std::max(s_nMinSlotsClear, largest.nSlots * 3 / 2);
    const std::size_t nUnmanagedClear = std::max(s_nMinUnmanagedClear, largest.nUnmanaged * 3 / 2);
    if (pMemory->unmanagedHeapSize + nUnmanagedClear > pMemory->unmanagedHeapSizeGCLimit)
        return Near_e::ByUnmanaged;
    // An allocation past the free slots takes a new chunk until the heap holds enough to collect,
    // and then collects.
    const std::size_t nAfter = UsedSlots(*pMemory) + nSlotsClear;
    const std::size_t nToCollect =
        std::max({TotalSlots(*pMemory), pMemory->usedSlotsAfterLastFullSweep * s_nOverallocationPercent / 100,
                  s_nMinSlotsToCollect});
    return nAfter > nToCollect ? Near_e::BySlots : Near_e::None;
}

void SlicedIncubationController::Collect(Near_e near)
{
    QV4::MemoryManager *pMemory = MemoryOf(engine());
    pMemory->runGC();
    ++m_nCollectionsBefore;
    if (near != Near_e::ByUnmanaged)
        return;
    // The limit as the memory manager sets it after a collection that the limit started.
    const std::size_t nUsed = pMemory->unmanagedHeapSize;
    std::size_t &nLimit = pMemory->unmanagedHeapSizeGCLimit;
    if (3 * nLimit <= 4 * nUsed)
        nLimit = std::max(nLimit, nUsed) * 2;
    else if (nUsed * 4 <= nLimit)
        nLimit = std::max(s_nMinUnmanagedLimit, nLimit / 2);
}

void SlicedIncubationController::Slice()
{
    const QV4::MemoryManager *pMemory = MemoryOf(engine());
    if (!pMemory) {
        incubateFor(SliceMs);
        return;
    }
    const std::size_t nUsedBefore = UsedSlots(*pMemory);
    const std::size_t nSweptBefore = pMemory->usedSlotsAfterLastFullSweep;
    const std::size_t nUnmanagedBefore = pMemory->unmanagedHeapSize;
    incubateFor(SliceMs);
    const std::size_t nUsed = UsedSlots(*pMemory);

    const Allocation largest = Largest();
    Allocation &allocation = m_recent[m_nNextRecent];
    m_nNextRecent = (m_nNextRecent + 1) % m_recent.size();
    if (pMemory->usedSlotsAfterLastFullSweep == nSweptBefore && nUsed >= nUsedBefore) {
        allocation.nSlots = nUsed - nUsedBefore;
        allocation.nUnmanaged =
            pMemory->unmanagedHeapSize > nUnmanagedBefore ? pMemory->unmanagedHeapSize - nUnmanagedBefore : 0;
        return;
    }
    // Collected within: what the slice made is unknown; the recent largest allocations stay.
    ++m_nCollectionsWithin;
    allocation = largest;
}

SlicedIncubationController::Allocation SlicedIncubationController::Largest() const
{
    Allocation largest;
    for (const Allocation &allocation : m_recent) {
        largest.nSlots = std::max(largest.nSlots, allocation.nSlots);
        largest.nUnmanaged = std::max(largest.nUnmanaged, allocation.nUnmanaged);
    }
    return largest;
}

} // namespace Orvo
