#include "devices/em373x/ReceiverPacketParser.h"

#include "core/LogRateLimiter.h"
#include "core/Utils.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace Orvo {
namespace Em373x {

using namespace DevicePayload;
using RecordType_e = Mdns::Response::RecordType_e;

namespace {

constexpr qsizetype nDnsHeaderLength = 12;
// Response bit, truncation bit and response code; only the response bit may be set.
constexpr uint16_t wFlagsCheckMask = 0x820F;
constexpr uint16_t wFlagsExpected = 0x8000;
// After the name: type (2), class (2), time to live (4), data length (2).
constexpr qsizetype nRecordFixedLength = 10;
// The first record's name starts right after the header; the walk searches from its second byte.
constexpr qsizetype nFirstWalkPosition = nDnsHeaderLength + 1;

struct Record_t
{
    RecordType_e type = RecordType_e::None;
    qsizetype dataStart = 0;
    qsizetype dataLength = 0;
    // One past the record's last byte.
    qsizetype end = 0;
};

// The record whose name ends at the first zero byte at or after searchFrom, when its fixed fields
// and its data lie inside the answer.
bool WalkRecord(const QByteArray &answer, qsizetype searchFrom, Record_t &record)
{
    if (searchFrom < 0 || searchFrom >= answer.size())
        return false;
    const qsizetype zero = answer.indexOf('\0', searchFrom);
    if (zero < 0 || zero + 1 + nRecordFixedLength > answer.size())
        return false;
    const qsizetype dataLength = Wire::Be16At(answer, zero + 9);
    const qsizetype dataStart = zero + 1 + nRecordFixedLength;
    if (dataStart + dataLength > answer.size())
        return false;
    record.type = static_cast<RecordType_e>(Wire::Be16At(answer, zero + 1));
    record.dataStart = dataStart;
    record.dataLength = dataLength;
    record.end = dataStart + dataLength;
    return true;
}

// Every host on the network may send mDNS answers, as fast as it likes: a flood of malformed ones
// gets one line a minute, which says how many were not logged.
Utils::LogRateLimiter &MalformedAnswerLog()
{
    static Utils::LogRateLimiter limiter;
    return limiter;
}

// The strings of a TXT record: each a length octet and that many bytes. A string that claims more
// bytes than the record holds ends the walk unread.
void ReadTxtStrings(const QByteArray &answer, const Record_t &record, QString &deviceId, QString &model,
                    QString &macAddress)
{
    qsizetype position = record.dataStart;
    while (position < record.end) {
        const qsizetype length = Wire::ByteAt(answer, position);
        ++position;
        if (position + length > record.end) {
            MalformedAnswerLog().LogDebug({QStringLiteral("Truncated EM373x mDNS TXT string"), QString::number(length),
                                           QString::number(record.end - position)});
            return;
        }
        const QByteArray bytes = answer.mid(position, length);
        position += length;
        // Only a string holding the key can match; the others cost no regular expression.
        if (bytes.contains("ID=")) {
            const QString id = ReceiverPacketParser::ParseDeviceId(QString::fromUtf8(bytes));
            if (!id.isEmpty()) {
                deviceId = id;
                macAddress = ReceiverPacketParser::MacAddressFromDeviceId(id);
            }
        }
        if (bytes.contains("Model=")) {
            const QString found = ReceiverPacketParser::ParseDeviceModel(QString::fromUtf8(bytes));
            if (!found.isEmpty())
                model = found;
        }
    }
}

// The expressions are compiled once per thread: a hostile answer may hold thousands of strings.
QString SingleCapture(const QString &text, const QRegularExpression &expression)
{
    const QStringList captures = Utils::QMatch(text, expression);
    return captures.size() == 1 ? captures.first() : QString();
}

} // namespace

bool ReceiverPacketParser::ParseMulticastResponsePacket(const QByteArray &answer, QString &deviceId, QString &model,
                                                        QString &macAddress, QString &ip, quint16 &port)
{
    if (answer.size() < nDnsHeaderLength)
        return false;
    if ((Wire::Be16At(answer, 2) & wFlagsCheckMask) != wFlagsExpected)
        return false;
    const uint16_t questions = Wire::Be16At(answer, 4);
    const uint16_t answers = Wire::Be16At(answer, 6);
    const uint16_t authorities = Wire::Be16At(answer, 8);
    const uint16_t additionals = Wire::Be16At(answer, 10);
    if (questions != 0 || authorities != 0)
        return false;

    qsizetype position = nFirstWalkPosition;
    Record_t record;
    for (uint16_t i = 0; i < answers; ++i) {
        if (!WalkRecord(answer, position, record))
            return false;
        position = record.end + 1;
    }
    for (uint16_t i = 0; i < additionals; ++i) {
        if (!WalkRecord(answer, position, record))
            return false;
        position = record.end + 1;
        switch (record.type) {
        case RecordType_e::A:
            if (record.dataLength >= 4)
                ip = QHostAddress(Wire::Be32At(answer, record.dataStart)).toString();
            break;
        case RecordType_e::Srv:
            if (record.dataLength >= 6)
                port = Wire::Be16At(answer, record.dataStart + 4);
            break;
        case RecordType_e::Txt: ReadTxtStrings(answer, record, deviceId, model, macAddress); break;
        default: break;
        }
    }
    return true;
}

QString ReceiverPacketParser::ParseDeviceId(const QString &text)
{
    thread_local const QRegularExpression expression(QStringLiteral("ID=(.+)"),
                                                     QRegularExpression::DotMatchesEverythingOption);
    return SingleCapture(text, expression);
}

QString ReceiverPacketParser::ParseDeviceModel(const QString &text)
{
    thread_local const QRegularExpression expression(QStringLiteral("Model=(.+)"),
                                                     QRegularExpression::DotMatchesEverythingOption);
    return SingleCapture(text, expression);
}

QString ReceiverPacketParser::MacAddressFromDeviceId(const QString &deviceId)
{
    QString macAddress = deviceId;
    for (qsizetype position = 10; position >= 2; position -= 2) {
        if (position < macAddress.size())
            macAddress.insert(position, QLatin1Char(':'));
    }
    return macAddress;
}

QByteArray ReceiverPacketParser::ParseMdnsAnswerData(const QByteArray &answer, quint32 position, RecordType_e &type,
                                                     quint32 &next)
{
    Record_t record;
    if (!WalkRecord(answer, static_cast<qsizetype>(position), record)) {
        type = RecordType_e::None;
        next = static_cast<quint32>(answer.size());
        return QByteArray();
    }
    type = record.type;
    next = static_cast<quint32>(record.end);
    return answer.mid(record.dataStart, record.dataLength);
}

bool ReceiverPacketParser::ParsePacketFrame(const QByteArray &packet, Packet::Frame::Header_t &header,
                                            QByteArray &payload)
{
    if (packet.size() < Packet::Frame::nHeaderLength)
        return false;
    if (!Packet::Frame::Header_t::FromByteArray(packet, header))
        return false;
    payload = packet.mid(Packet::Frame::nHeaderLength);
    return true;
}

QString ReceiverPacketParser::ParseServiceCommandVersion(const QByteArray &payload)
{
    const QString text = QString::fromLatin1(payload.left(Packet::Payload::Constants_t::nServiceReplyExaminedLength));
    thread_local const QRegularExpression expression(Packet::Payload::Constants_t::sServiceReplyVersionPattern,
                                                     QRegularExpression::DotMatchesEverythingOption);
    const QStringList captures = Utils::QMatch(text, expression);
    return captures.isEmpty() ? QString() : captures.first();
}

} // namespace Em373x
} // namespace Orvo
