#pragma once

#include "devices/Connector.h"

class QTcpSocket;

namespace Orvo {

// The connector of protocol "tcp": a TCP client connection to "ip" and "port", opened synchronously
// in Init with keep-alive on. A lost connection raises Disconnected once.
//
// The socket is a QObject child of the connector for the connector's whole life.
class TcpSocketConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public ConnectorAttributes::Item
        {
            struct Protocol
            {
                inline static const QString sTcp = QStringLiteral("tcp");
            };
            inline static const QString sIp = QStringLiteral("ip");
            inline static const QString sPort = QStringLiteral("port");
        };
    };

    // Longest wait for a connection to be established in Init.
    static constexpr int sConnectTimeoutMs = 3000;

    explicit TcpSocketConnector(const QString &sId);
    // A copy of the other connector's attributes (id included) with a fresh, unconnected socket.
    explicit TcpSocketConnector(const Connector::Ptr_t &pOther);
    ~TcpSocketConnector() override;

    // Checks the protocol, connects and waits at most the connect time-out.
    bool Init() override;
    bool Open() override;
    // Aborts the connection (raising Disconnected when it was up) and removes the socket's
    // signal connections.
    void Close() override;
    bool IsConnected() const override;
    // True only when the whole data was accepted by the socket.
    bool Write(const QByteArray &data) const override;
    // Replaces data with everything buffered; true when all of it could be read.
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    // Test seam: the connect wait of Init in milliseconds (<= 0 restores sConnectTimeoutMs).
    static void SetConnectTimeout(int timeoutMs);
    static int GetConnectTimeout();

private:
    void ReportLoss();

    QTcpSocket *const m_pSocket;
    bool m_fSessionUp = false;
};

} // namespace Orvo
