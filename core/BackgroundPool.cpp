#include "core/BackgroundPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace Orvo {
namespace Utils {

namespace {

std::atomic<bool> &StopFlag()
{
    static std::atomic<bool> fStop{false};
    return fStop;
}

// Runs while the application object goes, before it clears its instance pointer: a task that still
// runs may read the application object (the maintenance tool's check looks up the program's folder),
// and none may run on into the destruction of the statics it uses (the serial port list's provider).
// The flag first: a task that waits for a process gives up within its slice instead of waiting out
// its whole time-out.
void WaitForBackgroundWork()
{
    StopFlag().store(true);
    BackgroundPool().waitForDone();
}

} // namespace

QThreadPool &BackgroundPool()
{
    static QThreadPool pool;
    // Registered once, with the pool: the program and each test have one application object.
    static const bool fRegistered = [] {
        qAddPostRoutine(&WaitForBackgroundWork);
        return true;
    }();
    Q_UNUSED(fRegistered);
    return pool;
}

const std::atomic<bool> &BackgroundStopRequested()
{
    return StopFlag();
}

} // namespace Utils
} // namespace Orvo
