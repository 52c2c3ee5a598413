#include "core/BackgroundPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace Orvo {
namespace Utils {

namespace {

// Runs while the application object goes, before it clears its instance pointer: a task that still
// runs may read the application object (the maintenance tool's check looks up the program's folder),
// and none may run on into the destruction of the statics it uses (the serial port list's provider).
void WaitForBackgroundWork()
{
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

} // namespace Utils
} // namespace Orvo
