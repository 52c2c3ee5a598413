#pragma once

#include "devices/UdpConnector.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <mutex>

class QThread;

namespace Orvo {
namespace Em373x {

// The connector of one EM 3732 receiver. All receivers answer to one UDP socket that the whole
// process shares, bound to local port 8138 by the receiver controller (InitSharedSocket); the
// connector has no socket of its own (a delivered-to UDP connector). Requests leave through the UDP
// connector's ordinary write path, to "destinationIp":"destinationPort".
//
// A connector whose "hasListener" is set registers itself in Init under its "listenIp" (the
// receiver's address) in the process-wide connector map. On each of Qt's read notifications the
// shared socket reads what is pending (at most four connector queues' worth, or what half a millisecond
// takes, the rest on the next notification) and, for each datagram under the map's recursive lock, emits
// IncomingSharedData with it on every connector registered under the sender's address; the connector takes it on its
// own thread (queued when it lives elsewhere) into the bounded queue of its base, from which Read hands it out after
// IncomingData. Close and the destructor remove the connector from the map under the same lock, so no datagram reaches
// a connector that is closed or gone.
//
// Datagrams go by address alone, so a connector also hears whatever else sends from its receiver's address, such as
// the same receiver started again on another port. Each connector therefore notes when a datagram last came from its
// own "destinationPort" (MsSinceOwnPortHeard): the one sign that the receiver it was made for still answers there.
//
// Ownership: the device owns its connector by shared pointer; the map only points to it. The shared
// socket has no owner but this class; it lives on the controller's thread from InitSharedSocket on
// and is deleted when the application object goes.
class UdpConnector : public Orvo::UdpConnector
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<UdpConnector>;
    // Holds the connector-map lock until its last copy is released.
    using ConnectorMapLock_t = QSharedPointer<std::unique_lock<std::recursive_mutex>>;

    struct Attributes
    {
        struct Item : public Orvo::UdpConnector::Attributes::Item
        {
            // Identifier, MAC address and model of the receiver, as discovery announced them.
            inline static const QString sDeviceId = QStringLiteral("deviceId");
            inline static const QString sMacAddress = QStringLiteral("macAddress");
            inline static const QString sDeviceModel = QStringLiteral("deviceModel");
        };
    };

    explicit UdpConnector(const QString &sId);
    // A copy of the other connector's attributes (id included), unregistered.
    explicit UdpConnector(const Connector::Ptr_t &pOther);
    ~UdpConnector() override;

    // Binds the shared socket to 0.0.0.0:port (shared, address reuse) and moves it to pThread, where
    // it then reads. A second call changes nothing and logs a warning. Call it on the thread that
    // may own the socket first (the controller's).
    static void InitSharedSocket(QThread *pThread, quint16 port);
    static bool IsSharedSocketBound();
    // The port the shared socket is bound to; 0 while it is not bound.
    static quint16 GetSharedSocketPort();
    static ConnectorMapLock_t GetConnectorMapLock();
    // The connectors registered under a receiver address, in the map's order.
    static QList<UdpConnector *> GetRegisteredConnectors(const QString &sListenIp);

    // True without change when "hasListener" is false; registers the connector when the shared
    // socket is bound; otherwise a warning and false.
    bool Init() override;
    // Leaves the connector map and drops what is queued. A second call changes nothing.
    void Close() override;
    // Whether the shared socket is bound, for every EM 3732 connector, registered or not.
    bool IsConnected() const override;
    // Milliseconds since a datagram last came from this connector's own address and port while it was registered;
    // -1 when none has. Any thread.
    qint64 MsSinceOwnPortHeard() const;
    void BuildDefaultAttributes() const override;

    // Enters this connector under its "listenIp" once, and links the shared socket's disconnection
    // to its Disconnected.
    void RegisterOntoMap();
    // Removes this connector's entry and that link.
    void UnregisterFromMap();

Q_SIGNALS:
    // One datagram that the shared socket received from this connector's receiver.
    void IncomingSharedData(const QByteArray &data);

private Q_SLOTS:
    void OnSharedData(const QByteArray &data);

private:
    // The three receiver items, where the tree lacks them.
    void AddReceiverItems() const;
    // Reads the shared socket's pending datagrams and dispatches them; on the socket's thread.
    static void OnPendingData();

    // Whether the connector is in the map; written and read under the map lock.
    bool m_fRegistered = false;
    // The receiver's port, taken when the connector enters the map; written under the map lock.
    quint16 m_nOwnPort = 0;
    // When a datagram last came from that port (steady-clock milliseconds), or -1; written by the socket's
    // thread under the map lock, read from any thread.
    std::atomic<qint64> m_nOwnPortHeardAtMs{-1};
};

} // namespace Em373x
} // namespace Orvo
