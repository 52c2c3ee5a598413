/*
 * Pins down, byte by byte, what the packet builder sends to a receiver and what the parser and the
 * wire records make of the bytes that come back. Expected packets are written out as hex, while
 * answers and reports come either from a fake receiver that is never started here or from small
 * helpers that can also make malformed records. Raw records are converted in both directions, so a
 * shifted offset or a dropped field shows as a difference. The later tests follow an mDNS answer
 * from its header through its records to the connector built from it. The tests share no state of
 * their own, and only the last one looks at the host, whose network interfaces decide the
 * requester id.
 */
#include "devices/em373x/DevicePayload.h"
#include "devices/em373x/ReceiverController.h"
#include "devices/em373x/ReceiverDevice.h"
#include "devices/em373x/ReceiverPacketBuilder.h"
#include "devices/em373x/ReceiverPacketParser.h"

#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"

#include <QtEndian>
#include <QtTest>

using namespace Orvo;
using namespace Orvo::Em373x;
using namespace Orvo::Em373x::DevicePayload;
using namespace Orvo::Em373x::DevicePayload::Packet;
using namespace Orvo::Em373x::DevicePayload::Packet::Payload;
using TestSupport::ExpectLog;
using TestSupport::FakeEm3732;
using TestSupport::Hex;
using ConnectorItem = Em373x::UdpConnector::Attributes::Item;

namespace {

// Bytes before the payload: id 4, length 2, reserved 10, requester id 4, reserved 6, flag 1, word
// 4. Payload offsets in these tests count from here, so payload byte 315 is packet byte 346, and a
// configuration packet of 364 bytes carries 333 of payload.
constexpr int kHeader = 31;

// The flag bytes of a configuration payload: 317 to 320 and 323 to 332.
QList<int> FlagOffsetsSet(const QByteArray &payload)
{
    QList<int> set;
    // Offsets 321 and 322 are left out, so a value there goes unnoticed. at() needs an offset
    // inside the array, so the payload must be at least 333 bytes long.
    for (int offset : {317, 318, 319, 320, 323, 324, 325, 326, 327, 328, 329, 330, 331, 332}) {
        if (payload.at(offset) != 0)
            set.append(offset);
    }
    return set;
}

// Only the address is set here; the id, MAC address and model that the tests expect come from the
// defaults of the fake.
FakeEm3732::Identity_t Identity()
{
    FakeEm3732::Identity_t identity;
    identity.address = QHostAddress(QStringLiteral("192.168.7.42"));
    return identity;
}

// The initial values matter: an empty string or port 0 after parsing means that no record supplied
// that field.
struct Parsed_t
{
    bool fOk = false;
    QString sDeviceId, sModel, sMac, sIp;
    quint16 port = 0;
};

// Starts from a fresh result on each call, so a value found in it comes from this answer and not
// from an earlier one.
Parsed_t Parse(const QByteArray &answer)
{
    Parsed_t parsed;
    parsed.fOk = ReceiverPacketParser::ParseMulticastResponsePacket(answer, parsed.sDeviceId, parsed.sModel,
                                                                    parsed.sMac, parsed.sIp, parsed.port);
    return parsed;
}

// An answer of the receivers' header with the given additional records (answers: none).
QByteArray AnswerWithAdditional(const QList<QByteArray> &records, quint16 answers = 0)
{
    // Message id 0, then the flags 0x8400 (a response, authoritative), then no questions. DNS
    // counts are big-endian, unlike the numbers in the receivers' own packets, hence the high byte
    // first below.
    QByteArray answer = Hex("0000 8400 0000");
    // Only the count is written; no answer records follow for it, so a value above 0 announces
    // records that are not there.
    answer.append(char(answers >> 8)).append(char(answers & 0xFF));
    answer += Hex("0000");
    // The high byte is fixed at zero, which limits the list to 255 records.
    answer.append(char(0)).append(char(records.size()));
    for (const QByteArray &record : records)
        answer += record;
    return answer;
}

// A record named "x.local" (uncompressed) of that type and data.
QByteArray Record(quint16 type, const QByteArray &data, int claimedLength = -1)
{
    // A DNS name is a run of length-prefixed labels closed by a zero byte: 1 and "x", 5 and
    // "local", 0. That makes 9 bytes, and the type, class, lifetime and data length add 10 more
    // before the data.
    QByteArray record = Hex("01 78 05") + QByteArray("local") + Hex("00");
    record.append(char(type >> 8)).append(char(type & 0xFF));
    // Class 1 (Internet) and a lifetime of 0x78, which is 120 seconds.
    record += Hex("0001 00000078");
    // A claimed length of 0 or more replaces the real one, which is how a test makes a record that
    // promises more data than it has.
    const int length = claimedLength < 0 ? data.size() : claimedLength;
    record.append(char(length >> 8)).append(char(length & 0xFF));
    return record + data;
}

} // namespace

class TestEm373xPackets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Covers the whole packet, so that a stray byte anywhere fails the test, not just one in a
    // field that is looked at.
    void configQueryWorkedExample()
    {
        const QByteArray packet = ReceiverPacketBuilder::BuildConfigQueryPacket(0x0A0B0C0D, QStringLiteral("1"));
        QCOMPARE(packet.size(), 364);
        // Multi-byte numbers are little-endian: id 0x06120601 goes out as 01 06 12 06 and
        // requester 0x0A0B0C0D as 0D 0C 0B 0A. The length field stays 0 in this packet. The parts
        // add up to 4 + 2 + 10 + 4 + 11 = 31 header bytes.
        QByteArray expected = Hex("01061206 0000") + QByteArray(10, '\0') + Hex("0D0C0B0A") + QByteArray(11, '\0');
        QByteArray payload(333, '\0');
        // The one byte set in a query's payload. A packet that sets the frequency bank carries the
        // same packet id for its channel but has 0 here, so this byte must not get lost.
        payload[315] = 1;
        expected += payload;
        QCOMPARE(packet.toHex(' '), expected.toHex(' '));

        QCOMPARE(ReceiverPacketBuilder::BuildConfigQueryPacket(1, QStringLiteral("2")).left(4), Hex("06061206"));
    }

    // A wrong channel does not give an empty packet: it keeps its full size and only its id is 0.
    // A caller that checks for emptiness will not notice; the warning is the only other sign.
    void invalidChannelGivesIdentifierZero()
    {
        // The expected message is announced before the call that logs it, here and in the later
        // tests.
        ExpectLog(QtWarningMsg, QStringLiteral("Invalid channel ID - 3"));
        const QByteArray packet = ReceiverPacketBuilder::BuildConfigQueryPacket(0x0A0B0C0D, QStringLiteral("3"));
        QCOMPARE(packet.size(), 364);
        QCOMPARE(packet.left(4), Hex("00000000"));
        ExpectLog(QtWarningMsg, QStringLiteral("Invalid channel ID - 0"));
        QCOMPARE(ReceiverPacketBuilder::GetFrequencyBankRequestPacketId(QStringLiteral("0")), 0u);
    }

    // Channel 2 cannot be worked out from channel 1 by one fixed step: the configuration and bank
    // ids lie 5 apart, the flash ids 0x11, and the two stream ids are unrelated. So each pair is
    // listed in full.
    void identifierLookups_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<quint32>("id");
        QTest::newRow("config 1") << 0 << "1" << 0x06120601u;
        QTest::newRow("config 2") << 0 << "2" << 0x06120606u;
        QTest::newRow("stream 1") << 1 << "1" << 0x07010701u;
        QTest::newRow("stream 2") << 1 << "2" << 0x06121001u;
        QTest::newRow("flash 1") << 2 << "1" << 0xCD6514B9u;
        QTest::newRow("flash 2") << 2 << "2" << 0xCD6514CAu;
        QTest::newRow("bank 1") << 3 << "1" << 0x06120603u;
        QTest::newRow("bank 2") << 3 << "2" << 0x06120608u;
    }
    void identifierLookups()
    {
        QFETCH(int, kind);
        QFETCH(QString, channel);
        QFETCH(quint32, id);
        using Lookup = uint32_t (*)(const QString &);
        // The column "kind" is the index into this array: 0 configuration, 1 stream, 2 flash, 3
        // bank. A change of order here needs the same change in the rows, or ids are compared with
        // the wrong lookup.
        const Lookup lookups[] = {
            &ReceiverPacketBuilder::GetConfigRequestPacketId, &ReceiverPacketBuilder::GetStreamRequestPacketId,
            &ReceiverPacketBuilder::GetFlashCommandPacketId, &ReceiverPacketBuilder::GetFrequencyBankRequestPacketId};
        QCOMPARE(lookups[kind](channel), id);
    }

    // The packet is the 31-byte header and 12 bytes of payload: a 3, ten zeros and a 1. The
    // requester id sits at offset 16, low byte first.
    void flashCommand()
    {
        const QByteArray packet = ReceiverPacketBuilder::BuildFlashCommandPacket(0x11223344, QStringLiteral("2"));
        QCOMPARE(packet.size(), 43);
        QCOMPARE(packet.left(4), Hex("CA 14 65 CD"));
        QCOMPARE(packet.mid(16, 4), Hex("44 33 22 11"));
        QCOMPARE(packet.right(12), Hex("03 00 00 00 00 00 00 00 00 00 00 01"));
        QCOMPARE(ReceiverPacketBuilder::BuildFlashCommandPacket(0, QStringLiteral("1")).left(4), Hex("B9 14 65 CD"));
    }

    void streamConfiguration()
    {
        // On the wire 100 is 64 00 and 10000 (0x2710) is 10 27. These four bytes open the 13-byte
        // payload, and the nine after them are the same fixed bytes whatever the two values are
        // expected to be here.
        const StreamConfig_t config(100, 10000);
        const QByteArray packet = ReceiverPacketBuilder::BuildStreamConfigSetPacket(0x01020304, "1", &config);
        QCOMPARE(packet.size(), 44);
        QCOMPARE(packet.left(4), Hex("01 07 01 07"));
        QCOMPARE(packet.mid(16, 4), Hex("04 03 02 01"));
        QCOMPARE(packet.mid(kHeader).toHex(' '), Hex("64 00 10 27 01 00 00 00 00 00 00 01 01").toHex(' '));
        QCOMPARE(ReceiverPacketBuilder::BuildStreamConfigSetPacket(0, "2", &config).left(4), Hex("01 10 12 06"));

        // Values beyond 16 bits keep their low bits; a record read back takes the meter rate only.
        const StreamConfig_t wide(0x12345, QStringLiteral("70000"));
        // 0x12345 loses its leading 1 and becomes 0x2345; 70000 becomes 70000 - 65536 = 4464. No
        // error is reported, so a caller has to keep its values within 16 bits.
        QCOMPARE(wide.meterRate, quint16(0x2345));
        QCOMPARE(wide.streamParameter, quint16(70000 & 0xFFFF));
        // The braces are needed: with round brackets the line would declare a function named back
        // that takes a parameter named config.
        const StreamConfig_t back{RawStreamConfig_t(config)};
        QCOMPARE(back.meterRate, quint16(100));
        QCOMPARE(back.streamParameter, quint16(0));
    }

    // One byte too few, one too many and none at all. A bank is 60 numbers of 4 bytes, so only 240
    // bytes are accepted.
    void userFreqBank_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("239") << 239;
        QTest::newRow("241") << 241;
        QTest::newRow("0") << 0;
    }
    void userFreqBank()
    {
        QFETCH(int, size);
        ExpectLog(QtWarningMsg, QStringLiteral("Invalid User Frequency Bank array size"));
        // Unlike a wrong channel, a wrong bank size gives an empty packet, so the caller can tell
        // that there is nothing to send.
        QVERIFY(ReceiverPacketBuilder::BuildSetUserFreqBankPacket(1, "1", QByteArray(size, '\x11')).isEmpty());
    }

    void userFreqBankOf240Bytes()
    {
        QByteArray bank(240, '\0');
        // Since 7 is odd, the values taken modulo 256 do not repeat within 240 bytes. A bank
        // copied to a shifted place or in another order therefore cannot match by chance.
        for (int i = 0; i < bank.size(); ++i)
            bank[i] = char(i * 7 + 1);
        const QByteArray packet = ReceiverPacketBuilder::BuildSetUserFreqBankPacket(9, "2", bank);
        QCOMPARE(packet.size(), 364);
        QCOMPARE(packet.left(4), Hex("06 06 12 06"));
        const QByteArray payload = packet.mid(kHeader);
        // The first four payload bytes belong to the frequency, so the bank fills bytes 4 to 243.
        QCOMPARE(payload.mid(4, 240), bank);
        // Flag 320 alone marks the bank as valid. Another flag set here would present the zeros of
        // a different field as a value to apply.
        QCOMPARE(FlagOffsetsSet(payload), QList<int>{320});
        QCOMPARE(payload.at(315), char(0));
    }

    void setFrequency()
    {
        const QByteArray packet = ReceiverPacketBuilder::BuildSetFrequencyPacket(9, "1", 0x00087A24, 0, 0);
        QCOMPARE(packet.size(), 364);
        const QByteArray payload = packet.mid(kHeader);
        // 0x00087A24 with its low byte first.
        QCOMPARE(payload.left(4), Hex("24 7A 08 00"));
        // The selectors passed are both 0, yet selector flags are set beside the one for the
        // frequency: a 0 is sent as a value and does not mean "leave unchanged".
        QCOMPARE(FlagOffsetsSet(payload), (QList<int>{319, 324, 325}));
        // The selector bytes lie in the opposite order to the arguments: 5, given first, lands at
        // 304 and 6 at 303. The two values have to differ, or a swap would go unseen.
        const QByteArray selectors = ReceiverPacketBuilder::BuildSetFrequencyPacket(9, "1", 1, 5, 6).mid(kHeader);
        QCOMPARE(selectors.at(303), char(6));
        QCOMPARE(selectors.at(304), char(5));
    }

    void labelToWire_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("warned");
        QTest::newRow("six, valid") << "AB????" << true << QByteArray("AB????") << false;
        QTest::newRow("two, valid") << "AB" << true << QByteArray(6, '\0') << true;
        QTest::newRow("two, not valid") << "AB" << false << QByteArray(6, '\0') << false;
        QTest::newRow("seven, valid") << "ABCDEFG" << true << QByteArray(6, '\0') << true;
    }
    void labelToWire()
    {
        QFETCH(QString, label);
        QFETCH(bool, valid);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, warned);
        Config_t config;
        config.label = label;
        config.fieldValid[Config_t::LabelValid] = valid;
        // Has to exist before the conversion, which is where the warning is logged.
        TestSupport::MessageCatcher catcher;
        const QByteArray payload = Wire::RawToBytes(RawConfig_t(config));
        QCOMPARE(payload.mid(297, 6), bytes);
        // Byte 323 is the label's valid flag. For "AB" marked valid it must drop to 0, or the six
        // zeros would be announced as a real label.
        QCOMPARE(payload.at(323), char(valid && !warned && label.size() == 6 ? 1 : 0));
        QCOMPARE(catcher.Contains(QtWarningMsg, QStringLiteral("Invalid label string length")), warned);
    }

    void configRecordBothWays()
    {
        // The fake writes its report from the offsets; the record must read the same values.
        FakeEm3732 fake;
        FakeEm3732::Channel_t &channel = fake.Channel(1);
        channel.frequency = 0x000823A8;
        // Runs from 255 down to 16 without repeating, so a misplaced bank number is noticed.
        for (int i = 0; i < 240; ++i)
            channel.bank[i] = char(255 - i);
        channel.label = "LEAD?!";
        // The nine settings get 1 to 9 in the order in which they are read back below, so one loop
        // can check them and two swapped fields give a wrong number.
        channel.frequencySelector2 = 1;
        channel.frequencySelector1 = 2;
        channel.reservedSetting = 3;
        channel.commandMode = 4;
        channel.lockMode = 5;
        channel.audioGain = 6;
        channel.squelch = 7;
        channel.boosterFeed = 8;
        channel.clockIndex = 9;
        QByteArray payload = fake.ConfigPayload(1);
        // Four flags are raised and the others left at zero. The checks below cover raised and
        // unraised ones, so flags read one byte too early or too late are caught.
        payload[317] = 1;
        payload[320] = 1;
        payload[325] = 1;
        payload[332] = 1;

        Config_t config;
        QVERIFY(Config_t::FromByteArray(payload, config));
        QCOMPARE(config.frequency, 0x000823A8u);
        QCOMPARE(config.userFreqBank[0], qFromLittleEndian<quint32>(payload.constData() + 4));
        // The last of the 60 numbers: 4 bytes of frequency plus 59 * 4 gives offset 240.
        QCOMPARE(config.userFreqBank[59], qFromLittleEndian<quint32>(payload.constData() + 240));
        QCOMPARE(config.label, QStringLiteral("LEAD?!"));
        const quint8 settings[] = {config.frequencySelector2, config.frequencySelector1, config.reservedSetting,
                                   config.commandMode,        config.lockMode,           config.audioGain,
                                   config.squelchIndex,       config.boosterFeed,        config.clockIndex};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(int(settings[i]), i + 1);
        QVERIFY(config.reservedFlag1 && !config.reservedFlag2 && !config.frequencyValid && config.userFreqBankValid);
        QVERIFY(config.fieldValid[Config_t::FrequencySelector1Valid] && config.fieldValid[Config_t::ClockIndexValid]);
        QVERIFY(!config.fieldValid[Config_t::LabelValid]);
        // Writing the record out again must give back all 333 bytes. This also covers bytes that
        // no check above names, since one the record does not keep would come back changed.
        QCOMPARE(Wire::RawToBytes(RawConfig_t(config)), payload);

        // The message gives the size found and then the size required. One byte less and one byte
        // more are both refused: the payload is not cut to fit.
        ExpectLog(QtDebugMsg, QStringLiteral("Invalid EM373x configuration payload size - 332 - 333"));
        QVERIFY(!Config_t::FromByteArray(payload.left(332), config));
        ExpectLog(QtDebugMsg, QStringLiteral("Invalid EM373x configuration payload size - 334 - 333"));
        QVERIFY(!Config_t::FromByteArray(payload + "x", config));
    }

    void streamRecordFromTheWire()
    {
        FakeEm3732 fake;
        FakeEm3732::Channel_t &channel = fake.Channel(2);
        // The bytes within each multi-byte value differ, so reading one in the wrong byte order
        // cannot give the same number.
        channel.frequencyMin = 0x01020304;
        channel.frequencyMax = 0x0A0B0C0D;
        channel.audioMute = 1;
        channel.antenna = 0;
        channel.rssiA = 0x1234;
        channel.rssiB = 0xFEDC;
        channel.audioLevelRms = 0x0102;
        channel.peakWarning = 7;
        channel.commandStatusAf = 8;
        channel.commandStatusCom = 9;
        const QByteArray payload = fake.StreamPayload(2);
        Stream_t stream;
        QVERIFY(Stream_t::FromByteArray(payload, stream));
        QCOMPARE(stream.frequencyMin, 0x01020304u);
        QCOMPARE(stream.frequencyMax, 0x0A0B0C0Du);
        QCOMPARE(stream.audioMute, quint8(1));
        QCOMPARE(stream.antennaDiversity, quint8(0));
        QCOMPARE(stream.rssiA, quint16(0x1234));
        QCOMPARE(stream.rssiB, quint16(0xFEDC));
        QCOMPARE(stream.audioLevelRms, quint16(0x0102));
        // Packs three one-digit fields into one number, 7, 8 and 9 giving 789, so that exchanged
        // fields show as another number, such as 879.
        QCOMPARE(int(stream.peakWarning) * 100 + stream.commandStatusAf * 10 + stream.commandStatusCom, 789);
        QCOMPARE(Wire::RawToBytes(RawStream_t(stream)), payload);
        QVERIFY(!Stream_t::FromByteArray(payload.left(59), stream));
    }

    void headerBothWays()
    {
        // The reserved stretches are filled with 0x55 to show that reading passes over them, and
        // the flag is 7 to show that a value other than 1 also counts as set.
        QByteArray bytes = Hex("78563412 3412") + QByteArray(10, '\x55') + Hex("EFBEADDE") + QByteArray(6, '\x55')
                           + Hex("07 04030201");
        Frame::Header_t header;
        // Bytes after the header are allowed, so a whole packet can be handed in without cutting
        // it first. Fewer than 31 are refused, as the last check shows.
        QVERIFY(Frame::Header_t::FromByteArray(bytes + "payload", header));
        QCOMPARE(header.packetId, 0x12345678u);
        QCOMPARE(header.packetLength, quint16(0x1234));
        QCOMPARE(header.requesterId, 0xDEADBEEFu);
        QVERIFY(header.headerFlag);
        QCOMPARE(header.headerWord, 0x01020304u);
        // Reserved bytes go out as zero, the flag as 1.
        const QByteArray back = Wire::RawToBytes(Frame::RawHeader_t(header));
        QCOMPARE(back.toHex(' '), (Hex("78563412 3412") + QByteArray(10, '\0') + Hex("EFBEADDE") + QByteArray(6, '\0')
                                   + Hex("01 04030201"))
                                      .toHex(' '));
        QVERIFY(!Frame::Header_t::FromByteArray(bytes.left(30), header));
    }

    // The wire form is 1360 bytes, or 340 numbers: a first block of 60 and five blocks of 56. The
    // record keeps 59 and 55 of them, leaving out the last number of each block, so going to the
    // record and back does not preserve everything.
    void frequencyBanks()
    {
        RawFreqBanks_t raw;
        QByteArray bytes = Wire::RawToBytes(raw);
        // Number n holds the value n, counted from 1. A value thus tells where it came from, and 0
        // is free to mark a number that was dropped.
        for (int i = 0; i < bytes.size() / 4; ++i)
            qToLittleEndian<quint32>(quint32(i + 1), bytes.data() + 4 * i);
        FreqBanks_t banks;
        QVERIFY(FreqBanks_t::FromByteArray(bytes, banks));
        QCOMPARE(banks.firstBank[0], 1u);
        QCOMPARE(banks.firstBank[58], 59u);
        // Word 60 (the last of the first wire block) is dropped.
        QCOMPARE(banks.otherBanks[0][0], 61u);
        // The last number kept of the last block: 60 in the first block, 4 * 56 in the four blocks
        // between, then the 55th, which is 339.
        QCOMPARE(banks.otherBanks[4][54], 60u + 4 * 56 + 55);
        const QByteArray back = Wire::RawToBytes(RawFreqBanks_t(banks));
        QCOMPARE(back.size(), 1360);
        // Number 60, at byte 236, was not kept and so goes out as zero.
        QCOMPARE(qFromLittleEndian<quint32>(back.constData() + 59 * 4), 0u);
        QCOMPARE(back.left(59 * 4), bytes.left(59 * 4));
        // The offset is 1356, the start of number 340, which ends the last block and is dropped
        // like the end of the first.
        QCOMPARE(qFromLittleEndian<quint32>(back.constData() + 1359 - 3), 0u);
    }

    void serviceCommandQuery()
    {
        const QByteArray packet = ReceiverPacketBuilder::BuildServiceCommandVersionQueryPacket();
        QCOMPARE(packet.size(), 1069);
        // The id is followed by the length 0x042D, which is 1069, the size of the whole packet.
        // This packet fills in the length field that the configuration query leaves at 0.
        QCOMPARE(packet.left(6), Hex("87 3A 1E CA 2D 04"));
        QCOMPARE(packet.mid(16, 4), Hex("00000000"));
        // The second pair is 0x0019, low byte first: 25, the length of the command text including
        // its closing line break.
        QCOMPARE(packet.mid(31, 4), Hex("0000 1900"));
        const QByteArray text("[servicecommand]version\r\n");
        QCOMPARE(packet.mid(35, text.size()), text);
        // The text area has a fixed size of 1031 bytes and is padded with zeros, so it ends at 35
        // + 1031 = 1066, where the three closing bytes begin.
        QCOMPARE(packet.mid(35 + text.size(), 1031 - text.size()), QByteArray(1031 - text.size(), '\0'));
        QCOMPARE(packet.right(3), Hex("01 01 01"));
    }

    void multicastQuery()
    {
        const QByteArray query = ReceiverPacketBuilder::BuildMulticastQueryPacket();
        QCOMPARE(query.size(), 53);
        // A DNS query with one question: 12 header bytes, five labels that take 36 bytes with
        // their length bytes, a zero, then type 12 (PTR) and class 1. Together that is 53.
        const QByteArray expected = Hex("0000 0000 0001 0000 0000 0000") + Hex("07") + "_em373x" + Hex("04") + "_sub"
                                    + Hex("0B") + "_sennheiser" + Hex("04") + "_udp" + Hex("05") + "local"
                                    + Hex("00 000C 0001");
        QCOMPARE(query.toHex(' '), expected.toHex(' '));
        // The scanner's probe has to be this same query, or the answers would not begin with the
        // expected bytes checked next.
        QCOMPARE(Em373x::ReceiverDevice::GetUdpProbePacket(), query);
        // The expected answer start is the same name after a response header, without its zero.
        QCOMPARE(Em373x::ReceiverDevice::GetExpectedUdpListenerMulticastPacketHeader(),
                 Hex("0000 8400 0000 0002 0000 0003") + query.mid(12, 36));
    }

    void answerOfAReceiver()
    {
        const QByteArray answer = FakeEm3732::BuildAnswer(Identity(), 53211);
        QVERIFY(answer.startsWith(Em373x::ReceiverDevice::GetExpectedUdpListenerMulticastPacketHeader()));
        const Parsed_t parsed = Parse(answer);
        QVERIFY(parsed.fOk);
        QCOMPARE(parsed.sIp, QStringLiteral("192.168.7.42"));
        QCOMPARE(parsed.port, quint16(53211));
        QCOMPARE(parsed.sDeviceId, QStringLiteral("a0b1c2d3e4f5"));
        QCOMPARE(parsed.sMac, QStringLiteral("a0:b1:c2:d3:e4:f5"));
        QCOMPARE(parsed.sModel, QStringLiteral("EM3732"));
    }

    // Each row overwrites one 16-bit header field of a good answer. The flags need the response
    // bit 0x8000, but not the authoritative bit 0x0400; the truncation bit 0x0200 or an error code
    // in the low four bits leads to refusal. Questions and authority records are not accepted.
    void answerFlagsAndCounts_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("flags 8400") << 2 << Hex("8400") << true;
        QTest::newRow("flags 8000") << 2 << Hex("8000") << true;
        QTest::newRow("flags 8600 (truncated)") << 2 << Hex("8600") << false;
        QTest::newRow("flags 8403 (error 3)") << 2 << Hex("8403") << false;
        QTest::newRow("flags 0400 (a query)") << 2 << Hex("0400") << false;
        QTest::newRow("one question") << 4 << Hex("0001") << false;
        QTest::newRow("one authority record") << 8 << Hex("0001") << false;
        // A count higher than the records present sends the walk past the end, and the answer is
        // refused. A lower count, as in the next row, only leaves the remaining bytes unread.
        QTest::newRow("an additional record more") << 10 << Hex("0004") << false;
        QTest::newRow("no additional record") << 10 << Hex("0000") << true;
    }
    void answerFlagsAndCounts()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, field);
        QFETCH(bool, accepted);
        QByteArray answer = FakeEm3732::BuildAnswer(Identity(), 1);
        // Replaces two bytes by two, so the positions of the records do not move.
        answer.replace(offset, 2, field);
        QCOMPARE(Parse(answer).fOk, accepted);
    }

    void everyTruncatedAnswerIsRefused()
    {
        const QByteArray answer = FakeEm3732::BuildAnswer(Identity(), 2);
        for (int length = 0; length < answer.size(); ++length) {
            Parsed_t parsed;
            parsed.sIp = QStringLiteral("kept");
            parsed.fOk = ReceiverPacketParser::ParseMulticastResponsePacket(
                answer.left(length), parsed.sDeviceId, parsed.sModel, parsed.sMac, parsed.sIp, parsed.port);
            QVERIFY2(!parsed.fOk, qPrintable(QString::number(length)));
        }
        // The counter-check: the uncut answer is accepted, so the refusals above come from the cut
        // alone.
        QVERIFY(Parse(answer).fOk);
    }

    void recordsThatDoNotFit_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("header only, no records") << AnswerWithAdditional({}) << true;
        // Four bytes of data are present but five are claimed.
        QTest::newRow("data length past the end") << AnswerWithAdditional({Record(1, Hex("0A000001"), 5)}) << false;
        // The name takes 9 bytes and the type and class 4, so a cut at 14 leaves one byte of the
        // lifetime.
        QTest::newRow("fixed fields cut") << AnswerWithAdditional({Record(1, Hex("0A000001")).left(14)}) << false;
        // The name lacks its closing zero, so the search for its end runs out of bytes.
        QTest::newRow("no zero byte") << AnswerWithAdditional({QByteArray("\x05local", 6)}) << false;
        // A record that does not fit spoils the whole answer, even when the one before it was
        // good.
        QTest::newRow("two records, the second short")
            << AnswerWithAdditional({Record(1, Hex("0A000001")), Record(33, Hex("0000 0000 1F90"), 7)}) << false;
    }
    void recordsThatDoNotFit()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        QCOMPARE(Parse(answer).fOk, accepted);
    }

    // Any host may flood the mDNS port with malformed answers: one line tells of them, not one each.
    void floodOfTruncatedTxtStringsIsLoggedOnce()
    {
        // The string claims 9 bytes while only the 5 of "ID=ab" follow.
        const QByteArray answer =
            AnswerWithAdditional({Record(1, Hex("0A000001")), Record(16, Hex("09") + QByteArray("ID=ab"))});
        TestSupport::MessageCatcher catcher;
        for (int i = 0; i < 1000; ++i)
            Parse(answer);
        // At most one: an earlier test of this program may have logged the minute's one.
        QVERIFY2(catcher.Count({QStringLiteral("Truncated EM373x mDNS TXT string")}) <= 1,
                 qPrintable(QString::number(catcher.Count({QStringLiteral("Truncated EM373x mDNS TXT string")}))));
        QVERIFY(catcher.Count() <= 1);
    }

    void shortAddressAndServiceRecordsSetNothing()
    {
        // The header's record walk starts one byte into the first record; here the first
        // additional record directly follows the header.
        const Parsed_t parsed =
            Parse(AnswerWithAdditional({Record(1, Hex("0A0000")), Record(33, Hex("0000 0000 1F")), Record(1, {})}));
        // Data too short for its type does not spoil the answer, because the record itself fits:
        // it is passed over and the field keeps its initial value. The service record here ends in
        // the middle of its port.
        QVERIFY(parsed.fOk);
        QVERIFY(parsed.sIp.isEmpty());
        QCOMPARE(parsed.port, quint16(0));
        // The same records with one byte more each are read: 0xFE is 254 and 0x1F90 is 8080.
        const Parsed_t good =
            Parse(AnswerWithAdditional({Record(1, Hex("0A0000FE")), Record(33, Hex("0000 0000 1F90"))}));
        QCOMPARE(good.sIp, QStringLiteral("10.0.0.254"));
        QCOMPARE(good.port, quint16(8080));
    }

    void txtStrings_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("model");
        QTest::newRow("id and model") << (Hex("0F") + "ID=001b66a0b1c2" + Hex("0C") + "Model=EM3732") << "001b66a0b1c2"
                                      << "00:1b:66:a0:b1:c2"
                                      << "EM3732";
        // The key is found anywhere in the string, not only at its start, so "XYZID=ab" also gives
        // the id "ab".
        QTest::newRow("a longer key ending in ID=") << (Hex("08") + "XYZID=ab") << "ab"
                                                    << "ab"
                                                    << "";
        QTest::newRow("six characters") << (Hex("09") + "ID=abcdef") << "abcdef"
                                        << "ab:cd:ef"
                                        << "";
        // The id is split into pairs from the left, and a single character left over stands alone
        // at the end.
        QTest::newRow("odd length") << (Hex("06") + "ID=abc") << "abc"
                                    << "ab:c"
                                    << "";
        QTest::newRow("key without value") << (Hex("03") + "ID=" + Hex("00")) << ""
                                           << ""
                                           << "";
        // The last string claims 255 bytes and has 6. It is ignored, while the model read before
        // it is kept and the answer is still accepted.
        QTest::newRow("overlong last string") << (Hex("0C") + "Model=EM3732" + Hex("FF") + "ID=abc") << ""
                                              << ""
                                              << "EM3732";
        // The length byte counts bytes, not characters: 6 for the key and 2 for the one accented
        // letter.
        QTest::newRow("utf-8 model") << (Hex("08") + "Model=" + Hex("C3A9")) << ""
                                     << "" << QString::fromUtf8("\xc3\xa9");
    }
    void txtStrings()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, deviceId);
        QFETCH(QString, mac);
        QFETCH(QString, model);
        const Parsed_t parsed = Parse(AnswerWithAdditional({Record(16, data)}));
        QVERIFY(parsed.fOk);
        QCOMPARE(parsed.sDeviceId, deviceId);
        QCOMPARE(parsed.sMac, mac);
        QCOMPARE(parsed.sModel, model);
    }

    void deviceIdAndModelTexts()
    {
        QCOMPARE(ReceiverPacketParser::ParseDeviceId(QStringLiteral("ID=a0b1c2d3e4f5")),
                 QStringLiteral("a0b1c2d3e4f5"));
        QCOMPARE(ReceiverPacketParser::ParseDeviceId(QStringLiteral("ID=")), QString());
        // The value is everything after the key; a line break inside it does not end it.
        QCOMPARE(ReceiverPacketParser::ParseDeviceId(QStringLiteral("ID=a\nb")), QStringLiteral("a\nb"));
        QCOMPARE(ReceiverPacketParser::ParseDeviceModel(QStringLiteral("Model=EM 3732-II")),
                 QStringLiteral("EM 3732-II"));
        // The key is matched with its case, so "model=" finds nothing.
        QCOMPARE(ReceiverPacketParser::ParseDeviceModel(QStringLiteral("model=x")), QString());
        QCOMPARE(ReceiverPacketParser::MacAddressFromDeviceId(QString()), QString());
        // Only five colons are set: after ten characters the rest stays in one piece, here
        // "abcdef". An id of twelve characters gives the usual six pairs.
        QCOMPARE(ReceiverPacketParser::MacAddressFromDeviceId(QStringLiteral("0123456789abcdef")),
                 QStringLiteral("01:23:45:67:89:abcdef"));
    }

    void answerDataOfOneRecord()
    {
        const QByteArray answer = FakeEm3732::BuildAnswer(Identity(), 7);
        ReceiverPacketParser::RecordType_e type = ReceiverPacketParser::RecordType_e::None;
        quint32 next = 0;
        // Offset 12 is the first byte after the DNS header. The call returns the data of the
        // record there and sets its type and the position of the next one, so a caller can go on
        // from record to record.
        const QByteArray data = ReceiverPacketParser::ParseMdnsAnswerData(answer, 12, type, next);
        QCOMPARE(type, ReceiverPacketParser::RecordType_e::Ptr);
        // 0x0D is 13, the length of the label that follows. It is a literal of its own because a
        // hex escape would take the E after it as a further digit.
        QVERIFY(data.startsWith(QByteArray("\x0D") + "EM3732-D3E4F5"));
        // The next record: the PTR of the service list.
        QCOMPARE(answer.mid(int(next) + 1, 9), QByteArray("_services"));
        // At the end of the answer the data is empty, the type is None and the position stays at
        // the end, which lets a walk over the records stop.
        QVERIFY(ReceiverPacketParser::ParseMdnsAnswerData(answer, quint32(answer.size()), type, next).isEmpty());
        QCOMPARE(type, ReceiverPacketParser::RecordType_e::None);
        QCOMPARE(next, quint32(answer.size()));
        QVERIFY(ReceiverPacketParser::ParseMdnsAnswerData(answer.left(60), 12, type, next).isEmpty());
    }

    // The scanner's connector only tells that something answered, with the mDNS port in its id.
    // The new connector keeps that id but sends to the port named in the answer, 40001, and
    // listens on the receivers' shared port, 8138.
    void connectorFromAnAnswer()
    {
        const Connector::Ptr_t pFound(new Orvo::UdpConnector(QStringLiteral("192.168.7.42::5353")));
        const auto pPayload = ExternalDevicePayload::Ptr_t::create(FakeEm3732::BuildAnswer(Identity(), 40001));
        const Connector::Ptr_t pConnector = Em373x::ReceiverDevice::BuildUdpConnectorFromScanner(pFound, pPayload);
        QVERIFY(pConnector.dynamicCast<Em373x::UdpConnector>());
        QCOMPARE(pConnector->GetId(), QStringLiteral("192.168.7.42::5353"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sDestinationIp).toString(), QStringLiteral("192.168.7.42"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sListenIp).toString(), QStringLiteral("192.168.7.42"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sDestinationPort).toUInt(), 40001u);
        QCOMPARE(pConnector->GetValue(ConnectorItem::sListenPort).toUInt(), 8138u);
        QCOMPARE(pConnector->GetValue(ConnectorItem::sHasListener).toBool(), true);
        QCOMPARE(pConnector->GetValue(ConnectorItem::sDeviceId).toString(), QStringLiteral("a0b1c2d3e4f5"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sMacAddress).toString(), QStringLiteral("a0:b1:c2:d3:e4:f5"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sDeviceModel).toString(), QStringLiteral("EM3732"));

        QByteArray broken = pPayload->GetPayload();
        // Turns the flags 0x8400 into 0x8403, an error code, so the parser refuses the answer. A
        // refused answer and a missing payload both give a null connector, which callers have to
        // check for.
        broken[3] = 0x03;
        QVERIFY(!Em373x::ReceiverDevice::BuildUdpConnectorFromScanner(pFound,
                                                                      ExternalDevicePayload::Ptr_t::create(broken)));
        QVERIFY(!Em373x::ReceiverDevice::BuildUdpConnectorFromScanner(pFound, {}));
    }

    // The id is the IPv4 address as one number with its first part highest: 192 is 0xC0 and 20 is
    // 0x14, giving 0xC0A80114. A null address and an IPv6 one both fall back to 0x0A0B0C0D.
    void requesterId()
    {
        QCOMPARE(Em373x::ReceiverController::RequesterIdFromAddress(QHostAddress(QStringLiteral("192.168.1.20"))),
                 0xC0A80114u);
        QCOMPARE(Em373x::ReceiverController::RequesterIdFromAddress(QHostAddress()), 0x0A0B0C0Du);
        QCOMPARE(Em373x::ReceiverController::RequesterIdFromAddress(QHostAddress(QStringLiteral("fe80::1"))),
                 0x0A0B0C0Du);
        // As the requests carry it.
        const QByteArray packet = ReceiverPacketBuilder::BuildConfigQueryPacket(0xC0A80114u, "1");
        // Packets carry numbers low byte first, so the parts of the address appear in reverse
        // order.
        QCOMPARE(packet.mid(16, 4), Hex("14 01 A8 C0"));

        // The host's own: the first interface's address, or the fallback without one.
        const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
        // Worked out at run time, because the address depends on the host that runs the test.
        const quint32 expected =
            interfaces.isEmpty()
                ? 0x0A0B0C0Du
                : Em373x::ReceiverController::RequesterIdFromAddress(Utils::GetLocalIpAddress(interfaces.first()));
        QCOMPARE(Em373x::ReceiverController::GenerateRequesterId(), expected);
        // In the private test network the addresses are known, so here the result is held against
        // fixed values rather than against the same calculation.
        if (qgetenv("SONAVIK_IN_NETNS") == "1")
            QVERIFY(expected == 0x0AD50001u || expected == 0x0AD50002u);
    }
};

// Runs with a core application only, so no display is needed. The moc file is included after the
// class because a Q_OBJECT class defined in a source file needs its generated code in the same
// unit.
QTEST_GUILESS_MAIN(TestEm373xPackets)
#include "tst_packets.moc"
