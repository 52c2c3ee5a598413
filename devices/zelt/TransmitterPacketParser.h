#pragma once

#include "devices/DevicePayload.h"
#include "devices/zelt/TransmitterDevicePayload.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace Orvo {
namespace Utils {
class LogRateLimiter;
}
namespace Zelt {

// Reads the frames heard from Zelt transmitters. Every operation is static; a rejected input logs a
// debug line and returns false, leaving the outputs as they were. A caller that reads what a peer
// sends passes its limiter (pComplaints), so that a flood of one fault logs one line a minute; without
// one every rejection logs.
class TransmitterPacketParser
{
public:
    using CommandId_e = TransmitterDevicePayload::CommandId_e;
    using SecuredHeader_t = TransmitterDevicePayload::Packet::Frame::SecuredHeader_t;
    using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;

    // The data of a gateway relay payload: a marker byte, the signed RSSI, the frame, two trailing
    // bytes. sourceId is the relay payload's source id, the id of the gateway that heard the frame.
    static bool ParseGatewayRelayPayload(const QString &sourceId, const QByteArray &data, QString &gatewayId,
                                         int8_t &rssi, QByteArray &frame, Utils::LogRateLimiter *pComplaints = nullptr);
    // The same for a relay payload as the gateway side hands it over (its source id and data); a null
    // payload is read as one without data.
    static bool ParseGatewayRelayPayload(const DevicePayload::Ptr_t &pPayload, QString &gatewayId, int8_t &rssi,
                                         QByteArray &frame, Utils::LogRateLimiter *pComplaints = nullptr);
    // A plain or secured frame. Frames of types 6 and 7 give command 0 and an empty payload and leave
    // transactionId, linkId and secured untouched.
    static bool ParseFramePacket(const QByteArray &frame, CommandId_e &command, uint16_t &transactionId,
                                 uint16_t &linkId, bool &secured, QByteArray &payload,
                                 Utils::LogRateLimiter *pComplaints = nullptr);
    static void UnscrambleLinkId(const SecuredHeader_t &header, uint16_t &transactionId, uint16_t &linkId);
    // A heartbeat payload in the layout of its product id (byte 0). False for an unsupported product
    // and for a payload shorter than its layout.
    static bool ParseHeartbeatPayload(const QByteArray &payload, Heartbeat_t &heartbeat,
                                      Utils::LogRateLimiter *pComplaints = nullptr);
};

// Reads the heartbeat payloads of one transmitter one after another, as ParseHeartbeatPayload does,
// with the same results and lines. A payload whose record is byte for byte the last record read but
// for the counter (as a transmitter sends while nothing else changes) gives the last record with the
// new counter, without being decoded again. Ownership and thread: a value that one device owns and
// uses on its thread. Failure: as ParseHeartbeatPayload; a rejected payload leaves the last record
// as it was.
class HeartbeatReader
{
public:
    using Heartbeat_t = TransmitterPacketParser::Heartbeat_t;

    bool Read(const QByteArray &payload, Heartbeat_t &heartbeat, Utils::LogRateLimiter *pComplaints = nullptr);
    // The same, without a copy: the record read, which the reader keeps until its next Read, or null
    // for a rejected payload. A record like the last one costs no look at the texts it holds.
    const Heartbeat_t *Read(const QByteArray &payload, Utils::LogRateLimiter *pComplaints = nullptr);

private:
    // The bytes of the last record read (m_nRecordSize of them; none before the first) and what they
    // gave.
    static constexpr qsizetype s_nRecordBytesMax = 96;
    char m_record[s_nRecordBytesMax] = {};
    qsizetype m_nRecordSize = 0;
    qsizetype m_nCounterOffset = 0;
    Heartbeat_t m_last;
};

} // namespace Zelt
} // namespace Orvo
