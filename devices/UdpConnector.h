#pragma once

#include "devices/Connector.h"

class QUdpSocket;

namespace Orvo {

// The connector of protocol "udp": an optional listener socket (bound to a listen address and port,
// optionally joined into a multicast group on every multicast-capable interface) and a sender that
// sends each written datagram once per selected non-loopback interface from a socket of its own.
//
// The listener is a QObject child of the connector for the connector's whole life.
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
            inline static const QString sMulticastGroup = QStringLiteral("multicastGroup");
        };
    };

    explicit UdpConnector(const QString &sId);
    // A copy of the other connector's attributes (id included) with a fresh, unbound listener.
    explicit UdpConnector(const Connector::Ptr_t &pOther);
    ~UdpConnector() override;

    // Binds the listener when "hasListener" is true; otherwise true without change.
    bool Init() override;
    bool Open() override;
    // Leaves the multicast group, aborts the listener and removes its signal connections.
    void Close() override;
    // Whether the listener is bound.
    bool IsConnected() const override;
    // True when at least one datagram went out whole on a selected interface.
    bool Write(const QByteArray &data) const override;
    // Takes the next pending datagram (empty when none); further datagrams stay pending and are
    // signalled again.
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    // (Re)binds the listener and joins the multicast group.
    bool SetListener();

private:
    // Raises IncomingData again, one event-loop pass later, while datagrams are still pending.
    void SignalRemainingDatagrams() const;

    QUdpSocket *const m_pListener;
    mutable bool m_fResignalQueued = false;
};

} // namespace Orvo
