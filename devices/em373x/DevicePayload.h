#pragma once

#include "devices/WireCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace Orvo {
namespace Em373x {

// Constants and records of the binary UDP protocol of the EM 3732 receivers and of their mDNS
// discovery.
//
// Every receiver packet is one datagram: a 31-byte header, then a payload whose layout follows from
// the packet identifier. The wire records (the Raw... types) follow the record idiom of
// devices/WireCodec.h: byte-aligned fields in wire order, every integer wider than one byte
// little-endian, one field list (Fields) for both directions. Host records hold the same values as
// host numbers, booleans and QString. Stateless; usable from any thread.
namespace DevicePayload {

// Booleans of the wire records: one byte, non-zero is true; written as 0 or 1.
inline void BoolField(const Wire::Encoder &, bool host, uint8_t &wire)
{
    wire = host ? 1 : 0;
}
inline void BoolField(const Wire::Decoder &, bool &host, uint8_t wire)
{
    host = wire != 0;
}

namespace Packet {

// Packet identifiers (the first header word). The per-channel ones are looked up by channel with
// ReceiverPacketBuilder.
enum PacketId_e : uint32_t
{
    ConfigRequestChannel1 = 0x06120601,
    ConfigRequestChannel2 = 0x06120606,
    ConfigReportChannel1 = 0x06120602,
    ConfigReportChannel2 = 0x06120607,
    StreamRequestChannel1 = 0x07010701,
    StreamRequestChannel2 = 0x06121001,
    StreamReportChannel1 = 0x06120605,
    StreamReportChannel2 = 0x06120610,
    FlashCommandChannel1 = 0xCD6514B9,
    FlashCommandChannel2 = 0xCD6514CA,
    FrequencyBankRequestChannel1 = 0x06120603,
    FrequencyBankRequestChannel2 = 0x06120608,
    ServiceCommandQuery = 0xCA1E3A87,
    ServiceCommandReply = 0xCA1E3774,
};

namespace Frame {

struct RawHeader_t;

// The header of every packet.
struct Header_t
{
    uint32_t packetId = 0;
    // The total length in the service command query; 0 in every other request.
    uint16_t packetLength = 0;
    uint32_t requesterId = 0;
    // Carried, never set by the system nor read.
    bool headerFlag = false;
    uint32_t headerWord = 0;

    Header_t() = default;
    explicit Header_t(const RawHeader_t &raw);

    // Decodes the first 31 bytes; false (and a debug line) when there are fewer.
    static bool FromByteArray(const QByteArray &bytes, Header_t &header);
};

struct RawHeader_t
{
    Wire::Le32 packetId;
    Wire::Le16 packetLength;
    uint8_t reserved1[10];
    Wire::Le32 requesterId;
    uint8_t reserved2[6];
    uint8_t headerFlag;
    Wire::Le32 headerWord;

    RawHeader_t();
    explicit RawHeader_t(const Header_t &header);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        codec.Field(host.packetId, raw.packetId);
        codec.Field(host.packetLength, raw.packetLength);
        codec.Field(host.requesterId, raw.requesterId);
        BoolField(codec, host.headerFlag, raw.headerFlag);
        codec.Field(host.headerWord, raw.headerWord);
    }
};
static_assert(sizeof(RawHeader_t) == 31 && alignof(RawHeader_t) == 1, "the header is 31 unaligned bytes");

constexpr qsizetype nHeaderLength = sizeof(RawHeader_t);

} // namespace Frame

namespace Payload {

struct RawConfig_t;
struct RawStreamConfig_t;
struct RawStream_t;
struct RawFreqBanks_t;

// The configuration of one channel: queried (requestKind 1), reported and set. Each setting holds
// its wire value (the audio gain plus 10, the squelch index plus 2). A set applies only the parts
// whose valid flag is set.
struct Config_t
{
    static constexpr int nUserFreqBankWords = 60;
    static constexpr int nLabelLength = 6;
    // fieldValid: the label, then one flag per setting in the order of the settings below.
    enum FieldValid_e
    {
        LabelValid = 0,
        FrequencySelector2Valid,
        FrequencySelector1Valid,
        ReservedSettingValid,
        CommandModeValid,
        LockModeValid,
        AudioGainValid,
        SquelchIndexValid,
        BoosterFeedValid,
        ClockIndexValid,
        nFieldValidFlags
    };

    uint32_t frequency = 0;
    uint32_t userFreqBank[nUserFreqBankWords] = {};
    // Exactly six Latin-1 characters on the wire; any other length is not written.
    QString label;
    uint8_t frequencySelector2 = 0;
    uint8_t frequencySelector1 = 0;
    uint8_t reservedSetting = 0;
    uint8_t commandMode = 0;
    uint8_t lockMode = 0;
    uint8_t audioGain = 0;
    uint8_t squelchIndex = 0;
    uint8_t boosterFeed = 0;
    uint8_t clockIndex = 0;
    uint8_t requestKind = 0;
    bool reservedFlag1 = false;
    bool reservedFlag2 = false;
    bool frequencyValid = false;
    bool userFreqBankValid = false;
    bool fieldValid[nFieldValidFlags] = {};

    Config_t() = default;
    explicit Config_t(const RawConfig_t &raw);

    // Decodes a payload of exactly 333 bytes; false (and a debug line) otherwise.
    static bool FromByteArray(const QByteArray &bytes, Config_t &config);
};

struct RawConfig_t
{
    Wire::Le32 frequency;
    Wire::Le32 userFreqBank[Config_t::nUserFreqBankWords];
    uint8_t reserved1[53];
    uint8_t label[Config_t::nLabelLength];
    uint8_t frequencySelector2;
    uint8_t frequencySelector1;
    uint8_t reservedSetting;
    uint8_t commandMode;
    uint8_t lockMode;
    uint8_t audioGain;
    uint8_t squelchIndex;
    uint8_t boosterFeed;
    uint8_t clockIndex;
    uint8_t reserved2[3];
    uint8_t requestKind;
    uint8_t reserved3;
    uint8_t reservedFlag1;
    uint8_t reservedFlag2;
    uint8_t frequencyValid;
    uint8_t userFreqBankValid;
    uint8_t reserved4[2];
    uint8_t labelValid;
    uint8_t settingValid[Config_t::nFieldValidFlags - 1];

    RawConfig_t();
    // A label that is not six characters leaves its bytes and its valid flag zero; when the flag
    // was set, the warning "Invalid label string length" is logged.
    explicit RawConfig_t(const Config_t &config);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        codec.Field(host.frequency, raw.frequency);
        for (int i = 0; i < Config_t::nUserFreqBankWords; ++i)
            codec.Field(host.userFreqBank[i], raw.userFreqBank[i]);
        LabelField(codec, host, raw);
        codec.Field(host.frequencySelector2, raw.frequencySelector2);
        codec.Field(host.frequencySelector1, raw.frequencySelector1);
        codec.Field(host.reservedSetting, raw.reservedSetting);
        codec.Field(host.commandMode, raw.commandMode);
        codec.Field(host.lockMode, raw.lockMode);
        codec.Field(host.audioGain, raw.audioGain);
        codec.Field(host.squelchIndex, raw.squelchIndex);
        codec.Field(host.boosterFeed, raw.boosterFeed);
        codec.Field(host.clockIndex, raw.clockIndex);
        codec.Field(host.requestKind, raw.requestKind);
        BoolField(codec, host.reservedFlag1, raw.reservedFlag1);
        BoolField(codec, host.reservedFlag2, raw.reservedFlag2);
        BoolField(codec, host.frequencyValid, raw.frequencyValid);
        BoolField(codec, host.userFreqBankValid, raw.userFreqBankValid);
        for (int i = 1; i < Config_t::nFieldValidFlags; ++i)
            BoolField(codec, host.fieldValid[i], raw.settingValid[i - 1]);
    }

private:
    // The label with its valid flag: read as the six characters as they stand; written only when
    // it has exactly six characters.
    static void LabelField(const Wire::Encoder &codec, const Config_t &host, RawConfig_t &raw);
    static void LabelField(const Wire::Decoder &codec, Config_t &host, const RawConfig_t &raw);
};
static_assert(sizeof(RawConfig_t) == 333 && alignof(RawConfig_t) == 1, "the configuration payload is 333 bytes");

// The metering stream of one channel: how often the receiver sends its stream report.
struct StreamConfig_t
{
    uint16_t meterRate = 0;
    uint16_t streamParameter = 0;

    StreamConfig_t() = default;
    // Each value as an unsigned integer cut to 16 bits.
    StreamConfig_t(const QVariant &meterRate, const QVariant &streamParameter);
    // Takes the meter rate only.
    explicit StreamConfig_t(const RawStreamConfig_t &raw);
};

struct RawStreamConfig_t
{
    Wire::Le16 meterRate;
    Wire::Le16 streamParameter;
    uint8_t fixed1;
    uint8_t reserved[6];
    uint8_t fixed2;
    uint8_t fixed3;

    RawStreamConfig_t();
    // The three fixed bytes are 1.
    explicit RawStreamConfig_t(const StreamConfig_t &config);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        codec.Field(host.meterRate, raw.meterRate);
        codec.FieldWrittenOnly(host.streamParameter, raw.streamParameter);
    }
};
static_assert(sizeof(RawStreamConfig_t) == 13 && alignof(RawStreamConfig_t) == 1, "stream configuration: 13 bytes");

// The metering report of one channel.
struct Stream_t
{
    uint32_t frequencyMin = 0;
    uint32_t frequencyMax = 0;
    uint8_t audioMute = 0;
    // Non-zero: antenna "A"; zero: antenna "B".
    uint8_t antennaDiversity = 0;
    uint16_t rssiA = 0;
    uint16_t rssiB = 0;
    uint16_t audioLevelRms = 0;
    uint8_t peakWarning = 0;
    uint8_t commandStatusAf = 0;
    uint8_t commandStatusCom = 0;

    Stream_t() = default;
    explicit Stream_t(const RawStream_t &raw);

    // Decodes a payload of exactly 60 bytes; false (and a debug line) otherwise.
    static bool FromByteArray(const QByteArray &bytes, Stream_t &stream);
};

struct RawStream_t
{
    uint8_t reserved1[8];
    Wire::Le32 frequencyMin;
    Wire::Le32 frequencyMax;
    uint8_t audioMute;
    uint8_t antennaDiversity;
    uint8_t reserved2[7];
    Wire::Le16 rssiA;
    Wire::Le16 rssiB;
    Wire::Le16 audioLevelRms;
    uint8_t peakWarning;
    uint8_t commandStatusAf;
    uint8_t commandStatusCom;
    uint8_t reserved3[26];

    RawStream_t();
    explicit RawStream_t(const Stream_t &stream);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        codec.Field(host.frequencyMin, raw.frequencyMin);
        codec.Field(host.frequencyMax, raw.frequencyMax);
        codec.Field(host.audioMute, raw.audioMute);
        codec.Field(host.antennaDiversity, raw.antennaDiversity);
        codec.Field(host.rssiA, raw.rssiA);
        codec.Field(host.rssiB, raw.rssiB);
        codec.Field(host.audioLevelRms, raw.audioLevelRms);
        codec.Field(host.peakWarning, raw.peakWarning);
        codec.Field(host.commandStatusAf, raw.commandStatusAf);
        codec.Field(host.commandStatusCom, raw.commandStatusCom);
    }
};
static_assert(sizeof(RawStream_t) == 60 && alignof(RawStream_t) == 1, "the stream payload is 60 bytes");

// The frequency banks of a receiver: six blocks of words. On the wire each block has one word more
// than in memory (60, then 56 five times); that last word is dropped when reading and zero when
// writing. No packet of the system carries them yet.
struct FreqBanks_t
{
    static constexpr int nBanks = 6;
    static constexpr int nFirstBankWords = 59;
    static constexpr int nOtherBankWords = 55;

    uint32_t firstBank[nFirstBankWords] = {};
    uint32_t otherBanks[nBanks - 1][nOtherBankWords] = {};

    FreqBanks_t() = default;
    explicit FreqBanks_t(const RawFreqBanks_t &raw);

    static bool FromByteArray(const QByteArray &bytes, FreqBanks_t &banks);
};

struct RawFreqBanks_t
{
    Wire::Le32 firstBank[FreqBanks_t::nFirstBankWords + 1];
    Wire::Le32 otherBanks[FreqBanks_t::nBanks - 1][FreqBanks_t::nOtherBankWords + 1];

    RawFreqBanks_t();
    explicit RawFreqBanks_t(const FreqBanks_t &banks);

    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        for (int i = 0; i < FreqBanks_t::nFirstBankWords; ++i)
            codec.Field(host.firstBank[i], raw.firstBank[i]);
        for (int bank = 0; bank < FreqBanks_t::nBanks - 1; ++bank) {
            for (int i = 0; i < FreqBanks_t::nOtherBankWords; ++i)
                codec.Field(host.otherBanks[bank][i], raw.otherBanks[bank][i]);
        }
    }
};
static_assert(sizeof(RawFreqBanks_t) == 1360 && sizeof(FreqBanks_t) == 1336, "frequency banks: 1360 / 1336 bytes");

struct Constants_t
{
    // The squelch values a receiver offers; the configuration's squelch index (minus 2) points here.
    static const QList<int> SquelchAvailableList;
    static const QByteArray abFlashCommandPayload;
    // The prefix of the displayed device identifier.
    static const QString sDeviceIdBase;

    static constexpr qsizetype nConfigPayloadLength = sizeof(RawConfig_t);
    static constexpr qsizetype nStreamPayloadLength = sizeof(RawStream_t);
    static constexpr qsizetype nUserFreqBankLength = Config_t::nUserFreqBankWords * 4;

    // requestKind of a configuration query (a set carries 0).
    static constexpr uint8_t ucConfigQuery = 1;
    // The wire audio gain is the gain plus this; the wire squelch byte the squelch index plus the other.
    static constexpr int nAudioGainOffset = 10;
    static constexpr int nSquelchIndexOffset = 2;

    // Service command query: 1038 payload bytes, the text field 1031 of them; only the first bytes
    // of a reply are searched for the version.
    static constexpr qsizetype nServiceCommandPayloadLength = 1038;
    static constexpr qsizetype nServiceCommandTextLength = 1031;
    static constexpr qsizetype nServiceReplyExaminedLength = 80;
    static const QString sServiceCommandVersionText;
    static const QString sServiceReplyVersionPattern;
};

} // namespace Payload
} // namespace Packet

struct UdpConstants_t
{
    // The local port of the one socket all receivers talk to.
    static constexpr uint16_t wSharedSocketPort = 8138;
    // mDNS: the query goes to this group and port, the answers are heard there.
    static const QString sDiscoveryIp;
    static const QString sListenMulticastIp;
    static constexpr uint16_t wDiscoveryPort = 5353;
    // Declared for completeness; no operation uses it.
    static const QString sMulticastGroup;
    // The first 48 bytes of every answer the scanner passes on: the DNS header of a response with
    // two answers and three additional records, then the labels of the service name.
    static const uint8_t abListenMulticastExpectedPacketHeader[48];
    static const QByteArray ListenMulticastExpectedPacketHeader;
};

namespace Mdns {

// The service name of the receivers, _em373x._sub._sennheiser._udp.local, in DNS label form with
// its closing zero byte.
extern const QByteArray abServiceName;

namespace Response {

// The DNS type of a record.
enum RecordType_e : uint16_t
{
    None = 0,
    A = 1,
    Ptr = 12,
    Txt = 16,
    Srv = 33,
};

} // namespace Response
} // namespace Mdns

} // namespace DevicePayload
} // namespace Em373x
} // namespace Orvo
