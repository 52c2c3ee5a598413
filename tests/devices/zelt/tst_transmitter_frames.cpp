/*
 * Exercises the transmitter radio protocol in both directions: builders turn commands and
 * heartbeats into frames, and the parsers take those frames, gateway relays and heartbeat records
 * apart again. A frame is 12 header bytes, a payload and a 2-byte check field, so the tests slice
 * at offset 12 and drop the last 2 bytes. Slots with a matching _data slot run once per row, which
 * holds the input and the expected bytes or values. Expected log lines are announced before the
 * call that writes them, once per call. State that outlives a call matters in the heartbeat reader
 * test, where payload order is part of the input.
 */
#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/zelt/TransmitterPacketParser.h"

#include "core/Utils.h"

#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"

#include <QtTest>

#include <optional>

using namespace Orvo;
using namespace TestSupport;
using namespace Orvo::Zelt;
using namespace Orvo::Zelt::TransmitterDevicePayload;
using namespace Orvo::Zelt::TransmitterDevicePayload::Packet::Payload;

namespace {

// A frame whose check field holds its real CRC instead of FFFF (over every byte before it, however
// many).
QByteArray WithCrc(QByteArray frame)
{
    // The CRC goes in high byte first, over size - 2 bytes, so the frame must already end in two
    // placeholder bytes. Because the argument is taken by value, the caller's frame keeps its FFFF
    // field and can be reused for other rows.
    const uint16_t crc = Utils::Crc16(QByteArrayView(frame).first(frame.size() - 2));
    frame[frame.size() - 2] = static_cast<char>(crc >> 8);
    frame[frame.size() - 1] = static_cast<char>(crc & 0xFF);
    return frame;
}

// A heartbeat built from transmitter attribute values, every field distinct.
Heartbeat_t AttributeHeartbeat(int productId, int uiType)
{
    // The heartbeat tests below rely on these exact numbers, such as 0x0305 for firmware, -42 for
    // the last RSSI, 3700 for battery voltage and 470125 for frequency. Changing one means
    // recomputing the bytes expected there. Product id and UI type are parameters because the
    // first selects the 84- or 85-byte layout and the second decides whether the aux bits are
    // kept.
    return Heartbeat_t(productId, 0x0305, 6, 0x0708, -42, 1, 1, 2, 1, 1, 3700, 9, 10, -12, 13, 14, 15, 1000, 200,
                       470125, 470000, 542000, 25, 0x0000FF01, 5, 3, 21, 22, 23, 24, 25, 2, 1,
                       QStringLiteral("Lead vocal"), uiType, 87, -350, -5, 1234, 2000, 1900, 1500, 7, 0xABCD, 36, 3,
                       0x1F, 300 /* selected: low 3 bits */, 3, true, true, 1, true, 2, 5);
}

} // namespace

// Test slots share no members: each builds its own frames and output variables, so they can run
// alone or in any order.
class TestTransmitterFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Frames ----

    void identifyMeFrames_data()
    {
        // In a secured frame the link id is sent XORed with transaction id and destination id,
        // high byte at offset 1 and low byte at offset 10. Here 0x0007 ^ 0x1234 = 0x1233, so link
        // id 0 travels as 12 and 33, 0xABCD as B9 and FE, and 0x1233 itself as 00 and 00.
        QTest::addColumn<bool>("secured");
        QTest::addColumn<int>("linkId");
        QTest::addColumn<QByteArray>("expected");
        // The link id 0x5555 must leave no trace in an unsecured frame: type byte 02 instead of
        // 03, and zeros at offsets 1 and 10.
        QTest::newRow("plain") << false << 0x5555 << Hex("02 00 0E 02 00 07 00 00 12 34 00 01 FF FF");
        QTest::newRow("secured, link id 0") << true << 0 << Hex("03 12 0E 02 00 07 00 00 12 34 33 01 FF FF");
        QTest::newRow("secured, link id ABCD") << true << 0xABCD << Hex("03 B9 0E 02 00 07 00 00 12 34 FE 01 FF FF");
        QTest::newRow("secured, link id 1233") << true << 0x1233 << Hex("03 00 0E 02 00 07 00 00 12 34 00 01 FF FF");
    }
    void identifyMeFrames()
    {
        QFETCH(bool, secured);
        QFETCH(int, linkId);
        QFETCH(QByteArray, expected);
        const QByteArray frame = TransmitterPacketBuilder::BuildIdentifyMeFramePacket(0, 0x1234, 7, linkId, secured);
        QCOMPARE(frame.toHex(' '), expected.toHex(' '));

        // Every output starts with a value the parser must replace: the inverted secured flag,
        // link id 0xEEEE and a non-empty payload. An output the parser left alone would fail the
        // comparisons below.
        CommandId_e command{};
        uint16_t transactionId = 0, parsedLinkId = 0xEEEE;
        bool parsedSecured = !secured;
        QByteArray payload("x");
        QVERIFY(TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, parsedLinkId, parsedSecured,
                                                          payload));
        QCOMPARE(command, IdentifyMe);
        QCOMPARE(transactionId, uint16_t(7));
        QCOMPARE(parsedSecured, secured);
        // An unsecured frame reports link id 0, not the 0x5555 given to the builder, since that id
        // was never sent.
        QCOMPARE(int(parsedLinkId), secured ? linkId : 0);
        QVERIFY(payload.isEmpty());
    }

    void headerAndScramblingMatchTheFrame()
    {
        // The header is produced twice, as the filled structure and as the returned bytes, and
        // both have to equal the first 12 bytes of a complete frame. A field that moves in the
        // structure therefore shows up here.
        TransmitterPacketBuilder::Header_t header{};
        // The 1 after the command is the payload size, which the length byte needs: a power mode
        // payload is one byte, giving 12 + 1 + 2 = 15.
        const QByteArray bytes =
            TransmitterPacketBuilder::BuildFrameHeader(&header, PowerModeSet, 1, 0x0102, 0xFF03, 0xFF03, 0x4321, true);
        const QByteArray frame =
            TransmitterPacketBuilder::BuildPowerModeSetPacket(1, 0x0102, 0xFF03, 0xFF03, 0x4321, true);
        QCOMPARE(bytes, frame.left(12));
        // Compares the structure's memory directly with the wire bytes, which holds only while it
        // has no padding and keeps its multi-byte fields in wire order.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&header), 12), bytes);
        TransmitterPacketBuilder::SecuredHeader_t secured;
        // Copying the bytes, rather than casting the pointer, gives the unscrambling a real
        // SecuredHeader_t object to work on.
        std::memcpy(&secured, &header, sizeof(secured));
        uint16_t transactionId = 0, linkId = 0;
        TransmitterPacketParser::UnscrambleLinkId(secured, transactionId, linkId);
        // Transaction and destination are both 0xFF03, so their XOR is 0 and the link id 0x4321 is
        // sent unchanged. Unscrambling must still return the transaction id along with it.
        QCOMPARE(transactionId, uint16_t(0xFF03));
        QCOMPARE(linkId, uint16_t(0x4321));
        // Scrambling reads the ids already in the header, so it has to run after they are filled
        // in. Only the two link id bytes are inspected afterwards.
        TransmitterPacketBuilder::ScrambleLinkId(&secured, 0);
        QCOMPARE(int(secured.linkIdHigh), 0);
        QCOMPARE(int(secured.linkIdLow), 0); // transaction id XOR destination id is 0 here
    }

    void destinationChecks_data()
    {
        // Group ids are the range FF00 to FF0F, plus FFFF on its own. The rows probe both edges:
        // FEFF and FF10 lie just outside the range and count as ordinary destinations.
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("group");
        QTest::newRow("first group") << 0xFF00 << true;
        QTest::newRow("group 3") << 0xFF03 << true;
        QTest::newRow("last group") << 0xFF0F << true;
        QTest::newRow("every transmitter") << 0xFFFF << true;
        QTest::newRow("after the groups") << 0xFF10 << false;
        QTest::newRow("before the groups") << 0xFEFF << false;
        QTest::newRow("ordinary id") << 0x1234 << false;
    }
    void destinationChecks()
    {
        QFETCH(int, destination);
        QFETCH(bool, group);
        // The column is an int because the log text prints the id in decimal, for example 65280
        // for FF00, while the builders take 16 bits.
        const uint16_t id = static_cast<uint16_t>(destination);
        QCOMPARE(IsBroadcastGroupId(id), group);
        // One line per refused builder, in the order the three calls follow. An ordinary
        // destination expects no line.
        if (group) {
            ExpectLog(QtWarningMsg,
                      QStringLiteral("[WRN] Cannot set Config value for a broadcast group id - groupMask - %1")
                          .arg(destination));
            ExpectLog(QtWarningMsg,
                      QStringLiteral("[WRN] Cannot set LinkId value for a broadcast group id - %1").arg(destination));
            ExpectLog(
                QtWarningMsg,
                QStringLiteral("[WRN] Cannot request identification for a broadcast group id - %1").arg(destination));
        }
        // A refusal is a null array, not a short frame, so callers can tell it apart with
        // isNull(). The same comparison covers both outcomes: null exactly when the destination is
        // a group.
        QCOMPARE(
            TransmitterPacketBuilder::BuildConfigSetFramePacket("groupMask", 5, HvB14, 0, id, 1, 0, false).isNull(),
            group);
        QCOMPARE(TransmitterPacketBuilder::BuildLinkIdSetFramePacket(1, 2, 0, id, 1, 0, false).isNull(), group);
        QCOMPARE(TransmitterPacketBuilder::BuildIdentifyMeFramePacket(0, id, 1, 0, false).isNull(), group);
        // Power and mute modes go to groups too.
        QCOMPARE(TransmitterPacketBuilder::BuildPowerModeSetFramePacket(1, 0, id, id, 0, true).size(), 15);
        // 15 bytes is a 12-byte header, one mode byte and the check field. A full size shows that
        // a group destination was accepted, in secured as well as plain form.
        QCOMPARE(TransmitterPacketBuilder::BuildMuteModeSetFramePacket(1, 0, id, id, 0, false).size(), 15);
        // The forms without a check build for any destination.
        QCOMPARE(TransmitterPacketBuilder::BuildIdentifyMePacket(0, id, 1, 0, false).size(), 14);
        // The FramePacket builders are the ones that refuse groups; these Packet forms don't look
        // at the destination, so a caller using them must have checked it. Sizes are 12 + 0 + 2
        // and 12 + 3 + 2.
        QCOMPARE(TransmitterPacketBuilder::BuildLinkIdSetPacket(1, 2, 0, id, 1, 0, false).size(), 17);
    }

    // ---- Command payloads ----

    void configSetPayloads_data()
    {
        // A config payload is one property id byte followed by the value, high byte first, in the
        // width of that property: one, two or four bytes. Values that don't fit lose their upper
        // bits without a refusal, so 70000 (0x11170) becomes 11 70 and 300 (0x12C) becomes 2C.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("groupMask 5") << "groupMask" << QVariant(5) << Hex("07 00 00 00 05");
        QTest::newRow("sleepWakeInterval 1000") << "sleepWakeInterval" << QVariant(1000) << Hex("04 03 E8");
        // Negative values go out in two's complement: -3 in one byte is FD.
        QTest::newRow("audioMicGain -3") << "audioMicGain" << QVariant(-3) << Hex("00 FD");
        QTest::newRow("sleepWakeDuration 70000 cut") << "sleepWakeDuration" << QVariant(70000) << Hex("05 11 70");
        QTest::newRow("frequency in kHz") << "frequency" << QVariant(542125u) << Hex("06 00 08 45 AD");
        QTest::newRow("rfModemChannel 300 cut") << "rfModemChannel" << QVariant(300) << Hex("01 2C");
        QTest::newRow("paPowerSelected") << "paPowerSelected" << QVariant(2) << Hex("09 02");
        QTest::newRow("compandingTableSelected") << "compandingTableSelected" << QVariant(1) << Hex("0A 01");
        QTest::newRow("lowFreqRolloffSelected") << "lowFreqRolloffSelected" << QVariant(4) << Hex("17 04");
        QTest::newRow("debugFunction") << "debugFunction" << QVariant(7) << Hex("FB 07");
        QTest::newRow("uiFeatureBitMask") << "uiFeatureBitMask" << QVariant(0x75F) << Hex("0D 00 00 07 5F");
        // The value is converted to a number before it is written, so the text "258" gives the
        // same four bytes as the integer 258, and true is written as 1.
        QTest::newRow("number as text") << "groupMask" << QVariant(QStringLiteral("258")) << Hex("07 00 00 01 02");
        QTest::newRow("boolean") << "debugFunction" << QVariant(true) << Hex("FB 01");
    }
    void configSetPayloads()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, payload);
        const QByteArray frame =
            TransmitterPacketBuilder::BuildConfigSetFramePacket(key, value, HvB14, 0, 0x0042, 9, 0, false);
        // Offset 10 is the low link id byte, 0 in an unsecured frame, and offset 11 is the config
        // set command 0x41.
        QCOMPARE(frame.mid(10, 2).toHex(' '), QByteArray("00 41"));
        QCOMPARE(frame.mid(12, frame.size() - 14).toHex(' '), payload.toHex(' '));
        // The length byte counts the whole frame, header and check field included. For groupMask
        // that is 5 + 14 = 19.
        QCOMPARE(int(uint8_t(frame.at(2))), payload.size() + 14);
    }

    void configSetWithoutProperty()
    {
        // No line is logged here: the transmitter device reports it.
        QVERIFY(TransmitterPacketBuilder::BuildConfigSetFramePacket("powerMode", 1, HvB14, 0, 1, 1, 0, false).isNull());
        TransmitterDevicePayload::PropertyId_e property{};
        // "name" has no property id in this lookup, yet a frame can be built for it, as the name
        // payload test shows. A false result here therefore doesn't mean that the key can't be
        // set.
        QVERIFY(!TransmitterPacketBuilder::GetConfigSetPropertyId("name", property));
    }

    void unknownPropertyGivesIdAlone()
    {
        // An unknown id still yields a payload, the id byte without a value, instead of an empty
        // array. A caller can't detect the unknown property from emptiness; the log line is the
        // sign of it.
        ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Unknown Transmitter ConfigSet property - 2"));
        QCOMPARE(TransmitterPacketBuilder::BuildConfigSetPropertyPayload(static_cast<PropertyId_e>(2), 9), Hex("02"));
        // Id 3 does count as known: it takes one value byte, so 0x1FF is cut to FF, and it logs
        // nothing.
        QCOMPARE(TransmitterPacketBuilder::BuildConfigSetPropertyPayload(UnusedProperty3, 0x1FF), Hex("03 FF"));
    }

    void namePayloads_data()
    {
        // A name payload is the id 0B and a fixed field of 16 bytes: shorter names are filled up
        // with zeros, longer ones cut. "Guitar amp" has 10 characters and so gets 6 zeros, and an
        // 18-letter name loses its last two. A name of exactly 16 has no terminating zero, so a
        // reader must stop at the field's end.
        QTest::addColumn<int>("productId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("ten characters, product 3")
            << 3 << "Guitar amp" << Hex("0B") + QByteArray("Guitar amp") + QByteArray(6, '\0');
        QTest::newRow("product 1") << 1 << "A" << Hex("0B 41") + QByteArray(15, '\0');
        QTest::newRow("product 4, cut to 16")
            << 4 << "ABCDEFGHIJKLMNOPQR" << Hex("0B") + QByteArray("ABCDEFGHIJKLMNOP");
        // Products 0 and 98 can't be given a name, although 98 is a product whose heartbeats are
        // parsed further down.
        QTest::newRow("product 0: nothing") << 0 << "Guitar amp" << QByteArray();
        QTest::newRow("product 98: nothing") << 98 << "Guitar amp" << QByteArray();
    }
    void namePayloads()
    {
        QFETCH(int, productId);
        QFETCH(QString, name);
        QFETCH(QByteArray, payload);
        const auto product = static_cast<ProductId_e>(productId);
        if (payload.isEmpty()) {
            const QString message =
                QStringLiteral("[DBG] Cannot build config set name payload for ZELT transmitter product id - %1")
                    .arg(productId);
            // Announced twice because both the payload builder and the frame builder called below
            // write the line.
            ExpectLog(QtDebugMsg, message);
            ExpectLog(QtDebugMsg, message);
        }
        QCOMPARE(TransmitterPacketBuilder::BuildConfigSetNamePayload(product, name), payload);
        const QByteArray frame =
            TransmitterPacketBuilder::BuildConfigSetFramePacket("name", name, product, 0, 0x0042, 9, 0, false);
        if (payload.isEmpty())
            QVERIFY(frame.isNull());
        else
            QCOMPARE(frame.mid(12, 17), payload);
    }

    void otherPayloads_data()
    {
        // Payloads are built while the rows are set up, so the test body only compares. Comparing
        // as spaced hex keeps a mismatch readable.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        // A link id set payload is the 16-bit link id, high byte first, then a second value cut to
        // one byte: 300 is 0x12C and leaves 2C.
        QTest::newRow("link id set") << TransmitterPacketBuilder::BuildLinkIdSetPayload(0x1234, 300) << Hex("12 34 2C");
        QTest::newRow("link id cut to 16 bits")
            << TransmitterPacketBuilder::BuildLinkIdSetPayload(0x12345, 7) << Hex("23 45 07");
        QTest::newRow("power mode") << TransmitterPacketBuilder::BuildPowerModeSetPayload(2) << Hex("02");
        // The mode is cut to its low byte, so 257 (0x101) is sent as 01.
        QTest::newRow("mute mode") << TransmitterPacketBuilder::BuildMuteModeSetPayload(257) << Hex("01");
        QTest::newRow("identify me") << TransmitterPacketBuilder::BuildIdentifyMePayload() << QByteArray();
        QTest::newRow("link id set frame")
            << TransmitterPacketBuilder::BuildLinkIdSetFramePacket(0xBEEF, 11, 0, 5, 6, 0, false)
            << Hex("02 00 11 02 00 06 00 00 00 05 00 59 BE EF 0B FF FF");
        // The transaction id FFFF stands at offsets 4 and 5, the destination FFFF at 8 and 9. This
        // Packet form is also accepted with the destination that addresses every transmitter.
        QTest::newRow("mute frame") << TransmitterPacketBuilder::BuildMuteModeSetPacket(1, 0, 0xFFFF, 0xFFFF, 0, false)
                                    << Hex("02 00 0F 02 FF FF 00 00 FF FF 00 44 01 FF FF");
    }
    void otherPayloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(payload.toHex(' '), expected.toHex(' '));
    }

    // ---- Frame parser ----

    void parseFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        // The base frame is 15 bytes: 12 of header, the payload byte 01 at index 12 and the check
        // field. left(13) below therefore keeps header and payload and drops just the check field.
        const QByteArray mute = TransmitterPacketBuilder::BuildMuteModeSetPacket(1, 0, 0x0033, 4, 0, false);
        // FFFF in the check field is accepted without matching the CRC. Any other value has to be
        // the real one, which is why 0000 is refused.
        QTest::newRow("check field FFFF") << mute << true << 68 << Hex("01");
        QTest::newRow("real CRC") << WithCrc(mute) << true << 68 << Hex("01");
        QTest::newRow("check field 0000 is a wrong CRC") << mute.left(13) + Hex("00 00") << false << 0 << QByteArray();
        // The byte is altered after the CRC was computed, so the check field belongs to the old
        // contents and the frame must be refused.
        QTest::newRow("corrupted byte under a real CRC") << [&] {
            QByteArray frame = WithCrc(mute);
            frame[12] = '\x02';
            return frame;
        }() << false << 0 << QByteArray();
        // The parser takes the payload from the array's size, not from the length byte. 0x63 would
        // announce 99 bytes, yet the 15-byte frame still gives one payload byte.
        QTest::newRow("length byte disagrees") << [&] {
            QByteArray frame = mute;
            frame[2] = '\x63';
            return frame;
        }() << true << 68 << Hex("01");
        QTest::newRow("longer than its length byte says")
            << mute.left(13) + Hex("AA BB FF FF") << true << 68 << Hex("01 AA BB");
        // A relay can carry more than a radio frame holds: the check covers it whole.
        const QByteArray large = mute.left(13) + QByteArray(70000, 'z') + Hex("FF FF");
        // The CRC covers 13 + 70000 = 70013 bytes. A length held in 16 bits would wrap to 4477, so
        // this row fails if either side narrows it.
        QTest::newRow("real CRC over more than 64 KiB")
            << WithCrc(large) << true << 68 << (Hex("01") + QByteArray(70000, 'z'));
        QTest::newRow("byte corrupted beyond 64 KiB under a real CRC") << [&] {
            QByteArray frame = WithCrc(large);
            // Index 68000 lies past 65535 and before the check field at 70013, so the change is
            // noticed only if the CRC really reaches that far.
            frame[68000] = 'y';
            return frame;
        }() << false << 0 << QByteArray();
        // The smallest frame is 14 bytes, header plus check field with no payload. One byte less
        // is refused for its size, and the last row shows that 14 passes with an empty payload.
        QTest::newRow("13 bytes") << mute.left(11) + Hex("FF FF") << false << 0 << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << 0 << QByteArray();
        // Only the first byte differs from a valid frame, and the check field stays FFFF, so the
        // type alone is the reason for refusal.
        QTest::newRow("type 5") << Hex("05") + mute.mid(1) << false << 0 << QByteArray();
        QTest::newRow("type 0") << Hex("00") + mute.mid(1) << false << 0 << QByteArray();
        QTest::newRow("14 bytes, empty payload")
            << Hex("02 00 0E 02 00 01 00 02 00 03 00 46 FF FF") << true << 70 << QByteArray();
    }
    void parseFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, accepted);
        CommandId_e parsedCommand{};
        uint16_t transactionId = 0, linkId = 0;
        bool secured = false;
        QByteArray parsedPayload;
        if (!accepted) {
            // The expected line follows from the frame itself: 13 bytes or fewer is a size error,
            // type 2 or 3 at full size leaves the check field as the cause, and the rest is an
            // unknown type. The size comes first, which also keeps at(0) away from an empty frame.
            if (frame.size() <= 13)
                ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Invalid frame packet size"));
            else if (uint8_t(frame.at(0)) == 2 || uint8_t(frame.at(0)) == 3)
                ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Invalid frame packet cheksum"));
            else
                ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Invalid frame packet type - %1").arg(uint8_t(frame.at(0))));
        }
        QCOMPARE(TransmitterPacketParser::ParseFramePacket(frame, parsedCommand, transactionId, linkId, secured,
                                                           parsedPayload),
                 accepted);
        if (accepted) {
            // Command and payload are fetched just for accepted frames; rejected rows carry
            // placeholders, and nothing is asserted about the outputs after a refusal.
            QFETCH(int, command);
            QFETCH(QByteArray, payload);
            QCOMPARE(int(parsedCommand), command);
            QCOMPARE(parsedPayload.toHex(' '), payload.toHex(' '));
        }
    }

    void framesWithoutCommand_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("type 6") << 6;
        QTest::newRow("type 7") << 7;
    }
    void framesWithoutCommand()
    {
        QFETCH(int, type);
        // Offset 11 holds 0x46, the heartbeat command. Types 6 and 7 must ignore it, so it can't
        // come back as the parsed command.
        QByteArray frame = Hex("00 00 0E 02 00 01 00 02 00 03 00 46 FF FF");
        frame[0] = static_cast<char>(type);
        // The outputs are preset so that both effects can be seen: command and payload are reset,
        // the ids and the secured flag stay as they were.
        CommandId_e command = Heartbeat;
        uint16_t transactionId = 11, linkId = 12;
        bool secured = true;
        QByteArray payload("left over");
        // Success doesn't imply usable ids. For these types the call returns true with NoCommand,
        // so a caller has to look at the command before it uses transaction id, link id or secured
        // flag.
        QVERIFY(TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, payload));
        QCOMPARE(command, NoCommand);
        QVERIFY(payload.isEmpty());
        QCOMPARE(transactionId, uint16_t(11));
        QCOMPARE(linkId, uint16_t(12));
        QCOMPARE(secured, true);
    }

    // ---- Relay payload ----

    void relayPayloads_data()
    {
        // In a relay, byte 1 is the signed RSSI, the frame starts at byte 2 and the last 2 bytes
        // are not part of it. Fewer than 4 bytes is a packet size error, and exactly 4 leaves no
        // frame and gives the payload size error. C4 is 196, read as -60.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("rssi");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << false << 0 << QByteArray() << "Invalid relay packet size";
        QTest::newRow("3 bytes") << Hex("01 C4 02") << false << 0 << QByteArray() << "Invalid relay packet size";
        QTest::newRow("4 bytes") << Hex("01 C4 00 00") << false << 0 << QByteArray() << "Invalid relay payload size";
        QTest::newRow("5 bytes: 1-byte frame") << Hex("01 C4 02 00 00") << true << -60 << Hex("02") << "";
        QTest::newRow("positive rssi") << Hex("01 05 AA BB 00 00") << true << 5 << Hex("AA BB") << "";
    }
    void relayPayloads()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        // A row's message is empty exactly when the relay is accepted, so no line is announced
        // then.
        if (!message.isEmpty())
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] ") + message);
        QString gatewayId;
        int8_t parsedRssi = 0;
        QByteArray parsedFrame;
        QCOMPARE(TransmitterPacketParser::ParseGatewayRelayPayload("1234", data, gatewayId, parsedRssi, parsedFrame),
                 accepted);
        if (accepted) {
            QFETCH(int, rssi);
            QFETCH(QByteArray, frame);
            QCOMPARE(gatewayId, QStringLiteral("1234"));
            QCOMPARE(int(parsedRssi), rssi);
            QCOMPARE(parsedFrame, frame);
        }

        // The same through the relay payload the gateway side hands over.
        if (!message.isEmpty())
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] ") + message);
        const auto pRelay = QSharedPointer<Zelt::DevicePayload>::create();
        pRelay->type = Zelt::DevicePayload::Relay;
        // This form has no gateway id argument: it takes the id from sourceId. A different id from
        // the one above shows which source was used.
        pRelay->sourceId = QStringLiteral("4321");
        pRelay->data = data;
        QString payloadGatewayId;
        int8_t payloadRssi = 0;
        QByteArray payloadFrame;
        QCOMPARE(TransmitterPacketParser::ParseGatewayRelayPayload(pRelay, payloadGatewayId, payloadRssi, payloadFrame),
                 accepted);
        if (accepted) {
            QCOMPARE(payloadGatewayId, QStringLiteral("4321"));
            QCOMPARE(int(payloadRssi), int(parsedRssi));
            QCOMPARE(payloadFrame, parsedFrame);
        }
    }

    void nullRelayPayloadIsRejected()
    {
        // A null pointer gets the same size error as a relay that is too short, and the outputs
        // keep their previous values.
        ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Invalid relay packet size"));
        QString gatewayId = QStringLiteral("kept");
        int8_t rssi = 7;
        QByteArray frame("kept");
        QVERIFY(
            !TransmitterPacketParser::ParseGatewayRelayPayload(Orvo::DevicePayload::Ptr_t(), gatewayId, rssi, frame));
        QCOMPARE(gatewayId, QStringLiteral("kept"));
        QCOMPARE(int(rssi), 7);
        QCOMPARE(frame, QByteArray("kept"));
    }

    void relayOfAHeardHeartbeat()
    {
        // Follows one heartbeat through the whole receiving chain: frame, gateway message, relay,
        // frame again, payload, record. Each step takes its input from the step before, so builder
        // and parser must agree on every offset.
        const QByteArray heartbeatFrame =
            TransmitterPacketBuilder::BuildHeartbeatFramePacket(AttributeHeartbeat(3, 2), 0x0BEE, 0, 1, 0x2222, true);
        // What the gateway hands up: the payload of its transmitter reply message.
        const QByteArray packet = GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(heartbeatFrame, 3, -71);
        // The gateway message has 8 bytes before its payload and 2 after it, hence the start at 8
        // and the size less 10. What remains begins with the relay's own two leading bytes.
        const QByteArray relay = packet.mid(8, packet.size() - 10);
        QString gatewayId;
        int8_t rssi = 0;
        QByteArray frame;
        QVERIFY(TransmitterPacketParser::ParseGatewayRelayPayload("555", relay, gatewayId, rssi, frame));
        QCOMPARE(int(rssi), -71);
        // The relayed frame has to come back byte for byte, or the check field and the scrambled
        // link id parsed next would no longer fit.
        QCOMPARE(frame, heartbeatFrame);
        CommandId_e command{};
        uint16_t transactionId = 0, linkId = 0;
        bool secured = false;
        QByteArray payload;
        QVERIFY(TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, payload));
        QCOMPARE(command, Heartbeat);
        QVERIFY(secured);
        QCOMPARE(linkId, uint16_t(0x2222));
        Heartbeat_t heartbeat;
        QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat));
        QCOMPARE(heartbeat.name, QStringLiteral("Lead vocal"));
    }

    // ---- Heartbeats ----

    void heartbeatFromAttributeValues()
    {
        const Heartbeat_t heartbeat = AttributeHeartbeat(3, 2);
        // Firmware 0x0305 gives major 3 with minor and revision 0, whereas hardware 0x0708 splits
        // into 7 and 8.
        QCOMPARE(heartbeat.firmwareVersionMajor, uint8_t(3));
        QCOMPARE(heartbeat.firmwareVersionMinor, uint8_t(0));
        QCOMPARE(heartbeat.firmwareVersionRevision, uint8_t(0));
        QCOMPARE(heartbeat.hardwareVersionMajor, uint8_t(7));
        QCOMPARE(heartbeat.hardwareVersionMinor, uint8_t(8));
        QCOMPARE(heartbeat.lastRssi, int8_t(-42));
        // power 1, mute 1, charge 2, lock 1, encryption 1
        QCOMPARE(heartbeat.statusBits, uint8_t(0x01 | 0x04 | 0x10 | 0x20 | 0x40));
        QCOMPARE(heartbeat.GetChargeState(), uint8_t(2));
        QCOMPARE(heartbeat.audioMicGain, int8_t(-12));
        QCOMPARE(heartbeat.batteryAverageCurrent, int16_t(-350));
        QCOMPARE(heartbeat.batteryTemperature, int8_t(-5));
        // The available set fills the upper five bits and the selection the lower three. The
        // selection was given as 300 (0x12C), whose low three bits are 4, so the byte is 0xF8 | 4
        // = 0xFC.
        QCOMPARE(heartbeat.lowFreqRolloff, uint8_t((0x1F << 3) | 4));
        QCOMPARE(heartbeat.GetLowFreqRolloffAvailable(), uint8_t(0x1F));
        // on/off 3, heartbeat LED, brightness supported, brightness 1, audio LEDs supported, LEDs mode 2, aux 5
        QCOMPARE(heartbeat.uiFeatureBitMask, uint32_t(0x3 | (2 << 2) | 0x10 | 0x20 | 0x40 | 0x80 | (5 << 8)));
        QCOMPARE(heartbeat.reserved32, 0u);
        QCOMPARE(heartbeat.reserved8, uint8_t(0));
    }

    void heartbeatWrittenIn84Bytes()
    {
        const QByteArray frame =
            TransmitterPacketBuilder::BuildHeartbeatFramePacket(AttributeHeartbeat(4, 1), 0x0BEE, 0, 1, 0, false);
        // Product 4 uses the 84-byte layout. Offsets below are relative to the record, which
        // starts right after the 12 header bytes.
        QCOMPARE(frame.size(), 12 + 84 + 2);
        const QByteArray record = frame.mid(12, 84);
        // Product 4, firmware major 3, hardware major 7, RSSI -42 (D6) and the status bits 0x75.
        QCOMPARE(record.mid(0, 5).toHex(' '), QByteArray("04 03 07 d6 75"));
        QCOMPARE(record.mid(5, 2).toHex(' '), QByteArray("0e 74"));        // 3700
        QCOMPARE(record.mid(19, 4).toHex(' '), QByteArray("00 07 2c 6d")); // 470125 kHz
        QCOMPARE(record.mid(33, 4).toHex(' '), QByteArray("00 00 ff 01"));
        // The record for UI type 2 would hold 0x5FB here. Type 1 has no aux setting, so bits 8 and
        // up are cleared when the heartbeat is made, leaving 0xFB.
        QCOMPARE(record.mid(37, 4).toHex(' '), QByteArray("00 00 00 fb")); // UI type 1: no aux bits
        QCOMPARE(record.mid(43, 5).toHex(' '), QByteArray("15 16 17 18 19"));
        // This pair is written but not read back in this layout, so a parsed and rewritten record
        // has zeros here.
        QCOMPARE(record.mid(48, 2).toHex(' '), QByteArray("02 01")); // companding written
        QCOMPARE(record.mid(50, 16), QByteArray("Lead vocal") + QByteArray(6, '\0'));
        QCOMPARE(int(record.at(66)), 1);
        QCOMPARE(record.mid(68, 4).toHex(' '), QByteArray("fe a2 fb 00")); // -350, -5, reserved 0
        QCOMPARE(record.mid(79, 2).toHex(' '), QByteArray("ab cd"));
        QCOMPARE(record.mid(81, 3).toHex(' '), QByteArray("24 08 03"));
    }

    void heartbeatWrittenIn85Bytes()
    {
        const QByteArray frame =
            TransmitterPacketBuilder::BuildHeartbeatFramePacket(AttributeHeartbeat(1, 0), 0x0BEE, 0, 1, 0, false);
        QCOMPARE(frame.size(), 99); // the longest frame of the system
        const QByteArray record = frame.mid(12, 85);
        // Several offsets mean something else than in the 84-byte layout: 9 is the firmware side
        // version instead of the revision, 37 to 40 are reserved instead of the UI mask, and 70
        // and 71 are the average power instead of temperature and a reserved byte. Byte 84 exists
        // only here.
        QCOMPARE(int(record.at(9)), 6);                                    // firmware side version
        QCOMPARE(record.mid(37, 4).toHex(' '), QByteArray("00 00 00 00")); // reserved
        QCOMPARE(int(record.at(66)), 0);
        QCOMPARE(record.mid(70, 2).toHex(' '), QByteArray("04 d2")); // average power 1234
        // Five available bits above three selected bits: 0xFC.
        QCOMPARE(int(uint8_t(record.at(84))), (0x1F << 3) | 4);
    }

    void unsupportedHeartbeatProduct()
    {
        // Building for an unsupported product is a warning, parsing one only a debug line. The
        // level is part of what is expected.
        ExpectLog(QtWarningMsg,
                  QStringLiteral("[WRN] Cannot build heartbeat packet for ZELT transmitter product id - 2"));
        QVERIFY(
            TransmitterPacketBuilder::BuildHeartbeatFramePacket(AttributeHeartbeat(2, 1), 1, 0, 1, 0, false).isNull());
        ExpectLog(QtDebugMsg,
                  QStringLiteral("[DBG] Cannot parse heartbeat payload for ZELT transmitter product id - 0"));
        Heartbeat_t heartbeat;
        // 85 bytes are enough for either layout, so the product id 0 in the first byte is the
        // reason for the refusal, not the size.
        QVERIFY(!TransmitterPacketParser::ParseHeartbeatPayload(QByteArray(85, '\0'), heartbeat));
    }

    void heartbeatLayoutsRead_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("size");
        QTest::newRow("84 bytes, product 3") << 3 << 84;
        QTest::newRow("84 bytes, product 4") << 4 << 84;
        QTest::newRow("84 bytes, product 98") << 98 << 84;
        QTest::newRow("85 bytes, product 1") << 1 << 85;
    }
    void heartbeatLayoutsRead()
    {
        QFETCH(int, productId);
        QFETCH(int, size);
        // Every byte differs from its neighbours, no zero bytes, so each field reads a distinct value.
        QByteArray bytes(size, '\0');
        // The largest index is 84, giving 0xD4, so no value wraps and an expected field can be
        // read off its offset: bytes 5 and 6 are 85 and 86, hence voltage 0x8586.
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(0x80 + i);
        // The first byte must be a real product id, since the parser picks the layout by it.
        bytes[0] = static_cast<char>(productId);
        Heartbeat_t heartbeat;
        QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(bytes, heartbeat));
        QCOMPARE(int(heartbeat.productId), productId);
        QCOMPARE(heartbeat.batteryVoltage, uint16_t(0x8586));
        QCOMPARE(heartbeat.frequency, 0x93949596u);
        QCOMPARE(heartbeat.batteryAverageCurrent, int16_t(uint16_t(0xC4C5)));
        // A name field of 16 non-zero bytes reads as 16 characters.
        QCOMPARE(heartbeat.name.size(), 16);
        // Bytes 50 to 65 are B2 to C1. Getting them back through toLatin1() shows that each byte
        // becomes one character; decoding them as UTF-8 would not preserve them.
        QCOMPARE(heartbeat.name.toLatin1(), bytes.mid(50, 16));
        QCOMPARE(heartbeat.faultCounter, uint8_t(0x80 + 83));
        if (size == 84) {
            QCOMPARE(heartbeat.firmwareVersionRevision, uint8_t(0x89));
            QCOMPARE(heartbeat.uiFeatureBitMask, 0xA5A6A7A8u);
            QCOMPARE(heartbeat.uiType, uint8_t(0x80 + 66));
            QCOMPARE(heartbeat.batteryTemperature, int8_t(uint8_t(0x80 + 70)));
            // Fields this layout does not carry, and the companding bytes it does not read, stay 0.
            QCOMPARE(heartbeat.compandingTableAvailable, uint8_t(0));
            QCOMPARE(heartbeat.compandingTableSelected, uint8_t(0));
            QCOMPARE(heartbeat.batteryAveragePower, uint16_t(0));
            QCOMPARE(heartbeat.firmwareSideVersion, uint8_t(0));
            QCOMPARE(heartbeat.lowFreqRolloff, uint8_t(0));
            QCOMPARE(heartbeat.reserved32, 0u);
            // Written back: the same bytes, except the unread companding pair and the reserved byte 71.
            QByteArray expected = bytes;
            // Writing the parsed record back is the strictest check, since a field read from a
            // wrong offset changes the output. The companding pair is zeroed because parsing
            // skipped it, and byte 71 because it is written as 0.
            expected[48] = expected[49] = expected[71] = '\0';
            QCOMPARE(RawB14Heartbeat_t(heartbeat).ToByteArray().toHex(' '), expected.toHex(' '));
        } else {
            QCOMPARE(heartbeat.firmwareSideVersion, uint8_t(0x89));
            QCOMPARE(heartbeat.reserved32, 0xA5A6A7A8u);
            QCOMPARE(heartbeat.compandingTableAvailable, uint8_t(0x80 + 48));
            QCOMPARE(heartbeat.batteryAveragePower, uint16_t(0xC6C7));
            QCOMPARE(heartbeat.lowFreqRolloff, uint8_t(0x80 + 84));
            QCOMPARE(heartbeat.uiType, uint8_t(0));
            QCOMPARE(heartbeat.uiFeatureBitMask, 0u);
            QCOMPARE(heartbeat.batteryTemperature, int8_t(0));
            QCOMPARE(heartbeat.firmwareVersionRevision, uint8_t(0));
            // The 85-byte layout reproduces its input without exceptions, the reserved bytes 37 to
            // 40 included, which is why reserved32 must be kept on parsing.
            QCOMPARE(RawHv320Heartbeat_t(heartbeat).ToByteArray().toHex(' '), bytes.toHex(' '));
        }
    }

    void shortHeartbeatsAreRejected_data()
    {
        // Each non-empty row is one byte short of its layout. The last would suffice for product 3
        // but not for product 1, so the limit has to depend on the product. An empty payload has
        // no product byte and gets the same size error.
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("product 3, 83 bytes") << Hex("03") + QByteArray(82, '\x01');
        QTest::newRow("product 1, 84 bytes") << Hex("01") + QByteArray(83, '\x01');
    }
    void shortHeartbeatsAreRejected()
    {
        QFETCH(QByteArray, payload);
        ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Invalid heartbeat payload size - %1").arg(payload.size()));
        Heartbeat_t heartbeat;
        // The counter acts as a marker: a refused payload must leave the caller's record as it
        // was.
        heartbeat.heartbeatCounter = 77;
        QVERIFY(!TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat));
        QCOMPARE(heartbeat.heartbeatCounter, uint16_t(77));
    }

    // A heartbeat reader gives, payload after payload, what the parser gives for each: the same
    // result, record and lines, also when a payload repeats the last record but for its counter
    // (which the reader does not decode again) and when anything else changes in between.
    void heartbeatReaderReadsAsTheParser_data()
    {
        // Every byte differs from its neighbours, so that each field reads a distinct value.
        const auto record = [](int productId, int size) {
            QByteArray bytes(size, '\0');
            for (int i = 0; i < size; ++i)
                bytes[i] = static_cast<char>(0x80 + i);
            bytes[0] = static_cast<char>(productId);
            return bytes;
        };
        // The counter is at bytes 79 and 80 in both layouts.
        const auto counted = [](QByteArray bytes, int counter) {
            bytes[79] = static_cast<char>(counter >> 8);
            bytes[80] = static_cast<char>(counter & 0xFF);
            return bytes;
        };
        const auto changed = [](QByteArray bytes, int index) {
            // XOR with a non-zero constant always gives a different byte, so the payload is
            // certain to differ from the one before.
            bytes[index] = static_cast<char>(bytes.at(index) ^ 0x5A);
            return bytes;
        };
        const QByteArray b14 = record(3, 84);
        const QByteArray hv320 = record(1, 85);
        QTest::addColumn<QList<QByteArray>>("payloads");
        // These rows take the reader's shortcut. The steps go up by one, jump to FFFF and fall
        // back to 0, so the counter must be taken from each payload and not assumed to grow.
        QTest::newRow("84 bytes, the counter moves")
            << QList<QByteArray>{counted(b14, 1), counted(b14, 2), counted(b14, 0xFFFF), counted(b14, 0)};
        QTest::newRow("85 bytes, the counter moves")
            << QList<QByteArray>{counted(hv320, 1), counted(hv320, 2), counted(hv320, 0x1234)};
        // Byte 78 is the last one before the counter and 81 in the next row the first one after
        // it. A comparison that skips one byte too many at either side would return a stale
        // record. Going back to the unchanged record afterwards must be noticed as well.
        QTest::newRow("a byte before the counter changes") << QList<QByteArray>{
            counted(b14, 1), counted(b14, 2), counted(changed(b14, 5), 3), counted(changed(b14, 78), 4),
            counted(b14, 5), counted(b14, 6)};
        QTest::newRow("a byte after the counter changes") << QList<QByteArray>{
            counted(hv320, 1), counted(changed(hv320, 81), 2), counted(changed(hv320, 84), 3), counted(hv320, 4)};
        QTest::newRow("the name changes")
            << QList<QByteArray>{counted(b14, 1), counted(changed(b14, 55), 2), counted(changed(b14, 55), 3)};
        // Extra bytes after an 84-byte record must neither alter the result nor leave something
        // behind that disturbs the next payload.
        QTest::newRow("bytes past the record") << QList<QByteArray>{counted(b14, 1), counted(b14, 2) + Hex("01 02 03"),
                                                                    counted(b14, 3) + Hex("04"), counted(b14, 4)};
        // A payload that is one byte short must fail even though its first bytes repeat the last
        // good record, and good payloads after it must still be read correctly.
        QTest::newRow("short and empty payloads between")
            << QList<QByteArray>{counted(b14, 1), counted(b14, 2).left(83),   QByteArray(),
                                 counted(b14, 3), counted(hv320, 4).left(84), counted(b14, 5)};
        // Products 1 and 3 appear with equal size and differ only in the first byte and the
        // counter, so the reader must notice the product before it reuses a record decoded in the
        // other layout.
        QTest::newRow("the product changes")
            << QList<QByteArray>{counted(b14, 1), counted(record(4, 84), 2), counted(record(98, 85), 3),
                                 counted(record(1, 85), 4), counted(record(3, 85), 5)};
        QTest::newRow("an unknown product between") << QList<QByteArray>{counted(b14, 1), counted(record(2, 84), 2),
                                                                         counted(record(0, 84), 3), counted(b14, 4)};
    }
    void heartbeatReaderReadsAsTheParser()
    {
        QFETCH(QList<QByteArray>, payloads);
        // A record as both layouts write it (between them every field), its name and counter.
        const auto fieldsOf = [](const Heartbeat_t &heartbeat) {
            return QStringList{QString::fromLatin1(RawB14Heartbeat_t(heartbeat).ToByteArray().toHex()),
                               QString::fromLatin1(RawHv320Heartbeat_t(heartbeat).ToByteArray().toHex()),
                               heartbeat.name, QString::number(heartbeat.heartbeatCounter)};
        };
        // Both readers live across the loop because their memory of the previous payload is what
        // is tested. A new reader per payload would never reach the shortcut.
        HeartbeatReader reader;
        // The same payloads through a reader that hands out its own record instead of a copy.
        HeartbeatReader inPlaceReader;
        for (int n = 0; n < payloads.size(); ++n) {
            const QByteArray &payload = payloads.at(n);
            Heartbeat_t parsed;
            parsed.heartbeatCounter = 77;
            // Both records start out equal, with counter 77, so after a refusal they match only if
            // neither the parser nor the reader touched its output.
            Heartbeat_t read = parsed;
            bool fParsed = false;
            bool fRead = false;
            QStringList parserLines;
            QStringList readerLines;
            {
                // Each call has its own catcher in its own block, so the collected lines belong to
                // that call alone and the three lists can be compared.
                MessageCatcher catcher;
                fParsed = TransmitterPacketParser::ParseHeartbeatPayload(payload, parsed);
                parserLines = catcher.Messages();
            }
            {
                MessageCatcher catcher;
                fRead = reader.Read(payload, read);
                readerLines = catcher.Messages();
            }
            const Heartbeat_t *pInPlace = nullptr;
            QStringList inPlaceLines;
            {
                MessageCatcher catcher;
                // This form returns null where the other returns false. The record belongs to the
                // reader, so it is compared before the next Read on it.
                pInPlace = inPlaceReader.Read(payload);
                inPlaceLines = catcher.Messages();
            }
            // A named array keeps the text alive for the constData() pointers passed to the
            // checks.
            const QByteArray where = "payload " + QByteArray::number(n);
            QVERIFY2(fRead == fParsed, where.constData());
            QVERIFY2(readerLines == parserLines, where.constData());
            QVERIFY2(fieldsOf(read) == fieldsOf(parsed), where.constData());
            QVERIFY2((pInPlace != nullptr) == fParsed, where.constData());
            QVERIFY2(inPlaceLines == parserLines, where.constData());
            if (pInPlace)
                QVERIFY2(fieldsOf(*pInPlace) == fieldsOf(parsed), where.constData());
        }
    }

    // ---- UI feature bit mask ----

    void parseUiFeatureMask_data()
    {
        QTest::addColumn<int>("uiType");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<bool>("result");
        // Values are in the order of the outputs: on/off, heartbeat LED, brightness supported,
        // brightness, LEDs supported, LEDs mode, aux. 0x75F has 3 in bits 0 and 1, 3 in bits 2 and
        // 3, bits 4 and 6 set, bits 5 and 7 clear, and 7 in bits 8 to 10.
        QTest::addColumn<QVariantList>("values");
        // An invalid QVariant means that the setting doesn't exist for this UI type, which differs
        // from a value of 0. Type 1 has no aux setting although the mask has those bits set.
        QTest::newRow("type 1, 0x75F") << 1 << 0x75Fu << true << QVariantList{3, true, false, 1, false, 3, QVariant()};
        QTest::newRow("type 2, 0x75F") << 2 << 0x75Fu << true << QVariantList{3, true, false, 1, false, 3, 7};
        QTest::newRow("type 3, supported flags") << 3 << 0x0A0u << true << QVariantList{0, false, true, 0, true, 0, 0};
        // Types 0 and 4 leave the same outputs: settings invalid, supported flags false. Only the
        // return value and the log line tell a transmitter without UI settings from an unknown
        // type.
        QTest::newRow("type 0: reset values")
            << 0 << 0x7FFu << true
            << QVariantList{QVariant(), QVariant(), false, QVariant(), false, QVariant(), QVariant()};
        QTest::newRow("type 4: refused") << 4 << 0x7FFu << false
                                         << QVariantList{QVariant(), QVariant(), false,     QVariant(),
                                                         false,      QVariant(), QVariant()};
    }
    void parseUiFeatureMask()
    {
        QFETCH(int, uiType);
        QFETCH(uint, mask);
        QFETCH(bool, result);
        QFETCH(QVariantList, values);
        if (!result)
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Unknown UI Type - %1").arg(uiType));
        // The stale texts show that each output is written on every path, a refusal included, so a
        // caller can't be left with values from an earlier mask.
        QVariantList out(7, QVariant(QStringLiteral("stale")));
        QCOMPARE(ParseUiFeatureMask(uint8_t(uiType), mask, out[0], out[1], out[2], out[3], out[4], out[5], out[6]),
                 result);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(out[i].isValid(), values[i].isValid());
            if (values[i].isValid())
                QCOMPARE(out[i], values[i]);
        }
        QVariant onOff, heartbeatLed, brightness, ledsMode, aux, brightnessSupported, ledsSupported;
        if (!result)
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Unknown UI Type - %1").arg(uiType));
        // The two narrower forms return a subset of the same values, settings here and supported
        // flags below. Each logs an unknown type itself, hence a separate announcement before each
        // call.
        ParseUiFeatureMaskConfig(uint8_t(uiType), mask, onOff, heartbeatLed, brightness, ledsMode, aux);
        QCOMPARE(aux, values[6]);
        QCOMPARE(ledsMode, values[5]);
        if (!result)
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Unknown UI Type - %1").arg(uiType));
        ParseUiFeatureMaskProperties(uint8_t(uiType), mask, brightnessSupported, ledsSupported);
        QCOMPARE(brightnessSupported, values[2]);
        QCOMPARE(ledsSupported, values[4]);
    }

    void buildUiFeatureMask_data()
    {
        QTest::addColumn<int>("uiType");
        QTest::addColumn<bool>("result");
        QTest::addColumn<uint>("mask");
        // 0x75F less the aux bits 0x700 is 0x05F: type 1 drops the aux value 7 passed in, while
        // types 2 and 3 keep it.
        QTest::newRow("type 1 leaves the aux bits") << 1 << true << 0x75Fu - 0x700u;
        QTest::newRow("type 2") << 2 << true << 0x75Fu;
        QTest::newRow("type 3") << 3 << true << 0x75Fu;
        // A transmitter without UI settings: nothing to build, and nothing unknown about it.
        QTest::newRow("type 0: nothing to build") << 0 << false << 0u;
        QTest::newRow("type 9 refused") << 9 << false << 0u;
    }
    void buildUiFeatureMask()
    {
        QFETCH(int, uiType);
        QFETCH(bool, result);
        QFETCH(uint, mask);
        // Type 0 counts as known here: it returns false like type 9, but without a log line.
        const bool fUnknown = uiType > 3;
        // A known type logs nothing.
        std::optional<MessageCatcher> catcher;
        // The catcher is set up for known types only; for an unknown one the line is left to
        // ExpectLog.
        if (!fUnknown)
            catcher.emplace();
        if (fUnknown)
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Unknown UI Type - %1").arg(uiType));
        // The start value shows that a refused build still writes its output, setting it to 0.
        uint32_t built = 0xDEAD;
        QCOMPARE(BuildUiFeatureMask(uint8_t(uiType), 3, true, false, 1, false, 3, 7, built), result);
        QCOMPARE(built, uint32_t(mask));
        // The configuration form never sets the two supported flags.
        if (fUnknown)
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Unknown UI Type - %1").arg(uiType));
        QCOMPARE(BuildUiConfigFeatureMask(uint8_t(uiType), 3, true, 1, 3, 7, built), result);
        // 0xA0 is the two supported flags, 0x20 and 0x80. Both were passed as false above, so this
        // form has to give the same mask as the full one.
        QCOMPARE(built, uint32_t(mask) & ~0xA0u);
        if (catcher)
            QCOMPARE(catcher->Count(), 0);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// afterwards because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_GUILESS_MAIN(TestTransmitterFrames)
#include "tst_transmitter_frames.moc"
