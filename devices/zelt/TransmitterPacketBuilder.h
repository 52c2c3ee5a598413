#pragma once

#include "devices/zelt/TransmitterDevicePayload.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace Orvo {
namespace Zelt {

// Builds the frames the application sends to Zelt transmitters (and the heartbeat frames the
// simulated transmitter sends). Every operation is static. The frame builders end with the same
// five parameters: source id, destination id, transaction id, link id and secured. A refused build
// returns a null byte array, which callers do not send.
class TransmitterPacketBuilder
{
public:
    using CommandId_e = TransmitterDevicePayload::CommandId_e;
    using PropertyId_e = TransmitterDevicePayload::PropertyId_e;
    using ProductId_e = TransmitterDevicePayload::ProductId_e;
    using Header_t = TransmitterDevicePayload::Packet::Frame::Header_t;
    using SecuredHeader_t = TransmitterDevicePayload::Packet::Frame::SecuredHeader_t;
    using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;

    // Header, payload, check field 0xFFFF.
    static QByteArray BuildFramePacket(CommandId_e command, const QByteArray &payload, uint16_t sourceId,
                                       uint16_t destinationId, uint16_t transactionId, uint16_t linkId, bool secured);
    // Fills header with the 12 header bytes of that frame and returns them.
    static QByteArray BuildFrameHeader(Header_t *header, CommandId_e command, uint32_t payloadLength, uint16_t sourceId,
                                       uint16_t destinationId, uint16_t transactionId, uint16_t linkId, bool secured);
    // Writes the link id, scrambled with the header's transaction and destination ids, into the two
    // link-id bytes of a secured header.
    static void ScrambleLinkId(SecuredHeader_t *header, uint16_t linkId);

    static QByteArray BuildIdentifyMeFramePacket(uint16_t sourceId, uint16_t destinationId, uint16_t transactionId,
                                                 uint16_t linkId, bool secured);
    static QByteArray BuildIdentifyMePacket(uint16_t sourceId, uint16_t destinationId, uint16_t transactionId,
                                            uint16_t linkId, bool secured);
    // The ConfigSet frame for a transmitter attribute; null for a group or broadcast destination
    // (warning) and for a key that no property carries (no log line: the caller reports it).
    static QByteArray BuildConfigSetFramePacket(const QString &key, const QVariant &value, ProductId_e productId,
                                                uint16_t sourceId, uint16_t destinationId, uint16_t transactionId,
                                                uint16_t linkId, bool secured);
    static QByteArray BuildConfigSetNamePacket(const QVariant &name, ProductId_e productId, uint16_t sourceId,
                                               uint16_t destinationId, uint16_t transactionId, uint16_t linkId,
                                               bool secured);
    static QByteArray BuildConfigSetPropertyPacket(PropertyId_e propertyId, const QVariant &value, uint16_t sourceId,
                                                   uint16_t destinationId, uint16_t transactionId, uint16_t linkId,
                                                   bool secured);
    static QByteArray BuildLinkIdSetFramePacket(const QVariant &newLinkId, const QVariant &rfChannel, uint16_t sourceId,
                                                uint16_t destinationId, uint16_t transactionId, uint16_t linkId,
                                                bool secured);
    static QByteArray BuildLinkIdSetPacket(const QVariant &newLinkId, const QVariant &rfChannel, uint16_t sourceId,
                                           uint16_t destinationId, uint16_t transactionId, uint16_t linkId,
                                           bool secured);
    // Power and mute modes are the only commands sent to groups and to every transmitter.
    static QByteArray BuildPowerModeSetFramePacket(const QVariant &powerMode, uint16_t sourceId, uint16_t destinationId,
                                                   uint16_t transactionId, uint16_t linkId, bool secured);
    static QByteArray BuildPowerModeSetPacket(const QVariant &powerMode, uint16_t sourceId, uint16_t destinationId,
                                              uint16_t transactionId, uint16_t linkId, bool secured);
    static QByteArray BuildMuteModeSetFramePacket(const QVariant &muteMode, uint16_t sourceId, uint16_t destinationId,
                                                  uint16_t transactionId, uint16_t linkId, bool secured);
    static QByteArray BuildMuteModeSetPacket(const QVariant &muteMode, uint16_t sourceId, uint16_t destinationId,
                                             uint16_t transactionId, uint16_t linkId, bool secured);
    // The heartbeat in the layout of its product id; null (warning) for a product without one.
    static QByteArray BuildHeartbeatFramePacket(const Heartbeat_t &heartbeat, uint16_t sourceId, uint16_t destinationId,
                                                uint16_t transactionId, uint16_t linkId, bool secured);

    // ---- Payloads alone ----
    static QByteArray BuildConfigSetNamePayload(ProductId_e productId, const QVariant &name);
    static QByteArray BuildConfigSetPropertyPayload(PropertyId_e propertyId, const QVariant &value);
    static QByteArray BuildLinkIdSetPayload(const QVariant &newLinkId, const QVariant &rfChannel);
    static QByteArray BuildIdentifyMePayload();
    static QByteArray BuildPowerModeSetPayload(const QVariant &powerMode);
    static QByteArray BuildMuteModeSetPayload(const QVariant &muteMode);

    // The ConfigSet property that carries a transmitter attribute; false for keys without one
    // ("name" has its own payload and is not among them).
    static bool GetConfigSetPropertyId(const QString &key, PropertyId_e &propertyId);
};

} // namespace Zelt
} // namespace Orvo
