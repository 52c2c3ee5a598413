#include "devices/TcpSocketConnector.h"

#include "core/Utils.h"
#include "devices/SocketIo.h"

#include <QEvent>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <memory>

namespace Orvo {

namespace {

using Item = TcpSocketConnector::Attributes::Item;

std::atomic<int> s_connectTimeoutMs{TcpSocketConnector::sConnectTimeoutMs};

// The read tick of one thread's paced connectors: one timer, running while any connector is on it.
class ReadPacer
{
public:
    static ReadPacer &ForThisThread()
    {
        thread_local ReadPacer pacer;
        return pacer;
    }

    void Add(TcpSocketConnector *pConnector)
    {
        if (!m_connectors.contains(pConnector))
            m_connectors.append(pConnector);
        if (!m_pTimer->isActive())
            m_pTimer->start();
    }

    void Remove(TcpSocketConnector *pConnector)
    {
        m_connectors.removeAll(pConnector);
        if (m_connectors.isEmpty())
            m_pTimer->stop();
    }

private:
    ReadPacer() : m_pTimer(std::make_unique<QTimer>())
    {
        m_pTimer->setInterval(TcpSocketConnector::sPaceTickMs);
        m_pTimer->setTimerType(Qt::CoarseTimer);
        QObject::connect(m_pTimer.get(), &QTimer::timeout, m_pTimer.get(), [this]() { Tick(); });
    }

    void Tick()
    {
        // A handler may close or destroy any connector meanwhile; those have left the list.
        const QList<TcpSocketConnector *> connectors = m_connectors;
        for (TcpSocketConnector *pConnector : connectors) {
            if (m_connectors.contains(pConnector) && !pConnector->ReadPacedTick())
                Remove(pConnector);
        }
    }

    std::unique_ptr<QTimer> m_pTimer;
    QList<TcpSocketConnector *> m_connectors;
};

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
    LeavePacing();
}

void TcpSocketConnector::SetPacedReading(bool fPaced)
{
    m_fPaced = fPaced;
}

bool TcpSocketConnector::IsPacedReading() const
{
    return m_fPaced;
}

void TcpSocketConnector::LeavePacing()
{
    if (m_fOnTick)
        ReadPacer::ForThisThread().Remove(this);
    m_fOnTick = false;
    m_fHoldLastByte = false;
}

bool TcpSocketConnector::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ThreadChange && m_fOnTick) {
        // Sent on the old thread; the queued call goes with the connector to its new thread.
        LeavePacing();
        QMetaObject::invokeMethod(
            this,
            [this]() {
                if (m_fOnTick || !IsConnected())
                    return;
                m_fOnTick = true;
                ReadPacer::ForThisThread().Add(this);
            },
            Qt::QueuedConnection);
    }
    return Connector::event(pEvent);
}

void TcpSocketConnector::OnSocketReadyRead()
{
    if (!m_fPaced) {
        emit IncomingData();
        return;
    }
    if (m_fDraining || m_fOnTick)
        return;
    // With a read buffer of one byte the socket has taken one byte and stopped its notification.
    m_fOnTick = true;
    m_fHoldLastByte = false;
    ReadPacer::ForThisThread().Add(this);
}

bool TcpSocketConnector::ReadPacedTick()
{
    if (!m_fOnTick)
        return false;
    if (!IsConnected()) {
        m_fOnTick = false;
        m_fHoldLastByte = false;
        return false;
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
        m_fOnTick = false;
        m_fHoldLastByte = false;
        m_fDeliveringLast = true;
        if (nAfter > 0)
            emit IncomingData();
        if (!pSelf)
            return false;
        m_fDeliveringLast = false;
        m_fLossDeferred = false;
        ReportLoss();
        return false;
    }
    const bool fNewBytes = nAfter > nBefore;
    m_fHoldLastByte = fNewBytes;
    if (nAfter > 0)
        emit IncomingData();
    if (!pSelf)
        return false;
    if (!IsConnected() || !m_fOnTick) {
        m_fOnTick = false;
        m_fHoldLastByte = false;
        return false;
    }
    if (fNewBytes && m_pSocket->bytesAvailable() > 0) {
        // The held byte keeps the notification off until the next tick.
        m_pSocket->setReadBufferSize(1);
        return true;
    }
    // The stream has gone quiet and everything is out: the notification takes over again.
    m_fOnTick = false;
    m_fHoldLastByte = false;
    m_pSocket->setReadBufferSize(m_pSocket->bytesAvailable() > 0 ? 0 : 1);
    return false;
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
    LeavePacing();
    m_fLossDeferred = false;
    m_pSocket->setReadBufferSize(m_fPaced ? 1 : 0);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &TcpSocketConnector::OnSocketReadyRead);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &TcpSocketConnector::ReportLoss);
    connect(m_pSocket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            ReportLoss();
    });
    m_fSessionUp = true;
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
    LeavePacing();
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
    LeavePacing();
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
