#pragma once

#include <QtGlobal>

#include <chrono>

namespace Orvo {
namespace Utils {

// Readings of the steady clock, for the times that a step of the wall clock must neither shorten nor
// stretch: deadlines, ages, intervals. They count from the clock's own epoch (the boot, on Linux), so
// only their differences mean anything. Any thread; no failure.
inline qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace Utils
} // namespace Orvo
