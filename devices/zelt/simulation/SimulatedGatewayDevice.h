#pragma once

#include "devices/GatewayDevice.h"
#include "devices/simulation/SimulatedGatewayDevice.h"
#include "devices/zelt/GatewayDevicePayload.h"
#include "devices/zelt/TcpServerConnector.h"
#include "devices/zelt/UdpConnector.h"

#include <QByteArray>
#include <QHash>
#include <QSharedPointer>
#include <QVariantMap>

#include <atomic>
#include <cstdint>

namespace Orvo {
namespace Zelt {

// A simulated Ethernet Zelt gateway (family "zeltSimulatedGateway") on real sockets, always in
// application mode: it answers the discovery and network-configuration broadcasts ("CQ", "CS") that
// it hears on UDP port 20342 with a "CR" to 255.255.255.255:20343, sent from the address and port of
// its TCP server, and serves the application-mode protocol (configuration and metrics queries,
// configuration sets, transmitter loads) to every client of that server. Transmitter loads go to the
// simulated transmitters as relay payloads; the frames the simulated transmitters send (payload type
// 3) go to every client as transmitter reply messages with a made-up RSSI of -30 to -10 dBm.
//
// Every packet of a TCP read is handled, per client; an incomplete packet at the end waits for the
// next read. Bytes that form no packet at all are dropped with a warning.
//
// Settings (all optional but "deviceId"): "port", "macAddress", "maxConnections" of the TCP server,
// and "networkInterface": the TCP server listens on that interface's IPv4 address, the UDP
// listener hears only the broadcasts arriving on it, and the UDP answers leave through it.
//
// Ownership and threads: the controller's map owns the device; the device owns its two connectors
// (shared pointers, QObject children for thread affinity only), which live and signal on the
// device's thread. The simulated gateway controller gives every device a thread of its own after
// its initialisation; from then on all parsing, replies and relays run there, and the device is
// closed and released there. The transaction counter of the reply messages it sends on its own is
// shared by every simulated gateway and atomic. Failures are logged and the input dropped.
class SimulatedGatewayDevice : public Orvo::SimulatedGatewayDevice
{
    Q_OBJECT

public:
    using OperationMode_e = GatewayDevicePayload::OperationMode_e;

    struct Attributes
    {
        struct Item : public Orvo::GatewayDevice::Attributes::Item,
                      public Orvo::SimulatedGatewayDevice::Attributes::Item
        {
            struct Family
            {
                inline static const QString sZeltSimulatedGateway = QStringLiteral("zeltSimulatedGateway");
            };
        };
        struct Settings
        {
            inline static const QString sDeviceId = QStringLiteral("deviceId");
            inline static const QString sPort = QStringLiteral("port");
            inline static const QString sMacAddress = QStringLiteral("macAddress");
            inline static const QString sMaxConnections = QStringLiteral("maxConnections");
            inline static const QString sNetworkInterface = QStringLiteral("networkInterface");
        };
    };

    // The UDP connector's values that the gateway protocol does not name.
    struct UdpConstants_t
    {
        inline static const QString sSimulatorDestinationIp = QStringLiteral("255.255.255.255");
        inline static const QString sSimulatorSenderIp = QString();
        inline static const QString sSimulatorNetworkInterface = QString();
        inline static const QString sSimulatorListenIp = QString();
        inline static const QString sMulticastGroup = QString();
    };

    // Bytes a transmitter load message must hold for the relay: marker, expiry and the frame up to
    // its destination id (frame bytes 8 and 9).
    static constexpr qsizetype nMinLoadPayloadLength = 12;

    SimulatedGatewayDevice(const QString &sId, const QVariantMap &settings);
    ~SimulatedGatewayDevice() override;

    // Opens the TCP server, then the UDP listener; false (and nothing left open) when either fails.
    bool Init() override;
    // Whether the TCP server listens.
    bool IsConnected() override;
    // Cuts every signal of both connectors, then closes the UDP connector and the TCP server.
    void Close() override;
    // The TCP server connector.
    Connector::Ptr_t GetConnector() const override;

    OperationMode_e GetOperationMode() const { return m_operationMode; }

protected Q_SLOTS:
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    // A simulated transmitter's frame (type 3) goes to every TCP client as a reply message.
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;

    void OnIncomingTcpData(const QString &sTcpSocketId);
    void OnIncomingUdpData();

private:
    void ParseIncomingTcpData(const QString &sTcpSocketId, const QByteArray &data);
    void HandleApplicationModePacket(GatewayDevicePayload::ApplicationMode::CommandId_e commandId,
                                     uint16_t transactionId, const QByteArray &payload);
    void ParseIncomingUdpData(const QByteArray &data);
    void ParseConfigSetPayload(const QByteArray &payload);
    void ParseBroadcastConfigSetPayload(const QByteArray &payload);
    QByteArray BuildConfigReplyPacket(uint16_t transactionId) const;
    QByteArray BuildMetricsReplyPacket(uint16_t transactionId) const;
    QByteArray BuildBroadcastConfigReplyPacket(uint16_t transactionId) const;
    void SendToTransmitter(const QByteArray &payload);
    void WriteTcpPacket(const QByteArray &packet);
    void WriteUdpPacket(const QByteArray &packet);
    static int8_t GenerateRssi();
    void LoadTcpServerConnector(const QVariantMap &settings);
    void LoadUdpConnector(const QVariantMap &settings);
    void LoadDeviceSettings();
    // Drops the receive buffers of clients that have gone.
    void ForgetGoneClients();

    const OperationMode_e m_operationMode = GatewayDevicePayload::Application;
    const QSharedPointer<TcpServerConnector> m_pTcpServerConnector;
    const QSharedPointer<UdpConnector> m_pUdpConnector;
    // What each TCP client has sent that does not yet form a packet, by socket id.
    QHash<QString, QByteArray> m_tcpInput;

    static std::atomic<uint16_t> s_wTransactionId;
};

} // namespace Zelt
} // namespace Orvo
