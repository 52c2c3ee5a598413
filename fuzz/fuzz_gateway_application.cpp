// Application-mode stream parser of a gateway's receive buffer, and the records its payloads carry.

#include "FuzzSupport.h"
#include "StreamProperties.h"

#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

#include <cstring>

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;

namespace {

// What one parse yields, compared field by field when CheckStreamProperties matches the packets of
// two reads against those of one. The mode is left out because the target's own loop checks it.
struct ParsedPacket
{
    ApplicationMode::CommandId_e command{};
    uint16_t transactionId = 0;
    QByteArray payload;
    bool operator==(const ParsedPacket &other) const
    {
        return command == other.command && transactionId == other.transactionId && payload == other.payload;
    }
};

// A start byte costs at most a header and the longest packet; the scan sees every byte once more.
constexpr uint64_t nWorkPerByte =
    ApplicationMode::Constants_t::nHeaderLength + ApplicationMode::Constants_t::nMaxPacketLength + 1;

// Runs the record decoders on a payload the stream parser accepted. The command picks the decoder,
// and a command not listed sends the payload through all three.
void CheckRecords(ApplicationMode::CommandId_e command, const QByteArray &payload)
{
    switch (command) {
    case ApplicationMode::ConfigReply:
    case ApplicationMode::ConfigSet: {
        Config_t config;
        const bool decoded = Config_t::FromByteArray(payload, config);
        // Only the length decides: 42 bytes fail, 43 decode, and a longer payload decodes too.
        FUZZ_CHECK(decoded == (payload.size() >= 43));
        if (decoded) {
            // Host -> wire -> host gives the same record.
            const Config_t again{RawConfig_t(config)};
            // Compares decoded values, not wire bytes, so a payload byte outside these fields may
            // change on the way without failing.
            FUZZ_CHECK(again.name == config.name && again.rfChannel == config.rfChannel
                       && again.retryInterval == config.retryInterval
                       && again.visibleTransmitterExpireTime == config.visibleTransmitterExpireTime
                       && again.backlightEnable == config.backlightEnable);
        }
        break;
    }
    case ApplicationMode::MetricsReply: {
        Metrics_t metrics;
        // No length is demanded here, but a decoded payload must hold at least sizeof(raw) bytes,
        // since the comparison below reads that many. Anything after them is ignored.
        if (Metrics_t::FromByteArray(payload, metrics)) {
            const RawMetrics_t raw(metrics);
            FUZZ_CHECK(std::memcmp(&raw, payload.constData(), sizeof(raw)) == 0);
        }
        break;
    }
    case ApplicationMode::TransmitterMessageKill: {
        MessageKill_t messageKill;
        // The result is not used; the call is there to run the decoder over payloads of whatever
        // length arrives.
        MessageKill_t::FromByteArray(payload, messageKill);
        break;
    }
    default: {
        // Whatever the command, a short payload must never be read past its end.
        Config_t config(payload);
        Metrics_t metrics(payload);
        MessageKill_t messageKill(payload);
        (void)config;
        (void)metrics;
        (void)messageKill;
        break;
    }
    }
}

} // namespace

SONAVIK_FUZZ_TARGET(buffer, size)
{
    OperationMode_e mode = Undetermined;
    ApplicationMode::CommandId_e command{};
    uint16_t transactionId = 0;
    QByteArray payload;
    uint32_t position = 0;
    uint32_t next = 0;
    bool first = true;
    // Every call writes next, the failing one included. On success it is the end of the packet;
    // after the loop it is the count of leading bytes the caller may drop.
    while (GatewayPacketParser::ParseNextApplicationModePacket(buffer, position, mode, command, transactionId, payload,
                                                               next)) {
        FUZZ_CHECK(mode == Application);
        FUZZ_CHECK(next > position && next <= size);
        // Ten bytes of framing surround the payload. The parser may skip bytes before a packet, so
        // the packet is located from its end: with a 5-byte payload and next at 20, it is 15 bytes
        // long and starts at 5.
        const uint32_t length = static_cast<uint32_t>(payload.size()) + 10;
        FUZZ_CHECK(length <= next - position);
        const QByteArray accepted = buffer.mid(next - length, length);
        FUZZ_CHECK(accepted.at(0) == 0x02 && accepted.at(3) == 0x02);
        // Framing the parsed fields again gives the accepted bytes (with a real CRC in place of FFFF).
        const QByteArray rebuilt = GatewayPacketBuilder::BuildApplicationModePacket(
            command, reinterpret_cast<const uint8_t *>(payload.constData()), static_cast<uint16_t>(payload.size()),
            transactionId);
        // The parser also takes FFFF in the CRC's place, while the builder writes a computed CRC.
        // Such a packet is compared without its last two bytes, so 13 of 15.
        const bool noCrc = static_cast<uint8_t>(accepted.at(length - 1)) == 0xFF
                           && static_cast<uint8_t>(accepted.at(length - 2)) == 0xFF;
        if (noCrc)
            FUZZ_CHECK(rebuilt.left(length - 2) == accepted.left(length - 2));
        else
            FUZZ_CHECK(rebuilt == accepted);
        // The whole-buffer parser takes no position, so it can only be matched against the first
        // packet found from position 0.
        if (first) {
            OperationMode_e wholeMode{};
            ApplicationMode::CommandId_e wholeCommand{};
            uint16_t wholeTransactionId = 0;
            QByteArray wholePayload;
            FUZZ_CHECK(GatewayPacketParser::ParseApplicationModePacket(buffer, wholeMode, wholeCommand,
                                                                       wholeTransactionId, wholePayload));
            FUZZ_CHECK(wholeCommand == command && wholeTransactionId == transactionId && wholePayload == payload);
            first = false;
        }
        CheckRecords(command, payload);
        position = next;
    }
    // What the caller may drop never reaches past the data, nor before what was consumed.
    FUZZ_CHECK(next <= size);
    // Dropping less than was consumed would leave bytes of an accepted packet to be parsed again
    // on the next read.
    FUZZ_CHECK(size == 0 || next >= position || position >= size);

    // The long stream is at least 65792 bytes, more than the 65535 a 16-bit length can claim. A
    // 256-byte input is repeated 258 times, giving 66048 bytes.
    SonavikFuzz::CheckStreamProperties<ParsedPacket>(
        buffer, nWorkPerByte, 0x10000 + 0x100,
        [](const QByteArray &data, uint32_t from, ParsedPacket &packet, uint32_t &nextPosition, uint64_t *work) {
            OperationMode_e packetMode{};
            return GatewayPacketParser::ParseNextApplicationModePacket(
                data, from, packetMode, packet.command, packet.transactionId, packet.payload, nextPosition, work);
        });
}
