#pragma once

#include "devices/Connector.h"

#include <QList>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace Orvo {

// The connector of protocol "tcpServer": listens on "ip" and "port", keeps up to "maxConnections"
// accepted connections (low 8 bits) and reads and writes them by socket id. A connection beyond the
// limit is closed at once.
//
// Socket id: connector id "::" local address "::" local port; connections accepted on one local
// address share an id.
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

    // Transfers on the first listed socket with that id; false without logging when none has it.
    bool Write(const QString &sTcpSocketId, const QByteArray &data) const;
    bool Read(const QString &sTcpSocketId, QByteArray &data) const;

    QStringList GetSocketIdList() const;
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

    QList<QTcpSocket *> m_sockets;
    QTcpServer *const m_pServer;
};

} // namespace Orvo
