/*
 * Turns a receiver's text reports into attribute values and forwards a part of them to the
 * transmitters linked to it. Packets of one read are sorted into samples, errors, channel reports
 * and device reports, and the item tables translate a reported item to its tree key and, where
 * there is one, its transmitter key. The results gather in two batches, applied to the tree and
 * sent on after the last packet. Transmitter ids also go into the tree at once, because the active
 * slot is worked out in between. The reported model and quadversity mode decide which channel and
 * antenna ids count as present.
 */
#include "devices/rezize/ReceiverDevice.h"

#include "core/Utils.h"
#include "devices/TransmitterDevice.h"

#include <QDebug>

namespace Orvo {
namespace Rezize {

namespace {

using Value = AttributeItem::ValueType_e;
using Item = ReceiverDevice::Attributes::Item;
using DeviceItem = Item::DeviceItem;
using ChannelItem = Item::ChannelItem;
using AntennaItem = Item::AntennaItem;
using SlotItem = Item::SlotItem;
using RxDevice = ReceiverDevice::RezizeRxItems::DeviceItem;
using RxChannel = ReceiverDevice::RezizeRxItems::ChannelItem;
using RxAntenna = ReceiverDevice::RezizeRxItems::AntennaItem;
using RxSlot = ReceiverDevice::RezizeRxItems::SlotItem;
using Tx = Orvo::TransmitterDevice::Attributes::Item;
using Row = ReceiverDevice::ItemMapping_t;

// Rows of the tables: load on init, not a second-frequency item, unless said otherwise.
Row Load(const QString &sAttributeKey, const QString &sTransmitterKey = QString())
{
    // An empty transmitter key keeps the value in the receiver's own tree; the parsers forward a
    // value just when its row names a key.
    return Row{sAttributeKey, sTransmitterKey, false, true};
}
Row Second(const QString &sAttributeKey)
{
    // The first flag marks the second frequency, the second one asks for the item on init.
    return Row{sAttributeKey, QString(), true, true};
}
Row NotLoaded(const QString &sAttributeKey)
{
    // The row is still needed: without it a report of the item would find no entry and its value
    // would be lost.
    return Row{sAttributeKey, QString(), false, false};
}
// A metering item: every SAMPLE brings it, so a receiver that refuses it (or does not answer it) at
// load still loads.
Row Metering(const QString &sAttributeKey)
{
    return Row{sAttributeKey, QString(), false, true, true};
}

// The receiver's DEVICE_ID holds this many characters.
constexpr unsigned s_nDeviceIdLength = 31;

// A path is a list of pairs, each a list name and an id in that list. Channel-level values use
// this one pair; antennas and slots append a second.
AttributeItem::NestedItems_t ChannelPath(const QString &sChannel)
{
    return {{DeviceItem::s_sChannels, sChannel}};
}

AttributeItem::NestedItems_t AntennaPath(const QString &sChannel, const QString &sAntenna)
{
    return {{DeviceItem::s_sChannels, sChannel}, {ChannelItem::s_sAntennas, sAntenna}};
}

} // namespace

// Keyed by the item name on the wire. A device item without a row here is logged as invalid and
// dropped by ParseDevicePayload.
const ReceiverDevice::ItemMap_t ReceiverDevice::s_deviceItemMap{
    {RxDevice::s_sDeviceId, Load(DeviceItem::s_sDeviceId, Tx::sRezizeGatewayName)},
    {RxDevice::s_sFlash, NotLoaded(DeviceItem::s_sFlash)},
    {RxDevice::s_sEncryptionMode, Load(DeviceItem::s_sEncryptionMode)},
    {RxDevice::s_sQuadversityMode, Load(DeviceItem::s_sQuadversityMode)},
    {RxDevice::s_sRfBand, Load(DeviceItem::s_sRfBand)},
    {RxDevice::s_sTransmissionMode, Load(DeviceItem::s_sTransmissionMode, Tx::sTxTransmissionMode)},
    {RxDevice::s_sModel, Load(DeviceItem::s_sModel)},
    {RxDevice::s_sFirmwareVersion, Load(DeviceItem::s_sFirmwareVersion)},
};

// Consulted for channel reports without an index. An item missing here is dropped without a log
// entry, unlike in the device and slot lookups.
const ReceiverDevice::ItemMap_t ReceiverDevice::s_channelItemMap{
    {RxChannel::s_sFlash, NotLoaded(ChannelItem::s_sFlash)},
    {RxChannel::s_sMeterRate, Load(ChannelItem::s_sMeterRate)},
    {RxChannel::s_sAudioGain, Load(ChannelItem::s_sAudioGain)},
    {RxChannel::s_sAudioMute, Load(ChannelItem::s_sAudioMute)},
    {RxChannel::s_sChannelName, Load(ChannelItem::s_sChannelName)},
    {RxChannel::s_sFrequency, Load(ChannelItem::s_sFrequency, Tx::sFrequency)},
    {RxChannel::s_sFrequency2, Second(ChannelItem::s_sFrequency2)},
    {RxChannel::s_sEncryptionStatus, Load(ChannelItem::s_sEncryptionStatus)},
    {RxChannel::s_sFdMode, Load(ChannelItem::s_sFdMode)},
    {RxChannel::s_sGroupChannel, Load(ChannelItem::s_sGroupChannel)},
    {RxChannel::s_sGroupChannel2, Second(ChannelItem::s_sGroupChannel2)},
    {RxChannel::s_sInterferenceStatus, Load(ChannelItem::s_sInterferenceStatus)},
    {RxChannel::s_sInterferenceStatus2, Second(ChannelItem::s_sInterferenceStatus2)},
    {RxChannel::s_sAntennaStatus, Metering(ChannelItem::s_sAntennaStatus)},
    {RxChannel::s_sAntennaStatusF2, Second(ChannelItem::s_sAntennaStatusF2)},
    {RxChannel::s_sAudioLedBitmap, Metering(ChannelItem::s_sAudioLedBitmap)},
    {RxChannel::s_sAudioLevelPeak, Metering(ChannelItem::s_sAudioLevelPeak)},
    {RxChannel::s_sAudioLevelRms, Metering(ChannelItem::s_sAudioLevelRms)},
    {RxChannel::s_sChannelQuality, Metering(ChannelItem::s_sChannelQuality)},
    {RxChannel::s_sTxBatteryBars, Load(ChannelItem::s_sTxBatteryBars, Tx::sBatteryBars)},
    {RxChannel::s_sTxBatteryChargePercent, Load(ChannelItem::s_sTxBatteryChargePercent, Tx::sBatteryStateOfCharge)},
    {RxChannel::s_sTxBatteryCycleCount, Load(ChannelItem::s_sTxBatteryCycleCount, Tx::sBatteryCycleCount)},
    {RxChannel::s_sTxBatteryHealthPercent, Load(ChannelItem::s_sTxBatteryHealthPercent, Tx::sBatteryHealthPercent)},
    {RxChannel::s_sTxBatteryMinutes, Load(ChannelItem::s_sTxBatteryMinutes, Tx::sBatteryMinutes)},
    {RxChannel::s_sTxBatteryTemperatureCelsius,
     Load(ChannelItem::s_sTxBatteryTemperatureCelsius, Tx::sBatteryTemperature)},
    {RxChannel::s_sTxBatteryTemperatureFahrenheit, Load(ChannelItem::s_sTxBatteryTemperatureFahrenheit)},
    {RxChannel::s_sTxBatteryType, Load(ChannelItem::s_sTxBatteryType, Tx::sBatteryType)},
    {RxChannel::s_sTxDeviceId, Load(ChannelItem::s_sTxDeviceId, Tx::sName)},
    {RxChannel::s_sTxInputPad, Load(ChannelItem::s_sTxInputPad, Tx::sInputPad)},
    {RxChannel::s_sTxLock, Load(ChannelItem::s_sTxLock, Tx::sLock)},
    {RxChannel::s_sTxModel, Load(ChannelItem::s_sTxModel, Tx::sModel)},
    {RxChannel::s_sTxMuteModeStatus, Load(ChannelItem::s_sTxMuteModeStatus, Tx::sMuteMode)},
    {RxChannel::s_sTxOffset, Load(ChannelItem::s_sTxOffset, Tx::sAudioMicGain)},
    {RxChannel::s_sTxPolarity, Load(ChannelItem::s_sTxPolarity, Tx::sPolarity)},
    {RxChannel::s_sTxPowerLevel, Load(ChannelItem::s_sTxPowerLevel, Tx::sPaPowerLevelSelected)},
    {RxChannel::s_sTxTalkSwitch, Load(ChannelItem::s_sTxTalkSwitch, Tx::sTalkSwitch)},
};

// Consulted before the slot table for a report with an index, so an item name must not stand in
// both. No row has a transmitter key, and the parser relies on that: it returns without looking at
// one.
const ReceiverDevice::ItemMap_t ReceiverDevice::s_antennaItemMap{
    {RxAntenna::s_sRssi, Metering(AntennaItem::s_sRssi)},
    {RxAntenna::s_sRssiLedBitmap, Metering(AntennaItem::s_sRssiLedBitmap)},
    {RxAntenna::s_sRssiF2, Second(AntennaItem::s_sRssiF2)},
    {RxAntenna::s_sRssiLedBitmapF2, Second(AntennaItem::s_sRssiLedBitmapF2)},
};

// Many transmitter keys here also occur in the channel table, battery bars for example. The path
// tells the two sources apart: a value from this table carries the slot id after the channel, one
// from the channel table does not.
const ReceiverDevice::ItemMap_t ReceiverDevice::s_slotItemMap{
    {RxSlot::s_sSlotBatteryBars, Load(SlotItem::s_sSlotBatteryBars, Tx::sBatteryBars)},
    {RxSlot::s_sSlotBatteryChargePercent, Load(SlotItem::s_sSlotBatteryChargePercent, Tx::sBatteryStateOfCharge)},
    {RxSlot::s_sSlotBatteryCycleCount, Load(SlotItem::s_sSlotBatteryCycleCount, Tx::sBatteryCycleCount)},
    {RxSlot::s_sSlotBatteryHealthPercent, Load(SlotItem::s_sSlotBatteryHealthPercent, Tx::sBatteryHealthPercent)},
    {RxSlot::s_sSlotBatteryMinutes, Load(SlotItem::s_sSlotBatteryMinutes, Tx::sBatteryMinutes)},
    {RxSlot::s_sSlotShowlinkStatus, Load(SlotItem::s_sSlotShowlinkStatus, Tx::sShowlinkStatus)},
    {RxSlot::s_sSlotStatus, Load(SlotItem::s_sSlotStatus, Tx::sSlotStatus)},
    {RxSlot::s_sSlotRfPower, Load(SlotItem::s_sSlotRfPower, Tx::sPaPowerLevelSelected)},
    {RxSlot::s_sSlotInputPad, Load(SlotItem::s_sSlotInputPad, Tx::sInputPad)},
    {RxSlot::s_sSlotOffset, Load(SlotItem::s_sSlotOffset, Tx::sAudioMicGain)},
    {RxSlot::s_sSlotPolarity, Load(SlotItem::s_sSlotPolarity, Tx::sPolarity)},
    {RxSlot::s_sSlotRfOutput, Load(SlotItem::s_sSlotRfOutput, Tx::sPowerMode)},
    {RxSlot::s_sSlotRfPowerMode, Load(SlotItem::s_sSlotRfPowerMode, Tx::sPaPowerSelected)},
    {RxSlot::s_sSlotTxDeviceId, Load(SlotItem::s_sSlotTxDeviceId, Tx::sName)},
    {RxSlot::s_sSlotTxModel, Load(SlotItem::s_sSlotTxModel, Tx::sModel)},
    {RxSlot::s_sSlotBatteryType, Load(SlotItem::s_sSlotBatteryType, Tx::sBatteryType)},
};

ReceiverDevice::ReceiverDevice(const Connector::Ptr_t &pConnector)
    : AsciiReceiverDevice(Item::Family::sRezizeReceiver, QStringLiteral("Rezize Receiver"), pConnector,
                          s_nDeviceIdLength)
{}

ReceiverDevice::~ReceiverDevice() = default;

bool ReceiverDevice::Init()
{
    // Takes its value when the base has finished loading. While it is false, reports fill the tree
    // but are not forwarded, and after a failed load it stays that way.
    m_fAttributesLoaded = AsciiReceiverDevice::Init();
    return m_fAttributesLoaded;
}

// ---- Commands ----------------------------------------------------------------------------------

bool ReceiverDevice::SendChannelAntennaRequest(const QString &sItem, const QString &sChannel, const QString &sAntenna)
{
    // The index follows the item on the wire. Antennas and slots share this request kind, so the
    // item name alone tells which of the two the index means.
    return WriteCommand(
        AsciiProtocol::FormatCommand(AsciiProtocol::s_sChannelIndexRequest, {sChannel, sItem, sAntenna}));
}

bool ReceiverDevice::SendChannelSlotRequest(const QString &sItem, const QString &sChannel, const QString &sSlot)
{
    return WriteCommand(AsciiProtocol::FormatCommand(AsciiProtocol::s_sChannelIndexRequest, {sChannel, sItem, sSlot}));
}

bool ReceiverDevice::SendChannelSlotConfigSet(const QString &sItem, const QString &sChannel, const QString &sSlot,
                                              const QString &sValue)
{
    // Same order as the request, with the value added last.
    return WriteCommand(
        AsciiProtocol::FormatCommand(AsciiProtocol::s_sChannelIndexSetting, {sChannel, sItem, sSlot, sValue}));
}

// ---- Reports -----------------------------------------------------------------------------------

void ReceiverDevice::ParseIncomingData(const QByteArray &bytes)
{
    // One read can yield several packets. They share the batches below and are parsed in order of
    // arrival, so a later report of the same key comes after the earlier one.
    const QStringList packets = FramePackets(bytes);
    AttributeItem::ItemViewList_t attributeUpdates = TakeBatch();
    AttributeItem::ItemViewList_t transmitterUpdates;
    for (const QString &packet : packets)
        ParsePacketPayload(packet, attributeUpdates, transmitterUpdates);
    // Applied once for the whole read, after the last packet. Code that needs a value during
    // parsing must therefore write it to the tree itself, as ParseChannelPayload does for
    // transmitter ids.
    GetAttributes()->SetValues(attributeUpdates, true);
    GiveBackBatch(attributeUpdates);
    // The tree is updated first, so it already holds the new values when the transmitters hear of
    // them. Updates gathered before the load is complete are discarded with the local list, not
    // kept for later.
    if (m_fAttributesLoaded)
        SendToTransmitter(transmitterUpdates);
}

void ReceiverDevice::ParsePacketPayload(const QString &packet, AttributeItem::ItemViewList_t &attributeUpdates,
                                        AttributeItem::ItemViewList_t &transmitterUpdates)
{
    AsciiProtocol::Report_t report;
    if (!AsciiProtocol::ParseReport(packet, report)) {
        WarnMalformed(QStringLiteral("Received invalid packet"));
        return;
    }
    // Samples are tested first because their value is a row of fields by position, with no item to
    // look up in the tables.
    if (report.sKind == AsciiProtocol::s_sSample) {
        if (!ParseSamplePayload(report.sChannel, report.sValue, attributeUpdates))
            WarnMalformed(QStringLiteral("Invalid sample payload"));
        return;
    }
    // Tested before the channel, so an error report is handled alike with or without a channel and
    // does not reach the item lookups.
    if (report.sItem == AsciiProtocol::s_sErr) {
        OnErrorReport();
        return;
    }
    // An empty channel is what marks a report as concerning the whole device.
    if (!report.sChannel.isEmpty())
        ParseChannelPayload(report.sItem, report.sChannel, report.sValue, attributeUpdates, transmitterUpdates);
    else
        ParseDevicePayload(report.sItem, report.sValue, attributeUpdates, transmitterUpdates);
}

void ReceiverDevice::ParseDevicePayload(const QString &sItem, const QString &value,
                                        AttributeItem::ItemViewList_t &attributeUpdates,
                                        AttributeItem::ItemViewList_t &transmitterUpdates)
{
    const auto it = s_deviceItemMap.constFind(sItem);
    if (it == s_deviceItemMap.cend()) {
        const QString sMessage = QStringLiteral("Invalid Rezize device item.");
        QString sNote;
        // A refused complaint is dropped without output, which keeps a repeated unknown item from
        // filling the log. A note, if one is given, is printed after the message.
        if (!AdmitComplaint(sMessage, sNote))
            return;
        if (sNote.isEmpty())
            qWarning() << Item::Family::sRezizeReceiver << sMessage;
        else
            qWarning() << Item::Family::sRezizeReceiver << sMessage << sNote;
        return;
    }
    // The tags must be off before the comparisons below, which look at the start of the text or at
    // the whole of it.
    const QString sText = RemovePacketPayloadTags(value);
    const QVariant v(sText);
    // Any text other than an exact match counts as off. The flag changes at once, so later packets
    // of the same read already see the new mode.
    if (sItem == RxDevice::s_sQuadversityMode)
        m_fQuadversityOn = sText == AsciiProtocol::s_sOn;
    // Matching the start of the text lets a longer model name pass. The number selects the id
    // lists: 1 gives two channels, 2 gives four, and 0, for an unknown model, gives none.
    if (sItem == RxDevice::s_sModel) {
        if (sText.startsWith(Item::Models::sAd4d, Qt::CaseInsensitive))
            m_nModel = 1;
        else if (sText.startsWith(Item::Models::sAd4q, Qt::CaseInsensitive))
            m_nModel = 2;
        else
            m_nModel = 0;
    }
    const Row &row = it.value();
    // The empty path marks a value that belongs to no single channel or slot.
    if (!row.sTransmitterKey.isEmpty())
        transmitterUpdates.append(AttributeItem::ItemView_t({}, row.sTransmitterKey, v));
    attributeUpdates.append(AttributeItem::ItemView_t({}, row.sAttributeKey, v));
    // One report with two channels in the tree adds three views: the device's own id and a copy
    // for each channel. Channels that are not in the tree yet get no copy from this report.
    if (row.sAttributeKey == DeviceItem::s_sDeviceId) {
        // Every channel carries the receiver's own device id text.
        const QStringList channels = GetAttributes()->GetIdsList(DeviceItem::s_sChannels);
        for (const QString &sChannel : channels)
            attributeUpdates.append(AttributeItem::ItemView_t(ChannelPath(sChannel), ChannelItem::s_sDeviceId, v));
    }
}

void ReceiverDevice::ParseChannelPayload(const QString &sItem, const QString &sChannel, const QString &value,
                                         AttributeItem::ItemViewList_t &attributeUpdates,
                                         AttributeItem::ItemViewList_t &transmitterUpdates)
{
    QString sIndex;
    QString sRest;
    // An index left empty means that the value belongs to the channel itself; otherwise it names
    // an antenna or a slot, and the item decides which.
    AsciiProtocol::SplitChannelValue(value, sIndex, sRest);
    AttributeItem::NestedItems_t path = ChannelPath(sChannel);
    QVariant v(RemovePacketPayloadTags(sRest));
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();

    // Reports with an index end inside this block, so an indexed item is not tried against the
    // channel table.
    if (!sIndex.isEmpty()) {
        if (const auto antenna = s_antennaItemMap.constFind(sItem); antenna != s_antennaItemMap.cend()) {
            path.append({ChannelItem::s_sAntennas, sIndex});
            attributeUpdates.append(AttributeItem::ItemView_t(path, antenna.value().sAttributeKey, v));
            return;
        }
        const auto slot = s_slotItemMap.constFind(sItem);
        if (slot == s_slotItemMap.cend()) {
            WarnMalformed(QStringLiteral("Item is invalid to get/set from"));
            return;
        }
        path.append({ChannelItem::s_sSlots, sIndex});
        const Row &row = slot.value();
        if (sItem == RxSlot::s_sSlotTxDeviceId) {
            // An empty id is ignored completely: nothing is stored or forwarded. A slot is cleared
            // through its status report instead.
            if (v.toString().isEmpty())
                return;
            // Written straight to the tree because the batch is applied at the end of the read,
            // too late for the active slot worked out on the next line. The view appended further
            // down repeats the value in report order.
            pTree->SetValue(path, row.sAttributeKey, v);
            UpdateActiveTransmitterSlot(sChannel);
        } else if (sItem == RxSlot::s_sSlotStatus && v.toString() == AsciiProtocol::s_sEmpty) {
            // An empty slot can have no transmitter, so the id is cleared before the active slot
            // is worked out again; the other way round the old id would still be there.
            const QVariant empty{QString()};
            pTree->SetValue(path, SlotItem::s_sSlotTxDeviceId, empty);
            // In the batch as well, in report order: an earlier report of this read that named the
            // slot's transmitter must not bring the id back when the batch is applied.
            attributeUpdates.append(AttributeItem::ItemView_t(path, SlotItem::s_sSlotTxDeviceId, empty));
            UpdateActiveTransmitterSlot(sChannel);
        }
        // The special cases fall through to here. An empty slot therefore adds two views to the
        // tree's batch, the cleared id and the status, but just the status to the transmitters'
        // batch.
        if (!row.sAttributeKey.isEmpty())
            attributeUpdates.append(AttributeItem::ItemView_t(path, row.sAttributeKey, v));
        if (!row.sTransmitterKey.isEmpty())
            transmitterUpdates.append(AttributeItem::ItemView_t(path, row.sTransmitterKey, v));
        return;
    }

    const auto channel = s_channelItemMap.constFind(sItem);
    if (channel == s_channelItemMap.cend())
        return;
    // The changes to v below come before both appends, so the tree and the transmitters get the
    // same converted value.
    const Row &row = channel.value();
    if (sItem == RxChannel::s_sAudioGain) {
        // The wire value is shifted up by the offset, so a report equal to the offset becomes 0
        // and smaller ones become negative. Text that is not a number counts as 0 before the
        // subtraction.
        v = v.toInt() - AsciiProtocol::s_nAudioGainOffset;
    } else if (sItem == RxChannel::s_sTxDeviceId) {
        // Needed at once for the active slot, as with the slot's id. Here an empty id is accepted,
        // and it clears the stored one.
        pTree->SetValue(path, row.sAttributeKey, v);
        UpdateActiveTransmitterSlot(sChannel);
    } else if (sItem == RxChannel::s_sTxMuteModeStatus) {
        // Turns the text into a number: the on text gives 0, any other text gives 1.
        v = v.toString() == AsciiProtocol::s_sOn ? 0 : 1;
    }
    if (!row.sAttributeKey.isEmpty())
        attributeUpdates.append(AttributeItem::ItemView_t(path, row.sAttributeKey, v));
    // This path has no slot, unlike the one used for slot reports.
    if (!row.sTransmitterKey.isEmpty())
        transmitterUpdates.append(AttributeItem::ItemView_t(path, row.sTransmitterKey, v));
}

bool ReceiverDevice::ParseSamplePayload(const QString &sChannel, const QString &value,
                                        AttributeItem::ItemViewList_t &attributeUpdates)
{
    // Views into the value: a text field becomes a string of its own only where a view takes it.
    // Receivers in the field send a second blank before ">", which the report leaves at the end of
    // the value: white space around the fields is no field.
    const QList<QStringView> fields =
        QStringView(value).trimmed().split(AsciiProtocol::s_cSampleSeparator, Qt::KeepEmptyParts);
    // Empty fields are counted too, so a missing value does not shift the ones after it.
    const qsizetype n = fields.size();
    // Five channel fields and a pair for each antenna: 5 + 2 * 2 = 9 and 5 + 4 * 2 = 13. A second
    // frequency adds one status field and the same pairs again: 9 + 1 + 4 = 14 and 13 + 1 + 8 =
    // 22. Other counts are refused before anything is appended, so a bad sample leaves the batch
    // as it was.
    if (n != 9 && n != 13 && n != 14 && n != 22)
        return false;
    const AttributeItem::NestedItems_t channel = ChannelPath(sChannel);
    // A level goes in as the number that the tree's signed-integer attribute makes of its text.
    const auto text = [&](int nField) { return QVariant(fields.at(nField).toString()); };
    const auto level = [&](int nField) { return QVariant(AsciiProtocol::SampleLevelValue(fields.at(nField))); };
    // Takes the position of the bitmap and reads the level from the field after it: with 7, the
    // bitmap is field 7 and the level field 8. Two views are added for the antenna.
    const auto antenna = [&](const QString &sAntenna, int nBitmap, const QString &sBitmapKey,
                             const QString &sLevelKey) {
        const AttributeItem::NestedItems_t path = AntennaPath(sChannel, sAntenna);
        attributeUpdates.append(AttributeItem::ItemView_t(path, sBitmapKey, text(nBitmap)));
        attributeUpdates.append(AttributeItem::ItemView_t(path, sLevelKey, level(nBitmap + 1)));
    };
    using Ids = Item::AntennaIds;

    // No reserve for this sample's views: the batch of one read holds every sample of the read, and
    // reserving exactly one sample more each time would copy the whole batch for every sample.
    attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sChannelQuality, text(0)));
    attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sAudioLedBitmap, text(1)));
    attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sAudioLevelPeak, level(2)));
    attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sAudioLevelRms, level(3)));
    attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sAntennaStatus, text(4)));
    // Fields 5 to 8 hold the first two antennas in all four layouts.
    antenna(Ids::sAntenna1, 5, AntennaItem::s_sRssiLedBitmap, AntennaItem::s_sRssi);
    antenna(Ids::sAntenna2, 7, AntennaItem::s_sRssiLedBitmap, AntennaItem::s_sRssi);
    // The four-antenna layouts go on with fields 9 to 12, still on the first frequency.
    if (n == 13 || n == 22) {
        antenna(Ids::sAntenna3, 9, AntennaItem::s_sRssiLedBitmap, AntennaItem::s_sRssi);
        antenna(Ids::sAntenna4, 11, AntennaItem::s_sRssiLedBitmap, AntennaItem::s_sRssi);
    }
    // With two antennas, field 9 is the second frequency's status and fields 10 to 13 its pairs.
    // Thirteen fields must not get here, since field 9 is then the bitmap of antenna 3.
    if (n == 14) {
        attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sAntennaStatusF2, text(9)));
        antenna(Ids::sAntenna1, 10, AntennaItem::s_sRssiLedBitmapF2, AntennaItem::s_sRssiF2);
        antenna(Ids::sAntenna2, 12, AntennaItem::s_sRssiLedBitmapF2, AntennaItem::s_sRssiF2);
    }
    if (n == 22) {
        // Field 13 stands where the two-antenna layout carries the second frequency's antenna status.
        attributeUpdates.append(AttributeItem::ItemView_t(channel, ChannelItem::s_sAntennaStatusF2, text(13)));
        // Four pairs from field 14 on; the last one takes fields 20 and 21, the end of the 22.
        antenna(Ids::sAntenna1, 14, AntennaItem::s_sRssiLedBitmapF2, AntennaItem::s_sRssiF2);
        antenna(Ids::sAntenna2, 16, AntennaItem::s_sRssiLedBitmapF2, AntennaItem::s_sRssiF2);
        antenna(Ids::sAntenna3, 18, AntennaItem::s_sRssiLedBitmapF2, AntennaItem::s_sRssiF2);
        antenna(Ids::sAntenna4, 20, AntennaItem::s_sRssiLedBitmapF2, AntennaItem::s_sRssiF2);
    }
    return true;
}

QString ReceiverDevice::RemovePacketPayloadTags(const QString &text)
{
    return AsciiProtocol::RemovePacketPayloadTags(text);
}

// ---- Schema and id lists -----------------------------------------------------------------------

QStringList ReceiverDevice::GetAllChannels()
{
    using Ids = Item::ChannelIds;
    static const QStringList two{Ids::sChannel1, Ids::sChannel2};
    static const QStringList four{Ids::sChannel1, Ids::sChannel2, Ids::sChannel3, Ids::sChannel4};
    // An unknown model gives an empty list, so IsValidChannel refuses all ids until a known model
    // has been reported.
    switch (m_nModel) {
    case 1: return two;
    case 2: return four;
    default: return {};
    }
}

QStringList ReceiverDevice::GetAllAntennas()
{
    using Ids = Item::AntennaIds;
    static const QStringList two{Ids::sAntenna1, Ids::sAntenna2};
    static const QStringList four{Ids::sAntenna1, Ids::sAntenna2, Ids::sAntenna3, Ids::sAntenna4};
    // Empty for an unknown model, while GetActiveAntennas still gives two.
    switch (m_nModel) {
    case 1: return two;
    case 2: return four;
    default: return {};
    }
}

QStringList ReceiverDevice::GetAllSlots()
{
    using Ids = Item::SlotIds;
    // The same eight for all models, so slots can be checked before the model is known.
    static const QStringList slotIds{Ids::sSlot1, Ids::sSlot2, Ids::sSlot3, Ids::sSlot4,
                                     Ids::sSlot5, Ids::sSlot6, Ids::sSlot7, Ids::sSlot8};
    return slotIds;
}

QStringList ReceiverDevice::GetActiveChannels()
{
    static const QStringList quadversity{Item::ChannelIds::sChannel1, Item::ChannelIds::sChannel3};
    // In quadversity mode the four-channel model keeps channels 1 and 3. On the two-channel model
    // the flag has no effect.
    if (m_fQuadversityOn && m_nModel == 2)
        return quadversity;
    return GetAllChannels();
}

QStringList ReceiverDevice::GetActiveAntennas()
{
    static const QStringList two{Item::AntennaIds::sAntenna1, Item::AntennaIds::sAntenna2};
    // The counterpart of GetActiveChannels: on the four-channel model, quadversity gives two
    // channels with four antennas, and normal mode four channels with two antennas.
    if (m_nModel == 2 && m_fQuadversityOn)
        return GetAllAntennas();
    return two;
}

QStringList ReceiverDevice::GetActiveSlots()
{
    return GetAllSlots();
}

bool ReceiverDevice::IsValidAntenna(const QString &sAntennaId)
{
    // Checks against the current mode: antenna 3 is valid on the four-channel model in quadversity
    // mode and refused otherwise.
    return !sAntennaId.isEmpty() && GetActiveAntennas().contains(sAntennaId, Qt::CaseSensitive);
}

bool ReceiverDevice::IsValidChannel(const QString &sChannelId)
{
    // Channel 2 is refused in quadversity mode, although GetAllChannels still lists it.
    return !sChannelId.isEmpty() && GetActiveChannels().contains(sChannelId, Qt::CaseSensitive);
}

bool ReceiverDevice::IsValidSlot(const QString &sSlotId)
{
    return !sSlotId.isEmpty() && GetAllSlots().contains(sSlotId, Qt::CaseSensitive);
}

void ReceiverDevice::CreateChannelAttributes(const QString &sChannelId)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // The channel element comes first because the status, antennas and slots below are placed
    // under its path.
    CreateChannelElement(sChannelId);
    pTree->AddStatus(ChannelPath(sChannelId), ChannelItem::s_sActiveTxSlot, Value::String);

    // All antennas rather than the active ones, so that a later change of quadversity mode finds
    // its attributes already there. The model must be known by now: with model 2 the channel gets
    // four antennas, with an unknown one none.
    const QStringList antennas = GetAllAntennas();
    for (const QString &sAntennaId : antennas)
        CreateDefaultChannelAntennaAttributesMap(sChannelId, sAntennaId, pTree);
    const QStringList slotIds = GetAllSlots();
    for (const QString &sSlotId : slotIds)
        CreateDefaultChannelSlotAttributesMap(sChannelId, sSlotId, pTree);
}

// ---- Discovery ---------------------------------------------------------------------------------

QString ReceiverDevice::GetUdpListenerMulticastIp()
{
    return AsciiProtocol::s_sMulticastGroup;
}

quint16 ReceiverDevice::GetUdpListenerMulticastPort()
{
    return AsciiProtocol::s_nMulticastPort;
}

QSharedPointer<TcpSocketConnector>
ReceiverDevice::BuildTcpConnectorFromScanner(const Connector::Ptr_t &pConnector,
                                             const ExternalDevicePayload::Ptr_t &pPayload)
{
    // The heartbeat function name is all that this class adds; reading the payload and making the
    // connector is left to AsciiProtocol.
    return AsciiProtocol::BuildTcpConnectorFromHeartbeat(pConnector, pPayload, s_sHeartbeatFunction);
}

} // namespace Rezize
} // namespace Orvo
