#pragma once

#include "devices/zelt/GatewayDevicePayload.h"

#include <QByteArray>

#include <cstdint>

namespace Orvo {
namespace Zelt {

// Finds complete messages in a gateway's receive buffer and checks UDP broadcast datagrams.
//
// The ParseNext... operations scan data from a start position. On success they return true with the
// message's fields and the index just after it as next position. On failure the next position is the
// index of an incomplete message that more data may still complete, or the size of the data when
// nothing in it can become a message; the caller may drop that many leading bytes. Garbage and
// messages that do not check out are skipped one byte at a time without a log line: on a serial line
// noise is normal. The outputs other than the next position are meaningful only on success.
//
// Hostile input: an application-mode header that claims more than the longest packet of the
// protocol is noise and dropped at once, so it never holds back the packets behind it. Every
// ParseNext... call costs time linear in the bytes from its start position, whatever they hold, and
// a stream fed in pieces gives the same messages as the same stream in one piece. When the caller
// passes bytesExamined, the call adds the number of bytes it looked at (its work) to it.
class GatewayPacketParser
{
public:
    static bool ParseNextApplicationModePacket(const QByteArray &data, uint32_t startPosition,
                                               GatewayDevicePayload::OperationMode_e &mode,
                                               GatewayDevicePayload::ApplicationMode::CommandId_e &commandId,
                                               uint16_t &transactionId, QByteArray &payload, uint32_t &nextPosition,
                                               uint64_t *bytesExamined = nullptr);
    static bool ParseApplicationModePacket(const QByteArray &data, GatewayDevicePayload::OperationMode_e &mode,
                                           GatewayDevicePayload::ApplicationMode::CommandId_e &commandId,
                                           uint16_t &transactionId, QByteArray &payload);

    static bool ParseNextTerminalModePacket(const QByteArray &data, uint32_t startPosition,
                                            GatewayDevicePayload::OperationMode_e &mode,
                                            GatewayDevicePayload::TerminalMode::CommandId_e &commandId,
                                            uint16_t &registerId, QByteArray &payload, uint32_t &nextPosition,
                                            uint64_t *bytesExamined = nullptr);
    static bool ParseTerminalModePacket(const QByteArray &data, GatewayDevicePayload::OperationMode_e &mode,
                                        GatewayDevicePayload::TerminalMode::CommandId_e &commandId,
                                        uint16_t &registerId, QByteArray &payload);

    static bool ParseNextBootloaderModePacket(const QByteArray &data, uint32_t startPosition,
                                              GatewayDevicePayload::OperationMode_e &mode,
                                              GatewayDevicePayload::BootloaderMode::CommandId_e &commandId,
                                              GatewayDevicePayload::BootloaderMode::AckCode_e &ackCode,
                                              uint32_t &nextPosition, uint64_t *bytesExamined = nullptr);
    static bool ParseBootloaderModePacket(const QByteArray &data, GatewayDevicePayload::OperationMode_e &mode,
                                          GatewayDevicePayload::BootloaderMode::CommandId_e &commandId,
                                          GatewayDevicePayload::BootloaderMode::AckCode_e &ackCode);

    // One datagram, no search: it must be exactly one packet (magic, exact length, CRC). A rejected
    // datagram only returns false; the caller decides whether to log.
    static bool ParseBroadcastPacket(const QByteArray &datagram,
                                     GatewayDevicePayload::Broadcast::CommandId_e &commandId, uint16_t &transactionId,
                                     QByteArray &payload);

private:
    static uint16_t ParseRegister(const QString &capture);
};

} // namespace Zelt
} // namespace Orvo
