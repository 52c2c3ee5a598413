#pragma once

// The incubation controller of the program's QML engine: it builds the objects that the documents
// create asynchronously (a Loader with "asynchronous", an incubated component) in short slices of
// the GUI thread's time, at most SliceMs of incubation at a time with a pause of PauseMs after each
// slice, in which the thread handles its other events and the window's frames. Qt Quick's own
// controller of a window incubates 10 ms at a time, which with the rest of a frame's work holds
// the thread beyond a frame while a scene switch builds its strips; the engine keeps the one it
// was given before its first window, so RunSonavik sets this one first.
//
// Ownership: owned by its maker; the engine does not own it. Whichever of the two goes first
// detaches it from the other (Qt's QQmlIncubationController contract).
//
// Thread: the GUI thread only (the engine's thread).
//
// Failure: none of its own; an object that cannot be built reports through its incubator.

#include <QQmlIncubationController>
#include <QTimer>

namespace Orvo {

class SlicedIncubationController : public QQmlIncubationController
{
public:
    static constexpr int SliceMs = 4;
    static constexpr int PauseMs = 1;

    SlicedIncubationController();

protected:
    void incubatingObjectCountChanged(int nIncubatingObjectCount) override;

private:
    // One slice of incubation; the next one after the pause while objects are still incubating.
    void Slice();

    QTimer m_pause;
};

} // namespace Orvo
