#pragma once

#include <atomic>

// The thread pool for the program's own work that may block for a while: listing the serial
// ports, running the maintenance tool. Qt's global pool is left to the raster paint engine, which
// hands parts of its fills to it and waits for them (the start-up keeps it to one thread): work of
// the program there would hold the painting of a frame up behind it.
//
// Ownership: one pool for the process, made at its first use, destroyed at process exit. When the
// application object goes, the pool first raises its stop flag and then waits for every task that
// still runs or waits to run, so that none outlives the application object or runs into the
// destruction of the statics; a task must therefore end on its own and never wait for the
// application's thread. A task that waits for something outside the program (a process it started)
// waits in short slices and gives up as soon as it finds the stop flag raised: a user who quits
// never waits for it. Thread: any thread may start tasks on it and read the flag. Failure: none of
// its own; a task's failure is the task's to report.

class QThreadPool;

namespace Orvo {
namespace Utils {

QThreadPool &BackgroundPool();

// The pool's stop flag: false while the application object lives; raised, once and for good, when
// it goes, just before the pool waits for its tasks. The program and each test have one
// application object.
const std::atomic<bool> &BackgroundStopRequested();

} // namespace Utils
} // namespace Orvo
