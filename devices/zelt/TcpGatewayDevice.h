#pragma once

#include "devices/ExternalDevicePayload.h"
#include "devices/zelt/GatewayDevice.h"
#include "devices/zelt/TcpSocketConnector.h"

#include <QSharedPointer>
#include <QVariantMap>

#include <memory>

class QUdpSocket;

namespace Orvo {

class ReadPacer;

namespace Zelt {

// The Ethernet gateway: the gateway protocol over a TCP connection, and the gateway's network
// commands (reboot, network settings) as UDP broadcasts on every non-loopback interface. It also owns
// the discovery side of Ethernet gateways: the probe the gateway controller broadcasts, and the TCP
// connector made from a gateway's configuration reply. An Ethernet gateway never has a terminal mode.
// Its connector reads paced on the read tick it is given (TcpSocketConnector::SetPacedReading; the
// gateway controller's, whose thread the device lives on): the gateway's stream reaches the parser up
// to two ticks after it arrived.
//
// Ownership and threads: the device holds its own connector (a conversion of the one it is given) by
// shared pointer, and the connector only a weak reference to the read tick; the controller moves the
// device and the connector to its thread after Init. The broadcast commands of every Ethernet gateway
// go through one UDP socket bound to port 20342, which is created on the thread of the first command
// (the controller's thread) and kept until the application object goes; a command from another
// thread is handed to the socket's thread. Failures are logged; nothing is thrown.
class TcpGatewayDevice : public GatewayDevice
{
    Q_OBJECT

public:
    // Without a read tick (null) the connector reads as usual. Made on any thread while the tick lives.
    explicit TcpGatewayDevice(const QSharedPointer<TcpSocketConnector> &pConnector,
                              const std::shared_ptr<ReadPacer> &pReadTick = {});
    ~TcpGatewayDevice() override;

    // Discovery constants.
    static unsigned short GetUdpProbePort();    // 20342: probes and broadcast commands go there
    static unsigned short GetUdpListenerPort(); // 20343: gateways answer there
    static QString GetUdpProbeIp();             // "255.255.255.255"
    // A broadcast configuration query with the next transaction id.
    static QByteArray GetUdpProbePacket();
    // The TCP port of a gateway whose configuration reply came from that UDP port.
    static quint16 GetTcpPort(quint16 replySourcePort);

    // A gateway's configuration reply, as the UDP scanner reports it, as a TCP connector whose id is
    // the gateway's serial number; null for any other datagram or connector.
    static QSharedPointer<TcpSocketConnector>
    BuildTcpConnectorFromScanner(const Connector::Ptr_t &pConnector, const ExternalDevicePayload::Ptr_t &pPayload);

    bool Init() override;
    // The connection's state; while it is up one keep-alive packet of the current mode goes out.
    bool IsConnected() override;
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    // One command (only top-level "cmdReboot" and "cmdNetworkSettings").
    void SendCommand(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value);
    // The network configuration packet for the gateway (the settings given, the gateway's own for
    // the ones missing); empty, with a warning naming the field, when an address is not an IPv4
    // address.
    QByteArray BuildBroadcastConfigSetPacket(const QVariantMap &settings);

protected Q_SLOTS:
    void OnIncomingData() override;
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;

protected:
    void WritePacket(const QByteArray &packet) override;
    void LoadBootloaderModeAttributes() override;
    void LoadAttributesFromConnector() override;

private:
    const QSharedPointer<TcpSocketConnector> m_pConnector;
};

} // namespace Zelt
} // namespace Orvo
