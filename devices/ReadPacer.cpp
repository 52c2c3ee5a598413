#include "devices/ReadPacer.h"

#include "devices/TcpSocketConnector.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

#include <utility>

namespace Orvo {

ReadPacer::ReadPacer(int tickMs)
    : m_pThread(QThread::currentThread()),
      m_tickMs(tickMs > 0 ? tickMs : sDefaultTickMs),
      m_pTimer(std::make_unique<QTimer>())
{
    m_pTimer->setInterval(m_tickMs);
    m_pTimer->setTimerType(Qt::CoarseTimer);
    QObject::connect(m_pTimer.get(), &QTimer::timeout, m_pTimer.get(), [this]() { Tick(); });
    // The thread's timers end with its event loop: the tick ends there too, on that thread, while the
    // timer can still be stopped.
    QObject::connect(
        m_pThread, &QThread::finished, m_pTimer.get(), [this]() { ReleaseAll(); }, Qt::DirectConnection);
}

ReadPacer::~ReadPacer()
{
    ReleaseAll();
}

QThread *ReadPacer::GetThread() const
{
    return m_pThread;
}

int ReadPacer::GetTickMs() const
{
    return m_tickMs;
}

bool ReadPacer::Add(TcpSocketConnector *pConnector)
{
    if (!pConnector || QThread::currentThread() != m_pThread || pConnector->thread() != m_pThread
        || !QAbstractEventDispatcher::instance())
        return false;
    if (!m_connectors.contains(pConnector))
        m_connectors.append(pConnector);
    if (!m_pTimer->isActive())
        m_pTimer->start();
    return true;
}

void ReadPacer::Remove(TcpSocketConnector *pConnector)
{
    m_connectors.removeAll(pConnector);
    if (m_connectors.isEmpty() && m_pTimer->isActive())
        m_pTimer->stop();
}

int ReadPacer::GetConnectorCount() const
{
    return int(m_connectors.size());
}

bool ReadPacer::IsTicking() const
{
    return m_pTimer->isActive();
}

void ReadPacer::Tick()
{
    // A handler may close, destroy or add any connector meanwhile; the ones that left are skipped.
    const QList<TcpSocketConnector *> connectors = m_connectors;
    for (TcpSocketConnector *pConnector : connectors) {
        if (m_connectors.contains(pConnector))
            pConnector->ReadPacedTick();
    }
}

void ReadPacer::ReleaseAll()
{
    if (m_pTimer->isActive())
        m_pTimer->stop();
    const QList<TcpSocketConnector *> connectors = std::exchange(m_connectors, {});
    for (TcpSocketConnector *pConnector : connectors)
        pConnector->LeftByTick();
}

} // namespace Orvo
