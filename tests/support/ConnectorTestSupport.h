#pragma once

// Helpers shared by the connector tests: a log capture and waits on the event loop.

#include "tests/support/MessageCatcher.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtGlobal>

#include <functional>

namespace ConnectorTest {

// Collects every message logged while it lives and passes them on to the test log.
class LogCapture : public TestSupport::MessageCatcher
{
public:
    LogCapture() : MessageCatcher(PassOn::Everything) {}
};

// Runs the event loop until the predicate holds or the time is up; the predicate's last result.
inline bool WaitFor(const std::function<bool()> &predicate, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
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

// Runs the event loop for that long.
inline void Spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
