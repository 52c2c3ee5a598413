/*
 * Converts gateway attribute values into host records, host records into wire records and received
 * bytes back into host records, and holds the texts of the terminal protocol. Outgoing values pass
 * through the QVariant constructor of a host record, then the constructor of its Raw type;
 * incoming bytes pass through FromByteArray, which names the Raw type to decode. Field order and
 * widths come from the Raw types in the header. The conversions share no state.
 */
#include "devices/zelt/GatewayDevicePayload.h"
#include "devices/WireCodec.h"

#include "core/Utils.h"

#include <cstring>

namespace Orvo {
namespace Zelt {
namespace GatewayDevicePayload {

// Built during static initialisation, like the other texts here, so a static object of another
// source file must not use them in its constructor.
const QString TerminalMode::ReadRegister_t::sFormat = QStringLiteral("$RR %1\r");
const QString TerminalMode::ReadRegister_t::sHeader = QStringLiteral("$RR ");
// The lazy group still takes the whole number, because the carriage return after it must match
// too. It also accepts no digits at all, so the capture can be empty.
const QString TerminalMode::ReadRegister_t::sPattern = QStringLiteral("\\$RR (\\d*?)\\r");

// Register first, then value: 13 and 0 give "$RW 13,0", the switch to application mode.
const QString TerminalMode::WriteRegister_t::sFormat = QStringLiteral("$RW %1,%2\r");
const QString TerminalMode::WriteRegister_t::sHeader = QStringLiteral("$RW ");
const QString TerminalMode::WriteRegister_t::sPattern = QStringLiteral("\\$RW (\\d*?),(\\d*?)\\r");

const QString TerminalMode::RegisterValue_t::sHeader = QStringLiteral("$REG,");
// "$REG,3,1" and a carriage return capture 3 and 1, firmware major version 1. A sign or letter in
// the value prevents the match.
const QString TerminalMode::RegisterValue_t::sPattern = QStringLiteral("\\$REG,(\\d*?),(\\d*?)\\r");

// Routers do not forward this address, so only the local network segment is reached.
const QString UdpConstants_t::sDiscoveryIp = QStringLiteral("255.255.255.255");

namespace Packet {
namespace Payload {

using namespace Wire;

// ---- Configuration record ----

Config_t::Config_t(const QVariant &name, const QVariant &rfChannel, const QVariant &rfPower, const QVariant &retryCount,
                   const QVariant &retryInterval, const QVariant &ethernetDisconnectOnIdle,
                   const QVariant &ethernetIdleDisconnectTime, const QVariant &visibleTransmitterExpireTime,
                   const QVariant &backlightEnable)
    : name(name.toString()),
      rfChannel(ToU8(rfChannel)),
      rfPower(ToU8(rfPower)),
      retryCount(ToU8(retryCount)),
      retryInterval(ToU16(retryInterval)),
      ethernetDisconnectOnIdle(ToU8(ethernetDisconnectOnIdle)),
      ethernetIdleDisconnectTime(ToU16(ethernetIdleDisconnectTime)),
      visibleTransmitterExpireTime(ToU16(visibleTransmitterExpireTime)),
      backlightEnable(ToU8(backlightEnable))
{}

Config_t::Config_t(const RawConfig_t &raw)
{
    DecodeFields(raw, *this);
}

Config_t::Config_t(const QByteArray &bytes)
{
    // The result is dropped, so the caller cannot tell bytes that were too short from a record of
    // zeros.
    FromByteArray(bytes, *this);
}

bool Config_t::FromByteArray(const QByteArray &bytes, Config_t &config)
{
    // The Raw type sets the length needed, 32 bytes of name and 11 of numbers: 42 bytes are
    // refused, 43 are decoded.
    return DecodeRecord<RawConfig_t>(bytes, config, QStringLiteral("Invalid ZELT Gateway config payload size"));
}

RawConfig_t::RawConfig_t()
{
    // The byte fields have no initialisers and would otherwise be indeterminate. This works only
    // while the record is plain bytes; a virtual function or a QString member would be
    // overwritten.
    std::memset(this, 0, sizeof(*this));
}

// Clears the record first, so that a byte the encoding leaves alone goes out as zero.
RawConfig_t::RawConfig_t(const Config_t &config) : RawConfig_t()
{
    EncodeFields(config, *this);
}

// ---- Metrics record ----

Metrics_t::Metrics_t(const QVariant &productId, const QVariant &hardwareVersion, const QVariant &firmwareVersion,
                     const QVariant &serialNumber, const QVariant &txMessagesInQueue,
                     const QVariant &visibleTransmitters)
    : productId(ToU8(productId)),
      hardwareVersion(ToU8(hardwareVersion)),
      firmwareVersion(ToU16(firmwareVersion)),
      serialNumber(ToU16(serialNumber)),
      txMessagesInQueue(ToU16(txMessagesInQueue)),
      visibleTransmitters(ToU16(visibleTransmitters))
{}

Metrics_t::Metrics_t(const RawMetrics_t &raw)
{
    DecodeFields(raw, *this);
}

Metrics_t::Metrics_t(const QByteArray &bytes)
{
    FromByteArray(bytes, *this);
}

bool Metrics_t::FromByteArray(const QByteArray &bytes, Metrics_t &metrics)
{
    // Firmware bytes 0x01 0x0A decode to 266, which is version 1.10. The serial number has 16 bits
    // here but 32 in the configuration reply, so the two differ above 65535.
    return DecodeRecord<RawMetrics_t>(bytes, metrics, QStringLiteral("Invalid ZELT Gateway metrics payload size"));
}

RawMetrics_t::RawMetrics_t()
{
    std::memset(this, 0, sizeof(*this));
}

RawMetrics_t::RawMetrics_t(const Metrics_t &metrics) : RawMetrics_t()
{
    EncodeFields(metrics, *this);
}

// ---- Message-kill record ----

MessageKill_t::MessageKill_t(const QVariant &address) : address(ToU16(address)) {}

MessageKill_t::MessageKill_t(const RawMessageKill_t &raw)
{
    DecodeFields(raw, *this);
}

// A QByteArray picks this overload and is decoded as wire bytes; wrapped in a QVariant it would be
// converted as an address value instead.
MessageKill_t::MessageKill_t(const QByteArray &bytes)
{
    FromByteArray(bytes, *this);
}

bool MessageKill_t::FromByteArray(const QByteArray &bytes, MessageKill_t &messageKill)
{
    return DecodeRecord<RawMessageKill_t>(bytes, messageKill,
                                          QStringLiteral("Invalid ZELT Gateway message kill payload size"));
}

RawMessageKill_t::RawMessageKill_t()
{
    std::memset(this, 0, sizeof(*this));
}

RawMessageKill_t::RawMessageKill_t(const MessageKill_t &messageKill) : RawMessageKill_t()
{
    EncodeFields(messageKill, *this);
}

// ---- Network configuration record ----

BroadcastConfigSet_t::BroadcastConfigSet_t(const QVariant &macAddress, const QVariant &ipAddress,
                                           const QVariant &subnetMask, const QVariant &gatewayAddress,
                                           const QVariant &dnsAddress, const QVariant &useDhcp, const QVariant &name)
    : macAddress(macAddress.toString()),
      ipAddress(ToU32(ipAddress)),
      subnetMask(ToU32(subnetMask)),
      gatewayAddress(ToU32(gatewayAddress)),
      dnsAddress(ToU32(dnsAddress)),
      useDhcp(ToU8(useDhcp)),
      name(name.toString())
{}

BroadcastConfigSet_t::BroadcastConfigSet_t(const RawBroadcastConfigSet_t &raw)
{
    DecodeFields(raw, *this);
}

BroadcastConfigSet_t::BroadcastConfigSet_t(const QByteArray &bytes)
{
    FromByteArray(bytes, *this);
}

bool BroadcastConfigSet_t::FromByteArray(const QByteArray &bytes, BroadcastConfigSet_t &configSet)
{
    // A configuration reply starts with the same 55 bytes and would decode here too, so the
    // command id must select the record.
    return DecodeRecord<RawBroadcastConfigSet_t>(
        bytes, configSet, QStringLiteral("Invalid ZELT Gateway broadcast config set payload size"));
}

RawBroadcastConfigSet_t::RawBroadcastConfigSet_t()
{
    std::memset(this, 0, sizeof(*this));
}

RawBroadcastConfigSet_t::RawBroadcastConfigSet_t(const BroadcastConfigSet_t &configSet) : RawBroadcastConfigSet_t()
{
    EncodeFields(configSet, *this);
}

// ---- Configuration reply record ----

BroadcastConfigReply_t::BroadcastConfigReply_t(const QVariant &macAddress, const QVariant &ipAddress,
                                               const QVariant &subnetMask, const QVariant &gatewayAddress,
                                               const QVariant &dnsAddress, const QVariant &useDhcp,
                                               const QVariant &name, const QVariant &productId,
                                               const QVariant &modelName, const QVariant &serialNumber,
                                               const QVariant &firmwareVersion, const QVariant &hardwareVersion)
    : macAddress(macAddress.toString()),
      ipAddress(ToU32(ipAddress)),
      subnetMask(ToU32(subnetMask)),
      gatewayAddress(ToU32(gatewayAddress)),
      dnsAddress(ToU32(dnsAddress)),
      useDhcp(ToU8(useDhcp)),
      name(name.toString()),
      productId(ToU16(productId)),
      modelName(modelName.toString()),
      serialNumber(ToU32(serialNumber))
{
    // Major and minor fill all 16 bits, which leaves no room for a revision: 266 is 0x010A and
    // gives the bytes 1 and 10.
    const uint16_t version = ToU16(firmwareVersion);
    versionBytes[0] = static_cast<uint8_t>(version >> 8);
    versionBytes[1] = static_cast<uint8_t>(version & 0xFF);
    versionBytes[2] = 0;
    versionBytes[3] = ToU8(hardwareVersion);
    versionBytes[4] = 0;
    versionBytes[5] = 0;
}

BroadcastConfigReply_t::BroadcastConfigReply_t(const RawBroadcastConfigReply_t &raw)
{
    DecodeFields(raw, *this);
}

BroadcastConfigReply_t::BroadcastConfigReply_t(const QByteArray &bytes)
{
    FromByteArray(bytes, *this);
}

bool BroadcastConfigReply_t::FromByteArray(const QByteArray &bytes, BroadcastConfigReply_t &configReply)
{
    // Needs 83 bytes: the 55 shared ones, then 2, 16, 4 and 6. The version bytes form an array
    // without byte order, so a received revision is kept.
    return DecodeRecord<RawBroadcastConfigReply_t>(
        bytes, configReply, QStringLiteral("Invalid ZELT Gateway broadcast config reply payload size"));
}

RawBroadcastConfigReply_t::RawBroadcastConfigReply_t()
{
    std::memset(this, 0, sizeof(*this));
}

RawBroadcastConfigReply_t::RawBroadcastConfigReply_t(const BroadcastConfigReply_t &configReply)
    : RawBroadcastConfigReply_t()
{
    EncodeFields(configReply, *this);
}

} // namespace Payload
} // namespace Packet
} // namespace GatewayDevicePayload
} // namespace Zelt
} // namespace Orvo
