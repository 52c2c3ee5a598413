/*
 * Converts MAC texts to six-byte fields and back, and builds and takes apart packets that end in a
 * 16-bit check word. Both builders join header and payload, then append the word in crcOrder, the
 * order IsIntact reads it in. Payload cuts by length alone, so a caller that needs a verified
 * packet calls IsIntact first.
 */
#include "devices/WireCodec.h"

namespace Orvo {
namespace Wire {

void MacToBytes(const QString &text, uint8_t (&field)[6])
{
    const QByteArray bytes = Utils::MacAddressFromString(text);
    // The conversion answers a malformed text with six zero bytes; never trust a size blindly.
    if (bytes.size() != 6) {
        std::memset(field, 0, sizeof(field));
        return;
    }
    std::memcpy(field, bytes.constData(), sizeof(field));
}

QString MacFromBytes(const uint8_t (&field)[6])
{
    return Utils::MacAddressFromBytes(QByteArray(reinterpret_cast<const char *>(field), sizeof(field)));
}

namespace {

void AppendCheckWord(QByteArray &packet, uint16_t value, ByteOrder order)
{
    if (order == ByteOrder::Big)
        AppendBe16(packet, value);
    else
        AppendLe16(packet, value);
}

QByteArray HeaderAndPayload(QByteArrayView header, QByteArrayView payload)
{
    QByteArray packet;
    packet.reserve(header.size() + payload.size() + CrcFraming::nCrcLength);
    packet.append(header);
    packet.append(payload);
    return packet;
}

} // namespace

QByteArray CrcFraming::Frame(QByteArrayView header, QByteArrayView payload) const
{
    QByteArray packet = HeaderAndPayload(header, payload);
    // The CRC is computed before the append starts, so it covers header and payload but not
    // itself.
    AppendCheckWord(packet, Utils::Crc16(packet), crcOrder);
    return packet;
}

QByteArray CrcFraming::FrameWithoutCrc(QByteArrayView header, QByteArrayView payload) const
{
    QByteArray packet = HeaderAndPayload(header, payload);
    // Without noCrc the zero word gets no exemption in IsIntact and passes only when the CRC
    // itself is 0.
    AppendCheckWord(packet, noCrc.value_or(0), crcOrder);
    return packet;
}

bool CrcFraming::IsIntact(QByteArrayView packet) const
{
    if (packet.size() < FramingLength())
        return false;
    const qsizetype checked = packet.size() - nCrcLength;
    const uint16_t stored = crcOrder == ByteOrder::Big ? Be16At(packet, checked) : Le16At(packet, checked);
    if (noCrc && stored == *noCrc)
        return true;
    return Utils::Crc16(packet.first(checked)) == stored;
}

QByteArray CrcFraming::Payload(QByteArrayView packet) const
{
    if (packet.size() < FramingLength())
        return QByteArray();
    // With headerLength 8, a 15-byte packet gives 15 - 10 = 5 bytes from index 8.
    return packet.sliced(headerLength, packet.size() - FramingLength()).toByteArray();
}

} // namespace Wire
} // namespace Orvo
