// Bootloader acknowledgement parser of a gateway's receive buffer.

#include "FuzzSupport.h"
#include "StreamProperties.h"

#include "devices/zelt/GatewayPacketParser.h"

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;

namespace {

// The code is the only part that varies between acknowledgements; the loop below checks that the
// mode and command are fixed.
struct Ack
{
    BootloaderMode::AckCode_e code{};
    bool operator==(const Ack &other) const { return code == other.code; }
};

// The scan sees every byte once and each start byte costs one acknowledgement's length.
constexpr uint64_t nWorkPerByte = BootloaderMode::Constants_t::nAckLength + 1;

} // namespace

SONAVIK_FUZZ_TARGET(buffer, size)
{
    OperationMode_e mode = Undetermined;
    BootloaderMode::CommandId_e command{};
    BootloaderMode::AckCode_e code{};
    uint32_t position = 0;
    uint32_t next = 0;
    while (GatewayPacketParser::ParseNextBootloaderModePacket(buffer, position, mode, command, code, next)) {
        FUZZ_CHECK(mode == Bootloader && command == BootloaderMode::Poke);
        // Skipped bytes may precede the six of the acknowledgement: with three of them at position
        // 0, next is 9 and the acknowledgement starts at 3.
        FUZZ_CHECK(next >= position + 6 && next <= size);
        const QByteArray ack = buffer.mid(next - 6, 6);
        FUZZ_CHECK(ack.at(0) == 0x02 && ack.at(1) == 'A' && ack.at(3) == 'F' && ack.at(4) == 'F' && ack.at(5) == '\n');
        // The cast keeps a code of 0x80 or more from comparing as a negative number where char is
        // signed.
        FUZZ_CHECK(static_cast<uint8_t>(ack.at(2)) == code);
        position = next;
    }
    FUZZ_CHECK(next <= size);
    // A failed call holds at most one incomplete acknowledgement.
    FUZZ_CHECK(size == 0 || next == size || size - next < 6);

    // An acknowledgement has a fixed length, so no claimed length has to be outgrown. A 6-byte
    // input is repeated 2731 times, giving 16386 bytes.
    SonavikFuzz::CheckStreamProperties<Ack>(
        buffer, nWorkPerByte, 16 * 1024,
        [](const QByteArray &data, uint32_t from, Ack &ack, uint32_t &nextPosition, uint64_t *work) {
            OperationMode_e ackMode{};
            BootloaderMode::CommandId_e ackCommand{};
            return GatewayPacketParser::ParseNextBootloaderModePacket(data, from, ackMode, ackCommand, ack.code,
                                                                      nextPosition, work);
        });
}
