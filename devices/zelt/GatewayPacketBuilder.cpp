/*
 * Assembles the bytes exchanged with a gateway in application, terminal and bootloader mode and
 * over UDP broadcast. For application and broadcast packets, the command-specific functions pick a
 * command id, turn any typed argument into its raw wire struct and hand the bytes to one common
 * builder per format, which checks the length, writes the header and lets the CRC framing finish
 * the packet. Terminal commands are formatted as text lines, and a bootloader packet is just a
 * start byte and its payload, so neither carries a transaction id. The header fields must stay in
 * the order and at the offsets that GatewayPacketParser reads.
 */
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/WireCodec.h"

#include "core/Utils.h"

#include <cstring>

namespace Orvo {
namespace Zelt {

using namespace GatewayDevicePayload;
using namespace GatewayDevicePayload::Packet::Payload;
using namespace Wire;

// ---- Application mode ----

QByteArray GatewayPacketBuilder::BuildApplicationModePacket(ApplicationMode::CommandId_e commandId,
                                                            const uint8_t *payload, uint16_t payloadLength,
                                                            uint16_t transactionId)
{
    // The length field counts the framing too: a longer payload would wrap it and give a packet that
    // no gateway can frame.
    if (payloadLength > ApplicationMode::Constants_t::nMaxPayloadLength || (payloadLength > 0 && !payload)) {
        Utils::LogWarning({QStringLiteral("Failed to build ZELT Gateway application mode packet"),
                           QString::number(commandId), QString::number(payloadLength)});
        return QByteArray();
    }
    using Constants = ApplicationMode::Constants_t;
    // The check above makes this narrowing lossless. With no payload the length equals
    // nFramingLength, the smallest value ParseNextApplicationModePacket accepts.
    const uint16_t length = static_cast<uint16_t>(payloadLength + Constants::nFramingLength);
    QByteArray header;
    header.reserve(Constants::nHeaderLength);
    // Field order is fixed by the parser, which reads the length at offset 1, the protocol byte at
    // 3, the transaction id at 4 and the command id at 6.
    header.append(static_cast<char>(Constants::ucStartByte));
    AppendBe16(header, length);
    header.append(static_cast<char>(Constants::ucProtocolByte));
    AppendBe16(header, transactionId);
    AppendBe16(header, static_cast<uint16_t>(commandId));
    // A null payload gets here only with length 0, which makes a valid empty view.
    return Constants::crcFraming.Frame(header, QByteArrayView(payload, payloadLength));
}

QByteArray GatewayPacketBuilder::BuildConfigQueryPacket(uint16_t transactionId)
{
    return BuildApplicationModePacket(ApplicationMode::ConfigQuery, nullptr, 0, transactionId);
}

QByteArray GatewayPacketBuilder::BuildMetricsQueryPacket(uint16_t transactionId)
{
    return BuildApplicationModePacket(ApplicationMode::MetricsQuery, nullptr, 0, transactionId);
}

// The way back is not a packet of this kind but a terminal line, built by
// BuildSetApplicationModePacket.
QByteArray GatewayPacketBuilder::BuildSetTerminalModePacket(uint16_t transactionId)
{
    return BuildApplicationModePacket(ApplicationMode::SetTerminalMode, nullptr, 0, transactionId);
}

QByteArray GatewayPacketBuilder::BuildSetBootloaderModePacket(uint16_t transactionId)
{
    return BuildApplicationModePacket(ApplicationMode::SetBootloaderMode, nullptr, 0, transactionId);
}

// A null config does not give an empty payload: a default-constructed RawConfig_t is sent at its
// full size.
QByteArray GatewayPacketBuilder::BuildConfigSetPacket(const Config_t *config, uint16_t transactionId)
{
    const RawConfig_t raw = config ? RawConfig_t(*config) : RawConfig_t();
    // The bytes of raw go out exactly as they lie in memory, so the layout of RawConfig_t is the
    // wire format. Reordering, resizing or padding its fields changes the packet.
    return BuildApplicationModePacket(ApplicationMode::ConfigSet, reinterpret_cast<const uint8_t *>(&raw), sizeof(raw),
                                      transactionId);
}

// Carries the same raw struct as BuildConfigSetPacket, with the same default for a null config;
// only the command id tells the two apart.
QByteArray GatewayPacketBuilder::BuildConfigReplyPacket(const Config_t *config, uint16_t transactionId)
{
    const RawConfig_t raw = config ? RawConfig_t(*config) : RawConfig_t();
    return BuildApplicationModePacket(ApplicationMode::ConfigReply, reinterpret_cast<const uint8_t *>(&raw),
                                      sizeof(raw), transactionId);
}

// Metrics arrive by reference, so there is no default to fall back on as there is for a null
// config.
QByteArray GatewayPacketBuilder::BuildMetricsReplyPacket(const Metrics_t &metrics, uint16_t transactionId)
{
    const RawMetrics_t raw(metrics);
    return BuildApplicationModePacket(ApplicationMode::MetricsReply, reinterpret_cast<const uint8_t *>(&raw),
                                      sizeof(raw), transactionId);
}

QByteArray GatewayPacketBuilder::BuildTransmitterMessageKillPacket(const MessageKill_t &messageKill,
                                                                   uint16_t transactionId)
{
    const RawMessageKill_t raw(messageKill);
    return BuildApplicationModePacket(ApplicationMode::TransmitterMessageKill, reinterpret_cast<const uint8_t *>(&raw),
                                      sizeof(raw), transactionId);
}

// Shared by the load and reply messages, which differ in the meaning of the second byte and in the
// two closing zeros. A 20-byte frame becomes a 22-byte payload when loaded and a 24-byte one in a
// reply.
QByteArray GatewayPacketBuilder::BuildTransmitterMessagePacket(ApplicationMode::CommandId_e commandId,
                                                               const QByteArray &frame, uint16_t transactionId,
                                                               uint8_t secondByte, bool trailingZeros)
{
    QByteArray payload;
    // The 4 covers the marker, the second byte and the two optional zeros, so the appends below
    // need no reallocation.
    payload.reserve(frame.size() + 4);
    payload.append(static_cast<char>(ApplicationMode::Constants_t::ucTransmitterMessageMarker));
    payload.append(static_cast<char>(secondByte));
    payload.append(frame);
    if (trailingZeros)
        payload.append(2, '\0');
    // The size is compared before it is narrowed to 16 bits. Without this, a payload of 65540
    // bytes would be passed on as length 4, get through the check in BuildApplicationModePacket
    // and go out cut short.
    if (static_cast<uint64_t>(payload.size()) > ApplicationMode::Constants_t::nMaxPayloadLength) {
        Utils::LogWarning({QStringLiteral("Failed to build ZELT Gateway application mode packet"),
                           QString::number(commandId), QString::number(payload.size())});
        return QByteArray();
    }
    return BuildApplicationModePacket(commandId, reinterpret_cast<const uint8_t *>(payload.constData()),
                                      static_cast<uint16_t>(payload.size()), transactionId);
}

QByteArray GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(const QByteArray &frame, uint16_t transactionId,
                                                                   uint8_t expireTime)
{
    return BuildTransmitterMessagePacket(ApplicationMode::TransmitterLoadMessage, frame, transactionId, expireTime,
                                         false);
}

QByteArray GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(const QByteArray &frame, uint16_t transactionId,
                                                                    int8_t rssi)
{
    // The cast keeps the two's complement bits of the signed value: -70 is sent as 0xBA (186).
    return BuildTransmitterMessagePacket(ApplicationMode::TransmitterReplyMessage, frame, transactionId,
                                         static_cast<uint8_t>(rssi), true);
}

// ---- Terminal mode ----

QByteArray GatewayPacketBuilder::BuildTerminalModePacket(TerminalMode::CommandId_e commandId,
                                                         TerminalMode::Register_e registerId, uint8_t value)
{
    // Register and value are written as decimal text without padding, so register 13 becomes "13".
    const QString registerText = QString::number(static_cast<uint>(registerId), 10);
    const QString valueText = QString::number(static_cast<uint>(value), 10);
    // Each known command returns from its case; a commandId outside these three falls through to
    // the warning and the empty result. Reads ignore value.
    switch (commandId) {
    case TerminalMode::ReadRegister: return TerminalMode::ReadRegister_t::sFormat.arg(registerText).toLatin1();
    case TerminalMode::WriteRegister:
        return TerminalMode::WriteRegister_t::sFormat.arg(registerText, valueText).toLatin1();
    case TerminalMode::RegisterValue:
        // Only gateways send these; the simulated gateway answers reads with them.
        return (TerminalMode::RegisterValue_t::sHeader + registerText + QLatin1Char(',') + valueText
                + QLatin1Char(TerminalMode::Constants_t::cLineEnd))
            .toLatin1();
    }
    Utils::LogWarning({QStringLiteral("Failed to build ZELT Gateway terminal mode packet"),
                       QString::number(static_cast<uint>(commandId))});
    return QByteArray();
}

QByteArray GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::Register_e registerId)
{
    // The 0 is a placeholder, since the read format takes only the register.
    return BuildTerminalModePacket(TerminalMode::ReadRegister, registerId, 0);
}

QByteArray GatewayPacketBuilder::BuildWriteRegisterPacket(TerminalMode::Register_e registerId, uint8_t value)
{
    return BuildTerminalModePacket(TerminalMode::WriteRegister, registerId, value);
}

// The mode switch is an ordinary register write, so it takes the text form and has no transaction
// id to match a reply against.
QByteArray GatewayPacketBuilder::BuildSetApplicationModePacket()
{
    return BuildWriteRegisterPacket(TerminalMode::OperatingMode, TerminalMode::ucApplicationModeValue);
}

// ---- Bootloader mode ----

QByteArray GatewayPacketBuilder::BuildBootloaderModePacket(BootloaderMode::CommandId_e commandId,
                                                           const uint8_t *payload, uint16_t payloadLength)
{
    // Poke is the only command that can be built here. A payload length above zero needs a payload
    // pointer, while a length of 0 gives the start byte alone.
    if (commandId != BootloaderMode::Poke || (payloadLength > 0 && !payload)) {
        Utils::LogWarning({QStringLiteral("Failed to build ZELT Gateway bootloader mode packet"),
                           QString::number(static_cast<uint>(commandId))});
        return QByteArray();
    }
    // There is no length field or checksum in this format: the payload follows the start byte
    // unchanged.
    QByteArray packet;
    packet.reserve(payloadLength + 1);
    packet.append(static_cast<char>(BootloaderMode::Constants_t::ucStartByte));
    if (payloadLength > 0)
        packet.append(reinterpret_cast<const char *>(payload), payloadLength);
    return packet;
}

QByteArray GatewayPacketBuilder::BuildDummyPacket()
{
    // sizeof gives the payload length only while pbPokePacketPayload is declared as an array; for
    // a pointer it would give the pointer's size.
    return BuildBootloaderModePacket(BootloaderMode::Poke, BootloaderMode::Constants_t::pbPokePacketPayload,
                                     sizeof(BootloaderMode::Constants_t::pbPokePacketPayload));
}

// ---- UDP broadcast datagrams ----

QByteArray GatewayPacketBuilder::BuildBroadcastPacket(Broadcast::CommandId_e commandId, const uint8_t *payload,
                                                      uint16_t payloadLength, uint16_t transactionId)
{
    // The same guard as in application mode, with the broadcast limit: it keeps the 16-bit length
    // from wrapping and a null pointer from being read.
    if (payloadLength > Broadcast::Constants_t::nMaxPayloadLength || (payloadLength > 0 && !payload)) {
        Utils::LogWarning({QStringLiteral("Failed to build ZELT Gateway broadcast packet"), QString::number(commandId),
                           QString::number(payloadLength)});
        return QByteArray();
    }
    using Constants = Broadcast::Constants_t;
    // This length counts the whole datagram, and ParseBroadcastPacket rejects a datagram whose
    // size differs from it, so each packet has to be sent as one datagram with nothing added.
    const uint16_t length = static_cast<uint16_t>(payloadLength + Constants::nFramingLength);
    QByteArray header;
    header.reserve(Constants::nHeaderLength);
    header.append(reinterpret_cast<const char *>(Constants::abMagic), sizeof(Constants::abMagic));
    AppendBe16(header, length);
    AppendBe16(header, transactionId);
    // This zero byte sits at offset 8, between the transaction id at 6 and the command id at 9.
    // The parser does not check it, but leaving it out would shift the command id and the payload.
    header.append('\0');
    AppendBe16(header, static_cast<uint16_t>(commandId));
    return Constants::crcFraming.Frame(header, QByteArrayView(payload, payloadLength));
}

QByteArray GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(uint16_t transactionId)
{
    return BuildBroadcastPacket(Broadcast::BroadcastConfigQuery, nullptr, 0, transactionId);
}

QByteArray GatewayPacketBuilder::BuildBroadcastRebootPacket(uint16_t transactionId)
{
    return BuildBroadcastPacket(Broadcast::BroadcastReboot, nullptr, 0, transactionId);
}

// As with BuildConfigSetPacket, a null configSet sends a default-constructed raw struct at full
// size, not an empty payload.
QByteArray GatewayPacketBuilder::BuildBroadcastConfigSetPacket(const BroadcastConfigSet_t *configSet,
                                                               uint16_t transactionId)
{
    const RawBroadcastConfigSet_t raw = configSet ? RawBroadcastConfigSet_t(*configSet) : RawBroadcastConfigSet_t();
    return BuildBroadcastPacket(Broadcast::BroadcastConfigSet, reinterpret_cast<const uint8_t *>(&raw), sizeof(raw),
                                transactionId);
}

QByteArray GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(const BroadcastConfigReply_t &configReply,
                                                                 uint16_t transactionId)
{
    // The raw copy is a local whose bytes are read during the call below, so it has to stay alive
    // until the packet is built.
    const RawBroadcastConfigReply_t raw(configReply);
    return BuildBroadcastPacket(Broadcast::BroadcastConfigReply, reinterpret_cast<const uint8_t *>(&raw), sizeof(raw),
                                transactionId);
}

} // namespace Zelt
} // namespace Orvo
