#include "devices/TcpSocketConnector.h"

#include "core/Utils.h"
#include "devices/ReadPacer.h"
#include "devices/SocketIo.h"

#include <QEvent>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <utility>

namespace Orvo {

namespace {

using Item = TcpSocketConnector::Attributes::Item;

std::atomic<int> s_connectTimeoutMs{TcpSocketConnector::sConnectTimeoutMs};

} // namespace

TcpSocketConnector::TcpSocketConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Item::Protocol::sTcp), sId), m_pSocket(new QTcpSocket(this))
{
    BuildDefaultAttributes();
}

TcpSocketConnector::TcpSocketConnector(const Connector::Ptr_t &pOther)
    : Connector(SourceAttributes(pOther, Item::Protocol::sTcp)), m_pSocket(new QTcpSocket(this))
{
    WarnIfInUse(pOther);
    if (!pOther)
        BuildDefaultAttributes();
}

TcpSocketConnector::~TcpSocketConnector()
{
    // The socket aborts itself when it is destroyed; that must not reach this connector any more.
    QObject::disconnect(m_pSocket, nullptr, nullptr, nullptr);
    LeaveTick();
}

void TcpSocketConnector::SetPacedReading(const std::shared_ptr<ReadPacer> &pPacer)
{
    m_pPacer = pPacer;
    m_pPacerThread = pPacer ? pPacer->GetThread() : nullptr;
}

bool TcpSocketConnector::IsPacedReading() const
{
    return m_pPacerThread && !m_pPacer.expired();
}

bool TcpSocketConnector::CanGoOnTick() const
{
    // The thread is checked before the pacer is reached: its last reference is never dropped here
    // on a thread other than its own.
    return m_pPacerThread && thread() == m_pPacerThread && QThread::currentThread() == m_pPacerThread
           && !m_pPacer.expired();
}

void TcpSocketConnector::ArmForTick()
{
    // A full buffer of one byte stops the notification: the byte that fills it puts the connector on
    // the tick. Bytes already buffered would keep it full, unannounced, so they come first.
    m_pSocket->setReadBufferSize(CanGoOnTick() && m_pSocket->bytesAvailable() == 0 ? 1 : 0);
}

void TcpSocketConnector::LeaveTick()
{
    if (ReadPacer *pTick = std::exchange(m_pTick, nullptr))
        pTick->Remove(this);
    m_fHoldLastByte = false;
}

void TcpSocketConnector::LeftByTick()
{
    m_pTick = nullptr;
    m_fHoldLastByte = false;
    m_pSocket->setReadBufferSize(0);
    // What was held back goes out from the connector's event loop (none, if its thread has finished:
    // it stays in the socket for the next Read).
    if (m_pSocket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            this, [this]() { Resume(); }, Qt::QueuedConnection);
}

void TcpSocketConnector::Resume()
{
    if (m_pTick || !IsConnected())
        return;
    if (m_pSocket->bytesAvailable() > 0) {
        const QPointer<TcpSocketConnector> pSelf(this);
        emit IncomingData();
        if (!pSelf || m_pTick || !IsConnected())
            return;
    }
    ArmForTick();
}

bool TcpSocketConnector::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ThreadChange && m_pPacerThread) {
        // Sent on the old thread: the tick stays behind and the notification is on again; the queued
        // call goes with the connector and runs on its new thread.
        LeaveTick();
        m_pSocket->setReadBufferSize(0);
        QMetaObject::invokeMethod(
            this, [this]() { Resume(); }, Qt::QueuedConnection);
    }
    return Connector::event(pEvent);
}

void TcpSocketConnector::OnSocketReadyRead()
{
    if (!m_pPacerThread) {
        emit IncomingData();
        return;
    }
    if (m_fDraining || m_pTick)
        return;
    if (CanGoOnTick()) {
        const std::shared_ptr<ReadPacer> pPacer = m_pPacer.lock();
        if (pPacer && pPacer->Add(this)) {
            // With a read buffer of one byte the socket has taken one byte and stopped its
            // notification; the tick takes the rest.
            m_pTick = pPacer.get();
            m_fHoldLastByte = false;
            return;
        }
    }
    // No tick to go on: the socket reads as it would without pacing.
    m_pSocket->setReadBufferSize(0);
    emit IncomingData();
}

void TcpSocketConnector::ReadPacedTick()
{
    if (!IsConnected()) {
        LeaveTick();
        return;
    }
    const QPointer<TcpSocketConnector> pSelf(this);
    const qint64 nBefore = m_pSocket->bytesAvailable();
    // Everything the kernel holds goes into the socket's buffer at once.
    m_fDraining = true;
    m_pSocket->setReadBufferSize(0);
    m_pSocket->waitForReadyRead(0);
    m_fDraining = false;
    const qint64 nAfter = m_pSocket->bytesAvailable();
    if (m_fLossDeferred) {
        // The bytes that came before the end go out first, then the loss.
        LeaveTick();
        m_fDeliveringLast = true;
        if (nAfter > 0)
            emit IncomingData();
        if (!pSelf)
            return;
        m_fDeliveringLast = false;
        m_fLossDeferred = false;
        ReportLoss();
        return;
    }
    const bool fNewBytes = nAfter > nBefore;
    m_fHoldLastByte = fNewBytes;
    if (nAfter > 0)
        emit IncomingData();
    if (!pSelf)
        return;
    if (!IsConnected() || !m_pTick) {
        LeaveTick();
        return;
    }
    if (fNewBytes && m_pSocket->bytesAvailable() > 0) {
        // The held byte keeps the notification off until the next tick.
        m_pSocket->setReadBufferSize(1);
        return;
    }
    // The stream has gone quiet and everything is out: the notification takes over again.
    LeaveTick();
    ArmForTick();
}

void TcpSocketConnector::BuildDefaultAttributes() const
{
    m_pAttributes->AddProperty(Item::sIp, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sPort, AttributeItem::UnsignedInteger);
}

void TcpSocketConnector::SetConnectTimeout(int timeoutMs)
{
    s_connectTimeoutMs = timeoutMs > 0 ? timeoutMs : sConnectTimeoutMs;
}

int TcpSocketConnector::GetConnectTimeout()
{
    return s_connectTimeoutMs;
}

bool TcpSocketConnector::Init()
{
    if (!m_pAttributes->Contains(Item::sProtocol)) {
        Utils::LogDebug({QStringLiteral("No connector has been provided"), GetId()});
        return false;
    }
    if (GetProtocol() != Item::Protocol::sTcp) {
        Utils::LogDebug({QStringLiteral("Invalid connector type"), GetId()});
        return false;
    }

    const QString sIp = GetValue(Item::sIp).toString();
    const quint16 port = static_cast<quint16>(GetValue(Item::sPort).toInt() & 0xFFFF);

    // A socket left half-way by an earlier attempt would refuse a new connectToHost.
    if (m_pSocket->state() != QAbstractSocket::UnconnectedState && !IsConnected())
        m_pSocket->abort();

    m_pSocket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    m_pSocket->connectToHost(sIp, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);

    // The wait is bounded by a fixed time-out, independent of the port and the peer.
    if (!m_pSocket->waitForConnected(GetConnectTimeout())) {
        Utils::LogWarning(
            {QStringLiteral("Failed to initialize TCP Socket connector"), m_pSocket->errorString(), GetId()});
        // Leave the socket unconnected, so that a later Open tries again from the start.
        m_pSocket->abort();
        return false;
    }

    // Init may run again on a connected socket: never connect the signals twice.
    QObject::disconnect(m_pSocket, nullptr, this, nullptr);
    LeaveTick();
    m_fLossDeferred = false;
    connect(m_pSocket, &QTcpSocket::readyRead, this, &TcpSocketConnector::OnSocketReadyRead);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &TcpSocketConnector::ReportLoss);
    connect(m_pSocket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            ReportLoss();
    });
    m_fSessionUp = true;
    ArmForTick();
    return true;
}

void TcpSocketConnector::ReportLoss()
{
    // A connection that goes down is reported exactly once, whichever way the socket tells it.
    if (!m_fSessionUp)
        return;
    if (m_fDraining) {
        m_fLossDeferred = true;
        return;
    }
    LeaveTick();
    m_fSessionUp = false;
    emit Disconnected();
}

bool TcpSocketConnector::Open()
{
    if (IsConnected())
        return true;
    return Init();
}

void TcpSocketConnector::Close()
{
    LeaveTick();
    m_pSocket->abort();
    if (m_pSocket->state() != QAbstractSocket::UnconnectedState)
        m_pSocket->waitForDisconnected(30000);
    // An abort of a connected socket has reported the loss by now; make sure of it.
    ReportLoss();
    QObject::disconnect(m_pSocket, nullptr, nullptr, nullptr);
}

bool TcpSocketConnector::IsConnected() const
{
    return SocketIo::IsUp(m_pSocket);
}

bool TcpSocketConnector::Write(const QByteArray &data) const
{
    if (!IsConnected()) {
        Utils::LogDebug({QStringLiteral("Failed to write to TCP Socket connector"), GetId()});
        return false;
    }
    if (!SocketIo::WriteAll(m_pSocket, data)) {
        Utils::LogDebug({QStringLiteral("Incomplete write to TCP Socket connector"), GetId()});
        return false;
    }
    return true;
}

bool TcpSocketConnector::Read(QByteArray &data) const
{
    if (!IsConnected() && !m_fDeliveringLast) {
        Utils::LogWarning({QStringLiteral("Failed to read from TCP Socket connector"), GetId()});
        return false;
    }
    if (!SocketIo::ReadAvailable(m_pSocket, data, m_fHoldLastByte ? 1 : 0)) {
        Utils::LogWarning({QStringLiteral("Incomplete read from TCP Socket connector"), GetId()});
        return false;
    }
    return true;
}

} // namespace Orvo
