#pragma once

#include "devices/em373x/DevicePayload.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace Orvo {
namespace Em373x {

// Reads what EM 3732 receivers send: the mDNS answers of discovery and the packet frame of their
// UDP packets. Input is untrusted: every field is checked to lie inside the bytes before it is
// read, and a malformed input is refused (false or an empty result), never read past its end. The
// work is linear in the input. Callable from any thread; the only state is the rate limit of the
// line that tells of a truncated TXT string (one a minute, Utils::LogRateLimiter, under its lock).
class ReceiverPacketParser
{
public:
    using RecordType_e = DevicePayload::Mdns::Response::RecordType_e;

    // Checks an mDNS answer (a response, not truncated, no error, no question and no authority
    // record), walks its answer and additional records and takes from the additional ones: the
    // address of an A record (dotted) into ip, the port of an SRV record into port and, from the
    // strings of a TXT record, the identifier ("ID=") into deviceId, with macAddress made of it, and
    // the model ("Model=") into model. Fields not found keep the value passed in. Record names are
    // not decompressed: a name runs to the first zero byte after the record's first byte. False when
    // a record does not fit in the answer.
    static bool ParseMulticastResponsePacket(const QByteArray &answer, QString &deviceId, QString &model,
                                             QString &macAddress, QString &ip, quint16 &port);
    // The text after the first "ID=" / "Model=" of a TXT string; empty when there is none.
    static QString ParseDeviceId(const QString &text);
    static QString ParseDeviceModel(const QString &text);
    // The identifier with ":" inserted at positions 10, 8, 6, 4 and 2, each only where more text
    // follows it: twelve characters give six pairs joined by colons, "abcdef" gives "ab:cd:ef", and
    // past the twelfth character nothing more is split.
    static QString MacAddressFromDeviceId(const QString &deviceId);
    // The data of the record whose name starts the search at position: its type, the start of the
    // next record in next. An empty array (type None, next the answer's size) when no record fits.
    static QByteArray ParseMdnsAnswerData(const QByteArray &answer, quint32 position, RecordType_e &type,
                                          quint32 &next);

    // The header of a receiver packet and the payload after it; false for a packet shorter than
    // the header (payload and header are then left alone).
    static bool ParsePacketFrame(const QByteArray &packet, DevicePayload::Packet::Frame::Header_t &header,
                                 QByteArray &payload);
    // The version number ("1.2.3") in the first 80 bytes of a service command reply; empty when
    // there is none.
    static QString ParseServiceCommandVersion(const QByteArray &payload);
};

} // namespace Em373x
} // namespace Orvo
