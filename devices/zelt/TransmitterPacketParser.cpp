/*
 * Takes the bytes a gateway relays apart in three steps: the relay data yields a frame, the frame
 * yields a command and payload, and a heartbeat payload yields a record. The output of one step is
 * the input of the next, so the caller runs them in that order. TransmitterPacketParser keeps
 * nothing between calls. HeartbeatReader sits on top of the last step and keeps the raw bytes of
 * the last record beside its decoded form, so the two must change together.
 */
#include "devices/zelt/TransmitterPacketParser.h"
#include "devices/WireCodec.h"

#include "core/LogRateLimiter.h"
#include "core/Utils.h"

#include <QtEndian>

#include <cstddef>
#include <cstring>
#include <utility>

namespace Orvo {
namespace Zelt {

using namespace TransmitterDevicePayload;
using namespace TransmitterDevicePayload::Packet::Payload;
using namespace Wire;

namespace {

// A parse failure: through the caller's limiter when it gave one, else a debug line each.
void Complain(Utils::LogRateLimiter *pComplaints, const QStringList &parts)
{
    if (pComplaints)
        pComplaints->LogDebug(parts);
    else
        Utils::LogDebug(parts);
}

// Whether a heartbeat payload is too short for its layout: the record's own reader would say so
// without a limiter, as this says it through one.
template <typename Raw> bool IsShorterThan(const QByteArray &payload, Utils::LogRateLimiter *pComplaints)
{
    // A payload longer than the record passes; only missing bytes count as a failure.
    if (static_cast<size_t>(payload.size()) >= sizeof(Raw))
        return false;
    Complain(pComplaints, {QStringLiteral("Invalid heartbeat payload size"), QString::number(payload.size()),
                           QString::number(sizeof(Raw))});
    return true;
}

} // namespace

bool TransmitterPacketParser::ParseGatewayRelayPayload(const QString &sourceId, const QByteArray &data,
                                                       QString &gatewayId, int8_t &rssi, QByteArray &frame,
                                                       Utils::LogRateLimiter *pComplaints)
{
    const qsizetype size = data.size();
    if (size <= 3) {
        Complain(pComplaints, {QStringLiteral("Invalid relay packet size")});
        return false;
    }
    // Four bytes are the marker, the RSSI and the two trailing bytes with no frame between them,
    // so five is the shortest data accepted.
    if (size == 4) {
        Complain(pComplaints, {QStringLiteral("Invalid relay payload size")});
        return false;
    }
    // The byte is a two's-complement number: 0xC4 is 196 unsigned and becomes 196 - 256 = -60.
    rssi = static_cast<int8_t>(ByteAt(data, 1));
    gatewayId = sourceId;
    // Two bytes are dropped at each end: 20 bytes of data give the 16 frame bytes at indexes 2 to
    // 17.
    frame = data.mid(2, size - 4);
    return true;
}

bool TransmitterPacketParser::ParseGatewayRelayPayload(const DevicePayload::Ptr_t &pPayload, QString &gatewayId,
                                                       int8_t &rssi, QByteArray &frame,
                                                       Utils::LogRateLimiter *pComplaints)
{
    // The empty data has size 0 and fails the first length check, so a null payload is logged and
    // rejected like any other short one.
    if (!pPayload)
        return ParseGatewayRelayPayload(QString(), QByteArray(), gatewayId, rssi, frame, pComplaints);
    return ParseGatewayRelayPayload(pPayload->sourceId, pPayload->data, gatewayId, rssi, frame, pComplaints);
}

bool TransmitterPacketParser::ParseFramePacket(const QByteArray &frame, CommandId_e &command, uint16_t &transactionId,
                                               uint16_t &linkId, bool &secured, QByteArray &payload,
                                               Utils::LogRateLimiter *pComplaints)
{
    const qsizetype size = frame.size();
    // A frame of exactly nFramingLength bytes passes. The length is tested before the checksum,
    // which needs the framing bytes to be there.
    if (size <= static_cast<qsizetype>(Constants_t::nFramingLength - 1)) {
        Complain(pComplaints, {QStringLiteral("Invalid frame packet size")});
        return false;
    }
    // The type byte and the header fields are read only after this check, and no output is written
    // before it.
    if (!Constants_t::crcFraming.IsIntact(frame)) {
        Complain(pComplaints, {QStringLiteral("Invalid frame packet cheksum")});
        return false;
    }
    const uint8_t type = ByteAt(frame, 0);
    switch (type) {
    case NoCommandFrame6:
    case NoCommandFrame7:
        command = NoCommand;
        payload = QByteArray();
        // Returning here skips the payload extraction below, so the payload stays empty whatever
        // else the frame carries.
        return true;
    case PlainFrame:
        secured = false;
        // The command number is passed on as it comes, without a check against the known commands;
        // the caller decides which ones it handles.
        command = static_cast<CommandId_e>(Be16At(frame, 10));
        transactionId = Be16At(frame, 4);
        // A plain frame yields no link id. Writing 0 keeps the caller from going on with the id of
        // an earlier frame.
        linkId = 0;
        break;
    case SecuredFrame: {
        SecuredHeader_t header;
        // Copied into a local header because the frame's bytes carry no alignment guarantee for a
        // direct cast.
        std::memcpy(&header, frame.constData(), sizeof(header));
        secured = true;
        command = static_cast<CommandId_e>(header.commandId);
        UnscrambleLinkId(header, transactionId, linkId);
        break;
    }
    default: Complain(pComplaints, {QStringLiteral("Invalid frame packet type"), QString::number(type)}); return false;
    }
    // The length byte is not consulted: the payload is what lies between header and check field.
    payload = Constants_t::crcFraming.Payload(frame);
    return true;
}

// XOR undoes itself, so applying both ids again restores the link id. With destination 0x1234,
// transaction 0x00FF and scrambled 0xB906: 0xB906 ^ 0x1234 = 0xAB32, and 0xAB32 ^ 0x00FF = 0xABCD,
// the link id.
void TransmitterPacketParser::UnscrambleLinkId(const SecuredHeader_t &header, uint16_t &transactionId, uint16_t &linkId)
{
    transactionId = header.transactionId.Value();
    const uint16_t destinationId = header.destinationId.Value();
    const uint16_t scrambled = static_cast<uint16_t>((header.linkIdHigh << 8) | header.linkIdLow);
    linkId = static_cast<uint16_t>(scrambled ^ destinationId ^ transactionId);
}

bool TransmitterPacketParser::ParseHeartbeatPayload(const QByteArray &payload, Heartbeat_t &heartbeat,
                                                    Utils::LogRateLimiter *pComplaints)
{
    // Byte 0 selects the layout, so an empty payload has to be turned away before it is read.
    if (payload.isEmpty()) {
        Complain(pComplaints, {QStringLiteral("Invalid heartbeat payload size"), QString::number(0)});
        return false;
    }
    const uint8_t productId = ByteAt(payload, 0);
    if (IsB14HeartbeatProduct(productId)) {
        RawB14Heartbeat_t raw;
        // The size test must stay on the left: it stops the evaluation, so a short payload is
        // reported once and through the limiter.
        if (IsShorterThan<RawB14Heartbeat_t>(payload, pComplaints) || !RawB14Heartbeat_t::FromByteArray(payload, raw))
            return false;
        heartbeat = Heartbeat_t(raw);
        return true;
    }
    if (IsHv320HeartbeatProduct(productId)) {
        RawHv320Heartbeat_t raw;
        if (IsShorterThan<RawHv320Heartbeat_t>(payload, pComplaints)
            || !RawHv320Heartbeat_t::FromByteArray(payload, raw))
            return false;
        heartbeat = Heartbeat_t(raw);
        return true;
    }
    Complain(pComplaints, {QStringLiteral("Cannot parse heartbeat payload for ZELT transmitter product id"),
                           QString::number(productId)});
    return false;
}

namespace {

// The record size and the offset of the counter in the layout of a product (size 0 for none).
template <typename Raw> std::pair<qsizetype, qsizetype> LayoutOf()
{
    // Taking both numbers from the struct itself keeps them in step with the layout when a field
    // is added or moved.
    return {qsizetype(sizeof(Raw)), qsizetype(offsetof(Raw, heartbeatCounter))};
}

// Must pick the layout by the same product tests as ParseHeartbeatPayload. A product added there
// but not here would get size 0, and its records would be decoded anew every time.
std::pair<qsizetype, qsizetype> HeartbeatLayout(uint8_t productId)
{
    if (IsB14HeartbeatProduct(productId))
        return LayoutOf<RawB14Heartbeat_t>();
    if (IsHv320HeartbeatProduct(productId))
        return LayoutOf<RawHv320Heartbeat_t>();
    return {0, 0};
}

} // namespace

bool HeartbeatReader::Read(const QByteArray &payload, Heartbeat_t &heartbeat, Utils::LogRateLimiter *pComplaints)
{
    // The copy is made only on success, so the caller's record survives a rejected payload.
    const Heartbeat_t *pRead = Read(payload, pComplaints);
    if (!pRead)
        return false;
    heartbeat = *pRead;
    return true;
}

const HeartbeatReader::Heartbeat_t *HeartbeatReader::Read(const QByteArray &payload, Utils::LogRateLimiter *pComplaints)
{
    // Guards the memcpy into m_record below: a layout that outgrows the buffer stops the build.
    static_assert(sizeof(RawB14Heartbeat_t) <= size_t(s_nRecordBytesMax)
                      && sizeof(RawHv320Heartbeat_t) <= size_t(s_nRecordBytesMax),
                  "every layout fits the copy of the last record");
    // Two compares go around the two counter bytes. For a record of 40 bytes with its counter at
    // offset 10, they cover bytes 0 to 9 and 12 to 39. The size tests come first, so an empty
    // reader or a short payload never reaches them. Bytes past the record are not compared.
    const char *pBytes = payload.constData();
    // The counter is the only difference: the decoded record is the last one with this counter.
    // (Byte 0, the product, is part of the record, so the layout is the same as last time.)
    if (m_nRecordSize > 0 && payload.size() >= m_nRecordSize
        && std::memcmp(pBytes, m_record, size_t(m_nCounterOffset)) == 0
        && std::memcmp(pBytes + m_nCounterOffset + 2, m_record + m_nCounterOffset + 2,
                       size_t(m_nRecordSize - m_nCounterOffset - 2))
               == 0) {
        // The counter is renewed in the decoded record and in the kept bytes, so that both go on
        // describing the same payload.
        m_last.heartbeatCounter = qFromBigEndian<quint16>(pBytes + m_nCounterOffset);
        std::memcpy(m_record + m_nCounterOffset, pBytes + m_nCounterOffset, 2);
        return &m_last;
    }
    // Decoded aside, so that a rejected payload leaves the last record as it was.
    Heartbeat_t heartbeat;
    if (!TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat, pComplaints))
        return nullptr;
    // Reached only after a successful parse, so byte 0 exists and names a product with a layout.
    const auto [nSize, nCounterOffset] = HeartbeatLayout(ByteAt(payload, 0));
    m_nRecordSize = nSize;
    m_nCounterOffset = nCounterOffset;
    std::memcpy(m_record, pBytes, size_t(nSize));
    m_last = std::move(heartbeat);
    return &m_last;
}

} // namespace Zelt
} // namespace Orvo
