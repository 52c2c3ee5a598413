// UDP broadcast datagram parser and the network configuration records it carries.

#include "FuzzSupport.h"

#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

#include <cstring>

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;

// Parses the input as a broadcast packet, rebuilds it from the parsed fields and compares the two.
// The payload, or the whole input when parsing fails, then goes to both configuration record
// decoders. Each record that decodes is converted to its raw form and back, and must keep the
// compared fields.
SONAVIK_FUZZ_TARGET(datagram, size)
{
    Broadcast::CommandId_e command{};
    uint16_t transactionId = 0;
    QByteArray payload;
    if (GatewayPacketParser::ParseBroadcastPacket(datagram, command, transactionId, payload)) {
        // Framing takes 13 bytes, so a 13-byte datagram has an empty payload.
        FUZZ_CHECK(static_cast<size_t>(payload.size()) + 13 == size);
        QByteArray rebuilt =
            GatewayPacketBuilder::BuildBroadcastPacket(command, reinterpret_cast<const uint8_t *>(payload.constData()),
                                                       static_cast<uint16_t>(payload.size()), transactionId);
        FUZZ_CHECK(rebuilt.size() == datagram.size());
        rebuilt[8] = datagram.at(8); // ignored by the parser
        const bool noCrc = static_cast<uint8_t>(datagram.at(datagram.size() - 1)) == 0xFF
                           && static_cast<uint8_t>(datagram.at(datagram.size() - 2)) == 0xFF;
        // The builder computed the last two bytes before byte 8 was copied in, so they are
        // compared only when that byte is 0 and the datagram does not end in FF FF.
        if (noCrc || datagram.at(8) != 0)
            FUZZ_CHECK(rebuilt.left(rebuilt.size() - 2) == datagram.left(datagram.size() - 2));
        else
            FUZZ_CHECK(rebuilt == datagram);
    } else {
        payload = datagram;
    }
    // The records are decoded from whatever arrived, short or not.
    BroadcastConfigSet_t configSet;
    if (BroadcastConfigSet_t::FromByteArray(payload, configSet)) {
        const BroadcastConfigSet_t again{RawBroadcastConfigSet_t(configSet)};
        FUZZ_CHECK(again.macAddress == configSet.macAddress && again.ipAddress == configSet.ipAddress
                   && again.dnsAddress == configSet.dnsAddress && again.name == configSet.name
                   && again.useDhcp == configSet.useDhcp);
        const RawBroadcastConfigSet_t raw(configSet);
        // Compared with the input itself, since a mistake made alike in both conversions would
        // cancel out in the round trip above.
        FUZZ_CHECK(std::memcmp(raw.macAddress, payload.constData(), 6) == 0);
    }
    BroadcastConfigReply_t reply;
    if (BroadcastConfigReply_t::FromByteArray(payload, reply)) {
        const RawBroadcastConfigReply_t raw(reply);
        // Reads payload bytes 77 to 82, so a successful decode must imply at least 83 bytes.
        FUZZ_CHECK(std::memcmp(raw.versionBytes, payload.constData() + 77, 6) == 0);
        FUZZ_CHECK(std::memcmp(&raw.serialNumber, payload.constData() + 73, 4) == 0);
        const BroadcastConfigReply_t again(raw);
        FUZZ_CHECK(again.modelName == reply.modelName && again.serialNumber == reply.serialNumber
                   && again.productId == reply.productId);
    }
}
