#include "devices/TcpSocketConnector.h"

#include "core/Utils.h"
#include "devices/SocketIo.h"

#include <QTcpSocket>

#include <atomic>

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
    connect(m_pSocket, &QTcpSocket::readyRead, this, &Connector::IncomingData);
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
    if (!IsConnected()) {
        Utils::LogWarning({QStringLiteral("Failed to read from TCP Socket connector"), GetId()});
        return false;
    }
    if (!SocketIo::ReadAvailable(m_pSocket, data)) {
        Utils::LogWarning({QStringLiteral("Incomplete read from TCP Socket connector"), GetId()});
        return false;
    }
    return true;
}

} // namespace Orvo
