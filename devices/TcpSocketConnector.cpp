#include "devices/TcpSocketConnector.h"

#include "core/Utils.h"
#include "devices/ReadPacer.h"
#include "devices/SocketIo.h"

#include <QEvent>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <utility>

#include <sys/socket.h>
#include <sys/types.h>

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
}

void TcpSocketConnector::DropDeliveredHeld() const
{
    const qint64 nDelivered = std::exchange(m_nHeldDelivered, 0);
    if (nDelivered <= 0 || !m_pSocket->isOpen() || m_pSocket->bytesAvailable() < nDelivered)
        return;
    // Exactly the copied bytes: a read of more would ask the socket for new ones out of turn.
    m_pSocket->skip(nDelivered);
}

void TcpSocketConnector::LeftByTick()
{
    m_pTick = nullptr;
    DropDeliveredHeld();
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
        DropDeliveredHeld();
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
    // The byte that stopped the notification comes first, as a copy: it stays in the socket's buffer,
    // whose emptying would turn the notification on again.
    if (m_nHeldDelivered == 0) {
        const qint64 nHeld = m_pSocket->bytesAvailable();
        if (nHeld > 0) {
            m_tickBytes.append(m_pSocket->peek(nHeld));
            m_nHeldDelivered = nHeld;
        }
    }
    const qsizetype nBefore = m_tickBytes.size();
    if (!ReceiveOnTick()) {
        // The end of the stream or a failure: the socket reads it itself (with its notification on),
        // which raises the loss, deferred until the bytes before it are handed out.
        DropDeliveredHeld();
        m_fDraining = true;
        m_pSocket->setReadBufferSize(0);
        m_pSocket->waitForReadyRead(0);
        m_fDraining = false;
    }
    const bool fNewBytes = m_tickBytes.size() > nBefore;
    const qint64 nAfter = m_tickBytes.size() + m_pSocket->bytesAvailable() - m_nHeldDelivered;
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
    if (nAfter > 0)
        emit IncomingData();
    if (!pSelf)
        return;
    if (!IsConnected() || !m_pTick) {
        LeaveTick();
        return;
    }
    // While the stream flows the notification stays off: a socket whose held byte is gone takes the
    // next byte that arrives into its buffer of one byte and turns it off again.
    if (fNewBytes)
        return;
    // The stream has gone quiet and everything is out: the notification takes over again.
    LeaveTick();
    DropDeliveredHeld();
    ArmForTick();
}

bool TcpSocketConnector::ReceiveOnTick()
{
    const qintptr descriptor = m_pSocket->socketDescriptor();
    if (descriptor < 0)
        return false;
    const int fd = int(descriptor);
    // Read into the array's room, grown by a block when it runs short; a read that fills less than
    // the room found the kernel empty, so no further call is needed to learn it.
    constexpr qsizetype nBlock = 16 * 1024;
    qsizetype nTaken = 0;
    while (nTaken < s_nMaxTickBytes) {
        const qsizetype nOld = m_tickBytes.size();
        if (!m_tickBytes.isDetached() || m_tickBytes.capacity() - nOld < nBlock / 4)
            m_tickBytes.reserve(nOld + nBlock);
        const qsizetype nRoom = std::min(m_tickBytes.capacity() - nOld, s_nMaxTickBytes - nTaken);
        m_tickBytes.resize(nOld + nRoom);
        const ssize_t nGot = ::recv(fd, m_tickBytes.data() + nOld, size_t(nRoom), MSG_DONTWAIT);
        if (nGot > 0) {
            m_tickBytes.resize(nOld + qsizetype(nGot));
            nTaken += qsizetype(nGot);
            if (nGot < nRoom)
                return true;
            continue;
        }
        const int error = errno;
        m_tickBytes.resize(nOld);
        if (nGot < 0 && error == EINTR)
            continue;
        // Nothing more for now; 0 is the end of the stream, any other error the socket's to report.
        return nGot < 0 && (error == EAGAIN || error == EWOULDBLOCK);
    }
    return true;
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
    // Nothing of an earlier connection is handed out on this one.
    m_nHeldDelivered = 0;
    m_tickBytes = QByteArray();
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
    // Off the tick the socket's own bytes are read again, but for those handed out as copies.
    if (!m_pTick)
        DropDeliveredHeld();
    if (m_tickBytes.isEmpty() && m_nHeldDelivered > 0) {
        // On the tick with nothing new: the socket holds only the byte handed out already.
        SocketIo::EmptyKeepingRoom(data);
        return true;
    }
    if (m_tickBytes.isEmpty()) {
        if (!SocketIo::ReadAvailable(m_pSocket, data)) {
            Utils::LogWarning({QStringLiteral("Incomplete read from TCP Socket connector"), GetId()});
            return false;
        }
        return true;
    }
    // The ticks' bytes, then (off the tick, or when the socket's buffer was refilled meanwhile) what
    // the socket holds after them. The caller's array becomes the next tick's, with its room.
    data.swap(m_tickBytes);
    SocketIo::EmptyKeepingRoom(m_tickBytes);
    if (m_nHeldDelivered == 0 && m_pSocket->bytesAvailable() > 0) {
        QByteArray rest;
        // The ticks' bytes are out of the connector already: a short read of the rest is logged,
        // and what came of it goes with them rather than all being dropped by the caller.
        if (!SocketIo::ReadAvailable(m_pSocket, rest))
            Utils::LogWarning({QStringLiteral("Incomplete read from TCP Socket connector"), GetId()});
        data.append(rest);
    }
    return true;
}

} // namespace Orvo
