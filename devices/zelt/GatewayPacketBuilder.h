#pragma once

#include "devices/zelt/GatewayDevicePayload.h"

#include <QByteArray>

#include <cstdint>

namespace Orvo {
namespace Zelt {

// Builds the bytes a Zelt gateway is sent (and, for the simulated gateway, the bytes it answers with).
// Every operation is static and stateless; transaction ids are chosen by the caller. A refused build
// logs a warning and returns an empty byte array, which callers do not send.
class GatewayPacketBuilder
{
public:
    // ---- Application mode ----
    static QByteArray BuildApplicationModePacket(GatewayDevicePayload::ApplicationMode::CommandId_e commandId,
                                                 const uint8_t *payload, uint16_t payloadLength,
                                                 uint16_t transactionId);
    static QByteArray BuildConfigQueryPacket(uint16_t transactionId);
    static QByteArray BuildMetricsQueryPacket(uint16_t transactionId);
    static QByteArray BuildSetTerminalModePacket(uint16_t transactionId);
    static QByteArray BuildSetBootloaderModePacket(uint16_t transactionId);
    static QByteArray BuildConfigSetPacket(const GatewayDevicePayload::Packet::Payload::Config_t *config,
                                           uint16_t transactionId);
    static QByteArray BuildConfigReplyPacket(const GatewayDevicePayload::Packet::Payload::Config_t *config,
                                             uint16_t transactionId);
    static QByteArray BuildMetricsReplyPacket(const GatewayDevicePayload::Packet::Payload::Metrics_t &metrics,
                                              uint16_t transactionId);
    static QByteArray
    BuildTransmitterMessageKillPacket(const GatewayDevicePayload::Packet::Payload::MessageKill_t &messageKill,
                                      uint16_t transactionId);
    // Payload: marker 0x01, the expiry in seconds, the transmitter frame.
    static QByteArray BuildTransmitterLoadMessagePacket(const QByteArray &frame, uint16_t transactionId,
                                                        uint8_t expireTime);
    // Payload: marker 0x01, the RSSI in dBm, the transmitter frame, two zero bytes.
    static QByteArray BuildTransmitterReplyMessagePacket(const QByteArray &frame, uint16_t transactionId, int8_t rssi);

    // ---- Terminal mode (Latin-1 lines) ----
    static QByteArray BuildTerminalModePacket(GatewayDevicePayload::TerminalMode::CommandId_e commandId,
                                              GatewayDevicePayload::TerminalMode::Register_e registerId, uint8_t value);
    static QByteArray BuildReadRegisterPacket(GatewayDevicePayload::TerminalMode::Register_e registerId);
    static QByteArray BuildWriteRegisterPacket(GatewayDevicePayload::TerminalMode::Register_e registerId,
                                               uint8_t value);
    // "$RW 13,0\r": leave terminal mode for application mode.
    static QByteArray BuildSetApplicationModePacket();

    // ---- Bootloader mode ----
    static QByteArray BuildBootloaderModePacket(GatewayDevicePayload::BootloaderMode::CommandId_e commandId,
                                                const uint8_t *payload, uint16_t payloadLength);
    // The 12-byte poke: 0x02 and the S-record header line.
    static QByteArray BuildDummyPacket();

    // ---- UDP broadcast datagrams ----
    static QByteArray BuildBroadcastPacket(GatewayDevicePayload::Broadcast::CommandId_e commandId,
                                           const uint8_t *payload, uint16_t payloadLength, uint16_t transactionId);
    static QByteArray BuildBroadcastConfigQueryPacket(uint16_t transactionId);
    static QByteArray BuildBroadcastRebootPacket(uint16_t transactionId);
    static QByteArray
    BuildBroadcastConfigSetPacket(const GatewayDevicePayload::Packet::Payload::BroadcastConfigSet_t *configSet,
                                  uint16_t transactionId);
    static QByteArray
    BuildBroadcastConfigReplyPacket(const GatewayDevicePayload::Packet::Payload::BroadcastConfigReply_t &configReply,
                                    uint16_t transactionId);

private:
    static QByteArray BuildTransmitterMessagePacket(GatewayDevicePayload::ApplicationMode::CommandId_e commandId,
                                                    const QByteArray &frame, uint16_t transactionId, uint8_t secondByte,
                                                    bool trailingZeros);
};

} // namespace Zelt
} // namespace Orvo
