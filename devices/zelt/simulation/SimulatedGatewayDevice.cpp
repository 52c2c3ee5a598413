/*
 * Answers network packets out of one attribute tree and carries transmitter frames between TCP
 * clients and the simulated transmitters. Construction fills the TCP connector, then the UDP
 * connector, then the tree, each step reading values the earlier one has set; Init later opens the
 * sockets. Incoming bytes go through a parser to a switch on the command, which changes the tree,
 * builds a reply from it or emits a relay payload. Both transports work on the same tree, so a
 * value set over UDP can show in a later TCP reply and the reverse. Frames from the transmitters
 * take the opposite way, from ReadDevicePayload to the TCP clients.
 */
#include "devices/zelt/simulation/SimulatedGatewayDevice.h"

#include "core/ThreadAffinity.h"
#include "core/Utils.h"
#include "devices/WireCodec.h"
#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/GatewayDevice.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"
#include "devices/zelt/simulation/SimulatedTransmitterDevice.h"
#include "devices/zelt/TransmitterDevicePayload.h"

#include <QHostAddress>

namespace Orvo {
namespace Zelt {

using namespace GatewayDevicePayload;
using namespace GatewayDevicePayload::Packet::Payload;
using Item = SimulatedGatewayDevice::Attributes::Item;
using Settings = SimulatedGatewayDevice::Attributes::Settings;
using TcpItem = TcpServerConnector::Attributes::Item;
using UdpItem = Orvo::UdpConnector::Attributes::Item;
using ItemView_t = AttributeItem::ItemView_t;

namespace {

// The TCP server's values before any setting is applied. LoadTcpServerConnector writes them first
// and then lays the given settings over them.
const AttributeItem::ItemViewList_t &TcpServerDefaults()
{
    // Built once, on the first call, and then shared by all devices. C++ guarantees that this
    // first initialisation is thread-safe, and the list is const afterwards.
    static const AttributeItem::ItemViewList_t s_defaults{
        {TcpItem::sIp, QStringLiteral("192.168.0.2")},
        {TcpItem::sPort, 3022},
        {TcpItem::sMaxConnections, 1},
        {TcpItem::sMacAddress, QStringLiteral("aa:bb:cc:dd:ee:ff")},
        {TcpItem::sSubnetMask, QStringLiteral("255.255.255.0")},
        {TcpItem::sGatewayAddress, QStringLiteral("192.168.0.1")},
    };
    return s_defaults;
}

// The UDP connector's starting values. The sender port and sender address given here are
// placeholders in effect: LoadUdpConnector replaces both with those of the TCP server.
const AttributeItem::ItemViewList_t &UdpDefaults()
{
    using Constants = SimulatedGatewayDevice::UdpConstants_t;
    static const AttributeItem::ItemViewList_t s_defaults{
        {UdpItem::sDestinationPort, uint(GatewayDevicePayload::UdpConstants_t::wDiscoveryReplyPort)},
        {UdpItem::sDestinationIp, Constants::sSimulatorDestinationIp},
        {UdpItem::sSenderPort, uint(GatewayDevicePayload::UdpConstants_t::wDiscoveryPort)},
        {UdpItem::sSenderIp, Constants::sSimulatorSenderIp},
        {UdpItem::sSenderNetworkInterface, Constants::sSimulatorNetworkInterface},
        {UdpItem::sHasListener, true},
        {UdpItem::sListenPort, uint(GatewayDevicePayload::UdpConstants_t::wDiscoveryPort)},
        {UdpItem::sListenIp, Constants::sSimulatorListenIp},
        {UdpItem::sMulticastGroup, Constants::sMulticastGroup},
    };
    return s_defaults;
}

// What a new gateway reports about itself. The serial number, the protocol and the network
// addresses are not in this list because they depend on the device; LoadDeviceSettings adds them
// afterwards. The firmware number holds the major version in its high byte: 99 * 256 = 25344.
const AttributeItem::ItemViewList_t &DeviceDefaults()
{
    static const AttributeItem::ItemViewList_t s_defaults{
        {Item::sProductId, 99},
        {Item::sModelName, QStringLiteral("ZELT SimGateway")},
        {Item::sHardwareVersion, 99},
        {Item::sFirmwareVersion, 25344}, // 0x6300: version 99.0
        {Item::sBootloaderVersion, QStringLiteral("99.00.00")},
        {Item::sHasTerminalMode, false},
        {Item::sName, QStringLiteral("HG-SIM")},
        {Item::sRfChannel, 14},
        {Item::sRfPower, 255},
        {Item::sRetryCount, 0},
        {Item::sRetryInterval, 0},
        {Item::sEthDisconnectOnIdle, 1},
        {Item::sEthIdleDisconnectTime, 30},
        {Item::sVisibleTxrExpireTime, 45},
        {Item::sBacklightEnable, 1},
        {Item::sTxMessagesInQueue, 0},
        {Item::sVisibleTransmitters, 0},
    };
    return s_defaults;
}

// The settings of the map that are present and not null, as (attribute key, value).
AttributeItem::ItemViewList_t GivenSettings(const QVariantMap &settings,
                                            std::initializer_list<std::pair<QString, QString>> keys)
{
    AttributeItem::ItemViewList_t values;
    // The result keeps the order of the keys, and one setting may feed several attributes:
    // LoadUdpConnector lists the network interface twice for that reason. With only "port" = 4000
    // in the map, the TCP call yields the single pair (TcpItem::sPort, 4000).
    for (const auto &[sSetting, sItem] : keys) {
        const QVariant value = settings.value(sSetting);
        // A missing key gives an invalid QVariant and is skipped, so the default stays. A number 0
        // is neither invalid nor null and does replace the default.
        if (value.isValid() && !value.isNull())
            values.append(ItemView_t(sItem, value));
    }
    return values;
}

// Dotted IPv4 text as a number; 0.0.0.0 for a text that is no IPv4 address.
uint32_t Ipv4Number(const QVariant &text)
{
    bool fIpv4 = false;
    const quint32 address = QHostAddress(text.toString()).toIPv4Address(&fIpv4);
    return fIpv4 ? address : 0u;
}

QString Ipv4Text(uint32_t address)
{
    return QHostAddress(address).toString();
}

} // namespace

// Atomic because gateways on different threads increment it at the same time. It counts modulo
// 65536, so 0 follows 65535.
std::atomic<uint16_t> SimulatedGatewayDevice::s_wTransactionId{0};

// Both connectors carry the device's id. The order of the three calls matters: the UDP connector
// copies the TCP server's port and address, and the attribute tree copies its addresses too, so
// the TCP values must be final first. No socket is opened here.
SimulatedGatewayDevice::SimulatedGatewayDevice(const QString &sId, const QVariantMap &settings)
    : Orvo::SimulatedGatewayDevice(Item::Family::sZeltSimulatedGateway, sId),
      m_pTcpServerConnector(QSharedPointer<TcpServerConnector>::create(sId)),
      m_pUdpConnector(QSharedPointer<UdpConnector>::create(sId))
{
    LoadTcpServerConnector(settings);
    LoadUdpConnector(settings);
    LoadDeviceSettings();
}

SimulatedGatewayDevice::~SimulatedGatewayDevice()
{
    // Done by hand because QObject's own destructor would cut these connections only after this
    // class's members are gone. Naming this device as the receiver leaves connections to other
    // objects in place, unlike in Close.
    QObject::disconnect(m_pTcpServerConnector.data(), nullptr, this, nullptr);
    QObject::disconnect(m_pUdpConnector.data(), nullptr, this, nullptr);
    // The connectors may outlive the device through other shared pointers; QObject must not delete them.
    Utils::ClearAffinityParent(this, m_pTcpServerConnector.data());
    Utils::ClearAffinityParent(this, m_pUdpConnector.data());
}

// ---- Construction ----

void SimulatedGatewayDevice::LoadTcpServerConnector(const QVariantMap &settings)
{
    m_pTcpServerConnector->SetValues(TcpServerDefaults());
    // These settings go to the connector as they are. The network interface is handled apart,
    // since the server needs an IP address and not an interface name.
    AttributeItem::ItemViewList_t values =
        GivenSettings(settings, {{Settings::sPort, TcpItem::sPort},
                                 {Settings::sMacAddress, TcpItem::sMacAddress},
                                 {Settings::sMaxConnections, TcpItem::sMaxConnections}});
    const QVariant networkInterface = settings.value(Settings::sNetworkInterface);
    if (networkInterface.isValid() && !networkInterface.isNull()) {
        // The empty text when the interface has no usable IPv4 address.
        const QHostAddress address = Utils::GetLocalIpAddress(networkInterface.toString());
        // The default address is overwritten in both cases, so an interface without an address
        // does not fall back to 192.168.0.2.
        values.append(ItemView_t(TcpItem::sIp, address.isNull() ? QString() : address.toString()));
    }
    if (!values.isEmpty())
        m_pTcpServerConnector->SetValues(values);
    // The parent link makes the connector follow when the controller calls moveToThread on the
    // device, because QObject children move with their parent. It has to be in place before that
    // call.
    Utils::SetAffinityParent(this, m_pTcpServerConnector.data());
    connect(m_pTcpServerConnector.data(), &TcpServerConnector::IncomingTcpData, this,
            &SimulatedGatewayDevice::OnIncomingTcpData);
    connect(m_pTcpServerConnector.data(), &Connector::Disconnected, this, &SimulatedGatewayDevice::OnDisconnected);
}

// Needs a finished TCP connector. With the setting "port" = 4000, for example, the answers leave
// from UDP port 4000, while the listener stays on the discovery port.
void SimulatedGatewayDevice::LoadUdpConnector(const QVariantMap &settings)
{
    m_pUdpConnector->SetValues(UdpDefaults());
    // The answers leave from the TCP server's address and port: that is where the application's
    // discovery looks for the gateway.
    AttributeItem::ItemViewList_t values{{UdpItem::sSenderPort, m_pTcpServerConnector->GetValue(TcpItem::sPort)},
                                         {UdpItem::sSenderIp, m_pTcpServerConnector->GetValue(TcpItem::sIp)}};
    // The discovery broadcasts are heard only on that interface too.
    values.append(GivenSettings(settings, {{Settings::sNetworkInterface, UdpItem::sSenderNetworkInterface},
                                           {Settings::sNetworkInterface, UdpItem::sListenNetworkInterface}}));
    // A second SetValues on top of the defaults, so the sender port and address copied from the
    // TCP server win over those in UdpDefaults.
    m_pUdpConnector->SetValues(values);
    Utils::SetAffinityParent(this, m_pUdpConnector.data());
    connect(m_pUdpConnector.data(), &Connector::IncomingData, this, &SimulatedGatewayDevice::OnIncomingUdpData);
}

// Runs last in the constructor, so the tree reports the addresses that the settings have produced
// and not the plain defaults.
void SimulatedGatewayDevice::LoadDeviceSettings()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    pTree->SetValues(DeviceDefaults());
    // A virtual call during construction: it resolves to this class's GetConnector, which returns
    // the TCP connector created in the initialiser list.
    const Connector::Ptr_t pConnector = GetConnector();
    pTree->SetValues({{Item::sSerialNumber, GetId()},
                      {Item::sConnectorProtocol, pConnector->GetProtocol()},
                      {Item::sEthIpAddress, pConnector->GetValue(TcpItem::sIp)},
                      {Item::sEthSubnetMask, pConnector->GetValue(TcpItem::sSubnetMask)},
                      {Item::sEthGatewayIp, pConnector->GetValue(TcpItem::sGatewayAddress)},
                      {Item::sEthMacAddress, pConnector->GetValue(TcpItem::sMacAddress)}});
    pTree->SetId(pConnector->GetId());
}

// ---- Device interface ----

bool SimulatedGatewayDevice::Init()
{
    // CreateDevice already refuses an empty id; this covers a device constructed directly. The
    // check comes before any socket is opened.
    if (GetId().isEmpty()) {
        Utils::LogWarning(
            {QStringLiteral("Failed to initialize ZELT Simulated Gateway - Empty device id"), GetFamily()});
        return false;
    }
    if (!m_pTcpServerConnector->Init())
        return false;
    if (!m_pUdpConnector->Init()) {
        // The TCP server is open by now. Without this call, a device that reports failure would go
        // on holding its port.
        m_pTcpServerConnector->Close();
        return false;
    }
    return true;
}

bool SimulatedGatewayDevice::IsConnected()
{
    // The UDP listener does not count here, although Init fails without it.
    return m_pTcpServerConnector->IsConnected();
}

void SimulatedGatewayDevice::Close()
{
    // Cut before the connectors close, so that closing them cannot call back into OnDisconnected
    // or the read slots. A null receiver removes the connections of other objects as well. The
    // connections are made only during construction, so closing is final for this object.
    QObject::disconnect(m_pTcpServerConnector.data(), nullptr, nullptr, nullptr);
    QObject::disconnect(m_pUdpConnector.data(), nullptr, nullptr, nullptr);
    m_pUdpConnector->Close();
    m_pTcpServerConnector->Close();
    // Half-received packets belong to sockets that are now closed.
    m_tcpInput.clear();
}

Connector::Ptr_t SimulatedGatewayDevice::GetConnector() const
{
    return m_pTcpServerConnector;
}

void SimulatedGatewayDevice::SetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    // Ignored: this device takes its configuration from packets, through ParseConfigSetPayload and
    // ParseBroadcastConfigSetPayload.
    Q_UNUSED(itemViewList)
}

void SimulatedGatewayDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    // Ignored as well; transmitter loads reach the simulated transmitters through
    // SendToTransmitter, from TCP packets.
    Q_UNUSED(itemViewList)
}

// ---- TCP: the application-mode protocol ----

void SimulatedGatewayDevice::OnIncomingTcpData(const QString &sTcpSocketId)
{
    QByteArray data;
    if (!m_pTcpServerConnector->Read(sTcpSocketId, data)) {
        Utils::LogWarning(
            {QStringLiteral("Failed to read data from ZELT Simulated Gateway TCP Server Connector device"), GetId()});
        return;
    }
    // Stale buffers are cleared here, on the next successful read from whichever client, and not
    // at the moment a client disconnects.
    ForgetGoneClients();
    if (!data.isEmpty())
        ParseIncomingTcpData(sTcpSocketId, data);
}

void SimulatedGatewayDevice::ForgetGoneClients()
{
    if (m_tcpInput.isEmpty())
        return;
    // Fetched once for the whole pass, and only when some buffer exists, which keeps the usual
    // read without leftovers cheap.
    const QStringList ids = m_pTcpServerConnector->GetSocketIdList();
    // The iterator advances in the body because erase already returns the following entry; a
    // further increment would skip one.
    for (auto it = m_tcpInput.begin(); it != m_tcpInput.end();) {
        if (ids.contains(it.key()))
            ++it;
        else
            it = m_tcpInput.erase(it);
    }
}

void SimulatedGatewayDevice::ParseIncomingTcpData(const QString &sTcpSocketId, const QByteArray &data)
{
    // Every packet of the read is handled: the application writes, for example, the message kill and
    // the load of a broadcast back to back. What may still become a packet waits for the next read.
    const QByteArray buffer = m_tcpInput.take(sTcpSocketId) + data;
    // Separates a read that gave at least one packet from one that gave none, for the warning at
    // the end.
    bool fAnyPacket = false;
    uint32_t position = 0;
    uint32_t next = 0;
    // Suppose 30 bytes hold two packets of 12: the first sets next to 12, the second to 24, and
    // the third attempt finds no full packet. If next still stands at 24, the last 6 bytes are
    // kept for this client.
    for (;;) {
        // Each packet starts from the device's own mode; what the variable holds after the call is
        // not used.
        OperationMode_e mode = m_operationMode;
        ApplicationMode::CommandId_e commandId{};
        uint16_t transactionId = 0;
        QByteArray payload;
        if (!GatewayPacketParser::ParseNextApplicationModePacket(buffer, position, mode, commandId, transactionId,
                                                                 payload, next))
            break;
        fAnyPacket = true;
        HandleApplicationModePacket(commandId, transactionId, payload);
        // Guards against an endless loop: if the parser reports a packet without moving forward,
        // the same bytes would be handled again and again.
        if (next <= position)
            break;
        position = next;
    }
    // After a failed attempt, next marks where the bytes worth keeping begin. When it has reached
    // the end, nothing is stored, and without a packet the whole input counts as unreadable.
    const QByteArray rest = buffer.mid(static_cast<qsizetype>(next));
    if (!rest.isEmpty())
        m_tcpInput.insert(sTcpSocketId, rest);
    else if (!fAnyPacket)
        Utils::LogWarning({QStringLiteral("Failed to parse ZELT Simulated Gateway Application mode packet"), GetId()});
}

void SimulatedGatewayDevice::HandleApplicationModePacket(ApplicationMode::CommandId_e commandId, uint16_t transactionId,
                                                         const QByteArray &payload)
{
    // Replies repeat the transaction id of the request, which lets the asker match them;
    // WriteTcpPacket sends them to the other clients too.
    switch (commandId) {
    case ApplicationMode::ConfigQuery: WriteTcpPacket(BuildConfigReplyPacket(transactionId)); break;
    // The values are stored before the reply is built, so the reply shows the new configuration. A
    // payload that was dropped still gets a reply, with the old values.
    case ApplicationMode::ConfigSet:
        ParseConfigSetPayload(payload);
        WriteTcpPacket(BuildConfigReplyPacket(transactionId));
        break;
    // No reply is written here. An answer appears only if a transmitter later sends a frame to
    // ReadDevicePayload.
    case ApplicationMode::TransmitterLoadMessage: SendToTransmitter(payload); break;
    case ApplicationMode::MetricsQuery: WriteTcpPacket(BuildMetricsReplyPacket(transactionId)); break;
    default:
        Utils::LogDebug({QStringLiteral("Failed to parse ZELT Simulated Gateway Application packet - unknown command"),
                         QString::number(static_cast<uint16_t>(commandId))});
        break;
    }
}

QByteArray SimulatedGatewayDevice::BuildConfigReplyPacket(uint16_t transactionId) const
{
    // ConfigOfValues obtains the values through the lambda, by item name, so the reply reflects
    // the tree at this moment.
    const Config_t config =
        Orvo::Zelt::GatewayDevice::ConfigOfValues([this](const QString &sItem) { return GetValue(sItem); });
    return GatewayPacketBuilder::BuildConfigReplyPacket(&config, transactionId);
}

void SimulatedGatewayDevice::ParseConfigSetPayload(const QByteArray &payload)
{
    // A payload shorter than the record is dropped (the codec says so at debug level).
    AttributeItem::ItemViewList_t values;
    // The tree is touched only after the whole payload has been read, so a rejected payload
    // changes nothing.
    if (Orvo::Zelt::GatewayDevice::ReadConfigValues(payload, values))
        GetAttributes()->SetValues(values);
}

// With the device id "70000", the 16-bit serial number is 70000 - 65536 = 4464.
QByteArray SimulatedGatewayDevice::BuildMetricsReplyPacket(uint16_t transactionId) const
{
    // The serial number is the device id, cut to 16 bits (0 when it is no number).
    const Metrics_t metrics(GetValue(Item::sProductId), GetValue(Item::sHardwareVersion),
                            GetValue(Item::sFirmwareVersion), GetValue(Item::sSerialNumber),
                            GetValue(Item::sTxMessagesInQueue), GetValue(Item::sVisibleTransmitters));
    return GatewayPacketBuilder::BuildMetricsReplyPacket(metrics, transactionId);
}

void SimulatedGatewayDevice::SendToTransmitter(const QByteArray &payload)
{
    const QString sGatewayId = GetId();
    if (sGatewayId.isEmpty())
        return;
    // Marker, expiry, then the frame: its type (payload byte 2) and destination id (bytes 10, 11).
    if (payload.size() < nMinLoadPayloadLength) {
        Utils::LogDebug({QStringLiteral("Invalid ZELT Simulated Transmitter frame type"),
                         QStringLiteral("load of %1 bytes").arg(payload.size()), sGatewayId});
        return;
    }
    // The frame starts at payload byte 2, so frame bytes 8 and 9 lie at payload bytes 10 and 11.
    // Index 11 is the highest one read, which is why at least 12 bytes are required above.
    const uint8_t frameType = Wire::ByteAt(payload, 2);
    if (!TransmitterDevicePayload::IsKnownFrameType(frameType)) {
        Utils::LogDebug(
            {QStringLiteral("Invalid ZELT Simulated Transmitter frame type"), QString::number(frameType), sGatewayId});
        return;
    }
    // High byte first: the bytes 0x01 0x2C give 300, and the transmitter is addressed by the
    // decimal text "300".
    const uint16_t destinationId = Wire::Be16At(payload, 10);
    const QString sTransmitterId = QString::number(destinationId);

    const auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = DevicePayload::Relay;
    pPayload->sourceId = sGatewayId;
    // Set for group loads too; what marks a load for a single transmitter is the destinationIds
    // list below.
    pPayload->targetId = sTransmitterId;
    // A group or broadcast load goes over the air to every transmitter, which decides by its group
    // mask whether the frame is its own.
    if (!TransmitterDevicePayload::IsBroadcastGroupId(destinationId))
        pPayload->destinationIds = QStringList{sTransmitterId};
    // The load is passed on whole, with marker and expiry still in front of the frame.
    pPayload->data = payload;
    emit DevicePayloadAvailable(pPayload);
}

void SimulatedGatewayDevice::ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload)
        return;
    if (pPayload->type != SimulatedTransmitterDevice::nFramePayloadType) {
        Utils::LogDebug({QStringLiteral("Cannot handle ZELT Simulated Gateway payload type"),
                         QString::number(pPayload->type), GetId()});
        return;
    }
    // Uses the value returned by the atomic increment. Reading the counter again could give the
    // number of another gateway that incremented it in between.
    const uint16_t transactionId = static_cast<uint16_t>(++s_wTransactionId);
    WriteTcpPacket(
        GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(pPayload->data, transactionId, GenerateRssi()));
}

int8_t SimulatedGatewayDevice::GenerateRssi()
{
    // The range lies well inside that of int8_t (-128 to 127), so the cast loses nothing.
    return static_cast<int8_t>(Utils::Random(-30, -10));
}

void SimulatedGatewayDevice::WriteTcpPacket(const QByteArray &packet)
{
    if (packet.isEmpty())
        return;
    // A local list of the clients connected now; the loop goes over this copy even if a client
    // drops out while packets are being written.
    const QStringList ids = m_pTcpServerConnector->GetSocketIdList();
    for (const QString &sSocketId : ids) {
        // A failed write is logged and the loop goes on, so one broken client does not keep the
        // packet from the others.
        if (!m_pTcpServerConnector->Write(sSocketId, packet))
            Utils::LogWarning(
                {QStringLiteral("Failed to write data to ZELT Simulated Gateway TCP Server Connector device"), GetId(),
                 sSocketId});
    }
}

// ---- UDP: discovery and network configuration ----

void SimulatedGatewayDevice::OnIncomingUdpData()
{
    // Unlike TCP input, nothing is kept between reads: each read is parsed by itself as one
    // broadcast packet.
    QByteArray data;
    if (!m_pUdpConnector->Read(data)) {
        Utils::LogWarning(
            {QStringLiteral("Failed to read data from ZELT Simulated Gateway UDP Connector device"), GetId()});
        return;
    }
    if (!data.isEmpty())
        ParseIncomingUdpData(data);
}

void SimulatedGatewayDevice::ParseIncomingUdpData(const QByteArray &data)
{
    Broadcast::CommandId_e commandId{};
    uint16_t transactionId = 0;
    QByteArray payload;
    if (!GatewayPacketParser::ParseBroadcastPacket(data, commandId, transactionId, payload)) {
        Utils::LogWarning({QStringLiteral("Failed to parse ZELT Simulated Gateway Broadcast packet"), GetId()});
        return;
    }
    switch (commandId) {
    case Broadcast::BroadcastConfigQuery: WriteUdpPacket(BuildBroadcastConfigReplyPacket(transactionId)); break;
    // As with the TCP set, storing comes first so that the reply shows the new values; a payload
    // that cannot be decoded is answered with the unchanged ones.
    case Broadcast::BroadcastConfigSet:
        ParseBroadcastConfigSetPayload(payload);
        WriteUdpPacket(BuildBroadcastConfigReplyPacket(transactionId));
        break;
    default:
        Utils::LogDebug({QStringLiteral("Failed to parse ZELT Simulated Gateway Broadcast packet - unknown command"),
                         QString::number(static_cast<uint16_t>(commandId))});
        break;
    }
}

QByteArray SimulatedGatewayDevice::BuildBroadcastConfigReplyPacket(uint16_t transactionId) const
{
    // The packet carries addresses as numbers while the tree holds text. An attribute without a
    // readable IPv4 address is therefore sent as 0.0.0.0.
    const BroadcastConfigReply_t reply(GetValue(Item::sEthMacAddress), Ipv4Number(GetValue(Item::sEthIpAddress)),
                                       Ipv4Number(GetValue(Item::sEthSubnetMask)),
                                       Ipv4Number(GetValue(Item::sEthGatewayIp)), Ipv4Number(GetValue(Item::sEthDnsIp)),
                                       GetValue(Item::sEthUseDhcp), GetValue(Item::sName), GetValue(Item::sProductId),
                                       GetValue(Item::sModelName), GetValue(Item::sSerialNumber),
                                       GetValue(Item::sFirmwareVersion), GetValue(Item::sHardwareVersion));
    return GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(reply, transactionId);
}

void SimulatedGatewayDevice::ParseBroadcastConfigSetPayload(const QByteArray &payload)
{
    BroadcastConfigSet_t configSet;
    // Returning here leaves all attributes as they were; there is no partial update.
    if (!BroadcastConfigSet_t::FromByteArray(payload, configSet))
        return;
    // Every "CS" is applied, whatever MAC address it names; the connectors keep their addresses, so
    // the new ones show only in later answers.
    GetAttributes()->SetValues({{Item::sEthMacAddress, configSet.macAddress},
                                {Item::sEthIpAddress, Ipv4Text(configSet.ipAddress)},
                                {Item::sEthSubnetMask, Ipv4Text(configSet.subnetMask)},
                                {Item::sEthGatewayIp, Ipv4Text(configSet.gatewayAddress)},
                                {Item::sEthDnsIp, Ipv4Text(configSet.dnsAddress)},
                                {Item::sEthUseDhcp, configSet.useDhcp != 0},
                                {Item::sName, configSet.name}});
}

void SimulatedGatewayDevice::WriteUdpPacket(const QByteArray &packet)
{
    if (packet.isEmpty())
        return;
    // No destination is passed: the packet goes to the address and port set in UdpDefaults, a
    // broadcast, and not back to the sender of the query.
    if (!m_pUdpConnector->Write(packet))
        Utils::LogWarning(
            {QStringLiteral("Failed to write data to ZELT Simulated Gateway UDP Connector device"), GetId()});
}

} // namespace Zelt
} // namespace Orvo
