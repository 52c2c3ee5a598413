// Bootloader acknowledgement parser of a gateway's receive buffer.

#include "FuzzSupport.h"

#include "devices/zelt/GatewayPacketParser.h"

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;

SONAVIK_FUZZ_TARGET(buffer, size)
{
    OperationMode_e mode = Undetermined;
    BootloaderMode::CommandId_e command{};
    BootloaderMode::AckCode_e code{};
    uint32_t position = 0;
    uint32_t next = 0;
    while (GatewayPacketParser::ParseNextBootloaderModePacket(buffer, position, mode, command, code, next)) {
        FUZZ_CHECK(mode == Bootloader && command == BootloaderMode::Poke);
        FUZZ_CHECK(next >= position + 6 && next <= size);
        const QByteArray ack = buffer.mid(next - 6, 6);
        FUZZ_CHECK(ack.at(0) == 0x02 && ack.at(1) == 'A' && ack.at(3) == 'F' && ack.at(4) == 'F' && ack.at(5) == '\n');
        FUZZ_CHECK(static_cast<uint8_t>(ack.at(2)) == code);
        position = next;
    }
    FUZZ_CHECK(next <= size);
    // A failed call holds at most one incomplete acknowledgement.
    FUZZ_CHECK(size == 0 || next == size || size - next < 6);
}
