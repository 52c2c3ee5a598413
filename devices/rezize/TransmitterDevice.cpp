/*
 * Keeps a transmitter's attribute tree in step with the receiver that speaks for it, converting
 * values in both directions. Receiver updates enter through ReadDevicePayload, are filtered and
 * converted by FromReceiver, and reach the tree in one batch before the range flags are worked out
 * from them. Configuration requests are first recorded in the tree, then converted by ToReceiver
 * and sent out through SendToGateway. The receiver id that the constructor parses out of the
 * device id and stores in the tree is the address of every such message.
 */
#include "devices/rezize/TransmitterDevice.h"

#include "core/Utils.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QStringList>

namespace Orvo {
namespace Rezize {

namespace {

using Item = TransmitterDevice::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;

// The receiver's gain and pad numbers are the transmitter's dB values plus this offset.
constexpr int s_nGainOffset = 12;
// The receiver takes SLOT_OFFSET from 0 to 32, so the mic gain goes from -12 to 20 dB: a request
// beyond that would never be answered.
constexpr int s_nMicGainMax = 20;
constexpr int s_nMicGainMin = -12;
constexpr int s_nMicGainStep = 1;

// Battery minutes the receivers report while they have no runtime to tell (65535, and 65534 and
// 65533 while the transmitter still calculates it): no reading, not some 1092 hours.
bool IsNoBatteryMinutes(const QVariant &value)
{
    bool fNumber = false;
    // Going through text lets a number and its spelled form take the same path. Text that is no
    // number leaves fNumber false and so does not count as a missing reading here.
    const qlonglong nMinutes = value.toString().toLongLong(&fNumber, 10);
    return fNumber && nMinutes >= 65533 && nMinutes <= 65535;
}

// "powerMode" 0 and 1 and "paPowerSelected" 1 to 3 as the receiver names them.
const QString s_sRfMute = QStringLiteral("RF_MUTE");
const QString s_sRfOn = QStringLiteral("RF_ON");
const QString s_sPowerLow = QStringLiteral("LOW");
const QString s_sPowerNormal = QStringLiteral("NORMAL");
const QString s_sPowerHigh = QStringLiteral("HIGH");

// Keys of the values set aside while a receiver update is read.
const QString s_sActiveTransmitterValue = QStringLiteral("activeTransmitterValue");
const QString s_sShowLinkStatusReceivedValue = QStringLiteral("showLinkStatusReceivedValue");

bool IsGainKey(const QString &sKey)
{
    // Both items share the offset of 12, but only the mic gain is also bounded on its way out.
    return sKey == Item::sAudioMicGain || sKey == Item::sInputPad;
}

bool IsText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// The receiver's value of a transmitter key as the tree holds it; values that do not convert pass
// unchanged, and the tree's own conversion applies.
QVariant FromReceiver(const QString &sKey, const QVariant &value)
{
    // A receiver value of 0 becomes -12 dB, 12 becomes 0 dB and 32 becomes 20 dB.
    if (IsGainKey(sKey))
        return value.toInt() - s_nGainOffset;
    // Only text is translated; a power mode that already arrives as a number falls through to the
    // end and is stored as it is.
    if (sKey == Item::sPowerMode && IsText(value)) {
        const QString sText = value.toString();
        if (sText == s_sRfMute)
            return 0u;
        if (sText == s_sRfOn)
            return 1u;
    } else if (sKey == Item::sPaPowerSelected && IsText(value)) {
        const QString sText = value.toString();
        if (sText == s_sPowerLow)
            return 1u;
        if (sText == s_sPowerNormal)
            return 2u;
        if (sText == s_sPowerHigh)
            return 3u;
    }
    return value;
}

// The tree's value of a transmitter key as the receiver takes it; other values are sent unchanged.
QVariant ToReceiver(const QString &sKey, const QVariant &value)
{
    // Whatever the caller asked for, the receiver gets a mic gain it takes.
    if (sKey == Item::sAudioMicGain)
        return qBound(s_nMicGainMin, value.toInt(), s_nMicGainMax) + s_nGainOffset;
    // Only the input pad gets this far, since the mic gain has returned above. It is shifted
    // without bounds, so a pad of -12 is sent as 0.
    if (IsGainKey(sKey))
        return value.toInt() + s_nGainOffset;
    if (sKey == Item::sPowerMode) {
        if (Utils::IsSameValue(value, 0u))
            return s_sRfMute;
        if (Utils::IsSameValue(value, 1u))
            return s_sRfOn;
    } else if (sKey == Item::sPaPowerSelected) {
        if (Utils::IsSameValue(value, 1u))
            return s_sPowerLow;
        if (Utils::IsSameValue(value, 2u))
            return s_sPowerNormal;
        if (Utils::IsSameValue(value, 3u))
            return s_sPowerHigh;
    }
    return value;
}

} // namespace

QString TransmitterDevice::BuildId(const QString &sReceiverId, const QString &sChannelId, const QString &sSlotId)
{
    if (sReceiverId.isEmpty() || sChannelId.isEmpty() || sSlotId.isEmpty())
        return QString();
    return sReceiverId + s_cIdSeparator + sChannelId + s_cIdSeparator + sSlotId;
}

bool TransmitterDevice::ParseId(const QString &sId, QString &sReceiverId, QString &sChannelId, QString &sSlotId)
{
    // Empty parts are kept so that a gap is noticed: "R2::1:3" splits into four parts with an
    // empty second one and is refused, whereas skipping empties would read it as receiver R2,
    // channel 1, slot 3.
    const QStringList parts = sId.split(s_cIdSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty() || parts.at(2).isEmpty())
        return false;
    sReceiverId = parts.at(0);
    sChannelId = parts.at(1);
    sSlotId = parts.at(2);
    return true;
}

bool TransmitterDevice::IsTransmitterOf(const QString &sId, const QString &sReceiverId)
{
    // The length test comes first because it guarantees that the index read by at() exists and
    // that something follows the separator. For "R20:1:3" and receiver "R2" the character at index
    // 2 is "0", so the shared prefix is not enough.
    if (sReceiverId.isEmpty() || sId.size() <= sReceiverId.size() + 1 || !sId.startsWith(sReceiverId)
        || sId.at(sReceiverId.size()) != s_cIdSeparator)
        return false;
    // What follows the receiver id must split into exactly two parts. "1:3" passes, while "x:1:3"
    // gives three and is refused, which leaves that transmitter to the receiver with the longer
    // id.
    const QStringList rest = sId.mid(sReceiverId.size() + 1).split(s_cIdSeparator, Qt::KeepEmptyParts);
    return rest.size() == 2 && !rest.at(0).isEmpty() && !rest.at(1).isEmpty();
}

bool TransmitterDevice::IsNoReading(const QVariant &value)
{
    static const QVariantList noReadings{255, 65535, Item::Model::sUnknown, QStringLiteral("UNKN"), QString()};
    for (const QVariant &noReading : noReadings) {
        if (Utils::IsSameValue(value, noReading))
            return true;
    }
    if (!IsText(value))
        return false;
    // Text gets a second look as a number, so "0255" counts as 255 although it differs from the
    // listed values as text.
    bool fNumber = false;
    const qlonglong nNumber = value.toString().toLongLong(&fNumber, 10);
    return fNumber && (nNumber == 255 || nNumber == 65535);
}

// The base is constructed before m_pConnector, so GetId() can already supply the id for the
// device's own connector. A null argument gives an empty id, which then fails to parse below.
TransmitterDevice::TransmitterDevice(const QSharedPointer<DummyConnector> &pConnector)
    : Orvo::TransmitterDevice(Item::Family::sRezizeTransmitter, pConnector ? pConnector->GetId() : QString()),
      m_pConnector(QSharedPointer<DummyConnector>::create(GetId()))
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    QString sReceiverId;
    QString sChannelId;
    QString sSlotId;
    if (ParseId(GetId(), sReceiverId, sChannelId, sSlotId)) {
        pTree->SetValue(Item::sRezizeGatewayId, sReceiverId);
        pTree->SetValue(Item::sTxChannelNo, sChannelId);
        pTree->SetValue(Item::sTxSlotNo, sSlotId);
    } else {
        Utils::LogWarning({QStringLiteral("Failed to parse ID"), GetId()});
    }
    // Starting from false makes the first report of true a change, which triggers a full request
    // in ParseReceiverPayload; a first report of false does not.
    pTree->AddStatus(Item::sActiveTransmitter, AttributeItem::Boolean);
    pTree->SetValue(Item::sActiveTransmitter, false);
    SetConfigConstraints();
}

TransmitterDevice::~TransmitterDevice() = default;

void TransmitterDevice::SetConfigConstraints()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // These are the same limits ToReceiver applies, so the range shown to callers and the range
    // sent agree: -12 to 20 dB here is 0 to 32 at the receiver. Change them together with the
    // offset.
    pTree->SetSubItemValue(Item::sAudioMicGain, SubItem::sValueMax, s_nMicGainMax);
    pTree->SetSubItemValue(Item::sAudioMicGain, SubItem::sValueMin, s_nMicGainMin);
    pTree->SetSubItemValue(Item::sAudioMicGain, SubItem::sValueStep, s_nMicGainStep);
}

bool TransmitterDevice::Init()
{
    return true;
}

bool TransmitterDevice::IsUpdateable()
{
    return false;
}

bool TransmitterDevice::UpdateFirmware(const FirmwareImages_t &images)
{
    Q_UNUSED(images)
    return false;
}

void TransmitterDevice::Close() {}

Connector::Ptr_t TransmitterDevice::GetConnector() const
{
    return m_pConnector;
}

void TransmitterDevice::LoadTxAttributes()
{
    SendToGateway(DevicePayload::GetRequest, BuildItemRequestPayload({}));
}

bool TransmitterDevice::IsShowLinkSupport() const
{
    // The state is read from the tree, so a slot status arriving in a payload must be stored
    // before this is asked.
    const QString sStatus = GetAttributes()->GetValue(Item::sSlotStatus).toString();
    return sStatus == Item::Status::sLinkedActive || sStatus == Item::Status::sLinkedInactive;
}

void TransmitterDevice::SendToGateway(DevicePayload::Type_e type, const QByteArray &data)
{
    const QString sGatewayId = GetAttributes()->GetValue(Item::sRezizeGatewayId).toString();
    const auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = type;
    pPayload->sourceId = GetId();
    pPayload->targetId = sGatewayId;
    pPayload->destinationIds = QStringList{sGatewayId};
    pPayload->data = data;
    emit DevicePayloadAvailable(pPayload);
}

void TransmitterDevice::ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload) {
        Utils::LogDebug({QStringLiteral("Cannot handle empty device payload"), GetId()});
        return;
    }
    // Get and set requests are what this device emits; only the receiver's updates may change the
    // tree.
    if (pPayload->type != DevicePayload::ReceiverUpdate) {
        Utils::LogDebug(
            {QStringLiteral("Cannot handle device payload type"), QString::number(pPayload->type), GetId()});
        return;
    }
    ParseReceiverPayload(pPayload->data);
}

void TransmitterDevice::ParseReceiverPayload(const QByteArray &data)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    const QMap<QString, QVariant> attributes = ParseAttributePayload(data);
    // The range items as they were before this payload decide whether its frequency is taken.
    const bool fInRange =
        pTree->GetValue(Item::sInMonitorRange).toBool() || pTree->GetValue(Item::sInControlRange).toBool();
    // Plain values are gathered for one write, while the two that drive the range flags are set
    // aside, so the result does not depend on the key order in which the map is walked.
    AttributeItem::ItemViewList_t views;
    QVariantMap deferred;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QString &sKey = it.key();
        const QVariant &value = it.value();
        // Typeless values stand for the channel items of a transmitter its channel does not hear.
        if (!value.isValid())
            continue;
        // Kept out of the batch because the new state must still be compared with the old one in
        // the tree, and a batch write would erase that difference.
        if (sKey == Item::sActiveTransmitter) {
            deferred.insert(s_sActiveTransmitterValue, value);
            continue;
        }
        // There is no continue here: a real reading is also stored as an ordinary value. The raw
        // value is kept even when it means no reading, since that is what ends the control range.
        if (sKey == Item::sShowlinkStatus)
            deferred.insert(s_sShowLinkStatusReceivedValue, value);
        // The general test applies to every key, so a plain 255 is dropped for any item and the
        // tree keeps its earlier value. The wider battery test adds 65533 and 65534 for that key
        // alone.
        if (IsNoReading(value) || (sKey == Item::sBatteryMinutes && IsNoBatteryMinutes(value)))
            continue;
        if (sKey == Item::sFrequency && !fInRange)
            continue;
        views.append(AttributeItem::ItemView_t({}, sKey, FromReceiver(sKey, value)));
    }
    // This write must come before IsShowLinkSupport below, which would otherwise judge by the slot
    // status of an earlier payload.
    pTree->SetValues(views);

    if (deferred.contains(s_sActiveTransmitterValue)) {
        const QVariant active = deferred.value(s_sActiveTransmitterValue);
        // Set before the reload further down, so that the frequency in the receiver's answer is
        // accepted once the transmitter is heard.
        pTree->SetValue(Item::sInMonitorRange, active);
        if (active.toBool() != pTree->GetValue(Item::sActiveTransmitter).toBool()) {
            // Stored before asking again, so that an answer repeating the same state finds no
            // change and does not start another request.
            pTree->SetValue(Item::sActiveTransmitter, active);
            // The channel items that a transmitter the channel did not hear was not sent.
            LoadTxAttributes();
        }
    }
    // Runs after the active state has been applied, because a show-link reading overrides it. With
    // active false and a status of "4", the monitor range goes to false and then back to true, and
    // the control range becomes true. A later 255 clears only the control range. In other slot
    // states neither flag is touched here.
    if (IsShowLinkSupport() && deferred.contains(s_sShowLinkStatusReceivedValue)) {
        const bool fReading = !IsNoReading(deferred.value(s_sShowLinkStatusReceivedValue));
        pTree->SetValue(Item::sInControlRange, fReading);
        if (fReading)
            pTree->SetValue(Item::sInMonitorRange, true);
    }
}

void TransmitterDevice::SetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    QMap<QString, QVariant> requests;
    for (const AttributeItem::ItemView_t &view : itemViewList) {
        if (!view.path.isEmpty()) {
            Utils::LogWarning(
                {QStringLiteral("Cannot update the value of Rezize Transmitter nested config attributes"), GetId()});
            continue;
        }
        bool fChanged = false;
        // The request is recorded in the tree before anything is sent, and fChanged reports
        // whether that altered anything.
        pTree->SetRequestedValue(view.item, view.value, fChanged);
        // Sent only when this request is new: one already pending, or the current value, is not.
        const MapAttributeItem::Ptr_t pItem = pTree->GetMapAttributeItem({}, view.item);
        if (!fChanged || !pItem || !pItem->GetRequestedValue(false).isValid())
            continue;
        // The map holds one entry per item, so a later view of the same item replaces an earlier
        // one. A mic gain of 25 is bounded to 20 and leaves as 32.
        requests.insert(view.item, ToReceiver(view.item, view.value));
    }
    SendToGateway(DevicePayload::SetRequest, BuildAttributePayload(requests));
}

void TransmitterDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    Q_UNUSED(itemViewList)
    Utils::LogDebug({QStringLiteral("Unknown Rezize Transmitter command")});
}

} // namespace Rezize
} // namespace Orvo
