/*
 * Turns a receiver's text reports into attribute updates and runs the load that fills the tree
 * when a device starts. Two tables tie protocol item names to attribute keys; loading, report
 * parsing and configuration all read them. During a load, the requests sent out are answered
 * through ParseIncomingData, which parses each framed packet into one list of views and then
 * writes that list to the tree in one go. Device items must be loaded before channels, because the
 * MODEL report sets m_nModel, and the channel and antenna lists depend on it.
 */
#include "devices/kv70slxd/ReceiverDevice.h"

#include "core/Utils.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QDebug>

namespace Orvo {
namespace Kv70Slxd {

namespace {

using Item = ReceiverDevice::Attributes::Item;
using DeviceItem = Item::DeviceItem;
using ChannelItem = Item::ChannelItem;
using AntennaItem = Item::AntennaItem;
using RxDevice = ReceiverDevice::SlxdRxItems::DeviceItem;
using RxChannel = ReceiverDevice::SlxdRxItems::ChannelItem;
using Row = ReceiverDevice::ItemMapping_t;
namespace Ascii = Rezize::AsciiProtocol;

// Peak level, RMS level and the RF level of antenna "1", in that order. ParseSamplePayload reads
// positions 0 to 2 once this count matches, so a change here needs a matching change there.
constexpr int s_nSampleFields = 3;

const QString s_sName = QStringLiteral("KV70 SLXD Receiver");

// Load and NotLoaded differ only in the fourth field, fLoadOnInit, by which the load steps pick
// the items to request.
Row Load(const QString &sAttributeKey)
{
    return Row{sAttributeKey, QString(), false, true};
}
// The item is not asked for during the load, but its row still lets a report of it find its
// attribute whenever one arrives.
Row NotLoaded(const QString &sAttributeKey)
{
    return Row{sAttributeKey, QString(), false, false};
}
// Requested at load, but a receiver that refuses it (or does not answer it) still loads.
Row Optional(const QString &sAttributeKey)
{
    return Row{sAttributeKey, QString(), false, true, true};
}

// The receiver's DEVICE_ID holds this many characters.
constexpr unsigned s_nDeviceIdLength = 8;

// The path to a channel element has one step: channel "2" gives the single pair ("channels", "2").
// Antenna views need a second step, which ParseSamplePayload adds itself.
AttributeItem::NestedItems_t ChannelPath(const QString &sChannel)
{
    return {{DeviceItem::s_sChannels, sChannel}};
}

} // namespace

// The protocol names used as keys are inline statics of the header included above, so they are
// constructed before this table. An item without a row here is rejected by ParseDevicePayload with
// a complaint.
const ReceiverDevice::ItemMap_t ReceiverDevice::s_deviceItemMap{
    {RxDevice::s_sDeviceId, Load(DeviceItem::s_sDeviceId)},
    {RxDevice::s_sFlash, NotLoaded(DeviceItem::s_sFlash)},
    {RxDevice::s_sFirmwareVersion, Load(DeviceItem::s_sFirmwareVersion)},
    {RxDevice::s_sLockStatus, Load(DeviceItem::s_sLockStatus)},
    {RxDevice::s_sModel, Load(DeviceItem::s_sModel)},
    {RxDevice::s_sRfBand, Load(DeviceItem::s_sRfBand)},
};

// Two protocol names may share one attribute: a GROUP_CHAN and a GROUP_CHANNEL report both write
// s_sGroupChannel, and the later one wins. Channel items without a row are dropped silently by
// ParseChannelPayload.
const ReceiverDevice::ItemMap_t ReceiverDevice::s_channelItemMap{
    {RxChannel::s_sAudioGain, Load(ChannelItem::s_sAudioGain)},
    {RxChannel::s_sAudioLevelPeak, NotLoaded(ChannelItem::s_sAudioLevelPeak)},
    {RxChannel::s_sAudioLevelRms, NotLoaded(ChannelItem::s_sAudioLevelRms)},
    {RxChannel::s_sAudioOutLvlSwitch, Load(ChannelItem::s_sAudioOutLvlSwitch)},
    {RxChannel::s_sChannelName, Load(ChannelItem::s_sChannelName)},
    {RxChannel::s_sFlash, NotLoaded(ChannelItem::s_sFlash)},
    {RxChannel::s_sFrequency, Load(ChannelItem::s_sFrequency)},
    // Receivers in the field report the group and channel as GROUP_CHAN: both spellings are read, and
    // neither is needed to load.
    {RxChannel::s_sGroupChan, NotLoaded(ChannelItem::s_sGroupChannel)},
    {RxChannel::s_sGroupChannel, Optional(ChannelItem::s_sGroupChannel)},
    {RxChannel::s_sMeterRate, Load(ChannelItem::s_sMeterRate)},
};

ReceiverDevice::ReceiverDevice(const Connector::Ptr_t &pConnector)
    : Rezize::AsciiReceiverDevice(Item::Family::sKv70SlxdReceiver, s_sName, pConnector, s_nDeviceIdLength)
{}

ReceiverDevice::~ReceiverDevice() = default;

// ---- Schema and id lists -----------------------------------------------------------------------

QStringList ReceiverDevice::GetAllChannels()
{
    using Ids = Item::ChannelIds;
    // Built on the first call and shared afterwards; returning the list copies no strings, as Qt
    // containers share their data until one is changed.
    static const QStringList channels{Ids::sChannel1, Ids::sChannel2, Ids::sChannel3, Ids::sChannel4};
    return m_nModel == 1 ? channels : QStringList();
}

QStringList ReceiverDevice::GetAllAntennas()
{
    static const QStringList antennas{Item::AntennaIds::sAntenna1, Item::AntennaIds::sAntenna2};
    return m_nModel == 1 ? antennas : QStringList();
}

// The same list as GetAllChannels, so every channel of a recognised model is loaded and marked
// active.
QStringList ReceiverDevice::GetActiveChannels()
{
    return GetAllChannels();
}

// Independent of the model, unlike GetAllAntennas: antenna "1" is the one whose level a SAMPLE
// report carries, so "2" exists in the tree but does not pass IsValidAntenna.
QStringList ReceiverDevice::GetActiveAntennas()
{
    static const QStringList antennas{Item::AntennaIds::sAntenna1};
    return antennas;
}

// Depends on m_nModel through GetAllChannels: "3" is valid after a MODEL report with the maker's
// prefix and invalid before it.
bool ReceiverDevice::IsValidChannel(const QString &sChannelId)
{
    return !sChannelId.isEmpty() && GetAllChannels().contains(sChannelId, Qt::CaseSensitive);
}

bool ReceiverDevice::IsValidAntenna(const QString &sAntennaId)
{
    return !sAntennaId.isEmpty() && GetActiveAntennas().contains(sAntennaId, Qt::CaseSensitive);
}

void ReceiverDevice::CreateChannelAttributes(const QString &sChannelId)
{
    // The channel element is created first because the antenna maps are placed beneath it.
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    CreateChannelElement(sChannelId);
    const QStringList antennas = GetAllAntennas();
    for (const QString &sAntennaId : antennas)
        CreateDefaultChannelAntennaAttributesMap(sChannelId, sAntennaId, pTree);
}

// ---- Loading -----------------------------------------------------------------------------------

bool ReceiverDevice::LoadAttributes()
{
    if (!LoadDeviceAttributes())
        return false;
    // MODEL has been reported by now, so the channel list is known.
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    const QStringList active = GetActiveChannels();
    const QStringList channels = GetAllChannels();
    // With a model that is not the maker's the list is empty, so the loop does nothing and the
    // load succeeds with the device items alone.
    for (const QString &sChannel : channels) {
        CreateChannelAttributes(sChannel);
        const bool fActive = active.contains(sChannel, Qt::CaseSensitive);
        if (fActive && !LoadChannelAttributes(sChannel))
            return false;
        // Written after the channel's items have loaded, so a channel whose load failed is not
        // marked active by this pass.
        pTree->SetValue(ChannelPath(sChannel), ChannelItem::s_sActive, fActive);
    }
    return true;
}

bool ReceiverDevice::LoadDeviceAttributes()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    QString sItem;
    if (!LoadItems(
            pTree, s_deviceItemMap, [](const ItemMapping_t &row) { return row.fLoadOnInit; },
            [this](const QString &sRequested) { SendDeviceRequest(sRequested); }, sItem)) {
        Utils::LogDebug({QStringLiteral("KV70 SLXD Receiver device attribute failed to load"), GetId(), sItem});
        return false;
    }
    // Set once every required device item has been answered; a failed load returns before this and
    // leaves the value as it was.
    pTree->SetValue(DeviceItem::s_sConnected, true);
    return true;
}

bool ReceiverDevice::LoadChannelAttributes(const QString &sChannelId)
{
    // The element must already exist, which is why LoadAttributes calls CreateChannelAttributes
    // first; without it there is nowhere to store the answers and the channel fails.
    const NestedMapAttributeItem::Ptr_t pChannel =
        GetAttributes()->GetNestedMapAttributeItem(ChannelPath(sChannelId), false);
    if (!pChannel) {
        qWarning() << "KV70 SLXD Receiver channel attribute failed to load"
                   << ": " << sChannelId;
        return false;
    }
    QString sItem;
    if (!LoadItems(
            pChannel, s_channelItemMap, [](const ItemMapping_t &row) { return row.fLoadOnInit; },
            [this, sChannelId](const QString &sRequested) { SendChannelRequest(sRequested, sChannelId); }, sItem)) {
        Utils::LogWarning({QStringLiteral("KV70 SLXD Receiver channel attribute failed to load"), GetId(), sItem});
        return false;
    }
    return true;
}

// ---- Reports -----------------------------------------------------------------------------------

void ReceiverDevice::ParseIncomingData(const QByteArray &bytes)
{
    const QStringList packets = FramePackets(bytes);
    AttributeItem::ItemViewList_t attributeUpdates = TakeBatch();
    for (const QString &packet : packets)
        ParsePacketPayload(packet, attributeUpdates);
    // All packets of one call reach the tree together, in arrival order. m_nModel is the
    // exception: ParseDevicePayload changes it while parsing, before the tree holds the new model
    // text.
    GetAttributes()->SetValues(attributeUpdates, true);
    GiveBackBatch(attributeUpdates);
}

void ReceiverDevice::ParsePacketPayload(const QString &packet, AttributeItem::ItemViewList_t &attributeUpdates)
{
    Ascii::Report_t report;
    if (!Ascii::ParseReport(packet, report)) {
        WarnMalformed(QStringLiteral("Received invalid packet"));
        return;
    }
    // The kind is tested before the item, since a sample carries bare fields rather than a named
    // item's value.
    if (report.sKind == Ascii::s_sSample) {
        if (!ParseSamplePayload(report.sChannel, report.sValue, attributeUpdates))
            WarnMalformed(QStringLiteral("Invalid sample payload"));
        return;
    }
    // Tested before the channel and device split, because ERR has no row in either table and would
    // otherwise be reported as an unknown device item.
    if (report.sItem == Ascii::s_sErr) {
        OnErrorReport();
        return;
    }
    if (!report.sChannel.isEmpty())
        ParseChannelPayload(report.sItem, report.sChannel, report.sValue, attributeUpdates);
    else
        ParseDevicePayload(report.sItem, report.sValue, attributeUpdates);
}

void ReceiverDevice::ParseDevicePayload(const QString &sItem, const QString &value,
                                        AttributeItem::ItemViewList_t &attributeUpdates)
{
    const auto it = s_deviceItemMap.constFind(sItem);
    if (it == s_deviceItemMap.cend()) {
        const QString sMessage = QStringLiteral("Invalid KV70 SLXD device item.");
        QString sNote;
        // AdmitComplaint decides whether this complaint is logged now and may supply a note to
        // print with it.
        if (!AdmitComplaint(sMessage, sNote))
            return;
        if (sNote.isEmpty())
            qWarning() << Item::Family::sKv70SlxdReceiver << sMessage;
        else
            qWarning() << Item::Family::sKv70SlxdReceiver << sMessage << sNote;
        return;
    }
    QString sText = RemovePacketPayloadTags(value);
    if (sItem == RxDevice::s_sModel) {
        // Reset first, so a report of another model withdraws the channels. A text starting with
        // "orvo" in any case sets 1 and is stored as "HN-KV70-4"; another text is stored as
        // received.
        m_nModel = 0;
        if (sText.startsWith(Item::Models::sOrvo, Qt::CaseInsensitive)) {
            m_nModel = 1;
            sText = Item::Models::sKv70;
        }
    }
    const QVariant v(sText);
    const QString &sKey = it.value().sAttributeKey;
    attributeUpdates.append(AttributeItem::ItemView_t({}, sKey, v));
    if (sKey == DeviceItem::s_sDeviceId) {
        // Every channel carries the receiver's own device id text.
        const QStringList channels = GetAttributes()->GetIdsList(DeviceItem::s_sChannels);
        // The ids come from the tree, not from GetAllChannels, so while the tree holds no channels
        // this adds nothing.
        for (const QString &sChannel : channels)
            attributeUpdates.append(AttributeItem::ItemView_t(ChannelPath(sChannel), ChannelItem::s_sDeviceId, v));
    }
}

void ReceiverDevice::ParseChannelPayload(const QString &sItem, const QString &sChannel, const QString &value,
                                         AttributeItem::ItemViewList_t &attributeUpdates)
{
    QString sIndex;
    QString sRest;
    Ascii::SplitChannelValue(value, sIndex, sRest);
    // The Kv70 has no antenna or slot items: a value that starts with an index names none of its items.
    if (!sIndex.isEmpty()) {
        WarnMalformed(QStringLiteral("Item is invalid to get/set from"));
        return;
    }
    const auto it = s_channelItemMap.constFind(sItem);
    if (it == s_channelItemMap.cend())
        return;
    QVariant v(RemovePacketPayloadTags(sRest));
    // The receiver reports gain raised by a fixed offset, which is taken off here so that the
    // attribute holds the real gain. toInt reads decimal, so a padded "030" counts as 30 before
    // the subtraction.
    if (sItem == RxChannel::s_sAudioGain)
        v = v.toInt() - Ascii::s_nAudioGainOffset;
    // A channel the tree does not hold names no attribute; the tree skips such a view.
    attributeUpdates.append(AttributeItem::ItemView_t(ChannelPath(sChannel), it.value().sAttributeKey, v));
}

bool ReceiverDevice::ParseSamplePayload(const QString &sChannel, const QString &value,
                                        AttributeItem::ItemViewList_t &attributeUpdates)
{
    // White space around the fields (a second blank before ">") is no field.
    const QList<QStringView> fields = QStringView(value).trimmed().split(Ascii::s_cSampleSeparator, Qt::KeepEmptyParts);
    // Empty parts are kept, so two separators in a row between fields give four parts instead of
    // three and the whole sample is refused before anything is appended.
    if (fields.size() != s_nSampleFields)
        return false;
    const AttributeItem::NestedItems_t channel = ChannelPath(sChannel);
    const AttributeItem::NestedItems_t antenna{{DeviceItem::s_sChannels, sChannel},
                                               {ChannelItem::s_sAntennas, Item::AntennaIds::sAntenna1}};
    attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sAudioLevelPeak,
                                                      QVariant(Ascii::SampleLevelValue(fields.at(0)))));
    attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sAudioLevelRms,
                                                      QVariant(Ascii::SampleLevelValue(fields.at(1)))));
    attributeUpdates.append(
        AttributeItem::ItemView_t(antenna, AntennaItem::s_sRssi, QVariant(Ascii::SampleLevelValue(fields.at(2)))));
    return true;
}

QString ReceiverDevice::RemovePacketPayloadTags(const QString &text)
{
    return Ascii::RemovePacketPayloadTags(text);
}

bool ReceiverDevice::ParseNestedItems(const AttributeItem::NestedItems_t &path, QString &sChannel)
{
    // Cleared before any check, so a refused path leaves no old id behind. True with an empty
    // sChannel means the receiver itself; steps after the first are not examined.
    sChannel.clear();
    if (path.isEmpty())
        return true;
    const QPair<QString, QString> &first = path.first();
    if (first.first != DeviceItem::s_sChannels || !IsValidChannel(first.second))
        return false;
    sChannel = first.second;
    return true;
}

// ---- Configuration -----------------------------------------------------------------------------

void ReceiverDevice::SetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    // Views are applied one at a time in list order, each as its own request.
    for (const AttributeItem::ItemView_t &view : itemViewList)
        SetConfig(view.path, view.item, view.value);
}

void ReceiverDevice::SetConfig(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value)
{
    QString sText;
    // Both tables are passed so that the same call can serve a device key or a channel key; the
    // text returned in sText is not used here.
    SetDeviceOrChannelConfig(path, sKey, value, s_deviceItemMap, s_channelItemMap, false, sText);
}

void ReceiverDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    Q_UNUSED(itemViewList)
    Utils::LogDebug({QStringLiteral("Unknown KV70 SLXD Receiver command")});
}

void ReceiverDevice::ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    // The null check must come first, because the message below reads the payload's type.
    if (!pPayload) {
        Utils::LogDebug({QStringLiteral("Cannot handle empty device payload"), GetId()});
        return;
    }
    Utils::LogDebug({QStringLiteral("Cannot handle device payload type"), QString::number(pPayload->type), GetId()});
}

// ---- Discovery ---------------------------------------------------------------------------------

QString ReceiverDevice::GetUdpListenerMulticastIp()
{
    return Ascii::s_sMulticastGroup;
}

quint16 ReceiverDevice::GetUdpListenerMulticastPort()
{
    return Ascii::s_nMulticastPort;
}

QSharedPointer<TcpSocketConnector>
ReceiverDevice::BuildTcpConnectorFromScanner(const Connector::Ptr_t &pConnector,
                                             const ExternalDevicePayload::Ptr_t &pPayload)
{
    // The maker's prefix is handed over as the name that a heartbeat has to match.
    return Ascii::BuildTcpConnectorFromHeartbeat(pConnector, pPayload, Item::Models::sOrvo);
}

} // namespace Kv70Slxd
} // namespace Orvo
