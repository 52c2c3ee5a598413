#pragma once

#include "devices/Connector.h"

#include <QByteArray>
#include <QHostAddress>
#include <QQueue>

#include <memory>
#include <vector>

class QTimer;
class QUdpSocket;

namespace Orvo {

// The connector of protocol "udp": an optional listener socket (bound to a listen address and port,
// optionally joined into a multicast group on every multicast-capable interface) and a sender that
// sends each written datagram once per selected non-loopback interface from a socket of its own.
//
// The listener is a QObject child of the connector for the connector's whole life. With
// "listenNetworkInterface" it hears only what arrives on that interface.
//
// Sender sockets: with "senderPort" 0 (an ephemeral port) the socket of each interface is bound on
// the first write through it and kept for the next ones (owned here by unique_ptr, a QObject child
// only so that it follows the connector's thread): binding and closing a socket per datagram and
// interface cost a keep-alive pass of a few datagrams a millisecond and more of the thread. A kept
// socket is dropped, and bound anew on the next write, when a write through it fails, when its
// interface leaves the list or its sender address changes, on Close, when the connector moves to
// another thread, and once no write has used the kept sockets for s_nKeptSenderIdleMs: every open
// socket is watched on every pass of the thread's event loop, so sockets of a connector that writes
// a burst every few seconds do not stay. What a kept socket receives is never read. With a fixed
// "senderPort" every datagram still goes out from a socket bound for it alone and closed at once: a
// socket that stayed bound to that port could take the replies meant for a listener on it.
//
// Reception: every readyRead of the listener drains the socket completely into the connector's
// queue, so Qt's read notifier is always re-armed and the socket can never stall, however the
// reader paces its reads. Read takes one datagram at a time from that queue; while more are queued,
// IncomingData is raised again one event-loop pass later. The queue holds at most
// nMaxQueuedDatagrams; beyond that the oldest datagram is dropped and counted
// (GetDroppedDatagramCount): the first drop of an overflow logs a warning, and when the reader has
// caught up (the queue runs empty) the number the overflow lost is logged as a warning too.
//
// A family whose devices all answer to one port specialises the connector without a listener of its
// own (Reception::Delivered): one shared socket of the family receives for all its connectors and
// hands each datagram to its connector with DeliverDatagram, which puts it into the same bounded
// queue and raises IncomingData. Such a connector never binds a socket: it is connected from Open
// (or Init) to Close, and "hasListener" is not consulted. Close drops what is queued. All calls on
// the connector's thread.
class UdpConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public ConnectorAttributes::Item
        {
            struct Protocol
            {
                inline static const QString sUdp = QStringLiteral("udp");
            };
            inline static const QString sSenderIp = QStringLiteral("senderIp");
            inline static const QString sSenderPort = QStringLiteral("senderPort");
            inline static const QString sSenderNetworkInterface = QStringLiteral("senderNetworkInterface");
            inline static const QString sDestinationIp = QStringLiteral("destinationIp");
            inline static const QString sDestinationPort = QStringLiteral("destinationPort");
            inline static const QString sHasListener = QStringLiteral("hasListener");
            inline static const QString sListenIp = QStringLiteral("listenIp");
            inline static const QString sListenPort = QStringLiteral("listenPort");
            // When set, the listener hears only what arrives on that interface (SO_BINDTODEVICE);
            // a listener that cannot be held to it is not bound at all.
            inline static const QString sListenNetworkInterface = QStringLiteral("listenNetworkInterface");
            inline static const QString sMulticastGroup = QStringLiteral("multicastGroup");
        };
    };

    // How the connector receives datagrams.
    enum class Reception
    {
        // Through a listener socket of its own, bound when "hasListener" is true.
        OwnListener,
        // Only through DeliverDatagram, from a socket its family shares among its connectors.
        Delivered,
    };

    static constexpr qsizetype nMaxQueuedDatagrams = 256;
    // How long kept sender sockets stay open after the last write.
    static constexpr int s_nKeptSenderIdleMs = 1000;

    explicit UdpConnector(const QString &sId);
    // A copy of the other connector's attributes (id included) with a fresh, unbound listener.
    explicit UdpConnector(const Connector::Ptr_t &pOther);
    ~UdpConnector() override;

    // Binds the listener when "hasListener" is true; otherwise true without change. A delivered-to
    // connector is connected from here on.
    bool Init() override;
    bool Open() override;
    // Leaves the multicast group, aborts the listener and removes its signal connections; a
    // delivered-to connector drops what is queued.
    void Close() override;
    // Whether the listener is bound; for a delivered-to connector, whether it is open.
    bool IsConnected() const override;
    // True when at least one datagram went out whole on a selected interface.
    bool Write(const QByteArray &data) const override;
    // Takes the next queued datagram (empty when none); further datagrams stay queued and are
    // signalled again.
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    // (Re)binds the listener and joins the multicast group; true without change for a delivered-to
    // connector, which has no listener.
    bool SetListener();

    Reception GetReception() const;
    // How many datagrams the queue's bound has dropped since construction.
    quint64 GetDroppedDatagramCount() const;

protected:
    UdpConnector(const QString &sId, Reception reception);
    UdpConnector(const Connector::Ptr_t &pOther, Reception reception);

    // Queues a datagram that the family's shared socket received for this connector (bounded as
    // above) and raises IncomingData. Dropped (debug line) while the connector is not connected.
    void DeliverDatagram(const QByteArray &data);

    // A move to another thread drops the kept sender sockets and stops their idle timer first (see
    // the .cpp).
    bool event(QEvent *pEvent) override;

private:
    // SO_BINDTODEVICE on the bound listener; false (logged) when the system refuses it.
    bool BindListenerToInterface(const QString &sInterface);
    // Moves every datagram pending on the listener into the queue, then raises IncomingData when
    // any came.
    void OnListenerReadyRead();
    // Appends to the queue, dropping (and counting) the oldest beyond the bound.
    void Enqueue(const QByteArray &data);
    // Raises IncomingData again, one event-loop pass later, while datagrams are still queued.
    void SignalRemainingDatagrams() const;

    // A sender socket kept for the interface with this index, bound to this address and port 0.
    struct KeptSender_t
    {
        int nInterfaceIndex = 0;
        QHostAddress address;
        std::unique_ptr<QUdpSocket> pSocket;
    };
    void InitSenderIdleTimer();
    // A sender socket bound to the address and port (logged when that fails: null); a child of the
    // connector, for its thread.
    std::unique_ptr<QUdpSocket> BindSender(const QHostAddress &address, quint16 port, const QString &sSenderIp) const;

    // Null for a delivered-to connector.
    QUdpSocket *const m_pListener;
    mutable QQueue<QByteArray> m_queue;
    quint64 m_nDroppedDatagrams = 0;
    // Dropped since the queue last ran empty; logged when it does.
    mutable quint64 m_nDroppedInOverflow = 0;
    bool m_fOpen = false;
    mutable bool m_fResignalQueued = false;
    // The sender sockets kept between writes (sender port 0 only), one per interface written through.
    mutable std::vector<KeptSender_t> m_keptSenders;
    // Drops the kept sockets once they were idle for s_nKeptSenderIdleMs; a child, for the thread.
    QTimer *const m_pSenderIdleTimer;
};

} // namespace Orvo
