/*
 * Plays a wireless transmitter in software, with the attribute tree as the one place where its
 * values live. Each timer tick changes a few values in the tree, packs the tree into a heartbeat
 * frame and emits that frame for the gateways. In the other direction a relayed frame is parsed,
 * checked for its destination and written into the tree, so its effect shows in the next frame
 * built. The constructor only fills the tree; no heartbeat comes before Init starts the timer, and
 * Close ends them.
 */
#include "devices/zelt/simulation/SimulatedTransmitterDevice.h"

#include "core/Utils.h"
#include "devices/WireCodec.h"
#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/TransmitterDevice.h"
#include "devices/zelt/TransmitterDevicePayload.h"
#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/zelt/TransmitterPacketParser.h"

#include <limits>

namespace Orvo {
namespace Zelt {

using Item = SimulatedTransmitterDevice::Attributes::Item;
using Settings = SimulatedTransmitterDevice::Attributes::Settings;
using ItemView_t = AttributeItem::ItemView_t;
using namespace TransmitterDevicePayload;

namespace {

// The list is built once, at the first call, and every transmitter made later reads the same
// constant list.
const AttributeItem::ItemViewList_t &DefaultValues()
{
    // Values that depend on each other have to stay in step when one is edited: the frequency lies
    // on the grid of its limits (607250 - 470125 = 137125, which is 5485 steps of 25), and a power
    // count of 3 goes with three levels above 0 and two at 0.
    static const AttributeItem::ItemViewList_t s_defaults{
        {Item::sIsSecured, true},
        {Item::sProductId, 98},
        {Item::sHardwareFeatures, 0},
        {Item::sRfModemPowerInner, 0},
        {Item::sRfModemPowerOuter, 0},
        {Item::sLedEnable, 0},
        {Item::sFrequencyMin, 470125},
        {Item::sFrequencyMax, 607250},
        {Item::sFrequencyStep, 25},
        {Item::sPaPowerCount, 3},
        {Item::sPaPowerLevel1, 2},
        {Item::sPaPowerLevel2, 10},
        {Item::sPaPowerLevel3, 20},
        {Item::sPaPowerLevel4, 0},
        {Item::sPaPowerLevel5, 0},
        {Item::sCompandingTableAvailable, 0},
        {Item::sBatteryDesignedCapacity, 0},
        {Item::sFirmwareVersion, 99},
        {Item::sFirmwareSideVersion, 0},
        {Item::sHardwareVersion, 99},
        {Item::sUiType, 0},
        {Item::sLowFreqRolloffAvailable, 1},
        {Item::sStatLedBrightnessSupported, true},
        {Item::sAudioLedsSupported, true},
        {Item::sName, QStringLiteral("SIMORVO")},
        {Item::sSleepWakeInterval, 1500},
        {Item::sSleepWakeDuration, 50},
        {Item::sBatteryAveragePower, 0},
        {Item::sBatteryRemainingCapacity, 0},
        {Item::sInMonitorRange, true},
        {Item::sMaxRssi, -120},
        {Item::sPaPowerSelected, 2},
        {Item::sFrequency, 607250},
        {Item::sRfModemChannel, 14},
        {Item::sGroupMask, 0},
        {Item::sAudioMicGain, 8},
        {Item::sPowerMode, 0},
        {Item::sMuteMode, 0},
        {Item::sLinkId, 0},
        {Item::sDebugFunction, 0},
        {Item::sCompandingTableSelected, 0},
        {Item::sLowFreqRolloffSelected, 1},
        {Item::sOnOffButtonMode, 1},
        {Item::sHeartbeatLedEnabled, true},
        {Item::sStatLedBrightness, 1},
        {Item::sAudioLedsMode, 1},
        {Item::sAuxButtonMode, 1},
        {Item::sBatteryVoltage, 4170},
        {Item::sChargeState, 0},
        {Item::sStatusLock, 1},
        {Item::sEncryptionEnabled, 0},
        {Item::sResetCode, 0},
        {Item::sHeartbeatCounter, 0},
        {Item::sMcuTemperature, 25},
        {Item::sFaultCounter, 0},
        {Item::sBatteryStateOfCharge, 97},
        {Item::sBatteryAverageCurrent, 0},
        {Item::sBatteryTemperature, 25},
        {Item::sBatteryFullAvailableCapacity, 0},
        {Item::sLastHeartbeat, 0},
        {Item::sInControlRange, true},
    };
    return s_defaults;
}

// The settings that set start values: every key of the map that names a top-level attribute.
AttributeItem::ItemViewList_t StartValues(const Orvo::Attributes &tree, const QVariantMap &settings)
{
    // Keys the tree does not know are skipped without a message, so a misspelt setting leaves its
    // default in place. Values are passed on as they come, with no check of type or range here.
    AttributeItem::ItemViewList_t values;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (it.key() != Settings::sDeviceId && it.key() != Settings::sApplyConfiguration && tree.Contains(it.key()))
            values.append(ItemView_t(it.key(), it.value()));
    }
    return values;
}

// A big-endian number of 1, 2 or 4 bytes.
uint32_t BeNumber(const QByteArray &bytes)
{
    // Each byte pushes the earlier ones up by 8 bits: 0x05 0xDC gives 5 * 256 + 220 = 1500. The
    // cast to uint8_t matters where char is signed, since 0xDC would otherwise be sign-extended
    // and set all the upper bits. The caller checks the length; a fifth byte would push the first
    // one out.
    uint32_t number = 0;
    for (const char byte : bytes)
        number = (number << 8) | static_cast<uint8_t>(byte);
    return number;
}

} // namespace

// Incremented before use, so the first heartbeat frame of the process carries 1.
std::atomic<uint16_t> SimulatedTransmitterDevice::s_wTransactionId{0};

SimulatedTransmitterDevice::SimulatedTransmitterDevice(const QString &sId, const QVariantMap &settings)
    : Orvo::SimulatedTransmitterDevice(Item::Family::sZeltSimulatedTransmitter, sId),
      m_pConnector(QSharedPointer<DummyConnector>::create(sId)),
      m_pHeartbeatTimer(new QTimer(this)),
      m_fApplyConfiguration(settings.value(Settings::sApplyConfiguration).toBool())
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    pTree->SetValues(DefaultValues());
    // The settings go in after the defaults, so that they win where both name the same attribute.
    const AttributeItem::ItemViewList_t startValues = StartValues(*pTree, settings);
    if (!startValues.isEmpty())
        pTree->SetValues(startValues);
    // The timer repeats by itself; SendHeartbeat only gives it a new interval at each tick.
    connect(m_pHeartbeatTimer, &QTimer::timeout, this, &SimulatedTransmitterDevice::SendHeartbeat);
}

SimulatedTransmitterDevice::~SimulatedTransmitterDevice() = default;

bool SimulatedTransmitterDevice::Init()
{
    // Drawing the period also advances the heartbeat counter. From the default 0, Init makes it 1
    // and the first tick makes it 2 before the frame is built, so the first frame carries 2. Init
    // itself sends nothing: that frame leaves one period later.
    m_pHeartbeatTimer->setInterval(GenerateHeartbeatPeriod());
    m_pHeartbeatTimer->start();
    return true;
}

bool SimulatedTransmitterDevice::IsConnected()
{
    // Tells only that the device is between Init and Close, not that a gateway hears it: it stays
    // true while out of range.
    return m_pHeartbeatTimer->isActive();
}

void SimulatedTransmitterDevice::Close()
{
    m_pHeartbeatTimer->stop();
}

Connector::Ptr_t SimulatedTransmitterDevice::GetConnector() const
{
    return m_pConnector;
}

uint16_t SimulatedTransmitterDevice::GetTransmitterId() const
{
    // Uses the rule of the real transmitter class, so a simulated device and a real one with the
    // same device id have the same number in their frames.
    return Zelt::TransmitterDevice::TransmitterIdFromDeviceId(GetId());
}

// ---- Heartbeat cycle ----

void SimulatedTransmitterDevice::SendHeartbeat()
{
    // The three updates come before the frame is built, so that it carries the new temperature,
    // charge and counter. GenerateHeartbeatPeriod should run once per cycle, since each call
    // counts as a heartbeat.
    UpdateMcuTemperature();
    UpdateBatteryStateOfCharge();
    // Changing the interval of a running timer restarts it, so the new period counts from this
    // tick.
    m_pHeartbeatTimer->setInterval(GenerateHeartbeatPeriod());
    if (!m_fOutOfRange)
        SendToGateway(BuildHeartbeatFramePacket());
}

int SimulatedTransmitterDevice::GenerateHeartbeatPeriod()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // The mask turns 65535 + 1 into 0, which keeps the stored value within the 16 bits it is read
    // back with.
    pTree->SetValue(Item::sHeartbeatCounter,
                    uint(Wire::ToU16(pTree->GetValue(Item::sHeartbeatCounter)) + 1u) & 0xFFFFu);
    // Never below the shortest period, also for an interval of 0 (a timer of 0 ms would fire at every
    // pass of the event loop). The interval is a 16-bit field of the heartbeat.
    const int interval = Wire::ToU16(pTree->GetValue(Item::sSleepWakeInterval));
    // Integer division: 1500 gives 500 and a draw between 1000 and 2000, while an interval of 2
    // gives 0 and a fixed period of 2 ms.
    const int jitter = interval / nHeartbeatJitterDivisor;
    return Utils::Random(qMax(interval - jitter, nMinHeartbeatPeriodMs),
                         qMax(interval + jitter, nMinHeartbeatPeriodMs));
}

void SimulatedTransmitterDevice::UpdateMcuTemperature()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    const int temperature = Wire::ToS8(pTree->GetValue(Item::sMcuTemperature));
    // Kept inside the signed 8-bit range: near its ends the step is cut, never wrapped.
    const int lowest = qMax(temperature - nTemperatureStep, int(std::numeric_limits<int8_t>::min()));
    // The sum is made in int, so it can pass 127 before it is cut: 25 gives a draw between 20 and
    // 30, 125 one between 120 and 127.
    const int highest = qMin(temperature + nTemperatureStep, int(std::numeric_limits<int8_t>::max()));
    pTree->SetValue(Item::sMcuTemperature, Utils::Random(lowest, highest));
}

void SimulatedTransmitterDevice::UpdateBatteryStateOfCharge()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // The charge state doubles as the direction of travel, and it flips only at the two
    // thresholds. From the default 97 and not charging, the level falls by 1 per heartbeat; the
    // step from 6 to 5 also sets the state to 1, the next heartbeat gives 6, and the step from 94
    // to 95 sets it back to 0.
    const bool fCharging = pTree->GetValue(Item::sChargeState).toBool();
    uint charge = Wire::ToU8(pTree->GetValue(Item::sBatteryStateOfCharge));
    AttributeItem::ItemViewList_t values;
    if (fCharging) {
        charge = (charge + 1u) & 0xFFu;
        if (charge >= nBatteryDischargeFrom)
            values.append(ItemView_t(Item::sChargeState, 0));
    } else {
        charge = (charge - 1u) & 0xFFu;
        if (charge <= nBatteryChargeFrom)
            values.append(ItemView_t(Item::sChargeState, 1));
    }
    values.append(ItemView_t(Item::sBatteryStateOfCharge, charge));
    // Level and changed state go in together, so the frame that first shows 5 already says
    // charging.
    pTree->SetValues(values);
}

QByteArray SimulatedTransmitterDevice::BuildHeartbeatFramePacket()
{
    const Orvo::Attributes &tree = *GetAttributes();
    const auto value = [&tree](const QString &key) { return tree.GetValue(key); };
    // The arguments are matched by position alone, and all come from the same lambda with the same
    // type. Two swapped entries would still compile and send each value in the other's field, so
    // keep the order in step with the constructor of Heartbeat_t.
    const TransmitterPacketBuilder::Heartbeat_t heartbeat(
        value(Item::sProductId), value(Item::sFirmwareVersion), value(Item::sFirmwareSideVersion),
        value(Item::sHardwareVersion), value(Item::sLastRssi), value(Item::sPowerMode), value(Item::sMuteMode),
        value(Item::sChargeState), value(Item::sStatusLock), value(Item::sEncryptionEnabled),
        value(Item::sBatteryVoltage), value(Item::sResetCode), value(Item::sHardwareFeatures),
        value(Item::sAudioMicGain), value(Item::sRfModemChannel), value(Item::sRfModemPowerInner),
        value(Item::sLedEnable), value(Item::sSleepWakeInterval), value(Item::sSleepWakeDuration),
        value(Item::sFrequency), value(Item::sFrequencyMin), value(Item::sFrequencyMax), value(Item::sFrequencyStep),
        value(Item::sGroupMask), value(Item::sPaPowerCount), value(Item::sPaPowerSelected), value(Item::sPaPowerLevel1),
        value(Item::sPaPowerLevel2), value(Item::sPaPowerLevel3), value(Item::sPaPowerLevel4),
        value(Item::sPaPowerLevel5), value(Item::sCompandingTableAvailable), value(Item::sCompandingTableSelected),
        value(Item::sName), value(Item::sUiType), value(Item::sBatteryStateOfCharge),
        value(Item::sBatteryAverageCurrent), value(Item::sBatteryTemperature), value(Item::sBatteryAveragePower),
        value(Item::sBatteryDesignedCapacity), value(Item::sBatteryFullAvailableCapacity),
        value(Item::sBatteryRemainingCapacity), value(Item::sRfModemPowerOuter), value(Item::sHeartbeatCounter),
        value(Item::sMcuTemperature), value(Item::sFaultCounter), value(Item::sLowFreqRolloffAvailable),
        value(Item::sLowFreqRolloffSelected), value(Item::sOnOffButtonMode), value(Item::sHeartbeatLedEnabled),
        value(Item::sStatLedBrightnessSupported), value(Item::sStatLedBrightness), value(Item::sAudioLedsSupported),
        value(Item::sAudioLedsMode), value(Item::sAuxButtonMode));
    // The link id and the secured flag are handed over beside the heartbeat values, as part of the
    // frame around them.
    const uint16_t linkId = Wire::ToU16(value(Item::sLinkId));
    const bool fSecured = value(Item::sIsSecured).toBool();
    // Unsigned atomics wrap: 65535 is followed by 0.
    const uint16_t transactionId = static_cast<uint16_t>(++s_wTransactionId);
    return TransmitterPacketBuilder::BuildHeartbeatFramePacket(heartbeat, GetTransmitterId(), 1, transactionId, linkId,
                                                               fSecured);
}

void SimulatedTransmitterDevice::SendToGateway(const QByteArray &frame)
{
    // A product without a heartbeat layout builds no frame (the builder has said so).
    if (frame.isEmpty())
        return;
    // Each frame gets a payload of its own, so a receiver that keeps the pointer does not see it
    // change with the next heartbeat.
    const auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = nFramePayloadType;
    pPayload->sourceId = GetId();
    pPayload->data = frame;
    emit DevicePayloadAvailable(pPayload);
}

// ---- Requests ----

void SimulatedTransmitterDevice::SetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    // Changes nothing: new values reach this transmitter as relayed frames, through
    // ReadDevicePayload.
    Q_UNUSED(itemViewList)
}

void SimulatedTransmitterDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    Q_UNUSED(itemViewList)
}

void SimulatedTransmitterDevice::ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    // The null test has to stand before the type is read. Ignoring is tested on arrival only, so a
    // relay already waiting out its delay is still obeyed when ignoring is switched on meanwhile.
    if (!m_fApplyConfiguration || m_fIgnoringRelays || !pPayload || pPayload->type != DevicePayload::Relay)
        return;
    // A transmitter load message: marker, expiry, frame.
    const QByteArray frame = pPayload->data.mid(2);
    if (m_nRelayDelayMs > 0) {
        // The lambda keeps its own copy of the frame, and with this as the context the call is
        // dropped if the device is destroyed first. Each relay waits by the delay in force when it
        // arrived: one held for 500 ms is overtaken by a later one that arrives after the delay
        // was set to 0.
        QTimer::singleShot(m_nRelayDelayMs, this, [this, frame]() { ApplyFrame(frame); });
        return;
    }
    ApplyFrame(frame);
}

void SimulatedTransmitterDevice::ApplyFrame(const QByteArray &frame)
{
    CommandId_e command = NoCommand;
    uint16_t transactionId = 0;
    uint16_t linkId = 0;
    bool fSecured = false;
    QByteArray payload;
    // Nothing is read from the frame itself until the parser has accepted it; a rejected frame
    // leaves the tree as it was.
    if (!TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, fSecured, payload)) {
        Utils::LogDebug({QStringLiteral("Invalid ZELT Simulated Transmitter frame"), GetId()});
        return;
    }
    // Frame bytes 8 and 9: the destination id.
    if (!IsAddressedTo(Wire::Be16At(frame, 8)))
        return;
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // A payload too short for its command changes nothing, and a command without a case here is
    // dropped without a log line.
    switch (command) {
    case ConfigSet: ApplyConfigSet(payload); return;
    case PowerModeSet:
        // Only the two low bits count, so a byte of 0x07 sets mode 3.
        if (!payload.isEmpty())
            pTree->SetValue(Item::sPowerMode, uint(Wire::ByteAt(payload, 0) & 0x03u));
        return;
    case MuteModeSet:
        // Only the lowest bit counts: 0x03 mutes like 0x01, and 0x02 sets 0.
        if (!payload.isEmpty())
            pTree->SetValue(Item::sMuteMode, uint(Wire::ByteAt(payload, 0) & 0x01u));
        return;
    case LinkIdSet:
        if (payload.size() >= 2)
            pTree->SetValue(Item::sLinkId, uint(Wire::Be16At(payload, 0)));
        return;
    default: return;
    }
}

bool SimulatedTransmitterDevice::IsAddressedTo(uint16_t destinationId) const
{
    if (destinationId == GetTransmitterId())
        return true;
    if (!TransmitterDevicePayload::IsBroadcastGroupId(destinationId))
        return false;
    // Has to come before the subtraction below: the broadcast id passes the group test too, and
    // would otherwise be looked up as a bit of the mask.
    if (destinationId == TransmitterDevicePayload::Constants_t::wBroadcastId)
        return true;
    // Group g (0xFF00 + g - 1) holds the transmitters whose group mask has bit g - 1 set.
    const uint nGroupBit = uint(destinationId - TransmitterDevicePayload::Constants_t::wFirstGroupId);
    // For example 0xFF02 is group 3 and gives bit 2: a mask of 4 holds it, a mask of 3 does not.
    // With the default mask of 0 the transmitter belongs to no group.
    return (GetAttributes()->GetValue(Item::sGroupMask).toUInt() >> nGroupBit) & 1u;
}

void SimulatedTransmitterDevice::ApplyConfigSet(const QByteArray &payload)
{
    if (payload.isEmpty())
        return;
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // The first payload byte names the property and the rest is its value, whose length alone
    // tells how wide the number is.
    const auto propertyId = static_cast<TransmitterPacketBuilder::PropertyId_e>(Wire::ByteAt(payload, 0));
    const QByteArray value = payload.mid(1);
    // The name is handled before the length check because text may have any length. It ends at the
    // first zero byte, so padding after it is cut off.
    if (propertyId == NameProperty) {
        pTree->SetValue(Item::sName, QString::fromLatin1(value).section(QChar(0), 0, 0));
        return;
    }
    // A value of no bytes, of 3 or of more than 4 is logged and dropped, so BeNumber never sees a
    // length it cannot hold.
    if (value.size() != 1 && value.size() != 2 && value.size() != 4) {
        Utils::LogDebug({QStringLiteral("Invalid ZELT Simulated Transmitter configuration value"),
                         QString::number(propertyId), GetId()});
        return;
    }
    const uint32_t number = BeNumber(value);
    // One number here packs five attributes, and how it unpacks depends on the UI type, so it
    // cannot go through the one-to-one search below. If the parser refuses it, none of the five
    // changes.
    if (propertyId == UiFeatureBitMaskProperty) {
        QVariant onOffButtonMode;
        QVariant heartbeatLedEnabled;
        QVariant statusLedBrightness;
        QVariant audioLedsMode;
        QVariant auxButtonMode;
        if (Packet::Payload::ParseUiFeatureMaskConfig(Wire::ToU8(pTree->GetValue(Item::sUiType)), number,
                                                      onOffButtonMode, heartbeatLedEnabled, statusLedBrightness,
                                                      audioLedsMode, auxButtonMode))
            pTree->SetValues({{Item::sOnOffButtonMode, onOffButtonMode},
                              {Item::sHeartbeatLedEnabled, heartbeatLedEnabled},
                              {Item::sStatLedBrightness, statusLedBrightness},
                              {Item::sAudioLedsMode, audioLedsMode},
                              {Item::sAuxButtonMode, auxButtonMode}});
        return;
    }
    // The attribute whose property this is, by the builder's own table.
    const QVariantMap map = pTree->GetMap();
    // The table leads from attribute name to property, so the way back is a search: each name in
    // the tree is looked up until one yields the received property. The first match in key order
    // is set and ends the search.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        TransmitterPacketBuilder::PropertyId_e candidate{};
        if (!TransmitterPacketBuilder::GetConfigSetPropertyId(it.key(), candidate) || candidate != propertyId)
            continue;
        // A signed attribute reads the field in two's complement.
        QVariant newValue = uint(number);
        // The width of the field decides where the sign bit is: one byte 0xFB (251) becomes -5,
        // and two bytes 0xFF88 (65416) become -120. Without the narrowing cast both would be
        // stored as large positive numbers.
        if (pTree->GetValueType(it.key()) == AttributeItem::SignedInteger)
            newValue = value.size() == 1 ? int(int8_t(number)) : value.size() == 2 ? int(int16_t(number)) : int(number);
        pTree->SetValue(it.key(), newValue);
        return;
    }
    Utils::LogDebug({QStringLiteral("Unknown ZELT Simulated Transmitter configuration property"),
                     QString::number(propertyId), GetId()});
}

} // namespace Zelt
} // namespace Orvo
