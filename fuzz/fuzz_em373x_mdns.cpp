// The mDNS answers of EM 3732 discovery: the record walk, the A, SRV and TXT records, and the
// receiver connector built from an answer.

#include "FuzzSupport.h"
#include "RezizeFuzzSupport.h"

#include "devices/em373x/ReceiverDevice.h"
#include "devices/em373x/ReceiverPacketParser.h"
#include "devices/UdpConnector.h"

#include <QHostAddress>

using namespace Orvo;
using namespace Orvo::Em373x;

namespace {

struct Answer_t
{
    bool fOk = false;
    QString sDeviceId, sModel, sMac, sIp;
    quint16 port = 0;

    bool operator==(const Answer_t &other) const
    {
        return fOk == other.fOk && sDeviceId == other.sDeviceId && sModel == other.sModel && sMac == other.sMac
               && sIp == other.sIp && port == other.port;
    }
};

Answer_t Parse(const QByteArray &answer)
{
    Answer_t parsed;
    parsed.fOk = ReceiverPacketParser::ParseMulticastResponsePacket(answer, parsed.sDeviceId, parsed.sModel,
                                                                    parsed.sMac, parsed.sIp, parsed.port);
    return parsed;
}

uint16_t Be16(const QByteArray &bytes, int offset)
{
    return uint16_t((uint8_t(bytes.at(offset)) << 8) | uint8_t(bytes.at(offset + 1)));
}

} // namespace

SONAVIK_FUZZ_TARGET(input, size)
{
    const Answer_t parsed = Parse(input);
    if (parsed.fOk) {
        FUZZ_CHECK(size >= 12);
        FUZZ_CHECK((Be16(input, 2) & 0x820F) == 0x8000);
        FUZZ_CHECK(Be16(input, 4) == 0 && Be16(input, 8) == 0);
        if (!parsed.sIp.isEmpty())
            FUZZ_CHECK(QHostAddress(parsed.sIp).protocol() == QAbstractSocket::IPv4Protocol);
        FUZZ_CHECK(parsed.sMac == ReceiverPacketParser::MacAddressFromDeviceId(parsed.sDeviceId));
        // The walk reads nothing past its records: bytes after the answer change nothing.
        FUZZ_CHECK(Parse(input + QByteArray("\0\0\x01\x02\x03", 5)) == parsed);
    }
    // Split read: an answer cut in two gives two datagrams that are parsed on their own and leave
    // nothing behind (the walk keeps no state between answers).
    const qsizetype at = qsizetype(qHash(input) % (size + 1));
    const Answer_t first = Parse(input.left(at));
    const Answer_t second = Parse(input.mid(at));
    FUZZ_CHECK(Parse(input) == parsed);
    FUZZ_CHECK(Parse(input.left(at)) == first && Parse(input.mid(at)) == second);

    // One record at a time, from a few positions.
    for (quint32 position : {quint32(0), quint32(12), quint32(13), quint32(size / 2)}) {
        ReceiverPacketParser::RecordType_e type = ReceiverPacketParser::RecordType_e::None;
        quint32 next = 0;
        const QByteArray data = ReceiverPacketParser::ParseMdnsAnswerData(input, position, type, next);
        FUZZ_CHECK(next <= size);
        FUZZ_CHECK(quint32(data.size()) <= size);
        if (next < size || !data.isEmpty())
            FUZZ_CHECK(next > position);
    }

    // The connector of a find exists exactly when the answer parses.
    const Connector::Ptr_t pFound(new Orvo::UdpConnector(QStringLiteral("10.213.0.2::5353")));
    const Connector::Ptr_t pConnector =
        Em373x::ReceiverDevice::BuildUdpConnectorFromScanner(pFound, ExternalDevicePayload::Ptr_t::create(input));
    if (!input.startsWith(ExternalDevicePayload::s_abOpeningTag))
        FUZZ_CHECK(bool(pConnector) == parsed.fOk);

    // Work linear in the input (the bounded-work check of the Rezize targets): the records repeated
    // to a long answer, under the most additional records a header can claim.
    if (!RezizeFuzz::ScaleRequested(input))
        return;
    QByteArray header = input.left(12).leftJustified(12, '\0');
    header[2] = char(0x84);
    header[3] = 0;
    header[4] = header[5] = header[8] = header[9] = 0;
    header[10] = header[11] = char(0xFF);
    const QByteArray records = input.size() > 12 ? input.mid(12) : QByteArray(1, '\0');
    RezizeFuzz::CheckBoundedWork(records, records.size(),
                                 [&header](const QByteArray &bytes) { Parse(header + bytes); });
}
