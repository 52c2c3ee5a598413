// Gateway relay payloads and the transmitter frames inside them, down to the heartbeat record.

#include "FuzzSupport.h"

#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/zelt/TransmitterPacketParser.h"

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::TransmitterDevicePayload;
using namespace Orvo::Zelt::TransmitterDevicePayload::Packet::Payload;

namespace {

// Returns quietly when the parser rejects the frame; an accepted one must agree with what the
// builder makes from the parsed fields.
void CheckFrame(const QByteArray &frame)
{
    CommandId_e command = NoCommand;
    // Recognisable start values, so that the check for types 0x06 and 0x07 can tell that the
    // parser left these outputs untouched.
    uint16_t transactionId = 0xA5A5;
    uint16_t linkId = 0x5A5A;
    bool secured = false;
    QByteArray payload;
    if (!TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, payload))
        return;
    // Must come before the fixed-offset reads below. The payload starts at byte 12 and two bytes
    // follow it, so a 20-byte frame carries 6.
    FUZZ_CHECK(frame.size() >= 14);
    const uint8_t type = static_cast<uint8_t>(frame.at(0));
    if (type == 0x06 || type == 0x07) {
        FUZZ_CHECK(command == NoCommand && payload.isEmpty());
        FUZZ_CHECK(transactionId == 0xA5A5 && linkId == 0x5A5A && !secured);
        return;
    }
    FUZZ_CHECK(payload.size() == frame.size() - 14);
    FUZZ_CHECK(secured == (type == 0x03));
    // Building the parsed fields again reproduces every byte the parser reads.
    const uint16_t sourceId =
        static_cast<uint16_t>((static_cast<uint8_t>(frame.at(6)) << 8) | static_cast<uint8_t>(frame.at(7)));
    // High byte first: 0x12, 0x34 gives 0x1234. Without the inner casts a byte above 0x7F could
    // sign-extend and spoil the OR.
    const uint16_t destinationId =
        static_cast<uint16_t>((static_cast<uint8_t>(frame.at(8)) << 8) | static_cast<uint8_t>(frame.at(9)));
    const QByteArray rebuilt = TransmitterPacketBuilder::BuildFramePacket(command, payload, sourceId, destinationId,
                                                                          transactionId, linkId, secured);
    FUZZ_CHECK(rebuilt.size() == frame.size());
    FUZZ_CHECK(rebuilt.at(0) == frame.at(0));
    // Bytes 2, 3 and the last two are never compared, and byte 1 only in secured frames.
    FUZZ_CHECK(rebuilt.mid(4, 8) == frame.mid(4, 8));
    if (secured)
        FUZZ_CHECK(rebuilt.at(1) == frame.at(1));
    FUZZ_CHECK(rebuilt.mid(12, payload.size()) == payload);
    if (command == Heartbeat) {
        Heartbeat_t heartbeat;
        if (TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat)) {
            const QByteArray again = TransmitterPacketBuilder::BuildHeartbeatFramePacket(
                heartbeat, sourceId, destinationId, transactionId, linkId, secured);
            // Only success is required here; the record's bytes are not compared.
            FUZZ_CHECK(!again.isEmpty());
        }
    }
}

} // namespace

SONAVIK_FUZZ_TARGET(input, size)
{
    QString gatewayId;
    int8_t rssi = 0;
    QByteArray frame;
    if (TransmitterPacketParser::ParseGatewayRelayPayload(QStringLiteral("4711"), input, gatewayId, rssi, frame)) {
        FUZZ_CHECK(size >= 5);
        FUZZ_CHECK(static_cast<size_t>(frame.size()) == size - 4);
        // The byte is signed: 0xC4 means -60.
        FUZZ_CHECK(rssi == static_cast<int8_t>(input.at(1)));
        FUZZ_CHECK(gatewayId == QStringLiteral("4711"));
        CheckFrame(frame);
    } else {
        // Length is the only permitted reason for rejection, so five or more bytes must parse
        // whatever they hold.
        FUZZ_CHECK(size <= 4);
    }
    // The same bytes seen as a frame of their own.
    CheckFrame(input);
}
