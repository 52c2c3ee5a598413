/*
 * Converts the packets of the receivers between byte arrays, packed wire records and host records,
 * and defines the constants of the protocol and of its mDNS discovery. Each wire record has one
 * field list that serves both directions: building a host record from a wire record decodes
 * through it, building a wire record from a host record encodes through it after zeroing the whole
 * record. Payloads read from bytes must match their record's size exactly, whereas the header is
 * read from the front of a longer datagram.
 */
#include "devices/em373x/DevicePayload.h"

#include "core/Utils.h"

#include <cstring>

namespace Orvo {
namespace Em373x {
namespace DevicePayload {

using namespace Wire;

namespace Packet {
namespace Frame {

Header_t::Header_t(const RawHeader_t &raw)
{
    DecodeFields(raw, *this);
}

bool Header_t::FromByteArray(const QByteArray &bytes, Header_t &header)
{
    // Goes to DecodeRecord directly and not through DecodeExact, because the payload follows the
    // header in the same datagram and the input is normally longer than the header.
    return DecodeRecord<RawHeader_t>(bytes, header, QStringLiteral("Invalid EM373x packet header size"));
}

RawHeader_t::RawHeader_t()
{
    // Clears the reserved bytes too, which no field list visits. Writing over the object like this
    // requires the record to stay plain bytes, without virtual functions or owning members.
    std::memset(this, 0, sizeof(*this));
}

RawHeader_t::RawHeader_t(const Header_t &header) : RawHeader_t()
{
    EncodeFields(header, *this);
}

} // namespace Frame

namespace Payload {

namespace {

// A record decoded from a payload of exactly its own size.
template <typename Raw, typename Record>
bool DecodeExact(const QByteArray &bytes, Record &record, const QString &failureText)
{
    // Longer input is refused as well: a configuration of 334 bytes fails here although its first
    // 333 could be decoded. The record is untouched on this path.
    if (static_cast<size_t>(bytes.size()) != sizeof(Raw)) {
        Utils::LogDebug({failureText, QString::number(bytes.size()), QString::number(sizeof(Raw))});
        return false;
    }
    return DecodeRecord<Raw>(bytes, record, failureText);
}

} // namespace

Config_t::Config_t(const RawConfig_t &raw)
{
    DecodeFields(raw, *this);
}

bool Config_t::FromByteArray(const QByteArray &bytes, Config_t &config)
{
    return DecodeExact<RawConfig_t>(bytes, config, QStringLiteral("Invalid EM373x configuration payload size"));
}

RawConfig_t::RawConfig_t()
{
    std::memset(this, 0, sizeof(*this));
}

RawConfig_t::RawConfig_t(const Config_t &config) : RawConfig_t()
{
    EncodeFields(config, *this);
}

void RawConfig_t::LabelField(const Encoder &, const Config_t &host, RawConfig_t &raw)
{
    // Must come before the copy below, which takes six bytes whatever the text holds; a label of
    // four characters would be read past its end.
    if (host.label.size() != Config_t::nLabelLength) {
        // A default record has an empty label and a clear flag, so it takes this branch without a
        // warning.
        if (host.fieldValid[Config_t::LabelValid])
            Utils::LogWarning({QStringLiteral("Invalid label string length"), QString::number(host.label.size())});
        std::memset(raw.label, 0, sizeof(raw.label));
        raw.labelValid = 0;
        return;
    }
    const QByteArray latin1 = host.label.toLatin1();
    std::memcpy(raw.label, latin1.constData(), sizeof(raw.label));
    // The text is written even when the flag is clear, so the flag alone tells whether the label
    // counts.
    raw.labelValid = host.fieldValid[Config_t::LabelValid] ? 1 : 0;
}

void RawConfig_t::LabelField(const Decoder &, Config_t &host, const RawConfig_t &raw)
{
    // The wire label has no terminator, hence the explicit length. Zero bytes are kept: six of
    // them give a string of six null characters, not an empty one, and it passes the length test
    // when encoded again.
    host.label = QString::fromLatin1(reinterpret_cast<const char *>(raw.label), Config_t::nLabelLength);
    host.fieldValid[Config_t::LabelValid] = raw.labelValid != 0;
}

StreamConfig_t::StreamConfig_t(const QVariant &meterRate, const QVariant &streamParameter)
    : meterRate(ToU16(meterRate)), streamParameter(ToU16(streamParameter))
{}

StreamConfig_t::StreamConfig_t(const RawStreamConfig_t &raw)
{
    DecodeFields(raw, *this);
}

RawStreamConfig_t::RawStreamConfig_t()
{
    std::memset(this, 0, sizeof(*this));
}

RawStreamConfig_t::RawStreamConfig_t(const StreamConfig_t &config) : RawStreamConfig_t()
{
    EncodeFields(config, *this);
    // These bytes are not in the field list, so they have to be set here, after the delegated
    // constructor has zeroed the record.
    fixed1 = 1;
    fixed2 = 1;
    fixed3 = 1;
}

Stream_t::Stream_t(const RawStream_t &raw)
{
    DecodeFields(raw, *this);
}

bool Stream_t::FromByteArray(const QByteArray &bytes, Stream_t &stream)
{
    return DecodeExact<RawStream_t>(bytes, stream, QStringLiteral("Invalid EM373x stream payload size"));
}

RawStream_t::RawStream_t()
{
    std::memset(this, 0, sizeof(*this));
}

RawStream_t::RawStream_t(const Stream_t &stream) : RawStream_t()
{
    EncodeFields(stream, *this);
}

FreqBanks_t::FreqBanks_t(const RawFreqBanks_t &raw)
{
    DecodeFields(raw, *this);
}

bool FreqBanks_t::FromByteArray(const QByteArray &bytes, FreqBanks_t &banks)
{
    return DecodeExact<RawFreqBanks_t>(bytes, banks, QStringLiteral("Invalid EM373x frequency bank payload size"));
}

RawFreqBanks_t::RawFreqBanks_t()
{
    std::memset(this, 0, sizeof(*this));
}

RawFreqBanks_t::RawFreqBanks_t(const FreqBanks_t &banks) : RawFreqBanks_t()
{
    EncodeFields(banks, *this);
}

// The order matters, since positions are what the wire refers to: a squelch byte of 11 means index
// 9, which is the value 15.
const QList<int> Constants_t::SquelchAvailableList{0, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
const QByteArray Constants_t::abFlashCommandPayload = QByteArray::fromHex("030000000000000000000001");
const QString Constants_t::sDeviceIdBase = QStringLiteral("EM373-");
const QString Constants_t::sServiceCommandVersionText = QStringLiteral("[servicecommand]version\r\n");
// The single capture group is the version: "Device: 1.2.3" yields "1.2.3", while a version of two
// numbers does not match.
const QString Constants_t::sServiceReplyVersionPattern = QStringLiteral("Device: (\\d+\\.\\d+\\.\\d+)");

} // namespace Payload
} // namespace Packet

const QString UdpConstants_t::sDiscoveryIp = QStringLiteral("224.0.0.251");
const QString UdpConstants_t::sListenMulticastIp = QStringLiteral("224.0.0.251");
const QString UdpConstants_t::sMulticastGroup;

// clang-format off
const uint8_t UdpConstants_t::abListenMulticastExpectedPacketHeader[48] = {
    0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03,
    0x07, '_', 'e', 'm', '3', '7', '3', 'x',
    0x04, '_', 's', 'u', 'b',
    0x0B, '_', 's', 'e', 'n', 'n', 'h', 'e', 'i', 's', 'e', 'r',
    0x04, '_', 'u', 'd', 'p',
    0x05, 'l', 'o', 'c', 'a', 'l',
};
// clang-format on

const QByteArray UdpConstants_t::ListenMulticastExpectedPacketHeader(
    reinterpret_cast<const char *>(UdpConstants_t::abListenMulticastExpectedPacketHeader),
    sizeof(UdpConstants_t::abListenMulticastExpectedPacketHeader));

namespace Mdns {

// Skips the 12-byte DNS header and takes the remaining 36 of the 48 bytes, the name labels. The
// table ends without the zero byte that closes a DNS name, so it is added, giving 37 bytes.
const QByteArray abServiceName =
    QByteArray(reinterpret_cast<const char *>(UdpConstants_t::abListenMulticastExpectedPacketHeader) + 12, 36)
    + QByteArray(1, '\0');

} // namespace Mdns

} // namespace DevicePayload
} // namespace Em373x
} // namespace Orvo
