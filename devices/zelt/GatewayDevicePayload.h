#pragma once

#include "devices/WireCodec.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace Orvo {
namespace Zelt {

// Enumerations, constants and records of the packets a Zelt gateway exchanges: the application,
// terminal and bootloader protocols of its byte stream and the UDP broadcast datagrams.
//
// Wire records (the Raw... types) follow the record idiom of devices/WireCodec.h: byte-aligned fields
// in wire order, every integer wider than one byte big-endian, every text a fixed-width Latin-1 field
// filled with zero bytes, and one field list (Fields) for both directions. Host records hold the same
// values as host numbers, texts as QString.
//
// Received bytes are decoded only with the checked FromByteArray of a host record, which refuses
// (debug line) bytes shorter than the wire record. The constructors from a QByteArray give the
// default record for such bytes, silently; they serve round trips of bytes the system built itself
// and are never used on network data.
namespace GatewayDevicePayload {

// Mode state of a gateway. The parsers write the three confirmed values (1, 2, 3) when they accept a
// message; the gateway device uses the others while it probes.
enum OperationMode_e : uint8_t
{
    Undetermined = 0,
    Terminal = 1,
    Application = 2,
    Bootloader = 3,
    ProbingApplication = 4,
    ProbingTerminal = 5,
    ProbingBootloader = 6,
};

namespace ApplicationMode {

// Command ids of application-mode packets; command 44 is sent by gateways but has no meaning here.
enum CommandId_e : uint16_t
{
    ConfigQuery = 30,
    ConfigReply = 31,
    ConfigSet = 32,
    TransmitterLoadMessage = 52,
    TransmitterMessageKill = 53,
    MetricsQuery = 56,
    MetricsReply = 57,
    TransmitterReplyMessage = 76,
    SetBootloaderMode = 77,
    SetTerminalMode = 78,
};

struct Constants_t
{
    static constexpr uint8_t ucStartByte = 0x02;
    static constexpr uint8_t ucProtocolByte = 0x02;
    // Start byte, length, protocol byte, transaction id, command id.
    static constexpr uint32_t nHeaderLength = 8;
    static constexpr uint32_t nCrcLength = 2;
    // The length field counts the header and the CRC too.
    static constexpr uint32_t nFramingLength = nHeaderLength + nCrcLength;
    static constexpr uint32_t nMaxPayloadLength = 0xFFFF - nFramingLength;
    // A stored CRC of this value means that the sender computed none.
    static constexpr uint16_t wNoCrc = 0xFFFF;
    static constexpr Wire::CrcFraming crcFraming{nHeaderLength, Wire::ByteOrder::Big, wNoCrc};
    // The longest packet of the protocol: a transmitter reply message around the longest transmitter
    // frame (whose length counts in 8 bits), that is marker, RSSI, 255 frame bytes and two trailing
    // bytes. The parser takes a header that claims more for noise at once instead of waiting for
    // bytes that no gateway sends.
    static constexpr uint32_t nMaxTransmitterFrameLength = 0xFF;
    static constexpr uint32_t nMaxPacketLength = nFramingLength + 2 + nMaxTransmitterFrameLength + 2;
    // First byte of TransmitterLoadMessage and TransmitterReplyMessage payloads.
    static constexpr uint8_t ucTransmitterMessageMarker = 0x01;
    // Expiry of a load message to a single transmitter, in seconds.
    static constexpr uint8_t ucUnicastExpireTime = 30;
    // Expiry of a group or broadcast load message when the payload names none, in seconds.
    static constexpr uint8_t ucDefaultBroadcastExpireTime = 10;
    // Message-kill address that stops the broadcast in progress.
    static constexpr uint16_t wKillAllAddress = 0xFFFF;
};

} // namespace ApplicationMode

namespace TerminalMode {

enum CommandId_e : uint8_t
{
    ReadRegister = 0,
    WriteRegister = 1,
    RegisterValue = 2,
};

enum Register_e : uint8_t
{
    SerialNumber = 2,
    FirmwareVersionMajor = 3,
    FirmwareVersionMinor = 4,
    FirmwareVersionRevision = 5,
    OperatingMode = 13,
    BootloaderVersionMajor = 14,
    BootloaderVersionMinor = 15,
    BootloaderVersionRevision = 16,
};

// Value of the operating-mode register that puts the gateway into application mode.
constexpr uint8_t ucApplicationModeValue = 0;

struct ReadRegister_t
{
    static const QString sFormat;
    static const QString sHeader;
    static const QString sPattern;
};

struct WriteRegister_t
{
    static const QString sFormat;
    static const QString sHeader;
    static const QString sPattern;
};

struct RegisterValue_t
{
    static const QString sHeader;
    static const QString sPattern;
};

struct Constants_t
{
    static constexpr char cLineStart = '$';
    static constexpr char cLineEnd = '\r';
};

} // namespace TerminalMode

namespace BootloaderMode {

enum CommandId_e : uint8_t
{
    Poke = 0,
};

// Code byte of an acknowledgement, handed on as it came.
enum AckCode_e : uint8_t
{
    NoAck = 0x58, // 'X': what a gateway device holds before any acknowledgement arrived
};

struct Constants_t
{
    static constexpr uint8_t ucStartByte = 0x02;
    // An S-record header record without data, and a line feed.
    static constexpr uint8_t pbPokePacketPayload[11] = {'S', '0', '0', '3', '0', '0', '0', '0', 'F', 'C', '\n'};
    static constexpr uint32_t nAckLength = 6;
    static constexpr uint8_t ucAckByte1 = 0x41; // 'A'
    static constexpr uint8_t ucAckByte3 = 0x46; // 'F'
    static constexpr uint8_t ucAckByte4 = 0x46; // 'F'
    static constexpr uint8_t ucAckByte5 = 0x0A; // line feed
};

} // namespace BootloaderMode

namespace Broadcast {

// Two ASCII letters, the first in the high byte.
enum CommandId_e : uint16_t
{
    BroadcastConfigQuery = 0x4351, // "CQ"
    BroadcastConfigReply = 0x4352, // "CR"
    BroadcastConfigSet = 0x4353,   // "CS"
    BroadcastReboot = 0x5243,      // "RC"
};

struct Constants_t
{
    static constexpr uint8_t abMagic[4] = {0x4F, 0x76, 0x4F, 0x76}; // "OvOv"
    // Magic, length, transaction id, one zero byte, command id.
    static constexpr uint32_t nHeaderLength = 11;
    static constexpr uint32_t nCrcLength = 2;
    static constexpr uint32_t nFramingLength = nHeaderLength + nCrcLength;
    static constexpr uint32_t nMaxPayloadLength = 0xFFFF - nFramingLength;
    static constexpr uint16_t wNoCrc = 0xFFFF;
    static constexpr Wire::CrcFraming crcFraming{nHeaderLength, Wire::ByteOrder::Big, wNoCrc};
};

} // namespace Broadcast

struct UdpConstants_t
{
    // Probes and network settings go to this address and port on every interface ...
    static const QString sDiscoveryIp;
    static constexpr uint16_t wDiscoveryPort = 20342;
    // ... and the gateways answer to this port.
    static constexpr uint16_t wDiscoveryReplyPort = 20343;
};

namespace Packet {
namespace Payload {

struct RawConfig_t;
struct RawMetrics_t;
struct RawMessageKill_t;
struct RawBroadcastConfigSet_t;
struct RawBroadcastConfigReply_t;

// Gateway configuration, carried by ConfigReply and ConfigSet. Each field carries the gateway
// attribute of the same name.
struct Config_t
{
    QString name;
    uint8_t rfChannel = 0;
    uint8_t rfPower = 0;
    uint8_t retryCount = 0;
    uint16_t retryInterval = 0;
    uint8_t ethernetDisconnectOnIdle = 0;
    uint16_t ethernetIdleDisconnectTime = 0;
    uint16_t visibleTransmitterExpireTime = 0;
    uint8_t backlightEnable = 0;

    Config_t() = default;
    // From attribute values: numbers as unsigned integers cut to the field width, the name as text.
    Config_t(const QVariant &name, const QVariant &rfChannel, const QVariant &rfPower, const QVariant &retryCount,
             const QVariant &retryInterval, const QVariant &ethernetDisconnectOnIdle,
             const QVariant &ethernetIdleDisconnectTime, const QVariant &visibleTransmitterExpireTime,
             const QVariant &backlightEnable);
    explicit Config_t(const RawConfig_t &raw);
    // The wire record at the start of bytes; bytes shorter than it give the default record.
    explicit Config_t(const QByteArray &bytes);

    // Decodes the wire record at the start of bytes; false (and a debug line) when bytes are too short.
    static bool FromByteArray(const QByteArray &bytes, Config_t &config);
};

// Gateway identity and queue figures, carried by MetricsReply.
struct Metrics_t
{
    uint8_t productId = 0;
    uint8_t hardwareVersion = 0;
    uint16_t firmwareVersion = 0; // major * 256 + minor
    uint16_t serialNumber = 0;
    uint16_t txMessagesInQueue = 0;
    uint16_t visibleTransmitters = 0;

    Metrics_t() = default;
    Metrics_t(const QVariant &productId, const QVariant &hardwareVersion, const QVariant &firmwareVersion,
              const QVariant &serialNumber, const QVariant &txMessagesInQueue, const QVariant &visibleTransmitters);
    explicit Metrics_t(const RawMetrics_t &raw);
    explicit Metrics_t(const QByteArray &bytes);

    static bool FromByteArray(const QByteArray &bytes, Metrics_t &metrics);
};

// Transmitter address whose queued messages the gateway drops (0xFFFF: the broadcast in progress).
struct MessageKill_t
{
    uint16_t address = 0;

    MessageKill_t() = default;
    explicit MessageKill_t(const QVariant &address);
    explicit MessageKill_t(const RawMessageKill_t &raw);
    explicit MessageKill_t(const QByteArray &bytes);

    static bool FromByteArray(const QByteArray &bytes, MessageKill_t &messageKill);
};

// Network settings of an Ethernet gateway, carried by the broadcast "CS".
struct BroadcastConfigSet_t
{
    QString macAddress;     // "aa:bb:cc:dd:ee:ff"
    uint32_t ipAddress = 0; // first octet in the high byte
    uint32_t subnetMask = 0;
    uint32_t gatewayAddress = 0;
    uint32_t dnsAddress = 0;
    uint8_t useDhcp = 0;
    QString name;

    BroadcastConfigSet_t() = default;
    BroadcastConfigSet_t(const QVariant &macAddress, const QVariant &ipAddress, const QVariant &subnetMask,
                         const QVariant &gatewayAddress, const QVariant &dnsAddress, const QVariant &useDhcp,
                         const QVariant &name);
    explicit BroadcastConfigSet_t(const RawBroadcastConfigSet_t &raw);
    explicit BroadcastConfigSet_t(const QByteArray &bytes);

    static bool FromByteArray(const QByteArray &bytes, BroadcastConfigSet_t &configSet);
};

// Network settings and identity of an Ethernet gateway, carried by the broadcast "CR".
struct BroadcastConfigReply_t
{
    QString macAddress;
    uint32_t ipAddress = 0;
    uint32_t subnetMask = 0;
    uint32_t gatewayAddress = 0;
    uint32_t dnsAddress = 0;
    uint8_t useDhcp = 0;
    QString name;
    uint16_t productId = 0;
    QString modelName;
    uint32_t serialNumber = 0;
    // Firmware major, minor, revision, hardware version, two unused bytes.
    uint8_t versionBytes[6] = {0, 0, 0, 0, 0, 0};

    BroadcastConfigReply_t() = default;
    // The firmware version is one number, major * 256 + minor; the revision goes out as 0.
    BroadcastConfigReply_t(const QVariant &macAddress, const QVariant &ipAddress, const QVariant &subnetMask,
                           const QVariant &gatewayAddress, const QVariant &dnsAddress, const QVariant &useDhcp,
                           const QVariant &name, const QVariant &productId, const QVariant &modelName,
                           const QVariant &serialNumber, const QVariant &firmwareVersion,
                           const QVariant &hardwareVersion);
    explicit BroadcastConfigReply_t(const RawBroadcastConfigReply_t &raw);
    explicit BroadcastConfigReply_t(const QByteArray &bytes);

    static bool FromByteArray(const QByteArray &bytes, BroadcastConfigReply_t &configReply);

    uint8_t GetFirmwareVersionMajor() const { return versionBytes[0]; }
    uint8_t GetFirmwareVersionMinor() const { return versionBytes[1]; }
    uint8_t GetFirmwareVersionRevision() const { return versionBytes[2]; }
    uint8_t GetHardwareVersion() const { return versionBytes[3]; }
};

struct RawConfig_t
{
    uint8_t name[32];
    uint8_t rfChannel;
    uint8_t rfPower;
    uint8_t retryCount;
    Wire::Be16 retryInterval;
    uint8_t ethernetDisconnectOnIdle;
    Wire::Be16 ethernetIdleDisconnectTime;
    Wire::Be16 visibleTransmitterExpireTime;
    uint8_t backlightEnable;

    RawConfig_t();
    explicit RawConfig_t(const Config_t &config);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        codec.Text(host.name, raw.name);
        codec.Field(host.rfChannel, raw.rfChannel);
        codec.Field(host.rfPower, raw.rfPower);
        codec.Field(host.retryCount, raw.retryCount);
        codec.Field(host.retryInterval, raw.retryInterval);
        codec.Field(host.ethernetDisconnectOnIdle, raw.ethernetDisconnectOnIdle);
        codec.Field(host.ethernetIdleDisconnectTime, raw.ethernetIdleDisconnectTime);
        codec.Field(host.visibleTransmitterExpireTime, raw.visibleTransmitterExpireTime);
        codec.Field(host.backlightEnable, raw.backlightEnable);
    }
};

struct RawMetrics_t
{
    uint8_t productId;
    uint8_t hardwareVersion;
    Wire::Be16 firmwareVersion;
    Wire::Be16 serialNumber;
    Wire::Be16 txMessagesInQueue;
    Wire::Be16 visibleTransmitters;

    RawMetrics_t();
    explicit RawMetrics_t(const Metrics_t &metrics);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        codec.Field(host.productId, raw.productId);
        codec.Field(host.hardwareVersion, raw.hardwareVersion);
        codec.Field(host.firmwareVersion, raw.firmwareVersion);
        codec.Field(host.serialNumber, raw.serialNumber);
        codec.Field(host.txMessagesInQueue, raw.txMessagesInQueue);
        codec.Field(host.visibleTransmitters, raw.visibleTransmitters);
    }
};

struct RawMessageKill_t
{
    Wire::Be16 address;

    RawMessageKill_t();
    explicit RawMessageKill_t(const MessageKill_t &messageKill);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        codec.Field(host.address, raw.address);
    }
};

// The fields the network configuration and the configuration reply share, at the start of both.
template <typename Codec, typename Host, typename Raw> void NetworkConfigFields(Codec &codec, Host &host, Raw &raw)
{
    codec.Mac(host.macAddress, raw.macAddress);
    codec.Field(host.ipAddress, raw.ipAddress);
    codec.Field(host.subnetMask, raw.subnetMask);
    codec.Field(host.gatewayAddress, raw.gatewayAddress);
    codec.Field(host.dnsAddress, raw.dnsAddress);
    codec.Field(host.useDhcp, raw.useDhcp);
    codec.Text(host.name, raw.name);
}

struct RawBroadcastConfigSet_t
{
    uint8_t macAddress[6];
    Wire::Be32 ipAddress;
    Wire::Be32 subnetMask;
    Wire::Be32 gatewayAddress;
    Wire::Be32 dnsAddress;
    uint8_t useDhcp;
    uint8_t name[32];

    RawBroadcastConfigSet_t();
    explicit RawBroadcastConfigSet_t(const BroadcastConfigSet_t &configSet);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        NetworkConfigFields(codec, host, raw);
    }
};

struct RawBroadcastConfigReply_t
{
    uint8_t macAddress[6];
    Wire::Be32 ipAddress;
    Wire::Be32 subnetMask;
    Wire::Be32 gatewayAddress;
    Wire::Be32 dnsAddress;
    uint8_t useDhcp;
    uint8_t name[32];
    Wire::Be16 productId;
    uint8_t modelName[16];
    Wire::Be32 serialNumber;
    uint8_t versionBytes[6];

    RawBroadcastConfigReply_t();
    explicit RawBroadcastConfigReply_t(const BroadcastConfigReply_t &configReply);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        NetworkConfigFields(codec, host, raw);
        codec.Field(host.productId, raw.productId);
        codec.Text(host.modelName, raw.modelName);
        codec.Field(host.serialNumber, raw.serialNumber);
        codec.Field(host.versionBytes, raw.versionBytes);
    }
};

static_assert(sizeof(RawConfig_t) == 43 && alignof(RawConfig_t) == 1, "configuration record is 43 bytes on the wire");
static_assert(sizeof(RawMetrics_t) == 10 && alignof(RawMetrics_t) == 1, "metrics record is 10 bytes on the wire");
static_assert(sizeof(RawMessageKill_t) == 2 && alignof(RawMessageKill_t) == 1,
              "message-kill record is 2 bytes on the wire");
static_assert(sizeof(RawBroadcastConfigSet_t) == 55 && alignof(RawBroadcastConfigSet_t) == 1,
              "network configuration record is 55 bytes on the wire");
static_assert(sizeof(RawBroadcastConfigReply_t) == 83 && alignof(RawBroadcastConfigReply_t) == 1,
              "configuration reply record is 83 bytes on the wire");

} // namespace Payload
} // namespace Packet
} // namespace GatewayDevicePayload
} // namespace Zelt
} // namespace Orvo
