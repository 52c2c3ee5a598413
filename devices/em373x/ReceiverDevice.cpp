/*
 * Drives one two-channel receiver over UDP and mirrors its state in the attribute map, which is
 * the state shared by loading, parsing and configuration. Inbound, the connector's signal makes
 * OnIncomingData drain the waiting packets; each one renews the alive deadline once loading is
 * done, is split into header and payload, and is dispatched by packet id to a parser that writes
 * attributes. Outbound, requests are built by ReceiverPacketBuilder and all leave through
 * WritePacket. Init has to succeed before IsConnected can return true: it sends queries and waits
 * until the parsers have filled in the attributes it polls for.
 */
#include "devices/em373x/ReceiverDevice.h"

#include "core/MapAttributeItem.h"
#include "core/ThreadAffinity.h"
#include "core/Utils.h"
#include "devices/em373x/ReceiverPacketBuilder.h"
#include "devices/em373x/ReceiverPacketParser.h"

#include <QMap>
#include <QtEndian>

namespace Orvo {
namespace Em373x {

namespace {

using Item = ReceiverDevice::Attributes::Item;
using DeviceItem = Item::DeviceItem;
using ChannelItem = Item::ChannelItem;
using AntennaItem = Item::AntennaItem;
using ConnectorItem = Em373x::UdpConnector::Attributes::Item;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using SubItemView_t = AttributeItem::SubItemView_t;
using namespace DevicePayload;
using namespace DevicePayload::Packet;
using namespace DevicePayload::Packet::Payload;
using SubItem = MapAttributeItem::Item::SubItem;

// The displayed identifier: the prefix and the last six characters of the announced one, upper case.
QString DisplayedDeviceId(const QString &sAnnouncedId)
{
    // An announced "001b66a1b2c3" is shown as the prefix followed by "A1B2C3". An identifier of
    // fewer than six characters is used whole, and an empty one leaves just the prefix.
    return Constants_t::sDeviceIdBase + sAnnouncedId.right(6).toUpper();
}

// The label of a configuration set: the text over "??????" from the left, upper case.
QString LabelFromText(const QString &text)
{
    // Starts from a full row of "?" and overwrites its head, so the label keeps its fixed length:
    // "Mic 1" becomes "MIC 1?" and "Vocals 2" is cut to "VOCALS". ParseConfigPacket strips every
    // "?" again, so a question mark typed by the user does not come back in the channel name.
    QString label(Config_t::nLabelLength, QLatin1Char('?'));
    const QString head = text.left(Config_t::nLabelLength);
    label.replace(0, head.size(), head);
    return label.toUpper();
}

} // namespace

// The device works on a connector of its own, created from the one passed in, while the base class
// is given the identifier as announced. The shortened form goes into the attribute map only, so
// GetId() and s_sDeviceId hold different texts.
ReceiverDevice::ReceiverDevice(const QSharedPointer<Em373x::UdpConnector> &pConnector, quint32 requesterId)
    : Orvo::ReceiverDevice(Item::Family::sEm373xReceiver,
                           pConnector ? pConnector->GetValue(ConnectorItem::sDeviceId).toString() : QString()),
      m_pConnector(QSharedPointer<Em373x::UdpConnector>::create(pConnector.staticCast<Connector>())),
      m_requesterId(requesterId)
{
    // The connector becomes a child of the device because Qt moves children along with their
    // parent when an object changes thread. The destructor has to undo this, as the shared pointer
    // remains the owner.
    Utils::SetAffinityParent(this, m_pConnector.data());

    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    pAttributes->SetValues(
        {{DeviceItem::s_sDeviceId, DisplayedDeviceId(m_pConnector->GetValue(ConnectorItem::sDeviceId).toString())},
         {DeviceItem::s_sMacAddress, m_pConnector->GetValue(ConnectorItem::sMacAddress)},
         {DeviceItem::s_sModel, m_pConnector->GetValue(ConnectorItem::sDeviceModel)}},
        false);

    // Connected only after the identity attributes are written, so a slot never runs on a device
    // without them.
    connect(m_pConnector.data(), &Connector::IncomingData, this, &ReceiverDevice::OnIncomingData);
    connect(m_pConnector.data(), &Connector::Disconnected, this, &ReceiverDevice::OnDisconnected);
}

ReceiverDevice::~ReceiverDevice()
{
    // The connector is the shared pointer's; Qt's child clean-up must not delete it.
    Utils::ClearAffinityParent(this, m_pConnector.data());
}

// ---- Discovery settings ----

QString ReceiverDevice::GetUdpProbeIp()
{
    return UdpConstants_t::sDiscoveryIp;
}

quint16 ReceiverDevice::GetUdpProbePort()
{
    return UdpConstants_t::wDiscoveryPort;
}

QByteArray ReceiverDevice::GetUdpProbePacket()
{
    // The probe is the mDNS query; its answers are later decoded by BuildUdpConnectorFromScanner.
    return ReceiverPacketBuilder::BuildMulticastQueryPacket();
}

QString ReceiverDevice::GetUdpListenerMulticastIp()
{
    return UdpConstants_t::sListenMulticastIp;
}

quint16 ReceiverDevice::GetUdpListenerMulticastPort()
{
    // The same port constant as the probe's: queries go out to, and announcements are listened for
    // on, one discovery port.
    return UdpConstants_t::wDiscoveryPort;
}

QByteArray ReceiverDevice::GetExpectedUdpListenerMulticastPacketHeader()
{
    return UdpConstants_t::ListenMulticastExpectedPacketHeader;
}

unsigned int ReceiverDevice::GetKeepAlivePeriod()
{
    return 5000;
}

// Turns a discovery answer into a connector for the receiver that sent it. The result is null when
// either argument is null or the payload is not a usable answer, so callers have to test it. The
// new connector takes over the id of the one the scanner passed in.
Connector::Ptr_t ReceiverDevice::BuildUdpConnectorFromScanner(const Connector::Ptr_t &pConnector,
                                                              const ExternalDevicePayload::Ptr_t &pPayload)
{
    if (!pConnector || !pPayload)
        return {};
    QString sDeviceId;
    QString sModel;
    QString sMacAddress;
    QString sIp;
    quint16 port = 0;
    if (!ReceiverPacketParser::ParseMulticastResponsePacket(pPayload->GetPayload(), sDeviceId, sModel, sMacAddress, sIp,
                                                            port))
        return {};

    const auto pReceiverConnector = QSharedPointer<Em373x::UdpConnector>::create(pConnector->GetId());
    // The listen address is the receiver's own address, not one of the host: all receivers share a
    // single local socket, and its datagrams are told apart by the address they come from. Only
    // the listen port, the shared socket's, is local.
    pReceiverConnector->SetValues({{ConnectorItem::sMacAddress, sMacAddress},
                                   {ConnectorItem::sDeviceId, sDeviceId},
                                   {ConnectorItem::sDeviceModel, sModel},
                                   {ConnectorItem::sDestinationIp, sIp},
                                   {ConnectorItem::sDestinationPort, int(port)},
                                   {ConnectorItem::sHasListener, true},
                                   {ConnectorItem::sListenIp, sIp},
                                   {ConnectorItem::sListenPort, int(UdpConstants_t::wSharedSocketPort)}});
    return pReceiverConnector;
}

// ---- Device operations ----

bool ReceiverDevice::Init()
{
    // The connector has to be up first, since loading begins by writing queries through it. A
    // failure of either step makes the whole Init fail.
    if (!m_pConnector->Init())
        return false;
    return LoadAttributes();
}

bool ReceiverDevice::IsUpdateable()
{
    return false;
}

bool ReceiverDevice::UpdateFirmware(const FirmwareImages_t &images)
{
    Q_UNUSED(images)
    return false;
}

// More than a getter: while the device is alive, each call also sends the keep-alive requests,
// four packets for the two channels. The result rests on what was received before the call; the
// answers to these requests can only count for a later one. Before loading has finished, or once
// the deadline has passed, it returns false and sends nothing.
bool ReceiverDevice::IsConnected()
{
    if (!m_fLoaded || m_aliveDeadline.hasExpired())
        return false;
    SendKeepAlive();
    return true;
}

void ReceiverDevice::Close()
{
    // The slots are cut off before the connector closes, so a signal emitted during the closing no
    // longer reaches this device.
    QObject::disconnect(m_pConnector.data(), nullptr, this, nullptr);
    m_pConnector->Close();
}

Connector::Ptr_t ReceiverDevice::GetConnector() const
{
    return m_pConnector;
}

QStringList ReceiverDevice::GetAllChannels()
{
    // Loading, the keep-alive and the sending of merged configurations follow this order, and
    // SetConfig rejects a channel id that is not in the list.
    static const QStringList channels{Item::ChannelIds::sChannel1, Item::ChannelIds::sChannel2};
    return channels;
}

QStringList ReceiverDevice::GetAllAntennas()
{
    // The order matters: ParseStreamPacket takes index 0 as antenna A and index 1 as antenna B,
    // both for the diversity state and for the two RSSI values.
    static const QStringList antennas{Item::AntennaIds::sAntennaA, Item::AntennaIds::sAntennaB};
    return antennas;
}

AttributeItem::NestedItems_t ReceiverDevice::ChannelPath(const QString &channel)
{
    // A path is a list of pairs of list name and element id. SetConfig takes the same form apart
    // again, reading the channel from the first pair.
    return {{DeviceItem::s_sChannels, channel}};
}

AttributeItem::NestedItems_t ReceiverDevice::AntennaPath(const QString &channel, const QString &antenna)
{
    return {{DeviceItem::s_sChannels, channel}, {ChannelItem::s_sAntennas, antenna}};
}

// ---- Loading ----

bool ReceiverDevice::LoadAttributes()
{
    // Runs up to three waits in a row, one per channel and one for the firmware version, each
    // limited by nLoadTimeoutMs, so a load can take three times that long. The first wait that
    // runs out ends the loading. A channel is marked active only after its configuration has
    // arrived.
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    for (const QString &channel : GetAllChannels()) {
        CreateChannelAttributes(channel);
        if (!LoadChannelAttributes(channel))
            return false;
        pAttributes->SetValue(ChannelPath(channel), ChannelItem::s_sActive, true);
    }

    // Sent once up front and again on every poll that still finds no version, because a UDP
    // request or its reply may be lost. ParseServiceCommandPacket writes the attribute polled
    // here.
    SendServiceCommandVersionQuery();
    const bool fVersion = Utils::WaitForCondition(nLoadPollMs, nLoadTimeoutMs, [&]() {
        if (!pAttributes->GetValue(DeviceItem::s_sFirmwareVersion).toString().isEmpty())
            return true;
        SendServiceCommandVersionQuery();
        return false;
    });
    if (!fVersion) {
        Utils::LogWarning({QStringLiteral("Sennheiser EM373x Receiver failed to load firmware version"), GetId()});
        return false;
    }

    pAttributes->SetValue(DeviceItem::s_sConnected, true);
    {
        // Once the device has been handed over to the shared socket's thread, packets reach it
        // there directly, under the lock of the connector map (UdpConnector::OnPendingData); the
        // end of the loading is written under the same lock, so that the first of them sees it.
        const UdpConnector::ConnectorMapLock_t pLock = UdpConnector::GetConnectorMapLock();
        // Both are set together because OnIncomingPacket leaves the deadline alone until m_fLoaded
        // is true. Without starting it here, a keep-alive check made before the next packet would
        // find it expired and report the new device as gone.
        m_fLoaded = true;
        m_aliveDeadline.setRemainingTime(m_nAliveTimeoutMs, Qt::PreciseTimer);
    }
    return true;
}

void ReceiverDevice::CreateChannelAttributes(const QString &channel)
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    CreateDefaultChannelAttributesMap(GetFamily(), GetId(), pAttributes->GetValue(DeviceItem::s_sDeviceId).toString(),
                                      channel, pAttributes);
    const AttributeItem::NestedItems_t path = ChannelPath(channel);
    // Holds the raw bytes of the bank as the receiver last reported them; WriteFrequency needs
    // them to send the bank back with only its start changed.
    pAttributes->AddConfig(path, ChannelItem::s_sUserFreqBank, AttributeItem::Variant);

    QVariantList squelchValues;
    for (const int value : Constants_t::SquelchAvailableList)
        squelchValues.append(value);
    pAttributes->SetValues({ItemView_t(path, ChannelItem::s_sSquelchAvailable, squelchValues)}, false);
    // The limits mirror the wire format: the name may be as long as the fixed label, and the
    // lowest gain, minus the offset, corresponds to a raw value of 0. The highest, 18, corresponds
    // to 18 plus the offset.
    pAttributes->SetSubItemValues(
        {SubItemView_t(path, ChannelItem::s_sChannelName, SubItem::sLengthMax, qulonglong(Config_t::nLabelLength)),
         SubItemView_t(path, ChannelItem::s_sAudioGain, SubItem::sValueMin, -Constants_t::nAudioGainOffset),
         SubItemView_t(path, ChannelItem::s_sAudioGain, SubItem::sValueMax, 18),
         SubItemView_t(path, ChannelItem::s_sAudioGain, SubItem::sValueStep, 1)},
        false);

    for (const QString &antenna : GetAllAntennas())
        CreateDefaultChannelAntennaAttributesMap(channel, antenna, pAttributes);
}

bool ReceiverDevice::LoadChannelAttributes(const QString &channel)
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const AttributeItem::NestedItems_t path = ChannelPath(channel);
    // CreateChannelAttributes must have run for this channel; without its entry no report could
    // give the name a value, and the wait below would only run into its timeout.
    if (!pAttributes->Contains(path)) {
        qWarning().noquote() << QStringLiteral("Sennheiser EM373x Receiver channel attribute failed to load")
                                    + QStringLiteral(": ") + channel;
        return false;
    }

    int nPolls = 0;
    SendChannelConfigQuery(channel);
    // The first configuration report of the channel gives its name a value (an empty text for a
    // label of "?" only).
    const bool fLoaded = Utils::WaitForCondition(nLoadPollMs, nLoadTimeoutMs, [&]() {
        // Counted before the test below. Starting the test at 0 would satisfy the modulo at once
        // and repeat the query just sent; this way the repeats fall on polls N, 2N and so on, with
        // N being nConfigQueryRepeatPolls.
        ++nPolls;
        if (pAttributes->GetValue(path, ChannelItem::s_sChannelName).isValid())
            return true;
        if (nPolls % nConfigQueryRepeatPolls == 0)
            SendChannelConfigQuery(channel);
        return false;
    });
    if (!fLoaded)
        Utils::LogWarning({QStringLiteral("Sennheiser EM373x Receiver channel attribute failed to load"), GetId()});
    return fLoaded;
}

// ---- Requests ----

void ReceiverDevice::SendKeepAlive()
{
    // The configuration query asks for a fresh report, so changes made at the receiver itself show
    // up too; the stream request renews the metering.
    for (const QString &channel : GetAllChannels()) {
        SendChannelConfigQuery(channel);
        SendStreamConfigQuery(channel);
    }
}

bool ReceiverDevice::SendChannelConfigQuery(const QString &channel)
{
    return WritePacket(ReceiverPacketBuilder::BuildConfigQueryPacket(m_requesterId, channel));
}

bool ReceiverDevice::SendStreamConfigQuery(const QString &channel)
{
    // Despite the name this sends a set packet: it tells the receiver at what rate to stream its
    // meters. The rate chosen through SetConfig is read back from the attributes each time, so the
    // periodic keep-alive repeats that choice; the default applies until there is one.
    QVariant meterRate = GetAttributes()->GetValue(ChannelPath(channel), ChannelItem::s_sMeterRate);
    if (!meterRate.isValid())
        meterRate = nDefaultMeterRate;
    const StreamConfig_t config(meterRate, nStreamParameter);
    return WritePacket(ReceiverPacketBuilder::BuildStreamConfigSetPacket(m_requesterId, channel, &config));
}

bool ReceiverDevice::SendServiceCommandVersionQuery()
{
    return WritePacket(ReceiverPacketBuilder::BuildServiceCommandVersionQueryPacket());
}

bool ReceiverDevice::WritePacket(const QByteArray &packet)
{
    // An empty array is how a builder signals that it refused its input. It is logged and reported
    // as false, so callers can pass a builder's result on without checking it.
    if (packet.isEmpty()) {
        Utils::LogDebug({QStringLiteral("Empty packet not written to Sennheiser EM373x receiver"), GetId()});
        return false;
    }
    const bool fWritten = m_pConnector->Write(packet);
    if (!fWritten)
        Utils::LogWarning({QStringLiteral("Failed to write data to Sennheiser EM373x receiver"), GetId()});
    return fWritten;
}

// ---- Received packets ----

void ReceiverDevice::OnIncomingData()
{
    // One signal may stand for several queued packets, so reading goes on until a read fails or
    // yields nothing.
    for (;;) {
        QByteArray packet;
        if (!m_pConnector->Read(packet) || packet.isEmpty())
            return;
        OnIncomingPacket(packet);
    }
}

void ReceiverDevice::OnIncomingPacket(QByteArray incomingPacket)
{
    // Before loading has finished the deadline stays passed, so that a device whose loading failed
    // is never kept alive by what arrived meanwhile.
    if (m_fLoaded)
        m_aliveDeadline.setRemainingTime(m_nAliveTimeoutMs, Qt::PreciseTimer);
    // The deadline is renewed before parsing, so the arrival of a packet counts as a sign of life
    // whatever its content.
    ParsePacket(incomingPacket);
}

void ReceiverDevice::ParsePacket(const QByteArray &packet)
{
    Frame::Header_t header;
    QByteArray payload;
    if (!ReceiverPacketParser::ParsePacketFrame(packet, header, payload))
        return;

    // Collects the changes of one packet, so that listeners get a single AttributesUpdated per
    // frame rather than one per attribute. A packet without a valid frame returns above and emits
    // nothing. The version reply writes its attribute directly and adds nothing to this list.
    ItemViewList_t changes;
    switch (header.packetId) {
    case ConfigReportChannel1: ParseConfigPacket(payload, Item::ChannelIds::sChannel1, changes); break;
    case ConfigReportChannel2: ParseConfigPacket(payload, Item::ChannelIds::sChannel2, changes); break;
    case StreamReportChannel1: ParseStreamPacket(payload, Item::ChannelIds::sChannel1, changes); break;
    case StreamReportChannel2: ParseStreamPacket(payload, Item::ChannelIds::sChannel2, changes); break;
    case ServiceCommandReply: ParseServiceCommandPacket(payload); break;
    default: break;
    }
    emit AttributesUpdated(GetFamily(), GetId(), changes);
}

void ReceiverDevice::WarnMalformed(QStringList parts)
{
    m_complaints.LogWarning(std::move(parts));
}

void ReceiverDevice::ParseConfigPacket(const QByteArray &payload, const QString &channel, ItemViewList_t &changes)
{
    // The length has to match exactly before the bytes are decoded. A report rejected here or at
    // the squelch check changes no attribute at all, so during loading the wait for the channel
    // name simply continues.
    Config_t config;
    if (payload.size() != Constants_t::nConfigPayloadLength || !Config_t::FromByteArray(payload, config)) {
        WarnMalformed({QStringLiteral("Invalid packet payload"), GetId(), QString::number(payload.size()),
                       QString::number(Constants_t::nConfigPayloadLength)});
        return;
    }
    // The raw index counts from nSquelchIndexOffset: a raw value of the offset plus 2 gives 2.
    // Anything below the offset becomes 0, since the unsigned subtraction would otherwise wrap
    // round to a huge number.
    const uint squelchIndex = config.squelchIndex < Constants_t::nSquelchIndexOffset
                                  ? 0
                                  : uint(config.squelchIndex) - Constants_t::nSquelchIndexOffset;
    // Must come before the views are built, because at() below needs an index inside the list.
    if (squelchIndex >= uint(Constants_t::SquelchAvailableList.size())) {
        WarnMalformed({QStringLiteral("Invalid Sennheiser EM373x squelch item"), QString::number(squelchIndex)});
        return;
    }

    // Removes the padding of the fixed-length label, so "MIC 1?" is stored as "MIC 1".
    QString channelName = config.label;
    channelName.remove(QLatin1Char('?'));
    const AttributeItem::NestedItems_t path = ChannelPath(channel);
    const ItemViewList_t views{
        {path, ChannelItem::s_sFrequency, uint(config.frequency)},
        {path, ChannelItem::s_sChannelName, channelName},
        {path, ChannelItem::s_sCommandModeValueIndex, int(config.commandMode)},
        {path, ChannelItem::s_sLockMode, int(config.lockMode)},
        {path, ChannelItem::s_sAudioGain, int(config.audioGain) - Constants_t::nAudioGainOffset},
        {path, ChannelItem::s_sSquelchValueIndex, squelchIndex},
        {path, ChannelItem::s_sSquelchValue, Constants_t::SquelchAvailableList.at(int(squelchIndex))},
        {path, ChannelItem::s_sBoosterFeed, int(config.boosterFeed)},
        {path, ChannelItem::s_sClockValueIndex, int(config.clockIndex)},
        {path, ChannelItem::s_sUserFreqBank, payload.mid(4, Constants_t::nUserFreqBankLength)},
    };
    // The returned views are appended to the packet's list, which ParsePacket hands to the
    // listeners.
    changes += GetAttributes()->SetValues(views, false);
}

void ReceiverDevice::ParseStreamPacket(const QByteArray &payload, const QString &channel, ItemViewList_t &changes)
{
    Stream_t stream;
    if (payload.size() != Constants_t::nStreamPayloadLength || !Stream_t::FromByteArray(payload, stream)) {
        WarnMalformed({QStringLiteral("Invalid packet payload"), GetId()});
        return;
    }
    const QStringList antennas = GetAllAntennas();
    const AttributeItem::NestedItems_t path = ChannelPath(channel);
    // A diversity value other than 0 means the first antenna, A, and 0 means B. The RSSI values go
    // one level deeper in the map, under the entry of each antenna.
    const ItemViewList_t views{
        {path, ChannelItem::s_sAudioMute, int(stream.audioMute)},
        {path, ChannelItem::s_sAntennaDiversity, antennas.at(stream.antennaDiversity != 0 ? 0 : 1)},
        {path, ChannelItem::s_sAudioLevelRms, int(stream.audioLevelRms)},
        {path, ChannelItem::s_sPeakWarning, int(stream.peakWarning)},
        {path, ChannelItem::s_sCommandStatusAf, int(stream.commandStatusAf)},
        {path, ChannelItem::s_sCommandStatusCom, int(stream.commandStatusCom)},
        {AntennaPath(channel, antennas.at(0)), AntennaItem::s_sRssi, int(stream.rssiA)},
        {AntennaPath(channel, antennas.at(1)), AntennaItem::s_sRssi, int(stream.rssiB)},
    };
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    changes += pAttributes->SetValues(views, false);
    // The tuning limits come with the stream report, not the configuration report, and are stored
    // as the minimum and maximum of the frequency attribute. Loading waits for configuration
    // reports only, so it can finish before these limits have arrived.
    changes += pAttributes->SetSubItemValues(
        {SubItemView_t(path, ChannelItem::s_sFrequency, SubItem::sValueMin, uint(stream.frequencyMin)),
         SubItemView_t(path, ChannelItem::s_sFrequency, SubItem::sValueMax, uint(stream.frequencyMax))},
        false);
}

void ReceiverDevice::ParseServiceCommandPacket(const QByteArray &payload)
{
    // An empty result means no version could be read. It is ignored, so it neither erases a
    // version already known nor ends the wait in LoadAttributes.
    const QString version = ReceiverPacketParser::ParseServiceCommandVersion(payload);
    if (!version.isEmpty())
        GetAttributes()->SetValue(DeviceItem::s_sFirmwareVersion, version);
}

// ---- Configuration ----

QVariant ReceiverDevice::ValidatedRequest(const AttributeItem::NestedItems_t &path, const QString &key,
                                          const QVariant &value) const
{
    // The value is converted to the attribute's own type before it is validated, so a number given
    // as text is checked as a number. Without such an attribute the value is returned as it came.
    const MapAttributeItem::Ptr_t pItem = GetAttributes()->GetMapAttributeItem(path, key);
    if (!pItem)
        return value;
    return pItem->Validate(SubItem::sValue, MapAttributeItem::ConvertToValueType(pItem->GetValueType(), value));
}

void ReceiverDevice::WriteFrequency(const QString &channel, const QVariant &value)
{
    const uint32_t frequency = Wire::ToU32(value);
    // This is a copy, so the stored bank stays as last reported until the receiver confirms the
    // change. The new frequency replaces its first four bytes, lowest byte first: 500000, or
    // 0x0007A120, is written as 20 A1 07 00. The rest of the bank goes back unchanged.
    QByteArray bank = GetAttributes()->GetValue(ChannelPath(channel), ChannelItem::s_sUserFreqBank).toByteArray();
    if (bank.size() == Constants_t::nUserFreqBankLength)
        qToLittleEndian<uint32_t>(frequency, bank.data());
    // Without a bank of 240 bytes the builder refuses it, and nothing goes out for it.
    WritePacket(ReceiverPacketBuilder::BuildSetUserFreqBankPacket(m_requesterId, channel, bank));
    // Sent after the bank, so the bank already carries the new frequency when this request
    // follows.
    WritePacket(ReceiverPacketBuilder::BuildSetFrequencyPacket(m_requesterId, channel, frequency, 0, 0));
}

void ReceiverDevice::SetConfig(const ItemViewList_t &itemViewList)
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const QStringList channels = GetAllChannels();
    // Label, squelch, command mode and gain are gathered per channel and sent as one packet after
    // the loop; the fieldValid flags mark which of them were requested. If a list sets the same
    // field twice, the later value wins. Flash, meter rate and frequency are sent inside the loop,
    // hence before the gathered settings even when listed after them.
    QMap<QString, QSharedPointer<Config_t>> pendingConfigs;

    for (const ItemView_t &view : itemViewList) {
        QString channel;
        // An empty path addresses the device as a whole. Otherwise the first pair has to name a
        // known channel; an entry that does not is logged and skipped, and the remaining entries
        // are still handled.
        if (!view.path.isEmpty()) {
            const QString sListName = view.path.first().first;
            channel = view.path.first().second;
            if (sListName != DeviceItem::s_sChannels) {
                Utils::LogDebug({QStringLiteral("Invalid Sennheiser EM373x Receiver channel item format"), sListName});
                continue;
            }
            if (!channels.contains(channel)) {
                Utils::LogDebug({QStringLiteral("Invalid Sennheiser EM373x Receiver channel ID"), channel});
                continue;
            }
        }
        // Recorded as pending until a report carries it; no attribute there: nothing to send.
        if (!pAttributes->SetRequestedValue(view.path, view.item, view.value).isValid())
            continue;
        // The request is recorded as the caller gave it, while the packets carry the validated
        // value.
        const QVariant value = ValidatedRequest(view.path, view.item, view.value);

        if (view.path.isEmpty()) {
            if (view.item == DeviceItem::s_sFlash) {
                // A flash requested for the device as a whole is sent to each channel, as the
                // command exists per channel only.
                for (const QString &each : channels)
                    WritePacket(ReceiverPacketBuilder::BuildFlashCommandPacket(m_requesterId, each));
            }
            continue;
        }

        if (view.item == ChannelItem::s_sFlash) {
            WritePacket(ReceiverPacketBuilder::BuildFlashCommandPacket(m_requesterId, channel));
        } else if (view.item == ChannelItem::s_sMeterRate) {
            // Stored before the send, because SendStreamConfigQuery takes the rate from the
            // attributes and not from an argument.
            pAttributes->SetValues({ItemView_t(ChannelPath(channel), ChannelItem::s_sMeterRate, value)});
            SendStreamConfigQuery(channel);
        } else if (view.item == ChannelItem::s_sFrequency) {
            WriteFrequency(channel, value);
        } else {
            QSharedPointer<Config_t> &pConfig = pendingConfigs[channel];
            if (!pConfig)
                pConfig = QSharedPointer<Config_t>::create();
            if (view.item == ChannelItem::s_sChannelName) {
                pConfig->label = LabelFromText(value.toString());
                pConfig->fieldValid[Config_t::LabelValid] = true;
            } else if (view.item == ChannelItem::s_sSquelchValueIndex) {
                // Adds the offset that ParseConfigPacket subtracts: index 3 goes out as 3 plus the
                // offset and is reported back as 3.
                pConfig->squelchIndex =
                    static_cast<uint8_t>(Wire::ToUnsigned(value) + Constants_t::nSquelchIndexOffset);
                pConfig->fieldValid[Config_t::SquelchIndexValid] = true;
            } else if (view.item == ChannelItem::s_sCommandModeValueIndex) {
                pConfig->commandMode = Wire::ToU8(value);
                pConfig->fieldValid[Config_t::CommandModeValid] = true;
            } else if (view.item == ChannelItem::s_sAudioGain) {
                // Back to the raw scale in the same way: a gain of 0 is sent as the offset itself.
                pConfig->audioGain = static_cast<uint8_t>(Wire::ToUnsigned(value) + Constants_t::nAudioGainOffset);
                pConfig->fieldValid[Config_t::AudioGainValid] = true;
            }
        }
    }

    // Goes through the channel list rather than the map to keep a fixed sending order. A channel
    // with nothing gathered yields a null pointer and gets no packet.
    for (const QString &channel : channels) {
        const QSharedPointer<Config_t> pConfig = pendingConfigs.value(channel);
        if (pConfig)
            WritePacket(ReceiverPacketBuilder::BuildConfigSetPacket(m_requesterId, channel, pConfig.data()));
    }
}

void ReceiverDevice::SendCommand(const ItemViewList_t &itemViewList)
{
    Q_UNUSED(itemViewList)
}

void ReceiverDevice::ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    Q_UNUSED(pPayload)
}

} // namespace Em373x
} // namespace Orvo
