/*
 * Converts heartbeat records between their wire form and Heartbeat_t, and packs or unpacks the UI
 * feature bit mask. Incoming bytes go through a raw record's FromByteArray and then the matching
 * Heartbeat_t constructor; in the other direction a Heartbeat_t, possibly built from attribute
 * values, fills a raw record that ToByteArray turns into bytes. The caller picks the record type,
 * for which the product id predicates serve. The field lists in the header drive both directions,
 * so a field's place on the wire is decided there. The functions keep no state between calls.
 */
#include "devices/zelt/TransmitterDevicePayload.h"
#include "devices/WireCodec.h"

#include "core/Utils.h"

#include <cstring>

namespace Orvo {
namespace Zelt {
namespace TransmitterDevicePayload {

bool IsBroadcastGroupId(uint16_t id)
{
    // The ids between the two ranges, 0xFF10 to 0xFFFE, are neither group nor broadcast ids and
    // give false.
    return (id >= Constants_t::wFirstGroupId && id <= Constants_t::wLastGroupId) || id == Constants_t::wBroadcastId;
}

// No product id satisfies both this predicate and the next one, and ids 0 and 2 satisfy neither,
// so a caller has to handle the case of no layout at all.
bool IsB14HeartbeatProduct(uint8_t productId)
{
    return productId == HvB14 || productId == HvKv70 || productId == Product98;
}

bool IsHv320HeartbeatProduct(uint8_t productId)
{
    return productId == Hv320;
}

namespace Packet {
namespace Payload {

using namespace Wire;

// ---- Heartbeat records ----

Heartbeat_t::Heartbeat_t(const RawB14Heartbeat_t &raw)
{
    // This layout's companding bytes are not read: they stay 0.
    DecodeFields(raw, *this);
}

// This layout has no UI type, UI mask, battery temperature or firmware revision, so these keep
// their 0 from the member initialisers. UI type 0 then makes ParseUiFeatureMask give its reset
// values.
Heartbeat_t::Heartbeat_t(const RawHv320Heartbeat_t &raw)
{
    DecodeFields(raw, *this);
}

// Fills the fields of both layouts at once; the raw record built from it later takes the ones its
// layout carries. Nothing is checked against the product id here. Most parameters hide the member
// of the same name, hence the this-> on those assignments.
Heartbeat_t::Heartbeat_t(
    const QVariant &productId, const QVariant &firmwareVersion, const QVariant &firmwareSideVersion,
    const QVariant &hardwareVersion, const QVariant &lastRssi, const QVariant &powerMode, const QVariant &muteMode,
    const QVariant &chargeState, const QVariant &statusLock, const QVariant &encryptionEnabled,
    const QVariant &batteryVoltage, const QVariant &resetCode, const QVariant &hardwareFeatures,
    const QVariant &audioMicGain, const QVariant &rfModemChannel, const QVariant &rfModemPowerInner,
    const QVariant &ledEnable, const QVariant &sleepWakeInterval, const QVariant &sleepWakeDuration,
    const QVariant &frequency, const QVariant &frequencyMin, const QVariant &frequencyMax,
    const QVariant &frequencyStep, const QVariant &groupMask, const QVariant &paPowerCount,
    const QVariant &paPowerSelected, const QVariant &paPowerLevel1, const QVariant &paPowerLevel2,
    const QVariant &paPowerLevel3, const QVariant &paPowerLevel4, const QVariant &paPowerLevel5,
    const QVariant &compandingTableAvailable, const QVariant &compandingTableSelected, const QVariant &name,
    const QVariant &uiType, const QVariant &batteryStateOfCharge, const QVariant &batteryAverageCurrent,
    const QVariant &batteryTemperature, const QVariant &batteryAveragePower, const QVariant &batteryDesignedCapacity,
    const QVariant &batteryFullAvailableCapacity, const QVariant &batteryRemainingCapacity,
    const QVariant &rfModemPowerOuter, const QVariant &heartbeatCounter, const QVariant &mcuTemperature,
    const QVariant &faultCounter, const QVariant &lowFreqRolloffAvailable, const QVariant &lowFreqRolloffSelected,
    const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled, const QVariant &statusLedBrightnessSupported,
    const QVariant &statusLedBrightness, const QVariant &audioLedsSupported, const QVariant &audioLedsMode,
    const QVariant &auxButtonMode)
{
    this->productId = ToU8(productId);
    const uint16_t firmware = ToU16(firmwareVersion);
    firmwareVersionMajor = static_cast<uint8_t>(firmware >> 8);
    firmwareVersionMinor = 0;
    firmwareVersionRevision = 0;
    this->firmwareSideVersion = ToU8(firmwareSideVersion);
    // One 16-bit attribute value holds both parts: 0x0102 becomes major 1 and minor 2.
    const uint16_t hardware = ToU16(hardwareVersion);
    hardwareVersionMajor = static_cast<uint8_t>(hardware >> 8);
    hardwareVersionMinor = static_cast<uint8_t>(hardware & 0xFF);
    this->lastRssi = ToS8(lastRssi);
    // Each value is masked to its width before the shift, so one that is too large cannot spill
    // into its neighbour. Power mode 1, muted 1, charge state 2, lock 0 and encryption 1 give 1 +
    // 4 + 16 + 0 + 64 = 0x55, which the Get methods of the header take apart again.
    statusBits = static_cast<uint8_t>((ToUnsigned(powerMode) & 0x03) | ((ToUnsigned(muteMode) & 0x01) << 2)
                                      | ((ToUnsigned(chargeState) & 0x03) << 3) | ((ToUnsigned(statusLock) & 0x01) << 5)
                                      | ((ToUnsigned(encryptionEnabled) & 0x01) << 6));
    this->batteryVoltage = ToU16(batteryVoltage);
    this->resetCode = ToU8(resetCode);
    this->hardwareFeatures = ToU8(hardwareFeatures);
    this->audioMicGain = ToS8(audioMicGain);
    this->rfModemChannel = ToU8(rfModemChannel);
    this->rfModemPowerInner = ToU8(rfModemPowerInner);
    this->ledEnable = ToU8(ledEnable);
    this->sleepWakeInterval = ToU16(sleepWakeInterval);
    this->sleepWakeDuration = ToU16(sleepWakeDuration);
    this->frequency = ToU32(frequency);
    this->frequencyMin = ToU32(frequencyMin);
    this->frequencyMax = ToU32(frequencyMax);
    this->frequencyStep = ToU16(frequencyStep);
    this->groupMask = ToU32(groupMask);
    this->paPowerCount = ToU8(paPowerCount);
    this->paPowerSelected = ToU8(paPowerSelected);
    this->paPowerLevel1 = ToU8(paPowerLevel1);
    this->paPowerLevel2 = ToU8(paPowerLevel2);
    this->paPowerLevel3 = ToU8(paPowerLevel3);
    this->paPowerLevel4 = ToU8(paPowerLevel4);
    this->paPowerLevel5 = ToU8(paPowerLevel5);
    this->compandingTableAvailable = ToU8(compandingTableAvailable);
    this->compandingTableSelected = ToU8(compandingTableSelected);
    // The text is kept whole here, although the name field of both wire records has room for 16
    // bytes only.
    this->name = name.toString();
    this->uiType = ToU8(uiType);
    this->batteryStateOfCharge = ToU8(batteryStateOfCharge);
    this->batteryAverageCurrent = ToS16(batteryAverageCurrent);
    this->batteryTemperature = ToS8(batteryTemperature);
    this->batteryAveragePower = ToU16(batteryAveragePower);
    this->batteryDesignedCapacity = ToU16(batteryDesignedCapacity);
    this->batteryFullAvailableCapacity = ToU16(batteryFullAvailableCapacity);
    this->batteryRemainingCapacity = ToU16(batteryRemainingCapacity);
    this->rfModemPowerOuter = ToU8(rfModemPowerOuter);
    this->heartbeatCounter = ToU16(heartbeatCounter);
    this->mcuTemperature = ToS8(mcuTemperature);
    this->faultCounter = ToU8(faultCounter);
    // Five bits remain for the available part: available 5 with selected 2 gives 40 + 2 = 42,
    // while available 33 shifts to 264, loses its top bit and is read back as 1.
    lowFreqRolloff = static_cast<uint8_t>(((ToUnsigned(lowFreqRolloffAvailable) << 3) & 0xFF)
                                          | (ToUnsigned(lowFreqRolloffSelected) & 0x07));
    uint32_t mask = 0;
    // Needs the uiType member set above. A false result is normal for a transmitter without UI
    // settings and simply leaves the mask 0.
    if (!BuildUiFeatureMask(this->uiType, onOffButtonMode, heartbeatLedEnabled, statusLedBrightnessSupported,
                            statusLedBrightness, audioLedsSupported, audioLedsMode, auxButtonMode, mask))
        mask = 0;
    uiFeatureBitMask = mask;
    reserved32 = 0;
    reserved8 = 0;
}

// Zeroing matters for reserved71, which the field list skips: it is sent as 0 because of this. A
// record left empty names product 0, which neither heartbeat predicate accepts.
RawB14Heartbeat_t::RawB14Heartbeat_t()
{
    std::memset(this, 0, sizeof(*this));
}

// The delegated constructor must clear the record before the fields are encoded over it. The two
// companding bytes are written from the heartbeat, yet decoding this layout never fills them, so a
// record that is decoded and encoded again carries 0 there.
RawB14Heartbeat_t::RawB14Heartbeat_t(const Heartbeat_t &heartbeat) : RawB14Heartbeat_t()
{
    EncodeFields(heartbeat, *this);
}

// Length does not tell the layouts apart: an 85-byte record is long enough to be copied here too.
// The layout has to be chosen by the product id in byte 0.
bool RawB14Heartbeat_t::FromByteArray(const QByteArray &bytes, RawB14Heartbeat_t &raw)
{
    return CopyRaw(bytes, raw, QStringLiteral("Invalid heartbeat payload size"));
}

QByteArray RawB14Heartbeat_t::ToByteArray() const
{
    return RawToBytes(*this);
}

RawHv320Heartbeat_t::RawHv320Heartbeat_t()
{
    std::memset(this, 0, sizeof(*this));
}

// The reserved fields are part of this layout's list, so their values survive decoding and
// encoding again.
RawHv320Heartbeat_t::RawHv320Heartbeat_t(const Heartbeat_t &heartbeat) : RawHv320Heartbeat_t()
{
    EncodeFields(heartbeat, *this);
}

// An 84-byte record is one byte too short for this layout and is refused.
bool RawHv320Heartbeat_t::FromByteArray(const QByteArray &bytes, RawHv320Heartbeat_t &raw)
{
    return CopyRaw(bytes, raw, QStringLiteral("Invalid heartbeat payload size"));
}

QByteArray RawHv320Heartbeat_t::ToByteArray() const
{
    return RawToBytes(*this);
}

// ---- UI feature bit mask ----

namespace {

// Bit positions shared by the builder and the parser, so a moved field stays consistent between
// them. The widths are not here but in the literal masks of both functions, which have to be
// changed together. The on/off mode starts at bit 0 and needs no shift.
constexpr uint32_t kOnOffButtonModeMask = 0x003;
constexpr uint32_t kAudioLedsModeShift = 2;
constexpr uint32_t kHeartbeatLedShift = 4;
constexpr uint32_t kStatusLedBrightnessSupportedShift = 5;
constexpr uint32_t kStatusLedBrightnessShift = 6;
constexpr uint32_t kAudioLedsSupportedShift = 7;
// The widest field, three bits (8 to 10), and the top of the mask.
constexpr uint32_t kAuxButtonModeShift = 8;

// Decides for both directions: for other UI types the builder leaves bits 8 to 10 clear and the
// parser ignores them.
bool HasAuxButton(uint8_t uiType)
{
    return uiType == ReferenceMicrophoneUi || uiType == PushMicrophoneUi;
}

} // namespace

bool BuildUiFeatureMask(uint8_t uiType, const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled,
                        const QVariant &statusLedBrightnessSupported, const QVariant &statusLedBrightness,
                        const QVariant &audioLedsSupported, const QVariant &audioLedsMode,
                        const QVariant &auxButtonMode, uint32_t &mask)
{
    mask = 0;
    if (uiType == NoUiType)
        return false;
    // Relies on PushMicrophoneUi being the highest UI type; a new type above it needs this bound
    // raised here and in ParseUiFeatureMask.
    if (uiType > PushMicrophoneUi) {
        Utils::LogDebug({QStringLiteral("Unknown UI Type"), QString::number(uiType)});
        return false;
    }
    // For UI type 2, on/off mode 1, audio LEDs mode 2, brightness 1, aux button mode 3 and the
    // three flags true, the sum is 1 + 8 + 16 + 32 + 64 + 128 + 768 = 0x3F9. With UI type 1 the
    // aux part drops out and 0xF9 remains.
    uint32_t value = static_cast<uint32_t>(ToUnsigned(onOffButtonMode) & kOnOffButtonModeMask);
    value |= static_cast<uint32_t>((ToUnsigned(audioLedsMode) & 0x03) << kAudioLedsModeShift);
    value |= static_cast<uint32_t>(heartbeatLedEnabled.toBool()) << kHeartbeatLedShift;
    value |= static_cast<uint32_t>(statusLedBrightnessSupported.toBool()) << kStatusLedBrightnessSupportedShift;
    // Brightness is a number cut to its lowest bit, not a flag: 2 would become 0, whereas toBool
    // turns any non-zero number into 1.
    value |= static_cast<uint32_t>((ToUnsigned(statusLedBrightness) & 0x01) << kStatusLedBrightnessShift);
    value |= static_cast<uint32_t>(audioLedsSupported.toBool()) << kAudioLedsSupportedShift;
    if (HasAuxButton(uiType))
        value |= static_cast<uint32_t>((ToUnsigned(auxButtonMode) & 0x07) << kAuxButtonModeShift);
    mask = value;
    return true;
}

bool BuildUiConfigFeatureMask(uint8_t uiType, const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled,
                              const QVariant &statusLedBrightness, const QVariant &audioLedsMode,
                              const QVariant &auxButtonMode, uint32_t &mask)
{
    // The two false arguments keep bits 5 and 7 clear: the values that give 0x3F9 in the full mask
    // give 0x359 here.
    return BuildUiFeatureMask(uiType, onOffButtonMode, heartbeatLedEnabled, false, statusLedBrightness, false,
                              audioLedsMode, auxButtonMode, mask);
}

bool ParseUiFeatureMask(uint8_t uiType, uint32_t mask, QVariant &onOffButtonMode, QVariant &heartbeatLedEnabled,
                        QVariant &statusLedBrightnessSupported, QVariant &statusLedBrightness,
                        QVariant &audioLedsSupported, QVariant &audioLedsMode, QVariant &auxButtonMode)
{
    // Resetting before any return keeps a caller's older values from surviving. An empty variant
    // means that the setting is not carried, which differs from a setting of 0.
    onOffButtonMode = QVariant();
    heartbeatLedEnabled = QVariant();
    statusLedBrightnessSupported = false;
    statusLedBrightness = QVariant();
    audioLedsSupported = false;
    audioLedsMode = QVariant();
    auxButtonMode = QVariant();
    // Success here, although BuildUiFeatureMask returns false for the same type; true therefore
    // does not promise that the modes hold values.
    if (uiType == NoUiType)
        return true;
    if (uiType > PushMicrophoneUi) {
        Utils::LogDebug({QStringLiteral("Unknown UI Type"), QString::number(uiType)});
        return false;
    }
    // The cast makes the variant hold an int instead of an unsigned number.
    onOffButtonMode = static_cast<int>(mask & kOnOffButtonModeMask);
    heartbeatLedEnabled = ((mask >> kHeartbeatLedShift) & 0x01) != 0;
    statusLedBrightnessSupported = ((mask >> kStatusLedBrightnessSupportedShift) & 0x01) != 0;
    statusLedBrightness = static_cast<int>((mask >> kStatusLedBrightnessShift) & 0x01);
    audioLedsSupported = ((mask >> kAudioLedsSupportedShift) & 0x01) != 0;
    audioLedsMode = static_cast<int>((mask >> kAudioLedsModeShift) & 0x03);
    // Otherwise the variant stays empty, even when bits 8 to 10 are set.
    if (HasAuxButton(uiType))
        auxButtonMode = static_cast<int>((mask >> kAuxButtonModeShift) & 0x07);
    return true;
}

bool ParseUiFeatureMaskConfig(uint8_t uiType, uint32_t mask, QVariant &onOffButtonMode, QVariant &heartbeatLedEnabled,
                              QVariant &statusLedBrightness, QVariant &audioLedsMode, QVariant &auxButtonMode)
{
    // Receive the two supported flags, which are dropped on return.
    QVariant statusLedBrightnessSupported;
    QVariant audioLedsSupported;
    return ParseUiFeatureMask(uiType, mask, onOffButtonMode, heartbeatLedEnabled, statusLedBrightnessSupported,
                              statusLedBrightness, audioLedsSupported, audioLedsMode, auxButtonMode);
}

bool ParseUiFeatureMaskProperties(uint8_t uiType, uint32_t mask, QVariant &statusLedBrightnessSupported,
                                  QVariant &audioLedsSupported)
{
    // The five settings are parsed into locals and dropped. For an unknown UI type both flags come
    // back false along with the false result.
    QVariant onOffButtonMode;
    QVariant heartbeatLedEnabled;
    QVariant statusLedBrightness;
    QVariant audioLedsMode;
    QVariant auxButtonMode;
    return ParseUiFeatureMask(uiType, mask, onOffButtonMode, heartbeatLedEnabled, statusLedBrightnessSupported,
                              statusLedBrightness, audioLedsSupported, audioLedsMode, auxButtonMode);
}

} // namespace Payload
} // namespace Packet
} // namespace TransmitterDevicePayload
} // namespace Zelt
} // namespace Orvo
