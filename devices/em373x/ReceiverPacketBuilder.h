#pragma once

#include "devices/em373x/DevicePayload.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace Orvo {
namespace Em373x {

// Builds every request the system sends to an EM 3732 receiver, and the mDNS discovery query.
//
// Each request is a default header with the packet identifier (looked up by channel, "1" or "2")
// and the requester identifier filled in, followed by its payload. A channel other than "1" or "2"
// logs the warning "Invalid channel ID" and gives identifier 0; the packet is still built.
// Stateless; callable from any thread.
class ReceiverPacketBuilder
{
public:
    using Header_t = DevicePayload::Packet::Frame::Header_t;
    using Config_t = DevicePayload::Packet::Payload::Config_t;
    using StreamConfig_t = DevicePayload::Packet::Payload::StreamConfig_t;

    // 364 bytes: the channel's configuration identifier and a default configuration with request
    // kind 1.
    static QByteArray BuildConfigQueryPacket(uint32_t requesterId, const QString &channel);
    // 364 bytes: the given header and configuration.
    static QByteArray BuildConfigPacket(const Header_t *header, const Config_t *config);
    // 364 bytes: the channel's configuration identifier and the given configuration.
    static QByteArray BuildConfigSetPacket(uint32_t requesterId, const QString &channel, const Config_t *config);
    // 44 bytes: the channel's stream configuration identifier and the 13-byte stream configuration.
    static QByteArray BuildStreamConfigSetPacket(uint32_t requesterId, const QString &channel,
                                                 const StreamConfig_t *config);
    // 43 bytes: the channel's flash identifier and the 12 flash bytes.
    static QByteArray BuildFlashCommandPacket(uint32_t requesterId, const QString &channel);
    // 364 bytes: a configuration set that applies the 240-byte user bank only; an empty array, with
    // the warning "Invalid User Frequency Bank array size", for a bank of any other size.
    static QByteArray BuildSetUserFreqBankPacket(uint32_t requesterId, const QString &channel, const QByteArray &bank);
    // 364 bytes: a configuration set that applies the frequency and its two selectors only.
    static QByteArray BuildSetFrequencyPacket(uint32_t requesterId, const QString &channel, uint32_t frequency,
                                              uint8_t selector1, uint8_t selector2);
    // 1069 bytes: the service command that asks for the version text; requester identifier 0.
    static QByteArray BuildServiceCommandVersionQueryPacket();
    // 53 bytes: the mDNS PTR question for _em373x._sub._sennheiser._udp.local.
    static QByteArray BuildMulticastQueryPacket();

    static uint32_t GetConfigRequestPacketId(const QString &channel);
    static uint32_t GetStreamRequestPacketId(const QString &channel);
    static uint32_t GetFlashCommandPacketId(const QString &channel);
    static uint32_t GetFrequencyBankRequestPacketId(const QString &channel);

private:
    static QByteArray BuildPacket(uint32_t packetId, uint32_t requesterId, const QByteArray &payload);
};

} // namespace Em373x
} // namespace Orvo
