#pragma once

#include "devices/Connector.h"

#include <QHash>
#include <QList>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace Orvo {

// The connector of protocol "tcpServer": listens on "ip" and "port", keeps up to "maxConnections"
// accepted connections (low 8 bits) and reads and writes them by socket id. A connection beyond the
// limit is closed at once.
//
// Socket id: connector id "::" local address "::" local port "::" peer address "::" peer port, fixed
// when the connection is accepted, so that every accepted connection has an id of its own (also
// when several clients reach one listening address) and keeps it after its peer has gone.
//
// The server is a QObject child of the connector; accepted sockets are children of the server
// until they are dropped.
class TcpServerConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public ConnectorAttributes::Item
        {
            struct Protocol
            {
                inline static const QString sTcpServer = QStringLiteral("tcpServer");
            };
            inline static const QString sIp = QStringLiteral("ip");
            inline static const QString sPort = QStringLiteral("port");
            inline static const QString sMaxConnections = QStringLiteral("maxConnections");
        };
    };

    explicit TcpServerConnector(const QString &sId);
    // A copy of the other connector's attributes (id included) with its own, idle server.
    explicit TcpServerConnector(const Connector::Ptr_t &pOther);
    ~TcpServerConnector() override;

    // Checks the protocol and starts listening.
    bool Init() override;
    bool Open() override;
    // Drops every accepted connection and stops listening.
    void Close() override;
    // Whether the server is listening.
    bool IsConnected() const override;
    // Always false: the plain transfers name no connection.
    bool Write(const QByteArray &data) const override;
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    // Transfers on the listed socket with that id; false without logging when none has it.
    bool Write(const QString &sTcpSocketId, const QByteArray &data) const;
    bool Read(const QString &sTcpSocketId, QByteArray &data) const;

    // The ids of the listed sockets, in the order they were accepted.
    QStringList GetSocketIdList() const;
    // The id given to the socket when it was accepted; for a socket this connector never listed, the
    // id its current addresses make.
    QString GetSocketId(const QTcpSocket *pSocket) const;
    bool SocketWrite(QTcpSocket *pSocket, const QByteArray &data) const;
    bool SocketRead(QTcpSocket *pSocket, QByteArray &data) const;
    // Removes the listed sockets that are no longer connected and deletes them later.
    void ClearDisconnectedSockets();
    bool IsSocketConnected(const QTcpSocket *pSocket) const;

Q_SIGNALS:
    void IncomingTcpData(const QString &sTcpSocketId);

protected Q_SLOTS:
    void OnNewConnection();
    void OnDisconnection();
    void OnReadyRead();

private:
    // The low 8 bits of "maxConnections".
    int GetConnectionLimit() const;
    static void DisposeSocket(QTcpSocket *pSocket);

    // The id a socket's current addresses make (the accepted ones keep theirs in m_socketIds).
    QString BuildSocketId(const QTcpSocket *pSocket) const;

    QList<QTcpSocket *> m_sockets;
    QHash<const QTcpSocket *, QString> m_socketIds;
    QTcpServer *const m_pServer;
};

} // namespace Orvo
