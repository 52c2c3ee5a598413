/*
 * Runs one Ethernet gateway over its TCP connector and sends its reboot and network settings as
 * UDP broadcasts. A discovery reply is first turned into a TCP connector that carries the reply's
 * addresses and firmware version; the device makes its own connector from that one and later
 * copies the values into its attributes. Those attributes then fill in whatever a network settings
 * command leaves out. Keep-alive packets go over TCP, while commands bypass that connection and
 * use one socket shared by the whole process, guarded by a lock and used only on its own thread.
 */
#include "devices/zelt/TcpGatewayDevice.h"

#include "core/ThreadHandOff.h"
#include "core/Utils.h"
#include "devices/UdpConnector.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QThread>
#include <QUdpSocket>

#include <mutex>

namespace Orvo {
namespace Zelt {

using namespace GatewayDevicePayload;
using namespace GatewayDevicePayload::Packet::Payload;
using Item = GatewayDevice::Attributes::Item;
using ConnectorItem = TcpSocketConnector::Attributes::Item;
using NetworkSettings = Orvo::GatewayDevice::CommandPayload::NetworkSettings;

namespace {

// Port 20342 on the gateways also takes TCP connections on port 2021.
constexpr quint16 wDefaultTcpPort = 2021;

// ---- The one UDP socket of the broadcast commands ----

std::mutex &CommandSocketLock()
{
    // A function-local static is built at the first call, and C++ makes that first call
    // thread-safe, so no start-up order matters.
    static std::mutex lock;
    return lock;
}

// Returns a reference so that callers can fill or clear the one pointer; both callers hold
// CommandSocketLock while they do.
QSharedPointer<QUdpSocket> &CommandSocketPointer()
{
    static QSharedPointer<QUdpSocket> s_pUdpSocket;
    return s_pUdpSocket;
}

// The socket goes with the application object, on the thread that runs the application's end.
void ReleaseCommandSocket()
{
    // Only this reference is dropped: a send that still holds its own copy of the pointer keeps
    // the socket alive until it is done.
    const std::lock_guard locker(CommandSocketLock());
    CommandSocketPointer().reset();
}

// The shared socket, created on the calling thread at the first use.
QSharedPointer<QUdpSocket> CommandSocket()
{
    // The lock spans both the check and the creation, so two threads that send their first command
    // together still get one socket.
    const std::lock_guard locker(CommandSocketLock());
    QSharedPointer<QUdpSocket> &pSocket = CommandSocketPointer();
    if (pSocket)
        return pSocket;
    pSocket.reset(new QUdpSocket());
    // The share and reuse flags let other sockets bind the same port. After a failed bind the
    // pointer stays set, so later calls get this same socket and do not bind again.
    if (!pSocket->bind(QHostAddress(QHostAddress::AnyIPv4), TcpGatewayDevice::GetUdpProbePort(),
                       QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        Utils::LogWarning(
            {QStringLiteral("Failed to bound ZELT Gateway UDP socket. Commands are not going to reach the device.")});
    // The port also hears the probes and commands of other stations; they are of no use here and must
    // not pile up.
    QUdpSocket *pRaw = pSocket.data();
    // The lambda captures the raw pointer because the socket owns this connection: a captured
    // shared pointer would keep the socket alive for good.
    QObject::connect(pRaw, &QUdpSocket::readyRead, pRaw, [pRaw]() {
        // Qt does not emit readyRead again while a datagram is left unread, so every pending one
        // is taken. A maximum size of 0 throws the content away but still removes the datagram.
        while (pRaw->hasPendingDatagrams())
            pRaw->receiveDatagram(0);
    });
    // Reached only when a socket has just been made, since an existing one returns above.
    qAddPostRoutine(&ReleaseCommandSocket);
    return pSocket;
}

// Sends the datagram to the discovery address on every non-loopback interface, on the socket's
// thread. Results are not awaited: a gateway that takes new settings announces itself again.
void BroadcastCommand(const QByteArray &data)
{
    const QSharedPointer<QUdpSocket> pSocket = CommandSocket();
    // Pointer and data are captured by copy because the lambda may run on another thread after
    // this function has returned.
    auto send = [pSocket, data]() {
        const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
        for (const QNetworkInterface &networkInterface : interfaces) {
            QNetworkDatagram datagram(data, QHostAddress(UdpConstants_t::sDiscoveryIp),
                                      TcpGatewayDevice::GetUdpProbePort());
            // Without an interface index the system would choose the route for the broadcast
            // itself, and the gateway may sit on another network.
            datagram.setInterfaceIndex(static_cast<uint>(networkInterface.index()));
            pSocket->writeDatagram(datagram);
        }
    };
    // A QUdpSocket may be used only on the thread it lives on. On that thread the datagrams go out
    // before the return; from any other they are queued.
    if (pSocket->thread() == QThread::currentThread())
        send();
    else
        Utils::PostToThread(pSocket.data(), send);
}

// Dotted IPv4 text of exactly four decimal parts.
bool ParseIpv4(const QString &sText, uint32_t &address)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    if (!pattern.match(sText).hasMatch())
        return false;
    bool fIpv4 = false;
    const quint32 value = QHostAddress(sText).toIPv4Address(&fIpv4);
    if (!fIpv4)
        return false;
    address = value;
    return true;
}

QString Ipv4Text(uint32_t address)
{
    return QHostAddress(address).toString();
}

} // namespace

TcpGatewayDevice::TcpGatewayDevice(const QSharedPointer<TcpSocketConnector> &pConnector,
                                   const std::shared_ptr<ReadPacer> &pReadTick)
    : GatewayDevice(pConnector ? pConnector->GetId() : QString()),
      m_pConnector(QSharedPointer<TcpSocketConnector>::create(pConnector.staticCast<Connector>()))
{
    // A gateway streams the heartbeats of all its transmitters: its bytes are read on the tick.
    m_pConnector->SetPacedReading(pReadTick);
    // Pacing is set before the connector is attached, so it is in place when the device begins to
    // listen.
    AttachConnector();
    SetTerminalCapability(false);
}

TcpGatewayDevice::~TcpGatewayDevice()
{
    // The connector is shared and can outlive the device. Cutting its signals here, not in the
    // QObject destructor, keeps them from reaching an object whose members are already gone.
    QObject::disconnect(m_pConnector.data(), nullptr, this, nullptr);
}

unsigned short TcpGatewayDevice::GetUdpProbePort()
{
    return UdpConstants_t::wDiscoveryPort;
}

unsigned short TcpGatewayDevice::GetUdpListenerPort()
{
    return UdpConstants_t::wDiscoveryReplyPort;
}

QString TcpGatewayDevice::GetUdpProbeIp()
{
    return UdpConstants_t::sDiscoveryIp;
}

QByteArray TcpGatewayDevice::GetUdpProbePacket()
{
    return GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(NextTransactionId());
}

// A reply from 20342 gives 2021; a reply from any other port, say 5000, gives that same port for
// TCP.
quint16 TcpGatewayDevice::GetTcpPort(quint16 replySourcePort)
{
    return replySourcePort == GetUdpProbePort() ? wDefaultTcpPort : replySourcePort;
}

QSharedPointer<TcpSocketConnector>
TcpGatewayDevice::BuildTcpConnectorFromScanner(const Connector::Ptr_t &pConnector,
                                               const ExternalDevicePayload::Ptr_t &pPayload)
{
    // The dynamic cast yields null for a connector of another kind, which ends the function before
    // the payload is parsed.
    const QSharedPointer<Orvo::UdpConnector> pUdpConnector = qSharedPointerDynamicCast<Orvo::UdpConnector>(pConnector);
    if (!pUdpConnector || !pPayload)
        return {};

    Broadcast::CommandId_e commandId{};
    uint16_t transactionId = 0;
    QByteArray payload;
    if (!GatewayPacketParser::ParseBroadcastPacket(pPayload->GetPayload(), commandId, transactionId, payload)
        || commandId != Broadcast::BroadcastConfigReply)
        return {};
    // A reply shorter than its record is dropped (the codec says so at debug level).
    BroadcastConfigReply_t reply;
    if (!BroadcastConfigReply_t::FromByteArray(payload, reply))
        return {};

    auto pTcpConnector = QSharedPointer<TcpSocketConnector>::create(QString::number(reply.serialNumber));
    // The UDP connector's destination is where an answer to the gateway would go, so its port is
    // the one the reply came from.
    const quint16 sourcePort =
        static_cast<quint16>(pUdpConnector->GetValue(Orvo::UdpConnector::Attributes::Item::sDestinationPort).toUInt());
    // Version parts are widened to uint to match the unsigned properties the connector declares
    // for them.
    pTcpConnector->SetValues({{ConnectorItem::sIp, Ipv4Text(reply.ipAddress)},
                              {ConnectorItem::sPort, uint(GetTcpPort(sourcePort))},
                              {ConnectorItem::sMacAddress, reply.macAddress},
                              {ConnectorItem::sSubnetMask, Ipv4Text(reply.subnetMask)},
                              {ConnectorItem::sGatewayAddress, Ipv4Text(reply.gatewayAddress)},
                              {ConnectorItem::sFirmwareVersionMajor, uint(reply.GetFirmwareVersionMajor())},
                              {ConnectorItem::sFirmwareVersionMinor, uint(reply.GetFirmwareVersionMinor())},
                              {ConnectorItem::sFirmwareVersionRevision, uint(reply.GetFirmwareVersionRevision())}});
    return pTcpConnector;
}

bool TcpGatewayDevice::Init()
{
    return InitConnectorAndGateway();
}

bool TcpGatewayDevice::IsConnected()
{
    // The state is read before the keep-alive is written, and a failed write is only logged, so
    // this call still returns true.
    const bool fConnected = m_pConnector->IsConnected();
    if (!fConnected)
        return false;
    switch (GetOperationMode()) {
    case Terminal: WritePacket(GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::OperatingMode)); break;
    case Application: WritePacket(GatewayPacketBuilder::BuildMetricsQueryPacket(NextTransactionId())); break;
    case Bootloader: WritePacket(GatewayPacketBuilder::BuildDummyPacket()); break;
    default:
        Utils::LogDebug({QStringLiteral("Failed to send keep alive packet to device in mode"),
                         QString::number(GetOperationMode()), GetId()});
        break;
    }
    return fConnected;
}

void TcpGatewayDevice::Close()
{
    DetachAndCloseConnector();
}

Connector::Ptr_t TcpGatewayDevice::GetConnector() const
{
    return m_pConnector;
}

void TcpGatewayDevice::WritePacket(const QByteArray &packet)
{
    if (!m_pConnector->Write(packet))
        Utils::LogWarning({QStringLiteral("Failed to write data to ZELT TCP Gateway"), GetId()});
}

void TcpGatewayDevice::OnIncomingData()
{
    ReadConnector(QStringLiteral("Failed to read data from ZELT TCP Gateway"));
}

void TcpGatewayDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    for (const AttributeItem::ItemView_t &view : itemViewList)
        SendCommand(view.path, view.item, view.value);
}

void TcpGatewayDevice::SendCommand(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value)
{
    if (!path.isEmpty()) {
        Utils::LogWarning({QStringLiteral("Cannot send ZELT TCP Gateway nested command attributes"), GetId()});
        return;
    }
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // An ordinary attribute is refused just like an unknown key; only keys marked as commands
    // pass.
    if (!pTree->Contains(sKey) || !pTree->IsCommand(sKey)) {
        Utils::LogDebug({QStringLiteral("Unknown ZELT TCP Gateway command"), sKey});
        return;
    }
    // Stays empty for a command key that has no branch below, so nothing is sent for it.
    QByteArray data;
    if (sKey == Item::sCmdReboot)
        data = GatewayPacketBuilder::BuildBroadcastRebootPacket(NextTransactionId());
    else if (sKey == Item::sCmdNetworkSettings)
        data = BuildBroadcastConfigSetPacket(value.toMap());
    // Settings that do not make a packet send nothing (the builder has said why).
    if (data.isEmpty())
        return;
    BroadcastCommand(data);
}

QByteArray TcpGatewayDevice::BuildBroadcastConfigSetPacket(const QVariantMap &settings)
{
    struct Address_t
    {
        const QString &sSetting;
        const QString &sAttribute;
        uint32_t value = 0;
    };
    // The order matters: the results are read below by index 0, 1 and 2.
    Address_t addresses[] = {{NetworkSettings::sIpAddress, Item::sEthIpAddress},
                             {NetworkSettings::sSubnetMask, Item::sEthSubnetMask},
                             {NetworkSettings::sGatewayIp, Item::sEthGatewayIp}};
    for (Address_t &address : addresses) {
        // Presence decides, not content: a setting given as empty text is refused rather than
        // replaced by the gateway's own value. With only the IP address given, mask and gateway
        // come from the attributes.
        const QString sText = settings.contains(address.sSetting) ? settings.value(address.sSetting).toString()
                                                                  : GetValue(address.sAttribute).toString();
        if (!ParseIpv4(sText, address.value)) {
            Utils::LogWarning(
                {QStringLiteral("Invalid ZELT TCP Gateway network setting"), address.sSetting, sText, GetId()});
            return QByteArray();
        }
    }
    BroadcastConfigSet_t configSet;
    configSet.macAddress = GetValue(Item::sEthMacAddress).toString();
    configSet.ipAddress = addresses[0].value;
    configSet.subnetMask = addresses[1].value;
    configSet.gatewayAddress = addresses[2].value;
    // DNS and DHCP are fixed at zero; the settings map is not read for them.
    configSet.dnsAddress = 0;
    configSet.useDhcp = 0;
    configSet.name = GetValue(Item::sName).toString();
    return GatewayPacketBuilder::BuildBroadcastConfigSetPacket(&configSet, NextTransactionId());
}

void TcpGatewayDevice::LoadBootloaderModeAttributes()
{
    GetAttributes()->SetId(GetId());
    GetAttributes()->SetValue(Item::sConnectorProtocol, m_pConnector->GetProtocol());
}

void TcpGatewayDevice::LoadAttributesFromConnector()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // BuildBroadcastConfigSetPacket falls back on these addresses and takes the MAC address from
    // here.
    pTree->SetValues({{Item::sConnectorProtocol, m_pConnector->GetProtocol()},
                      {Item::sEthIpAddress, m_pConnector->GetValue(ConnectorItem::sIp)},
                      {Item::sEthSubnetMask, m_pConnector->GetValue(ConnectorItem::sSubnetMask)},
                      {Item::sEthGatewayIp, m_pConnector->GetValue(ConnectorItem::sGatewayAddress)},
                      {Item::sEthMacAddress, m_pConnector->GetValue(ConnectorItem::sMacAddress)}});
    // Values the discovery reply did not give stay empty.
    pTree->SetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sMajor,
                           m_pConnector->GetValue(ConnectorItem::sFirmwareVersionMajor));
    pTree->SetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sMinor,
                           m_pConnector->GetValue(ConnectorItem::sFirmwareVersionMinor));
    pTree->SetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sRevision,
                           m_pConnector->GetValue(ConnectorItem::sFirmwareVersionRevision));
    // Comes last, when all three version parts are in the tree.
    UpdateFirmwareVersionAttribute();
}

} // namespace Zelt
} // namespace Orvo
