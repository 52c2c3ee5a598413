/*
 * Turns typed requests into the byte strings sent to the receiver. Channel requests run one path:
 * the channel text picks a packet identifier from a table, the structure or constant becomes
 * payload bytes, and BuildPacket puts the header in front. The frequency and user bank builders
 * fill a configuration and hand it to BuildConfigSetPacket. The version query and the discovery
 * query bypass BuildPacket and lay out their bytes by hand. No state is shared beyond constant
 * lookup tables.
 */
#include "devices/em373x/ReceiverPacketBuilder.h"

#include "core/Utils.h"

#include <QHash>

namespace Orvo {
namespace Em373x {

using namespace DevicePayload;
using namespace DevicePayload::Packet;
using namespace DevicePayload::Packet::Payload;

namespace {

using IdTable_t = QHash<QString, uint32_t>;

// Matches the channel text exactly, so "01" or "1 " counts as unknown. Callers don't check for the
// 0 that a miss returns.
uint32_t LookUp(const IdTable_t &table, const QString &channel)
{
    const auto it = table.constFind(channel);
    if (it != table.constEnd())
        return it.value();
    Utils::LogWarning({QStringLiteral("Invalid channel ID"), channel});
    return 0;
}

QByteArray ConfigBytes(const Config_t &config)
{
    return Wire::RawToBytes(RawConfig_t(config));
}

} // namespace

uint32_t ReceiverPacketBuilder::GetConfigRequestPacketId(const QString &channel)
{
    // Built on the first call and only read afterwards; C++ guarantees that concurrent first calls
    // initialise it once, which keeps the lookup callable from any thread.
    static const IdTable_t table{{QStringLiteral("1"), ConfigRequestChannel1},
                                 {QStringLiteral("2"), ConfigRequestChannel2}};
    return LookUp(table, channel);
}

uint32_t ReceiverPacketBuilder::GetStreamRequestPacketId(const QString &channel)
{
    static const IdTable_t table{{QStringLiteral("1"), StreamRequestChannel1},
                                 {QStringLiteral("2"), StreamRequestChannel2}};
    return LookUp(table, channel);
}

uint32_t ReceiverPacketBuilder::GetFlashCommandPacketId(const QString &channel)
{
    static const IdTable_t table{{QStringLiteral("1"), FlashCommandChannel1},
                                 {QStringLiteral("2"), FlashCommandChannel2}};
    return LookUp(table, channel);
}

uint32_t ReceiverPacketBuilder::GetFrequencyBankRequestPacketId(const QString &channel)
{
    static const IdTable_t table{{QStringLiteral("1"), FrequencyBankRequestChannel1},
                                 {QStringLiteral("2"), FrequencyBankRequestChannel2}};
    return LookUp(table, channel);
}

// Sets just the two identifiers; the other header fields, packetLength included, keep the defaults
// of Header_t. The channel is not passed on separately: it reaches the receiver through packetId.
QByteArray ReceiverPacketBuilder::BuildPacket(uint32_t packetId, uint32_t requesterId, const QByteArray &payload)
{
    Frame::Header_t header;
    header.packetId = packetId;
    header.requesterId = requesterId;
    return Wire::RawToBytes(Frame::RawHeader_t(header)) + payload;
}

QByteArray ReceiverPacketBuilder::BuildConfigQueryPacket(uint32_t requesterId, const QString &channel)
{
    Config_t config;
    config.requestKind = Constants_t::ucConfigQuery;
    return BuildPacket(GetConfigRequestPacketId(channel), requesterId, ConfigBytes(config));
}

QByteArray ReceiverPacketBuilder::BuildConfigPacket(const Header_t *header, const Config_t *config)
{
    // Stand in for a null argument. A header given by the caller goes out as it is, with no
    // channel lookup.
    const Header_t defaultHeader;
    const Config_t defaultConfig;
    return Wire::RawToBytes(Frame::RawHeader_t(header ? *header : defaultHeader))
           + ConfigBytes(config ? *config : defaultConfig);
}

QByteArray ReceiverPacketBuilder::BuildConfigSetPacket(uint32_t requesterId, const QString &channel,
                                                       const Config_t *config)
{
    const Config_t defaultConfig;
    return BuildPacket(GetConfigRequestPacketId(channel), requesterId, ConfigBytes(config ? *config : defaultConfig));
}

QByteArray ReceiverPacketBuilder::BuildStreamConfigSetPacket(uint32_t requesterId, const QString &channel,
                                                             const StreamConfig_t *config)
{
    const StreamConfig_t defaultConfig;
    return BuildPacket(GetStreamRequestPacketId(channel), requesterId,
                       Wire::RawToBytes(RawStreamConfig_t(config ? *config : defaultConfig)));
}

QByteArray ReceiverPacketBuilder::BuildFlashCommandPacket(uint32_t requesterId, const QString &channel)
{
    return BuildPacket(GetFlashCommandPacketId(channel), requesterId, Constants_t::abFlashCommandPayload);
}

QByteArray ReceiverPacketBuilder::BuildSetUserFreqBankPacket(uint32_t requesterId, const QString &channel,
                                                             const QByteArray &bank)
{
    // Checked before the loop, which reads at fixed offsets. The empty result is what
    // ReceiverDevice::WritePacket refuses to write.
    if (bank.size() != Constants_t::nUserFreqBankLength) {
        Utils::LogWarning({QStringLiteral("Invalid User Frequency Bank array size"), QString::number(bank.size())});
        return QByteArray();
    }
    Config_t config;
    // Packs four bytes into each word, lowest byte first: bytes 01 02 00 00 at offset 4 make word
    // 1 equal 0x00000201.
    for (int i = 0; i < Config_t::nUserFreqBankWords; ++i)
        config.userFreqBank[i] = Wire::Le32At(bank, i * 4);
    // Without this flag the bank would be sent but not marked for use; the flags left at their
    // defaults keep the other fields from being applied.
    config.userFreqBankValid = true;
    return BuildConfigSetPacket(requesterId, channel, &config);
}

QByteArray ReceiverPacketBuilder::BuildSetFrequencyPacket(uint32_t requesterId, const QString &channel,
                                                          uint32_t frequency, uint8_t selector1, uint8_t selector2)
{
    Config_t config;
    config.frequency = frequency;
    config.frequencySelector1 = selector1;
    config.frequencySelector2 = selector2;
    // The frequency and each selector have a flag of their own, so all three must be set for the
    // values to take effect together.
    config.frequencyValid = true;
    config.fieldValid[Config_t::FrequencySelector2Valid] = true;
    config.fieldValid[Config_t::FrequencySelector1Valid] = true;
    return BuildConfigSetPacket(requesterId, channel, &config);
}

QByteArray ReceiverPacketBuilder::BuildServiceCommandVersionQueryPacket()
{
    Frame::Header_t header;
    header.packetId = ServiceCommandQuery;
    // Taken from constants, not from the bytes appended below, so a change to the payload layout
    // must be matched in nServiceCommandPayloadLength.
    header.packetLength = static_cast<uint16_t>(Frame::nHeaderLength + Constants_t::nServiceCommandPayloadLength);

    QByteArray payload;
    payload.reserve(Constants_t::nServiceCommandPayloadLength);
    Wire::AppendLe16(payload, 0);
    // The length of the text alone, without the zero padding that follows it.
    Wire::AppendLe16(payload, static_cast<uint16_t>(Constants_t::sServiceCommandVersionText.size()));
    // Zeroed first, so that bytes the conversion leaves untouched go out as padding and the
    // payload has the same size whatever the text.
    QByteArray text(Constants_t::nServiceCommandTextLength, '\0');
    Utils::ConvertAndFill(Constants_t::sServiceCommandVersionText, reinterpret_cast<uint8_t *>(text.data()),
                          static_cast<uint32_t>(text.size()));
    payload += text;
    // Three bytes of value 1, not the digit "1".
    payload += QByteArray(3, '\x01');
    return Wire::RawToBytes(Frame::RawHeader_t(header)) + payload;
}

QByteArray ReceiverPacketBuilder::BuildMulticastQueryPacket()
{
    QByteArray query;
    Wire::AppendBe16(query, 0); // identifier
    Wire::AppendBe16(query, 0); // flags: a standard query
    Wire::AppendBe16(query, 1); // one question
    // The answer, authority and additional record counts, all zero in a question.
    Wire::AppendBe16(query, 0);
    Wire::AppendBe16(query, 0);
    Wire::AppendBe16(query, 0);
    // Must already end in its zero byte, since the type follows directly: 12 header bytes, 37 of
    // name and 4 of type and class make 53.
    query += Mdns::abServiceName;
    Wire::AppendBe16(query, Mdns::Response::Ptr);
    Wire::AppendBe16(query, 1); // class IN, unicast-response bit clear
    return query;
}

} // namespace Em373x
} // namespace Orvo
