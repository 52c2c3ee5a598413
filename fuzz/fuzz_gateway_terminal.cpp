// Terminal-mode line parser of a gateway's receive buffer.

#include "FuzzSupport.h"

#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;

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
}
