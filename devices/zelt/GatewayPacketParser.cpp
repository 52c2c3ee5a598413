#include "devices/zelt/GatewayPacketParser.h"
#include "devices/WireCodec.h"

#include "core/Utils.h"

#include <cstring>

namespace Orvo {
namespace Zelt {

using namespace GatewayDevicePayload;
using namespace Wire;

namespace {

// Index of the first byte equal to value at or after from; size when there is none.
inline uint32_t FindByte(const QByteArray &data, uint32_t from, char value)
{
    const qsizetype index = data.indexOf(value, static_cast<qsizetype>(from));
    return index < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(index);
}

// Size of data as a stream position; buffers beyond 4 GiB are seen only up to that limit.
inline uint32_t StreamSize(const QByteArray &data)
{
    return data.size() > static_cast<qsizetype>(0xFFFFFFFFu) ? 0xFFFFFFFFu : static_cast<uint32_t>(data.size());
}

} // namespace

// ---- Application mode ----

bool GatewayPacketParser::ParseNextApplicationModePacket(const QByteArray &data, uint32_t startPosition,
                                                         OperationMode_e &mode, ApplicationMode::CommandId_e &commandId,
                                                         uint16_t &transactionId, QByteArray &payload,
                                                         uint32_t &nextPosition)
{
    using Constants = ApplicationMode::Constants_t;
    const uint32_t size = StreamSize(data);
    if (size == 0) {
        nextPosition = 0;
        return false;
    }
    uint32_t position = startPosition;
    while (position < size) {
        const uint32_t start = FindByte(data, position, static_cast<char>(Constants::ucStartByte));
        if (start >= size)
            break;
        const uint32_t rest = size - start;
        if (rest < Constants::nHeaderLength) {
            nextPosition = start; // a header may still arrive
            return false;
        }
        // Every failed check resumes one byte after this start byte, so the scan always advances.
        position = start + 1;
        if (ByteAt(data, start + 3) != Constants::ucProtocolByte)
            continue;
        const uint32_t length = Be16At(data, start + 1);
        if (length > rest) {
            nextPosition = start; // the rest of the packet may still arrive
            return false;
        }
        if (length < Constants::nFramingLength)
            continue;
        const QByteArrayView packet = QByteArrayView(data).sliced(start, length);
        if (!Constants::crcFraming.IsIntact(packet))
            continue;
        mode = Application;
        commandId = static_cast<ApplicationMode::CommandId_e>(Be16At(packet, 6));
        transactionId = Be16At(packet, 4);
        payload = Constants::crcFraming.Payload(packet);
        nextPosition = start + length;
        return true;
    }
    nextPosition = size;
    return false;
}

bool GatewayPacketParser::ParseApplicationModePacket(const QByteArray &data, OperationMode_e &mode,
                                                     ApplicationMode::CommandId_e &commandId, uint16_t &transactionId,
                                                     QByteArray &payload)
{
    uint32_t nextPosition = 0;
    return ParseNextApplicationModePacket(data, 0, mode, commandId, transactionId, payload, nextPosition);
}

// ---- Terminal mode ----

uint16_t GatewayPacketParser::ParseRegister(const QString &capture)
{
    bool ok = false;
    const qulonglong value = capture.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return 0;
    return static_cast<uint16_t>(value & 0xFFFFu);
}

bool GatewayPacketParser::ParseNextTerminalModePacket(const QByteArray &data, uint32_t startPosition,
                                                      OperationMode_e &mode, TerminalMode::CommandId_e &commandId,
                                                      uint16_t &registerId, QByteArray &payload, uint32_t &nextPosition)
{
    using namespace TerminalMode;
    const uint32_t size = StreamSize(data);
    if (size == 0) {
        nextPosition = 0;
        return false;
    }
    const QByteArray registerValueHeader = RegisterValue_t::sHeader.toLatin1();
    const QByteArray readRegisterHeader = ReadRegister_t::sHeader.toLatin1();
    const QByteArray writeRegisterHeader = WriteRegister_t::sHeader.toLatin1();
    uint32_t position = startPosition;
    uint32_t end = 0;
    bool endKnown = false;
    while (position < size) {
        const uint32_t start = FindByte(data, position, Constants_t::cLineStart);
        if (start >= size)
            break;
        // Every "$" before the carriage return found last ends at that same carriage return, so it
        // is searched again only once the scan has passed it.
        if (!endKnown || end < start) {
            end = FindByte(data, start, Constants_t::cLineEnd);
            endKnown = true;
        }
        if (end >= size) {
            nextPosition = start; // the end of the line may still arrive
            return false;
        }
        // A line that is not understood is skipped from the byte after its "$".
        position = start + 1;
        const QByteArrayView line(data.constData() + start, static_cast<qsizetype>(end - start + 1));
        bool accepted = false;
        if (line.startsWith(registerValueHeader)) {
            const QStringList captures = Utils::QMatch(QString::fromUtf8(line), RegisterValue_t::sPattern);
            if (captures.size() == 2) {
                commandId = RegisterValue;
                registerId = ParseRegister(captures.at(0));
                payload = captures.at(1).toLatin1();
                accepted = true;
            }
        } else if (line.startsWith(readRegisterHeader)) {
            const QStringList captures = Utils::QMatch(QString::fromUtf8(line), ReadRegister_t::sPattern);
            if (captures.size() == 1) {
                commandId = ReadRegister;
                registerId = ParseRegister(captures.at(0));
                payload = QByteArray();
                accepted = true;
            }
        } else if (line.startsWith(writeRegisterHeader)) {
            const QStringList captures = Utils::QMatch(QString::fromUtf8(line), WriteRegister_t::sPattern);
            if (captures.size() == 2) {
                commandId = WriteRegister;
                registerId = ParseRegister(captures.at(0));
                payload = captures.at(1).toLatin1();
                accepted = true;
            }
        }
        if (!accepted)
            continue;
        mode = Terminal;
        nextPosition = end + 1;
        return true;
    }
    nextPosition = size;
    return false;
}

bool GatewayPacketParser::ParseTerminalModePacket(const QByteArray &data, OperationMode_e &mode,
                                                  TerminalMode::CommandId_e &commandId, uint16_t &registerId,
                                                  QByteArray &payload)
{
    uint32_t nextPosition = 0;
    return ParseNextTerminalModePacket(data, 0, mode, commandId, registerId, payload, nextPosition);
}

// ---- Bootloader mode ----

bool GatewayPacketParser::ParseNextBootloaderModePacket(const QByteArray &data, uint32_t startPosition,
                                                        OperationMode_e &mode, BootloaderMode::CommandId_e &commandId,
                                                        BootloaderMode::AckCode_e &ackCode, uint32_t &nextPosition)
{
    using Constants = BootloaderMode::Constants_t;
    const uint32_t size = StreamSize(data);
    if (size == 0) {
        nextPosition = 0;
        return false;
    }
    uint32_t position = startPosition;
    while (position < size) {
        const uint32_t start = FindByte(data, position, static_cast<char>(Constants::ucStartByte));
        if (start >= size)
            break;
        if (size - start < Constants::nAckLength) {
            nextPosition = start;
            return false;
        }
        position = start + 1;
        if (ByteAt(data, start + 1) != Constants::ucAckByte1 || ByteAt(data, start + 3) != Constants::ucAckByte3
            || ByteAt(data, start + 4) != Constants::ucAckByte4 || ByteAt(data, start + 5) != Constants::ucAckByte5)
            continue;
        mode = Bootloader;
        commandId = BootloaderMode::Poke;
        ackCode = static_cast<BootloaderMode::AckCode_e>(ByteAt(data, start + 2));
        nextPosition = start + Constants::nAckLength;
        return true;
    }
    nextPosition = size;
    return false;
}

bool GatewayPacketParser::ParseBootloaderModePacket(const QByteArray &data, OperationMode_e &mode,
                                                    BootloaderMode::CommandId_e &commandId,
                                                    BootloaderMode::AckCode_e &ackCode)
{
    uint32_t nextPosition = 0;
    return ParseNextBootloaderModePacket(data, 0, mode, commandId, ackCode, nextPosition);
}

// ---- UDP broadcast datagrams ----

bool GatewayPacketParser::ParseBroadcastPacket(const QByteArray &datagram, Broadcast::CommandId_e &commandId,
                                               uint16_t &transactionId, QByteArray &payload)
{
    using Constants = Broadcast::Constants_t;
    if (datagram.size() < static_cast<qsizetype>(Constants::nFramingLength))
        return false;
    if (std::memcmp(datagram.constData(), Constants::abMagic, sizeof(Constants::abMagic)) != 0)
        return false;
    // The length must describe exactly this datagram, which also keeps it within 16 bits.
    const uint32_t size = static_cast<uint32_t>(datagram.size());
    if (Be16At(datagram, 4) != size)
        return false;
    if (!Constants::crcFraming.IsIntact(datagram))
        return false;
    commandId = static_cast<Broadcast::CommandId_e>(Be16At(datagram, 9));
    transactionId = Be16At(datagram, 6);
    payload = Constants::crcFraming.Payload(datagram);
    return true;
}

} // namespace Zelt
} // namespace Orvo
