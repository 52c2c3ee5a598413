#pragma once

// The incubation controller of the program's QML engine: it builds the objects that the documents
// create asynchronously (a Loader with "asynchronous", an incubated component) in short slices of
// the GUI thread's time, at most SliceMs of incubation at a time with a pause of PauseMs after each
// slice, in which the thread handles its other events and the window's frames. Qt Quick's own
// controller of a window incubates 10 ms at a time, which with the rest of a frame's work holds
// the thread beyond a frame while a scene switch builds its strips; the engine keeps the one it
// was given before its first window, so RunSonavik sets this one first.
//
// Garbage collection: Qt 6.4's collector stops the thread for the whole heap (some 10 ms with a
// grid of strips), and it is the objects that the slices make that most often start it, in the
// middle of a slice, which then holds the thread for both. So before each slice the controller
// reads the JavaScript heap (through the engine's private API) and, when the memory manager's own
// rules would collect within as much allocation as the recent slices made, it collects first, as
// a step of its own, and starts the slice a pause later. A collection still comes within a slice
// when the slice makes more than the recent ones did.
//
// Ownership: owned by its maker; the engine does not own it. Whichever of the two goes first
// detaches it from the other (Qt's QQmlIncubationController contract).
//
// Thread: the GUI thread only (the engine's thread).
//
// Failure: none of its own; an object that cannot be built reports through its incubator.

#include <QQmlIncubationController>
#include <QTimer>

#include <array>
#include <cstddef>

namespace Orvo {

class SlicedIncubationController : public QQmlIncubationController
{
public:
    static constexpr int SliceMs = 4;
    static constexpr int PauseMs = 1;

    SlicedIncubationController();

    // Since the start: the collections run before a slice, and those that came within one.
    int CollectionsBeforeSlices() const { return m_nCollectionsBefore; }
    int CollectionsInSlices() const { return m_nCollectionsWithin; }
    // The longest of the collections run before a slice and the longest slice (with any collection
    // within it), wall time in milliseconds since the start or the last ResetLongest, for the
    // benchmarks.
    double LongestCollectionMs() const { return m_longestCollectionMs; }
    double LongestSliceMs() const { return m_longestSliceMs; }
    void ResetLongest()
    {
        m_longestCollectionMs = 0;
        m_longestSliceMs = 0;
    }

protected:
    void incubatingObjectCountChanged(int nIncubatingObjectCount) override;

private:
    // What a slice allocated on the heap: slots, and bytes held outside the heap.
    struct Allocation
    {
        std::size_t nSlots = 0;
        std::size_t nUnmanaged = 0;
    };

    // Which of the memory manager's limits a collection is near.
    enum class Near_e
    {
        None,
        ByUnmanaged,
        BySlots
    };

    // A collection before the slice when one is near, else one slice of incubation; the next step
    // after the pause while objects are still incubating.
    void Step();
    Near_e CollectionNear() const;
    Allocation Largest() const;
    void Collect(Near_e near);
    void Slice();

    QTimer m_pause;
    // The allocations of the last slices, the largest of which a collection must be clear of.
    std::array<Allocation, 8> m_recent{};
    std::size_t m_nNextRecent = 0;
    bool m_fCollectedBefore = false;
    int m_nCollectionsBefore = 0;
    int m_nCollectionsWithin = 0;
    double m_longestCollectionMs = 0;
    double m_longestSliceMs = 0;
};

} // namespace Orvo
