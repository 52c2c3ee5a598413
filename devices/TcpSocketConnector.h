#pragma once

#include "devices/Connector.h"

class QTcpSocket;

namespace Orvo {

// The connector of protocol "tcp": a TCP client connection to "ip" and "port", opened synchronously
// in Init with keep-alive on. A lost connection raises Disconnected once.
//
// The socket is a QObject child of the connector for the connector's whole life.
//
// Paced reading (SetPacedReading, off by default; for busy streams): the first notification of new
// bytes stops the socket's readiness notification and puts the connector on its thread's read tick
// (one timer every sPaceTickMs for every paced connector of that thread). Each tick takes everything
// the kernel holds and raises IncomingData once; a Read then leaves the last byte in the socket, so
// that the notification stays off while the stream flows and the thread wakes at the tick rate, not
// at the arrival rate. A tick that finds nothing new hands out the held byte too and turns the
// notification on again, so a socket can never go deaf. A connection that closes during a tick first
// hands out every byte it had received, then raises Disconnected. Readings arrive up to two ticks
// later; writes are not paced. A connector that moves to another thread while on the tick (one that
// was opened on a worker thread) goes on the tick of its new thread.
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

    // The interval of the shared read tick of paced connectors.
    static constexpr int sPaceTickMs = 15;
    // Turns paced reading on or off; takes effect at the next Init.
    void SetPacedReading(bool fPaced);
    bool IsPacedReading() const;
    // One tick of paced reading; false when the connector leaves the tick (called by the tick).
    bool ReadPacedTick();

    // Test seam: the connect wait of Init in milliseconds (<= 0 restores sConnectTimeoutMs).
    static void SetConnectTimeout(int timeoutMs);
    static int GetConnectTimeout();

protected:
    // A connector that moves to another thread while on the tick goes on the new thread's tick.
    bool event(QEvent *pEvent) override;

private:
    void ReportLoss();
    void OnSocketReadyRead();
    void LeavePacing();

    QTcpSocket *const m_pSocket;
    bool m_fSessionUp = false;
    bool m_fPaced = false;
    // On the tick: the socket's notification is off and the last byte is held back.
    bool m_fOnTick = false;
    bool m_fHoldLastByte = false;
    // Inside a tick's drain: a loss waits until the bytes before it are handed out.
    bool m_fDraining = false;
    bool m_fLossDeferred = false;
    bool m_fDeliveringLast = false;
};

} // namespace Orvo
