#pragma once

// Helpers shared by the connector tests: a log capture and waits on the event loop.

#include "tests/support/MessageCatcher.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtGlobal>
#include <QThread>
#include <QTimer>

#include <functional>

namespace ConnectorTest {

// Collects every message logged while it lives and passes them on to the test log.
class LogCapture : public TestSupport::MessageCatcher
{
public:
    LogCapture() : MessageCatcher(PassOn::Everything) {}
};

// Runs the event loop until the predicate holds or the time is up; the predicate's last result.
// Between checks the thread sleeps in the event loop until an event comes, woken at least every
// nWaitTickMs so that a condition that another thread changes without an event is seen too; an idle
// wait costs no CPU.
constexpr int nWaitTickMs = 5;

inline bool WaitFor(const std::function<bool()> &predicate, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    if (predicate())
        return true;
    if (!QAbstractEventDispatcher::instance()) {
        // A thread without an event loop: nothing to run, only to wait.
        while (!deadline.hasExpired()) {
            QThread::msleep(nWaitTickMs);
            if (predicate())
                return true;
        }
        return predicate();
    }
    QTimer tick;
    tick.start(nWaitTickMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Then everything else that is ready by now, as a busy wait would have handled it before its
        // next check (a datagram's copy on a second interface, a reply right behind the first).
        QCoreApplication::processEvents(QEventLoop::AllEvents, nWaitTickMs);
        if (predicate())
            return true;
    }
    return predicate();
}

// Reads with read (a connector's read call, filling the chunk it is given) while the event loop runs,
// until at least size bytes have come into received or the time is up; whether they came.
inline bool ReadAtLeast(const std::function<bool(QByteArray &)> &read, qsizetype size, QByteArray &received,
                        int timeoutMs = 5000)
{
    return WaitFor(
        [&]() {
            QByteArray chunk;
            if (read(chunk))
                received += chunk;
            return received.size() >= size;
        },
        timeoutMs);
}

// Runs the event loop for that long (waiting for events, not spinning).
inline void Spin(int ms)
{
    WaitFor([]() { return false; }, ms);
}

inline bool InNetworkNamespace()
{
    return qgetenv("SONAVIK_IN_NETNS") == "1";
}

} // namespace ConnectorTest

#define CONNECTOR_TEST_REQUIRE_NETNS()                                                                                 \
    do {                                                                                                               \
        if (!ConnectorTest::InNetworkNamespace())                                                                      \
            QSKIP("needs the private test network (scripts/netns-run)");                                               \
    } while (false)
