#pragma once

#include "devices/Connector.h"

#include <memory>

class QTcpSocket;
class QThread;

namespace Orvo {

class ReadPacer;

// The connector of protocol "tcp": a TCP client connection to "ip" and "port", opened synchronously
// in Init with keep-alive on. A lost connection raises Disconnected once.
//
// The socket is a QObject child of the connector for the connector's whole life.
//
// Paced reading (SetPacedReading, off by default; for busy streams): the connector reads on the tick
// of a ReadPacer that its owner holds. The first notification of new bytes stops the socket's
// readiness notification and puts the connector on the tick. Each tick takes everything the kernel
// holds and raises IncomingData once, so that the thread wakes at the tick rate, not at the arrival
// rate. The byte that stopped the notification stays in the socket's buffer while the stream flows
// (a socket whose buffer empties turns its notification on again) and is handed out as a copy; the
// tick reads the kernel's bytes from the socket's descriptor itself, so that a tick neither turns the
// notification on and off again (each turn wakes the event loop once more) nor makes the socket
// allocate a buffer for them. A tick that finds nothing new lets go of the held byte and turns the
// notification on again, so a socket can never go deaf. A connection that closes during a tick first hands out
// every byte it had received, then raises Disconnected. Readings arrive up to two ticks later; writes
// are not paced. The connector keeps only a weak reference to the pacer and reads as usual wherever
// the tick cannot serve it: while it lives on another thread than the pacer (as one opened on a pool
// thread does), and once the pacer is gone or its thread has finished. Back on the pacer's thread,
// with the pacer alive, it goes on the tick at the next notification. When the connector leaves its
// thread, or the pacer goes, what was held back is handed out from the connector's event loop.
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

    // Reads on the pacer's tick from the next Init on (null: reads as usual). Called on the
    // connector's thread while the pacer lives; the pacer's thread never changes.
    void SetPacedReading(const std::shared_ptr<ReadPacer> &pPacer);
    // Whether a pacer was given and still lives.
    bool IsPacedReading() const;

    // Test seam: the connect wait of Init in milliseconds (<= 0 restores sConnectTimeoutMs).
    static void SetConnectTimeout(int timeoutMs);
    static int GetConnectTimeout();

protected:
    // A connector that moves to another thread leaves the tick and reads as usual until it is on the
    // pacer's thread again.
    bool event(QEvent *pEvent) override;

private:
    friend class ReadPacer;

    void ReportLoss();
    void OnSocketReadyRead();
    // On the pacer's thread, with the pacer alive: whether the connector may go on the tick.
    bool CanGoOnTick() const;
    // Sets the socket's read buffer for the next notification: one byte when that notification is
    // to put the connector on the tick, unlimited otherwise.
    void ArmForTick();
    void LeaveTick();
    // Hands out what the socket holds (after a move or the pacer's end), then arms for the tick.
    void Resume();
    // Called by the tick: takes what the kernel holds and hands it out.
    void ReadPacedTick();
    // Called by the pacer when it goes or its thread finishes, on that thread.
    void LeftByTick();
    // Takes what the kernel holds for the socket into m_tickBytes (at most s_nMaxTickBytes), straight
    // from its descriptor; false when the stream ended or failed, which the socket must then see
    // itself.
    bool ReceiveOnTick();
    // Drops the bytes of the socket's buffer that were handed out as copies (m_nHeldDelivered).
    void DropDeliveredHeld() const;

    QTcpSocket *const m_pSocket;
    bool m_fSessionUp = false;
    std::weak_ptr<ReadPacer> m_pPacer;
    // The pacer's thread; compared only, never dereferenced.
    QThread *m_pPacerThread = nullptr;
    // The pacer whose tick the connector is on: the socket's notification is off meanwhile. The pacer
    // hands its connectors back before it goes.
    ReadPacer *m_pTick = nullptr;
    // How many of the bytes in the socket's buffer were handed out already (copied into m_tickBytes):
    // the byte that keeps the notification off while the connector is on the tick.
    mutable qint64 m_nHeldDelivered = 0;
    // What the ticks took and no Read has handed out yet, in the order of the stream; kept with its
    // room (a Read swaps it with the caller's array), so that a tick allocates nothing.
    mutable QByteArray m_tickBytes;
    // The most that one tick takes from the kernel; the rest waits for the next tick.
    static constexpr qsizetype s_nMaxTickBytes = 1 << 20;
    // Inside a tick's drain: a loss waits until the bytes before it are handed out.
    bool m_fDraining = false;
    bool m_fLossDeferred = false;
    bool m_fDeliveringLast = false;
};

} // namespace Orvo
