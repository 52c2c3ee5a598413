#include "devices/zelt/GatewayPacketParser.h"
#include "devices/WireCodec.h"
#include "devices/zelt/TransmitterDevicePayload.h"

#include "core/Utils.h"

#include <QHash>

#include <cstring>

namespace Orvo {
namespace Zelt {

using namespace GatewayDevicePayload;
using namespace Wire;

static_assert(ApplicationMode::Constants_t::nMaxTransmitterFrameLength
                  == TransmitterDevicePayload::Constants_t::nMaxFrameLength,
              "the longest gateway packet carries the longest transmitter frame");

namespace {

// The caller's count of bytes examined, when it keeps one.
class Work
{
public:
    explicit Work(uint64_t *count) : m_count(count) {}
    void Add(uint64_t bytes)
    {
        if (m_count)
            *m_count += bytes;
    }

private:
    uint64_t *m_count;
};

// Index of the first byte equal to value at or after from; size when there is none.
inline uint32_t FindByte(const QByteArray &data, uint32_t from, char value, Work &work)
{
    const qsizetype index = data.indexOf(value, static_cast<qsizetype>(from));
    const uint32_t found = index < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(index);
    work.Add(found < static_cast<uint32_t>(data.size()) ? found - from + 1 : found - from);
    return found;
}

// Index of the last byte equal to value at or before from; the caller knows that there is one.
inline uint32_t FindLastByte(const QByteArray &data, uint32_t from, char value, Work &work)
{
    const qsizetype index = data.lastIndexOf(value, static_cast<qsizetype>(from));
    const uint32_t found = static_cast<uint32_t>(index);
    work.Add(from - found + 1);
    return found;
}

// The pattern of a terminal line, compiled once per thread: compiling it costs more than matching a
// line, and a compiled expression is not shared between threads.
const QRegularExpression &LinePattern(const QString &pattern)
{
    thread_local QHash<QString, QRegularExpression> expressions;
    auto found = expressions.find(pattern);
    if (found == expressions.end())
        found =
            expressions.insert(pattern, QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption));
    return found.value();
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
                                                         uint32_t &nextPosition, uint64_t *bytesExamined)
{
    using Constants = ApplicationMode::Constants_t;
    Work work(bytesExamined);
    const uint32_t size = StreamSize(data);
    if (size == 0) {
        nextPosition = 0;
        return false;
    }
    uint32_t position = startPosition;
    while (position < size) {
        const uint32_t start = FindByte(data, position, static_cast<char>(Constants::ucStartByte), work);
        if (start >= size)
            break;
        const uint32_t rest = size - start;
        if (rest < Constants::nHeaderLength) {
            nextPosition = start; // a header may still arrive
            return false;
        }
        // Every failed check resumes one byte after this start byte, so the scan always advances.
        // Each start byte costs at most a header and the longest packet: the work stays linear.
        position = start + 1;
        work.Add(Constants::nHeaderLength);
        if (ByteAt(data, start + 3) != Constants::ucProtocolByte)
            continue;
        const uint32_t length = Be16At(data, start + 1);
        if (length < Constants::nFramingLength || length > Constants::nMaxPacketLength)
            continue;
        if (length > rest) {
            nextPosition = start; // the rest of the packet may still arrive
            return false;
        }
        const QByteArrayView packet = QByteArrayView(data).sliced(start, length);
        work.Add(length);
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
                                                      uint16_t &registerId, QByteArray &payload, uint32_t &nextPosition,
                                                      uint64_t *bytesExamined)
{
    using namespace TerminalMode;
    Work work(bytesExamined);
    const uint32_t size = StreamSize(data);
    if (size == 0) {
        nextPosition = 0;
        return false;
    }
    const QByteArray registerValueHeader = RegisterValue_t::sHeader.toLatin1();
    const QByteArray readRegisterHeader = ReadRegister_t::sHeader.toLatin1();
    const QByteArray writeRegisterHeader = WriteRegister_t::sHeader.toLatin1();
    uint32_t position = startPosition;
    while (position < size) {
        const uint32_t first = FindByte(data, position, Constants_t::cLineStart, work);
        if (first >= size)
            break;
        const uint32_t end = FindByte(data, first, Constants_t::cLineEnd, work);
        // Every "$" from the first one on ends at the same carriage return. Between their header
        // and that carriage return the patterns allow only digits, commas and spaces, never a "$",
        // so a match can begin only at the last "$" before it: an earlier "$" that is accepted finds
        // that same match inside its longer line and gives the same fields and next position. The
        // line is therefore read from its last "$" alone, once, and a line still waiting for its
        // carriage return is held at its last "$".
        if (end >= size) {
            nextPosition = FindLastByte(data, size - 1, Constants_t::cLineStart, work);
            return false;
        }
        const uint32_t start = FindLastByte(data, end, Constants_t::cLineStart, work);
        // A line that is not understood is skipped whole.
        position = end + 1;
        const QByteArrayView line(data.constData() + start, static_cast<qsizetype>(end - start + 1));
        work.Add(static_cast<uint64_t>(line.size()));
        bool accepted = false;
        if (line.startsWith(registerValueHeader)) {
            const QStringList captures = Utils::QMatch(QString::fromUtf8(line), LinePattern(RegisterValue_t::sPattern));
            if (captures.size() == 2) {
                commandId = RegisterValue;
                registerId = ParseRegister(captures.at(0));
                payload = captures.at(1).toLatin1();
                accepted = true;
            }
        } else if (line.startsWith(readRegisterHeader)) {
            const QStringList captures = Utils::QMatch(QString::fromUtf8(line), LinePattern(ReadRegister_t::sPattern));
            if (captures.size() == 1) {
                commandId = ReadRegister;
                registerId = ParseRegister(captures.at(0));
                payload = QByteArray();
                accepted = true;
            }
        } else if (line.startsWith(writeRegisterHeader)) {
            const QStringList captures = Utils::QMatch(QString::fromUtf8(line), LinePattern(WriteRegister_t::sPattern));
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
                                                        BootloaderMode::AckCode_e &ackCode, uint32_t &nextPosition,
                                                        uint64_t *bytesExamined)
{
    using Constants = BootloaderMode::Constants_t;
    Work work(bytesExamined);
    const uint32_t size = StreamSize(data);
    if (size == 0) {
        nextPosition = 0;
        return false;
    }
    uint32_t position = startPosition;
    while (position < size) {
        const uint32_t start = FindByte(data, position, static_cast<char>(Constants::ucStartByte), work);
        if (start >= size)
            break;
        if (size - start < Constants::nAckLength) {
            nextPosition = start;
            return false;
        }
        position = start + 1;
        work.Add(Constants::nAckLength);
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
