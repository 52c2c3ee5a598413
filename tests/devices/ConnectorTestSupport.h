#pragma once

// Helpers shared by the connector tests: a log capture and waits on the event loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace ConnectorTest {

// Collects every message logged while it lives (and passes them on to the previous handler).
class LogCapture
{
public:
    LogCapture()
    {
        Instance() = this;
        m_previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        Instance() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList Messages() const
    {
        QMutexLocker locker(&m_lock);
        return m_messages;
    }
    // How many messages contain every one of the texts.
    int Count(const QStringList &texts) const
    {
        int count = 0;
        const QStringList messages = Messages();
        for (const QString &message : messages) {
            bool fAll = true;
            for (const QString &text : texts)
                fAll = fAll && message.contains(text);
            count += fAll ? 1 : 0;
        }
        return count;
    }
    bool Contains(const QStringList &texts) const { return Count(texts) > 0; }
    void Clear()
    {
        QMutexLocker locker(&m_lock);
        m_messages.clear();
    }

private:
    static LogCapture *&Instance()
    {
        static LogCapture *pInstance = nullptr;
        return pInstance;
    }
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *pSelf = Instance();
        if (!pSelf)
            return;
        {
            QMutexLocker locker(&pSelf->m_lock);
            pSelf->m_messages.append(message);
        }
        if (pSelf->m_previous)
            pSelf->m_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_lock;
    QStringList m_messages;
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
