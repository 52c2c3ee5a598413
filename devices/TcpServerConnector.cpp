/*
 * Listens for TCP clients and moves bytes to and from each of them by socket id. Init starts the
 * server and hooks up OnNewConnection, which takes clients from the queue, stores an id for each
 * and lists them up to the limit. Incoming bytes are only announced; the receiver fetches them
 * with Read and the announced id. Sockets leave through ClearDisconnectedSockets or Close, and
 * both pass them to DisposeSocket. The socket list and the id table change together, so a listed
 * socket has a stored id.
 */
#include "devices/TcpServerConnector.h"

#include "core/Utils.h"
#include "devices/SocketIo.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace Orvo {

namespace {

using Item = TcpServerConnector::Attributes::Item;

} // namespace

TcpServerConnector::TcpServerConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Item::Protocol::sTcpServer), sId), m_pServer(new QTcpServer(this))
{
    // A virtual call inside a constructor resolves to this class's own version, even when a
    // further derived class overrides it.
    BuildDefaultAttributes();
}

TcpServerConnector::TcpServerConnector(const Connector::Ptr_t &pOther)
    : Connector(SourceAttributes(pOther, Item::Protocol::sTcpServer)), m_pServer(new QTcpServer(this))
{
    WarnIfInUse(pOther);
    if (!pOther)
        BuildDefaultAttributes();
}

TcpServerConnector::~TcpServerConnector()
{
    // Sockets and server die with the connector (as QObject children); their last signals must not
    // reach the half-destroyed connector.
    for (QTcpSocket *pSocket : qAsConst(m_sockets))
        QObject::disconnect(pSocket, nullptr, this, nullptr);
    m_sockets.clear();
    m_socketIds.clear();
    QObject::disconnect(m_pServer, nullptr, this, nullptr);
}

void TcpServerConnector::BuildDefaultAttributes() const
{
    m_pAttributes->AddProperty(Item::sIp, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sPort, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sMaxConnections, AttributeItem::UnsignedInteger);
}

int TcpServerConnector::GetConnectionLimit() const
{
    // Only the low byte counts: 300 gives 44, and 256 gives 0, with which OnNewConnection refuses
    // every client. A value that does not convert to a number also gives 0.
    return static_cast<int>(GetValue(Item::sMaxConnections).toUInt() & 0xFFu);
}

bool TcpServerConnector::Init()
{
    if (!m_pAttributes->Contains(Item::sProtocol)) {
        Utils::LogDebug({QStringLiteral("No connector has been provided"), GetId()});
        return false;
    }
    if (GetProtocol() != Item::Protocol::sTcpServer) {
        Utils::LogDebug({QStringLiteral("Invalid connector type"), GetId()});
        return false;
    }

    const QString sIp = GetValue(Item::sIp).toString();
    // An empty address listens on all IPv4 interfaces. Other text must be a literal address, since
    // QHostAddress does not look up host names.
    const QHostAddress address = sIp.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(sIp);
    const int port = GetValue(Item::sPort).toInt();

    // At least one pending connection, so that every client is taken from the queue and a client
    // beyond the limit is closed instead of waiting in the backlog.
    m_pServer->setMaxPendingConnections(qMax(1, GetConnectionLimit()));
    // The port is cut to 16 bits, so 65616 listens on 80, while the warning below shows the number
    // as configured. Port 0 lets the system choose a free one.
    if (!m_pServer->listen(address, static_cast<quint16>(port & 0xFFFF))) {
        Utils::LogWarning({m_pServer->errorString(), sIp, QString::number(port), GetId()});
        return false;
    }
    // Removing earlier connections first keeps a repeated Init from running OnNewConnection twice
    // for one signal. Connecting after listen loses no client, because newConnection is raised
    // from the event loop.
    QObject::disconnect(m_pServer, nullptr, this, nullptr);
    connect(m_pServer, &QTcpServer::newConnection, this, &TcpServerConnector::OnNewConnection);
    return true;
}

bool TcpServerConnector::Open()
{
    // A server that already listens would refuse another listen call, so Open reports success
    // without going through Init.
    if (m_pServer->isListening())
        return true;
    return Init();
}

void TcpServerConnector::Close()
{
    // Take the list first: aborting a socket clears the list through OnDisconnection otherwise.
    const QList<QTcpSocket *> sockets = m_sockets;
    m_sockets.clear();
    m_socketIds.clear();
    for (QTcpSocket *pSocket : sockets)
        DisposeSocket(pSocket);

    // Connections still queued in the server are closed as well.
    while (QTcpSocket *pPending = m_pServer->nextPendingConnection())
        DisposeSocket(pPending);

    // This also drops the link to OnNewConnection; Init makes it again after the next successful
    // listen.
    QObject::disconnect(m_pServer, nullptr, nullptr, nullptr);
    m_pServer->close();
}

bool TcpServerConnector::IsConnected() const
{
    return m_pServer->isListening();
}

bool TcpServerConnector::Write(const QByteArray &data) const
{
    Q_UNUSED(data)
    Utils::LogWarning({QStringLiteral("Failed to write to TCP Server connector - No TCP Socket id provided"), GetId()});
    return false;
}

bool TcpServerConnector::Read(QByteArray &data) const
{
    Q_UNUSED(data)
    Utils::LogWarning(
        {QStringLiteral("Failed to read from TCP Server connector - No TCP Socket id provided"), GetId()});
    return false;
}

bool TcpServerConnector::Write(const QString &sTcpSocketId, const QByteArray &data) const
{
    for (QTcpSocket *pSocket : m_sockets) {
        // The comparison uses the stored id, so a caller can keep using the id it got from
        // IncomingTcpData or GetSocketIdList.
        if (GetSocketId(pSocket) == sTcpSocketId)
            return SocketWrite(pSocket, data);
    }
    return false;
}

bool TcpServerConnector::Read(const QString &sTcpSocketId, QByteArray &data) const
{
    for (QTcpSocket *pSocket : m_sockets) {
        if (GetSocketId(pSocket) == sTcpSocketId)
            return SocketRead(pSocket, data);
    }
    return false;
}

QStringList TcpServerConnector::GetSocketIdList() const
{
    QStringList ids;
    ids.reserve(m_sockets.size());
    for (const QTcpSocket *pSocket : m_sockets)
        ids.append(GetSocketId(pSocket));
    return ids;
}

QString TcpServerConnector::GetSocketId(const QTcpSocket *pSocket) const
{
    if (!pSocket)
        return QString();
    // The stored id comes first because a socket forgets its addresses once it is disconnected,
    // and an id rebuilt then would no longer match.
    const auto found = m_socketIds.constFind(pSocket);
    return found != m_socketIds.constEnd() ? found.value() : BuildSocketId(pSocket);
}

QString TcpServerConnector::BuildSocketId(const QTcpSocket *pSocket) const
{
    const QString &separator = Orvo::Attributes::sIdSeparator;
    return GetId() + separator + pSocket->localAddress().toString() + separator + QString::number(pSocket->localPort())
           + separator + pSocket->peerAddress().toString() + separator + QString::number(pSocket->peerPort());
}

bool TcpServerConnector::IsSocketConnected(const QTcpSocket *pSocket) const
{
    return SocketIo::IsUp(pSocket);
}

bool TcpServerConnector::SocketWrite(QTcpSocket *pSocket, const QByteArray &data) const
{
    if (!IsSocketConnected(pSocket)) {
        Utils::LogWarning({QStringLiteral("Failed to write to TCP Server connector"), GetSocketId(pSocket)});
        return false;
    }
    if (!SocketIo::WriteAll(pSocket, data)) {
        Utils::LogWarning({QStringLiteral("Incomplete write to TCP Server connector"), GetId()});
        return false;
    }
    return true;
}

// True with empty data means that nothing was waiting. When the socket is down data is left
// untouched, and after a short read it holds the bytes that did arrive.
bool TcpServerConnector::SocketRead(QTcpSocket *pSocket, QByteArray &data) const
{
    if (!IsSocketConnected(pSocket)) {
        Utils::LogWarning({QStringLiteral("Failed to read from TCP Server connector"), GetSocketId(pSocket)});
        return false;
    }
    if (!SocketIo::ReadAvailable(pSocket, data)) {
        Utils::LogWarning({QStringLiteral("Incomplete read from TCP Server connector"), GetSocketId(pSocket)});
        return false;
    }
    return true;
}

void TcpServerConnector::DisposeSocket(QTcpSocket *pSocket)
{
    if (!pSocket)
        return;
    // Signals are cut before the abort, so that closing the socket cannot call back into
    // OnDisconnection while a caller is still working through its sockets.
    QObject::disconnect(pSocket, nullptr, nullptr, nullptr);
    // An abort closes at once and discards bytes not yet sent.
    pSocket->abort();
    if (pSocket->state() != QAbstractSocket::UnconnectedState)
        pSocket->waitForDisconnected(30000);
    // Deletion waits for the event loop because this can run inside a slot called by the socket's
    // own disconnected signal, where deleting the sender directly would crash.
    pSocket->deleteLater();
}

void TcpServerConnector::ClearDisconnectedSockets()
{
    // Dead sockets are gathered first and disposed of after the loop, when list and id table agree
    // again. With A, B and C listed and B down, erase returns the position of C, so no entry is
    // skipped.
    QList<QTcpSocket *> gone;
    for (auto it = m_sockets.begin(); it != m_sockets.end();) {
        if (IsSocketConnected(*it)) {
            ++it;
        } else {
            gone.append(*it);
            m_socketIds.remove(*it);
            it = m_sockets.erase(it);
        }
    }
    for (QTcpSocket *pSocket : qAsConst(gone))
        DisposeSocket(pSocket);
}

void TcpServerConnector::OnNewConnection()
{
    // One signal may stand for several queued clients, so the queue is emptied each time.
    while (QTcpSocket *pSocket = m_pServer->nextPendingConnection()) {
        // Dead sockets are dropped before counting: with a limit of 2 and one of two listed
        // sockets down, the new client gets the free place.
        ClearDisconnectedSockets();

        if (m_sockets.size() >= GetConnectionLimit()) {
            // Beyond the limit: close the connection at once rather than leave it open and unread.
            Utils::LogDebug({QStringLiteral("TCP Server connector refused a connection beyond its limit"),
                             pSocket->peerAddress().toString(), QString::number(pSocket->peerPort()), GetId()});
            DisposeSocket(pSocket);
            continue;
        }

        connect(pSocket, &QTcpSocket::disconnected, this, &TcpServerConnector::OnDisconnection);
        // Slots run in the order they were connected, so IncomingData goes out before
        // IncomingTcpData for the same bytes.
        connect(pSocket, &QTcpSocket::readyRead, this, &Connector::IncomingData);
        connect(pSocket, &QTcpSocket::readyRead, this, &TcpServerConnector::OnReadyRead);
        // The id is built now, while the socket still knows both of its addresses.
        m_socketIds.insert(pSocket, BuildSocketId(pSocket));
        m_sockets.append(pSocket);
    }
}

void TcpServerConnector::OnReadyRead()
{
    // The sender is known only during a call made by a signal; called directly, this slot emits
    // nothing.
    auto *pSocket = qobject_cast<QTcpSocket *>(sender());
    if (pSocket)
        emit IncomingTcpData(GetSocketId(pSocket));
}

void TcpServerConnector::OnDisconnection()
{
    // The socket is already unconnected when it emits disconnected, so the sweep finds it without
    // asking for the sender.
    ClearDisconnectedSockets();
}

} // namespace Orvo
