// Terminal-mode line parser of a gateway's receive buffer.

#include "FuzzSupport.h"
#include "StreamProperties.h"

#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;

namespace {

struct Line
{
    TerminalMode::CommandId_e command{};
    uint16_t registerId = 0;
    QByteArray payload;
    bool operator==(const Line &other) const
    {
        return command == other.command && registerId == other.registerId && payload == other.payload;
    }
};

// Each byte is passed by the search for "$", the search for the carriage return, the search back for
// the line's last "$" and the match of that line, and once more when a line is held.
constexpr uint64_t nWorkPerByte = 5;

} // namespace

SONAVIK_FUZZ_TARGET(buffer, size)
{
    OperationMode_e mode = Undetermined;
    TerminalMode::CommandId_e command{};
    uint16_t registerId = 0;
    QByteArray payload;
    uint32_t position = 0;
    uint32_t next = 0;
    while (
        GatewayPacketParser::ParseNextTerminalModePacket(buffer, position, mode, command, registerId, payload, next)) {
        FUZZ_CHECK(mode == Terminal);
        FUZZ_CHECK(next > position && next <= size);
        FUZZ_CHECK(buffer.at(next - 1) == '\r');
        FUZZ_CHECK(command == TerminalMode::ReadRegister || command == TerminalMode::WriteRegister
                   || command == TerminalMode::RegisterValue);
        if (command == TerminalMode::ReadRegister)
            FUZZ_CHECK(payload.isEmpty());
        // A value is a run of digits (decimal digits of any script read as Latin-1).
        for (char c : payload)
            FUZZ_CHECK((c >= '0' && c <= '9') || c == '?');
        if (command == TerminalMode::WriteRegister && registerId <= 0xFF && payload.size() <= 3 && !payload.isEmpty()
            && payload.toUInt() <= 0xFF && QByteArray::number(payload.toUInt()) == payload) {
            // The line the builder writes for these values parses back to them.
            const QByteArray line = GatewayPacketBuilder::BuildWriteRegisterPacket(
                static_cast<TerminalMode::Register_e>(registerId), static_cast<uint8_t>(payload.toUInt()));
            OperationMode_e lineMode{};
            TerminalMode::CommandId_e lineCommand{};
            uint16_t lineRegister = 0;
            QByteArray linePayload;
            FUZZ_CHECK(
                GatewayPacketParser::ParseTerminalModePacket(line, lineMode, lineCommand, lineRegister, linePayload));
            FUZZ_CHECK(lineCommand == command && lineRegister == registerId && linePayload == payload);
        }
        position = next;
    }
    FUZZ_CHECK(next <= size);

    SonavikFuzz::CheckStreamProperties<Line>(
        buffer, nWorkPerByte, 16 * 1024,
        [](const QByteArray &data, uint32_t from, Line &line, uint32_t &nextPosition, uint64_t *work) {
            OperationMode_e lineMode{};
            return GatewayPacketParser::ParseNextTerminalModePacket(data, from, lineMode, line.command, line.registerId,
                                                                    line.payload, nextPosition, work);
        });
}
