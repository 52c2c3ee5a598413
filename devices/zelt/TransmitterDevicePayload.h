#pragma once

#include "devices/WireCodec.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace Orvo {
namespace Zelt {

// Enumerations and records of the frames exchanged with Zelt transmitters over the gateways' radio
// link. Multi-byte numbers on the wire are big-endian; wire records follow the record idiom of
// devices/WireCodec.h (byte-aligned fields in wire order, one field list for both directions).
namespace TransmitterDevicePayload {

enum FrameType_e : uint8_t
{
    PlainFrame = 0x02,
    SecuredFrame = 0x03,
    // Accepted on reading as frames that carry no command.
    NoCommandFrame6 = 0x06,
    NoCommandFrame7 = 0x07,
};

// Whether a frame's first byte names one of the frame types above.
constexpr bool IsKnownFrameType(uint8_t type)
{
    return type == PlainFrame || type == SecuredFrame || type == NoCommandFrame6 || type == NoCommandFrame7;
}

enum CommandId_e : uint16_t
{
    NoCommand = 0,
    IdentifyMe = 1,
    ConfigSet = 65,
    PowerModeSet = 67,
    MuteModeSet = 68,
    Heartbeat = 70,
    LinkIdSet = 89,
};

// First byte of a ConfigSet payload.
enum PropertyId_e : uint8_t
{
    AudioMicGainProperty = 0,
    RfModemChannelProperty = 1,
    UnusedProperty3 = 3,
    SleepWakeIntervalProperty = 4,
    SleepWakeDurationProperty = 5,
    FrequencyProperty = 6,
    GroupMaskProperty = 7,
    PaPowerSelectedProperty = 9,
    CompandingTableSelectedProperty = 10,
    NameProperty = 11,
    UiFeatureBitMaskProperty = 13,
    LowFreqRolloffSelectedProperty = 23,
    DebugFunctionProperty = 251,
};

// Byte 0 of every heartbeat; it selects the heartbeat layout.
enum ProductId_e : uint8_t
{
    Hv310 = 0,      // not supported
    Hv320 = 1,      // 85-byte heartbeat
    HvM16 = 2,      // not supported
    HvB14 = 3,      // 84-byte heartbeat
    HvKv70 = 4,     // 84-byte heartbeat
    Product98 = 98, // 84-byte heartbeat, no model name
};

// UI type 0 is a transmitter without UI settings (the 85-byte layout carries none): its mask is 0
// both ways, it is read as the reset values and there is nothing to build; only a type above 3 is
// unknown (a debug line).
enum UiType_e : uint8_t
{
    NoUiType = 0,
    BasicUi = 1,
    ReferenceMicrophoneUi = 2,
    PushMicrophoneUi = 3,
};

enum PowerMode_e : uint8_t
{
    PowerStandby = 0,
    PowerOn = 1,
    PowerStorage = 2,
    PowerReset = 3,
};

enum MuteMode_e : uint8_t
{
    Live = 0,
    Muted = 1,
};

enum ChargeState_e : uint8_t
{
    Unplugged = 0,
    Charging = 1,
    Charged = 2,
    ChargeFailed = 3,
};

struct Constants_t
{
    static constexpr uint32_t nHeaderLength = 12;
    static constexpr uint32_t nCheckLength = 2;
    static constexpr uint32_t nFramingLength = nHeaderLength + nCheckLength;
    // The length field of a frame counts in 8 bits.
    static constexpr uint32_t nMaxFrameLength = 0xFF;
    static constexpr uint8_t ucProtocolByte = 0x02;
    // The check field the application writes, and the value that a reader accepts without a CRC.
    static constexpr uint16_t wNoCheck = 0xFFFF;
    static constexpr Wire::CrcFraming crcFraming{nHeaderLength, Wire::ByteOrder::Big, wNoCheck};
    static constexpr uint32_t nNameLength = 16;
    // Transmitter group ids and the id that addresses every transmitter.
    static constexpr uint16_t wFirstGroupId = 0xFF00;
    static constexpr uint16_t wLastGroupId = 0xFF0F;
    static constexpr uint16_t wBroadcastId = 0xFFFF;
};

// True for the sixteen group ids and the broadcast id.
bool IsBroadcastGroupId(uint16_t id);

// Whether a product id has a heartbeat layout, and which.
bool IsB14HeartbeatProduct(uint8_t productId);
bool IsHv320HeartbeatProduct(uint8_t productId);

namespace Packet {

namespace Frame {

// The 12-byte frame header as it stands on the wire.
struct Header_t
{
    uint8_t type;
    Wire::Be16 length; // high byte 0; the low byte is the frame's total length
    uint8_t protocol;
    Wire::Be16 transactionId;
    Wire::Be16 sourceId;
    Wire::Be16 destinationId;
    Wire::Be16 commandId;
};

// The same 12 bytes seen as a secured header: the scrambled link id replaces the two high bytes.
struct SecuredHeader_t
{
    uint8_t type;
    uint8_t linkIdHigh;
    uint8_t length;
    uint8_t protocol;
    Wire::Be16 transactionId;
    Wire::Be16 sourceId;
    Wire::Be16 destinationId;
    uint8_t linkIdLow;
    uint8_t commandId;
};

static_assert(sizeof(Header_t) == 12 && alignof(Header_t) == 1, "frame header is 12 bytes");
static_assert(sizeof(SecuredHeader_t) == 12 && alignof(SecuredHeader_t) == 1, "secured frame header is 12 bytes");

} // namespace Frame

namespace Payload {

struct RawB14Heartbeat_t;
struct RawHv320Heartbeat_t;

// A heartbeat in memory: every field of either wire layout, in wire order. A field the layout that
// was read does not carry is 0.
struct Heartbeat_t
{
    uint8_t productId = 0;
    uint8_t firmwareVersionMajor = 0;
    uint8_t hardwareVersionMajor = 0;
    int8_t lastRssi = 0;
    uint8_t statusBits = 0; // 0-1 power mode, 2 mute, 3-4 charge state, 5 status lock, 6 encryption
    uint16_t batteryVoltage = 0;
    uint8_t resetCode = 0;
    uint8_t firmwareVersionMinor = 0;
    uint8_t firmwareVersionRevision = 0; // 84-byte layout
    uint8_t firmwareSideVersion = 0;     // 85-byte layout
    uint8_t hardwareFeatures = 0;
    int8_t audioMicGain = 0;
    uint8_t rfModemChannel = 0;
    uint8_t rfModemPowerInner = 0;
    uint8_t ledEnable = 0;
    uint16_t sleepWakeInterval = 0;
    uint16_t sleepWakeDuration = 0;
    uint32_t frequency = 0;
    uint32_t frequencyMin = 0;
    uint32_t frequencyMax = 0;
    uint16_t frequencyStep = 0;
    uint32_t groupMask = 0;
    uint32_t uiFeatureBitMask = 0; // 84-byte layout
    uint32_t reserved32 = 0;       // 85-byte layout, bytes 37-40
    uint8_t paPowerCount = 0;
    uint8_t paPowerSelected = 0;
    uint8_t paPowerLevel1 = 0;
    uint8_t paPowerLevel2 = 0;
    uint8_t paPowerLevel3 = 0;
    uint8_t paPowerLevel4 = 0;
    uint8_t paPowerLevel5 = 0;
    uint8_t compandingTableAvailable = 0; // read from the 85-byte layout only
    uint8_t compandingTableSelected = 0;  // read from the 85-byte layout only
    QString name;
    uint8_t reserved8 = 0; // 85-byte layout, byte 66
    uint8_t uiType = 0;    // 84-byte layout
    uint8_t batteryStateOfCharge = 0;
    int16_t batteryAverageCurrent = 0;
    int8_t batteryTemperature = 0;    // 84-byte layout
    uint16_t batteryAveragePower = 0; // 85-byte layout
    uint16_t batteryDesignedCapacity = 0;
    uint16_t batteryFullAvailableCapacity = 0;
    uint16_t batteryRemainingCapacity = 0;
    uint8_t rfModemPowerOuter = 0;
    uint16_t heartbeatCounter = 0;
    int8_t mcuTemperature = 0;
    uint8_t hardwareVersionMinor = 0;
    uint8_t faultCounter = 0;
    uint8_t lowFreqRolloff = 0; // 85-byte layout: bits 3-7 available, bits 0-2 selected

    Heartbeat_t() = default;
    explicit Heartbeat_t(const RawB14Heartbeat_t &raw);
    explicit Heartbeat_t(const RawHv320Heartbeat_t &raw);
    // From the values of the transmitter attributes of the same meaning, in this order.
    Heartbeat_t(const QVariant &productId, const QVariant &firmwareVersion, const QVariant &firmwareSideVersion,
                const QVariant &hardwareVersion, const QVariant &lastRssi, const QVariant &powerMode,
                const QVariant &muteMode, const QVariant &chargeState, const QVariant &statusLock,
                const QVariant &encryptionEnabled, const QVariant &batteryVoltage, const QVariant &resetCode,
                const QVariant &hardwareFeatures, const QVariant &audioMicGain, const QVariant &rfModemChannel,
                const QVariant &rfModemPowerInner, const QVariant &ledEnable, const QVariant &sleepWakeInterval,
                const QVariant &sleepWakeDuration, const QVariant &frequency, const QVariant &frequencyMin,
                const QVariant &frequencyMax, const QVariant &frequencyStep, const QVariant &groupMask,
                const QVariant &paPowerCount, const QVariant &paPowerSelected, const QVariant &paPowerLevel1,
                const QVariant &paPowerLevel2, const QVariant &paPowerLevel3, const QVariant &paPowerLevel4,
                const QVariant &paPowerLevel5, const QVariant &compandingTableAvailable,
                const QVariant &compandingTableSelected, const QVariant &name, const QVariant &uiType,
                const QVariant &batteryStateOfCharge, const QVariant &batteryAverageCurrent,
                const QVariant &batteryTemperature, const QVariant &batteryAveragePower,
                const QVariant &batteryDesignedCapacity, const QVariant &batteryFullAvailableCapacity,
                const QVariant &batteryRemainingCapacity, const QVariant &rfModemPowerOuter,
                const QVariant &heartbeatCounter, const QVariant &mcuTemperature, const QVariant &faultCounter,
                const QVariant &lowFreqRolloffAvailable, const QVariant &lowFreqRolloffSelected,
                const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled,
                const QVariant &statusLedBrightnessSupported, const QVariant &statusLedBrightness,
                const QVariant &audioLedsSupported, const QVariant &audioLedsMode, const QVariant &auxButtonMode);

    uint8_t GetPowerMode() const { return statusBits & 0x03; }
    uint8_t GetMuteMode() const { return (statusBits >> 2) & 0x01; }
    uint8_t GetChargeState() const { return (statusBits >> 3) & 0x03; }
    bool GetStatusLock() const { return (statusBits >> 5) & 0x01; }
    bool GetEncryptionEnabled() const { return (statusBits >> 6) & 0x01; }
    uint8_t GetLowFreqRolloffAvailable() const { return lowFreqRolloff >> 3; }
    uint8_t GetLowFreqRolloffSelected() const { return lowFreqRolloff & 0x07; }
};

// The fields both heartbeat layouts share, in either direction (devices/WireCodec.h).
template <typename Codec, typename Host, typename Raw> void CommonHeartbeatFields(Codec &codec, Host &host, Raw &raw)
{
    codec.Field(host.productId, raw.productId);
    codec.Field(host.firmwareVersionMajor, raw.firmwareVersionMajor);
    codec.Field(host.hardwareVersionMajor, raw.hardwareVersionMajor);
    codec.Field(host.lastRssi, raw.lastRssi);
    codec.Field(host.statusBits, raw.statusBits);
    codec.Field(host.batteryVoltage, raw.batteryVoltage);
    codec.Field(host.resetCode, raw.resetCode);
    codec.Field(host.firmwareVersionMinor, raw.firmwareVersionMinor);
    codec.Field(host.hardwareFeatures, raw.hardwareFeatures);
    codec.Field(host.audioMicGain, raw.audioMicGain);
    codec.Field(host.rfModemChannel, raw.rfModemChannel);
    codec.Field(host.rfModemPowerInner, raw.rfModemPowerInner);
    codec.Field(host.ledEnable, raw.ledEnable);
    codec.Field(host.sleepWakeInterval, raw.sleepWakeInterval);
    codec.Field(host.sleepWakeDuration, raw.sleepWakeDuration);
    codec.Field(host.frequency, raw.frequency);
    codec.Field(host.frequencyMin, raw.frequencyMin);
    codec.Field(host.frequencyMax, raw.frequencyMax);
    codec.Field(host.frequencyStep, raw.frequencyStep);
    codec.Field(host.groupMask, raw.groupMask);
    codec.Field(host.paPowerCount, raw.paPowerCount);
    codec.Field(host.paPowerSelected, raw.paPowerSelected);
    codec.Field(host.paPowerLevel1, raw.paPowerLevels[0]);
    codec.Field(host.paPowerLevel2, raw.paPowerLevels[1]);
    codec.Field(host.paPowerLevel3, raw.paPowerLevels[2]);
    codec.Field(host.paPowerLevel4, raw.paPowerLevels[3]);
    codec.Field(host.paPowerLevel5, raw.paPowerLevels[4]);
    codec.Text(host.name, raw.name);
    codec.Field(host.batteryStateOfCharge, raw.batteryStateOfCharge);
    codec.Field(host.batteryAverageCurrent, raw.batteryAverageCurrent);
    codec.Field(host.batteryDesignedCapacity, raw.batteryDesignedCapacity);
    codec.Field(host.batteryFullAvailableCapacity, raw.batteryFullAvailableCapacity);
    codec.Field(host.batteryRemainingCapacity, raw.batteryRemainingCapacity);
    codec.Field(host.rfModemPowerOuter, raw.rfModemPowerOuter);
    codec.Field(host.heartbeatCounter, raw.heartbeatCounter);
    codec.Field(host.mcuTemperature, raw.mcuTemperature);
    codec.Field(host.hardwareVersionMinor, raw.hardwareVersionMinor);
    codec.Field(host.faultCounter, raw.faultCounter);
}

// Heartbeat of products 3, 4 and 98 (84 bytes).
struct RawB14Heartbeat_t
{
    uint8_t productId;
    uint8_t firmwareVersionMajor;
    uint8_t hardwareVersionMajor;
    int8_t lastRssi;
    uint8_t statusBits;
    Wire::Be16 batteryVoltage;
    uint8_t resetCode;
    uint8_t firmwareVersionMinor;
    uint8_t firmwareVersionRevision;
    uint8_t hardwareFeatures;
    int8_t audioMicGain;
    uint8_t rfModemChannel;
    uint8_t rfModemPowerInner;
    uint8_t ledEnable;
    Wire::Be16 sleepWakeInterval;
    Wire::Be16 sleepWakeDuration;
    Wire::Be32 frequency;
    Wire::Be32 frequencyMin;
    Wire::Be32 frequencyMax;
    Wire::Be16 frequencyStep;
    Wire::Be32 groupMask;
    Wire::Be32 uiFeatureBitMask;
    uint8_t paPowerCount;
    uint8_t paPowerSelected;
    uint8_t paPowerLevels[5];
    uint8_t compandingTableAvailable; // written, not read
    uint8_t compandingTableSelected;  // written, not read
    uint8_t name[16];
    uint8_t uiType;
    uint8_t batteryStateOfCharge;
    Wire::BeS16 batteryAverageCurrent;
    int8_t batteryTemperature;
    uint8_t reserved71; // always written as 0
    Wire::Be16 batteryDesignedCapacity;
    Wire::Be16 batteryFullAvailableCapacity;
    Wire::Be16 batteryRemainingCapacity;
    uint8_t rfModemPowerOuter;
    Wire::Be16 heartbeatCounter;
    int8_t mcuTemperature;
    uint8_t hardwareVersionMinor;
    uint8_t faultCounter;

    RawB14Heartbeat_t();
    explicit RawB14Heartbeat_t(const Heartbeat_t &heartbeat);

    // Copies the record from the start of bytes; false (and a debug line) when they are too short.
    static bool FromByteArray(const QByteArray &bytes, RawB14Heartbeat_t &raw);
    QByteArray ToByteArray() const;

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        CommonHeartbeatFields(codec, host, raw);
        codec.Field(host.firmwareVersionRevision, raw.firmwareVersionRevision);
        codec.Field(host.uiFeatureBitMask, raw.uiFeatureBitMask);
        codec.FieldWrittenOnly(host.compandingTableAvailable, raw.compandingTableAvailable);
        codec.FieldWrittenOnly(host.compandingTableSelected, raw.compandingTableSelected);
        codec.Field(host.uiType, raw.uiType);
        codec.Field(host.batteryTemperature, raw.batteryTemperature);
    }
};

// Heartbeat of product 1 (85 bytes).
struct RawHv320Heartbeat_t
{
    uint8_t productId;
    uint8_t firmwareVersionMajor;
    uint8_t hardwareVersionMajor;
    int8_t lastRssi;
    uint8_t statusBits;
    Wire::Be16 batteryVoltage;
    uint8_t resetCode;
    uint8_t firmwareVersionMinor;
    uint8_t firmwareSideVersion;
    uint8_t hardwareFeatures;
    int8_t audioMicGain;
    uint8_t rfModemChannel;
    uint8_t rfModemPowerInner;
    uint8_t ledEnable;
    Wire::Be16 sleepWakeInterval;
    Wire::Be16 sleepWakeDuration;
    Wire::Be32 frequency;
    Wire::Be32 frequencyMin;
    Wire::Be32 frequencyMax;
    Wire::Be16 frequencyStep;
    Wire::Be32 groupMask;
    Wire::Be32 reserved32;
    uint8_t paPowerCount;
    uint8_t paPowerSelected;
    uint8_t paPowerLevels[5];
    uint8_t compandingTableAvailable;
    uint8_t compandingTableSelected;
    uint8_t name[16];
    uint8_t reserved8;
    uint8_t batteryStateOfCharge;
    Wire::BeS16 batteryAverageCurrent;
    Wire::Be16 batteryAveragePower;
    Wire::Be16 batteryDesignedCapacity;
    Wire::Be16 batteryFullAvailableCapacity;
    Wire::Be16 batteryRemainingCapacity;
    uint8_t rfModemPowerOuter;
    Wire::Be16 heartbeatCounter;
    int8_t mcuTemperature;
    uint8_t hardwareVersionMinor;
    uint8_t faultCounter;
    uint8_t lowFreqRolloff;

    RawHv320Heartbeat_t();
    explicit RawHv320Heartbeat_t(const Heartbeat_t &heartbeat);

    static bool FromByteArray(const QByteArray &bytes, RawHv320Heartbeat_t &raw);
    QByteArray ToByteArray() const;

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        CommonHeartbeatFields(codec, host, raw);
        codec.Field(host.firmwareSideVersion, raw.firmwareSideVersion);
        codec.Field(host.reserved32, raw.reserved32);
        codec.Field(host.compandingTableAvailable, raw.compandingTableAvailable);
        codec.Field(host.compandingTableSelected, raw.compandingTableSelected);
        codec.Field(host.reserved8, raw.reserved8);
        codec.Field(host.batteryAveragePower, raw.batteryAveragePower);
        codec.Field(host.lowFreqRolloff, raw.lowFreqRolloff);
    }
};

static_assert(sizeof(RawB14Heartbeat_t) == 84 && alignof(RawB14Heartbeat_t) == 1, "84-byte heartbeat layout");
static_assert(sizeof(RawHv320Heartbeat_t) == 85 && alignof(RawHv320Heartbeat_t) == 1, "85-byte heartbeat layout");

// ---- UI feature bit mask (bits 0-10 of a 32-bit word) ----

// Builds the mask; false with mask 0 for UI type 0 (nothing to build) and for a type above 3 (with a
// debug line).
bool BuildUiFeatureMask(uint8_t uiType, const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled,
                        const QVariant &statusLedBrightnessSupported, const QVariant &statusLedBrightness,
                        const QVariant &audioLedsSupported, const QVariant &audioLedsMode,
                        const QVariant &auxButtonMode, uint32_t &mask);
// The same with both supported flags false: the mask a configuration request sends.
bool BuildUiConfigFeatureMask(uint8_t uiType, const QVariant &onOffButtonMode, const QVariant &heartbeatLedEnabled,
                              const QVariant &statusLedBrightness, const QVariant &audioLedsMode,
                              const QVariant &auxButtonMode, uint32_t &mask);
// Reads the mask. Every output is reset first (supported flags false, the others empty); UI type 0
// gives true with those; a UI type above 3 gives false. The aux button mode is read for types 2 and 3.
bool ParseUiFeatureMask(uint8_t uiType, uint32_t mask, QVariant &onOffButtonMode, QVariant &heartbeatLedEnabled,
                        QVariant &statusLedBrightnessSupported, QVariant &statusLedBrightness,
                        QVariant &audioLedsSupported, QVariant &audioLedsMode, QVariant &auxButtonMode);
bool ParseUiFeatureMaskConfig(uint8_t uiType, uint32_t mask, QVariant &onOffButtonMode, QVariant &heartbeatLedEnabled,
                              QVariant &statusLedBrightness, QVariant &audioLedsMode, QVariant &auxButtonMode);
bool ParseUiFeatureMaskProperties(uint8_t uiType, uint32_t mask, QVariant &statusLedBrightnessSupported,
                                  QVariant &audioLedsSupported);

} // namespace Payload
} // namespace Packet
} // namespace TransmitterDevicePayload
} // namespace Zelt
} // namespace Orvo
