/*
 * Checks the byte formats of the ZELT Gateway by comparing builder output with literal bytes and
 * by running the stream parsers over good, damaged and partial input. Three formats are covered:
 * binary application packets with a length and CRC, dollar-prefixed terminal lines ended by a
 * carriage return, and short bootloader acknowledgements. The parsers share one contract that most
 * cases lean on: a call takes a buffer and a start index, returns whether a message was found, and
 * sets an absolute index from which the next call resumes. After a failure that index either
 * passes the noise or stays on bytes that may still grow into a message. Other cases cover the
 * config, metrics and message kill records carried as payloads, and limit how many bytes a read
 * loop may examine.
 */
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

#include "core/Utils.h"

#include "tests/support/WireTestData.h"

#include <QtTest>

using namespace Orvo;
using namespace TestSupport;
using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;

namespace {

// An application-mode packet with a correct CRC around any payload.
QByteArray Frame(uint16_t command, uint16_t transactionId, const QByteArray &payload)
{
    // The casts let a test use a plain command number and arbitrary bytes. The size is narrowed to
    // 16 bits, so a payload above 65535 bytes would wrap; callers here stay at 65525 or below.
    return GatewayPacketBuilder::BuildApplicationModePacket(static_cast<ApplicationMode::CommandId_e>(command),
                                                            reinterpret_cast<const uint8_t *>(payload.constData()),
                                                            static_cast<uint16_t>(payload.size()), transactionId);
}

// Bytes examined by a caller's loop over a whole buffer: ParseNext from the returned position until
// it returns false, as a gateway's receive loop does.
template <typename ParseNext> uint64_t WorkOfReadLoop(const QByteArray &data, ParseNext parseNext)
{
    // One counter is passed to each call and not reset between them, so the result is the total
    // for the loop, including the final call that finds nothing.
    uint64_t work = 0;
    uint32_t position = 0;
    uint32_t next = 0;
    while (parseNext(data, position, next, work)) {
        // A parser that reports success without moving on would loop forever. Returning the
        // largest 64-bit value ends the loop and makes the caller's upper bound fail instead.
        if (next <= position)
            return ~uint64_t(0);
        // Resuming at the reported index is what a receiver does after handling one message, so
        // bytes looked at again by a later call are counted again.
        position = next;
    }
    // The call that returned false has already added its share, so a buffer without a single
    // message still yields a meaningful count.
    return work;
}

// Adapts the application parser to the loop. The decoded fields are thrown away; only the resume
// index and the counter, passed through the optional last argument, matter here.
uint64_t ApplicationWork(const QByteArray &data)
{
    return WorkOfReadLoop(data, [](const QByteArray &bytes, uint32_t position, uint32_t &next, uint64_t &work) {
        OperationMode_e mode{};
        ApplicationMode::CommandId_e command{};
        uint16_t transactionId = 0;
        QByteArray payload;
        return GatewayPacketParser::ParseNextApplicationModePacket(bytes, position, mode, command, transactionId,
                                                                   payload, next, &work);
    });
}

// Same adapter for terminal lines, where a register number takes the place of the transaction
// number.
uint64_t TerminalWork(const QByteArray &data)
{
    return WorkOfReadLoop(data, [](const QByteArray &bytes, uint32_t position, uint32_t &next, uint64_t &work) {
        OperationMode_e mode{};
        TerminalMode::CommandId_e command{};
        uint16_t registerId = 0;
        QByteArray payload;
        return GatewayPacketParser::ParseNextTerminalModePacket(bytes, position, mode, command, registerId, payload,
                                                                next, &work);
    });
}

// Same adapter for bootloader acknowledgements, which carry a code and no payload.
uint64_t BootloaderWork(const QByteArray &data)
{
    return WorkOfReadLoop(data, [](const QByteArray &bytes, uint32_t position, uint32_t &next, uint64_t &work) {
        OperationMode_e mode{};
        BootloaderMode::CommandId_e command{};
        BootloaderMode::AckCode_e code{};
        return GatewayPacketParser::ParseNextBootloaderModePacket(bytes, position, mode, command, code, next, &work);
    });
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name plus
// _data, which supplies its rows. Renaming one of a pair without the other breaks that link.
// Columns are fetched by name and type, so a QFETCH must match its addColumn.
class TestGatewayPackets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Application-mode builders ----

    void buildApplicationModePackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QByteArray>("expected");
        // The one row here that compares a whole packet: 02, length 000A, 02, transaction 0001,
        // command 001E (30), then the CRC 89 E8. The other rows cut the CRC off and compare only
        // the fields before it.
        QTest::newRow("config query, transaction 1")
            << GatewayPacketBuilder::BuildConfigQueryPacket(1) << Hex("02 00 0A 02 00 01 00 1E 89 E8");
        // Two different bytes in the transaction number show that the high byte goes first: 0x1234
        // is sent as 12 34.
        const QByteArray metricsQuery = GatewayPacketBuilder::BuildMetricsQueryPacket(0x1234);
        QTest::newRow("metrics query") << metricsQuery.left(8) << Hex("02 00 0A 02 12 34 00 38");
        QTest::newRow("set terminal mode")
            << GatewayPacketBuilder::BuildSetTerminalModePacket(2).left(8) << Hex("02 00 0A 02 00 02 00 4E");
        QTest::newRow("set bootloader mode")
            << GatewayPacketBuilder::BuildSetBootloaderModePacket(3).left(8) << Hex("02 00 0A 02 00 03 00 4D");
        // The length counts the whole packet, not just the payload: 10 bytes of framing plus the
        // 2-byte address mask give 12, or 0C.
        QTest::newRow("message kill of every transmitter")
            << GatewayPacketBuilder::BuildTransmitterMessageKillPacket(MessageKill_t(0xFFFF), 9).left(10)
            << Hex("02 00 0C 02 00 09 00 35 FF FF");
        // Two slices are joined to leave out the fixed byte and the transaction number. The length
        // 0F is 10 bytes of framing plus marker, expiry and three frame bytes; 0034 is command 52
        // and 1E is the expiry of 30.
        QTest::newRow("load message: marker, expiry, frame")
            << GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(Hex("AA BB CC"), 4, 30).mid(1, 2)
                   + GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(Hex("AA BB CC"), 4, 30).mid(6, 7)
            << Hex("00 0F") + Hex("00 34 01 1E AA BB CC");
        // The rssi is a signed byte in two's complement: -60 is 256 - 60 = 196, or C4. The slice
        // starts at the command, 4C (76), and stops just before the CRC.
        QTest::newRow("reply message: marker, rssi, frame, two zeros")
            << GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(Hex("AA BB"), 5, -60).mid(6, 8)
            << Hex("00 4C 01 C4 AA BB 00 00");
    }
    void buildApplicationModePackets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QByteArray, expected);
        // Comparing hex text makes a mismatch readable in the test log, where raw bytes would not
        // be.
        QCOMPARE(packet.toHex(' '), expected.toHex(' '));
    }

    void builtPacketsParseBack_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("transactionId");
        QTest::addColumn<QByteArray>("payload");
        Config_t config;
        config.name = QStringLiteral("Stage left");
        config.rfChannel = 11;
        config.retryInterval = 0x1234;
        // The expected payload comes from the same record type that the builder is given data for,
        // so these rows check framing and parsing. The byte order inside the record is checked
        // against literal bytes in configRecordFromAttributeValues.
        const RawConfig_t configRecord(config);
        const QByteArray configBytes(reinterpret_cast<const char *>(&configRecord), sizeof(configRecord));
        QTest::newRow("config query") << GatewayPacketBuilder::BuildConfigQueryPacket(7) << 30 << 7 << QByteArray();
        QTest::newRow("config set") << GatewayPacketBuilder::BuildConfigSetPacket(&config, 8) << 32 << 8 << configBytes;
        // 65535 is the largest transaction number that fits the 16-bit field, so this row would
        // show any narrowing or sign error on the way back.
        QTest::newRow("config reply") << GatewayPacketBuilder::BuildConfigReplyPacket(&config, 65535) << 31 << 65535
                                      << configBytes;
        // The decimal 4660 is 0x1234, which makes its two bytes easy to find as 12 34 in the
        // expected payload.
        QTest::newRow("metrics reply") << GatewayPacketBuilder::BuildMetricsReplyPacket(
            Metrics_t(1, 2, 0x010A, 4660, 3, 9), 10)
                                       << 57 << 10 << Hex("01 02 01 0A 12 34 00 03 00 09");
        // The frame itself begins with 02 00, the way a packet does. The parser has to go by the
        // length and not restart at a start byte inside the payload.
        QTest::newRow("load message") << GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(Hex("02 00"), 1, 10)
                                      << 52 << 1 << Hex("01 0A 02 00");
    }
    void builtPacketsParseBack()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, command);
        QFETCH(int, transactionId);
        QFETCH(QByteArray, payload);
        // Starts at a value that the parser must replace, so the later comparison proves that the
        // mode was written.
        OperationMode_e mode = Undetermined;
        ApplicationMode::CommandId_e parsedCommand{};
        uint16_t parsedTransactionId = 0;
        QByteArray parsedPayload;
        uint32_t next = 0;
        QVERIFY(GatewayPacketParser::ParseNextApplicationModePacket(packet, 0, mode, parsedCommand, parsedTransactionId,
                                                                    parsedPayload, next));
        QCOMPARE(mode, Application);
        QCOMPARE(int(parsedCommand), command);
        QCOMPARE(int(parsedTransactionId), transactionId);
        QCOMPARE(parsedPayload.toHex(' '), payload.toHex(' '));
        // The resume index has to be just past the CRC; one less would leave a stray byte for the
        // next call, one more would eat into the next packet.
        QCOMPARE(next, uint32_t(packet.size()));
        // Framing costs 10 bytes: 8 of header and 2 of CRC.
        QCOMPARE(packet.size(), payload.size() + 10);
    }

    void overlongPayloadIsRefused()
    {
        // The builder adds a marker and an expiry, so 65526 bytes become the payload of 65528
        // named in the log. With 10 bytes of framing the packet would need 65538, more than a
        // 16-bit length can hold.
        const QByteArray payload(65526, 'x');
        // The expectation is set before the call that logs. The numbers in the text are the
        // command (52) and the payload size.
        ExpectLog(QtWarningMsg,
                  QStringLiteral("[WRN] Failed to build ZELT Gateway application mode packet - 52 - 65528"));
        QVERIFY(GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(payload, 1, 10).isNull());
        // The longest payload that the length field can describe still goes out.
        const QByteArray longest(65525, 'y');
        // 65525 + 10 is exactly 65535. This is the limit of the builder; the parser accepts far
        // shorter packets only, as bogusHeaderIsDroppedAtOnce shows.
        QCOMPARE(Frame(32, 1, longest).size(), 65535);
    }

    // ---- Application-mode stream parser ----

    void parseApplicationMode_data()
    {
        // Rows with accepted set to false carry zeros in the last three columns as fillers; the
        // test does not compare them.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<uint>("start");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<uint>("next");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("transactionId");
        QTest::addColumn<QByteArray>("payload");
        const QByteArray query = Hex("02 00 0A 02 00 01 00 1E 89 E8");
        QTest::newRow("empty data") << QByteArray() << 0u << false << 0u << 0 << 0 << QByteArray();
        QTest::newRow("start at the end") << query << 10u << false << 10u << 0 << 0 << QByteArray();
        // A start beyond the buffer is brought back to its size, 10 and not 99, so a caller that
        // drops the consumed bytes never drops more than it has.
        QTest::newRow("start past the end") << query << 99u << false << 10u << 0 << 0 << QByteArray();
        // Without a 02 nothing can begin a packet, so all three bytes count as consumed.
        QTest::newRow("no start byte") << Hex("AA BB CC") << 0u << false << 3u << 0 << 0 << QByteArray();
        QTest::newRow("config query") << query << 0u << true << 10u << 30 << 1 << QByteArray();
        // The resume index is absolute and includes the skipped noise: 3 + 10 = 13.
        QTest::newRow("noise before a packet")
            << Hex("FF 00 41") + query << 0u << true << 13u << 30 << 1 << QByteArray();
        // The noise byte is given up but the partial packet is kept: the index stops at 1, where
        // the 02 stands, so the caller can append more data and try again.
        QTest::newRow("first five bytes of a packet")
            << Hex("AA") + query.left(5) << 0u << false << 1u << 0 << 0 << QByteArray();
        // The length 0020 asks for 32 bytes and only 10 are there. 32 is a possible packet length,
        // so the parser waits instead of treating the header as noise.
        QTest::newRow("length beyond the data holds at the start byte")
            << Hex("02 00 20 02 00 01 00 1E 89 E8") << 0u << false << 0u << 0 << 0 << QByteArray();
        // A CRC field of FF FF passes without matching the content. Later rows that end in FF FF
        // rely on this to show that something other than the CRC rejected the packet.
        QTest::newRow("stored FFFF accepted whatever the content")
            << Hex("02 00 0C 02 AB CD 12 34 55 66 FF FF") << 0u << true << 12u << 0x1234 << 0xABCD << Hex("55 66");
        // After a CRC mismatch the search goes on inside the rejected bytes and not behind them.
        // It stops at index 3, the next 02: only seven bytes are left from there, too few to rule
        // out a packet, so they are held.
        QTest::newRow("wrong CRC skipped one byte on")
            << Hex("02 00 0A 02 00 01 00 1E 89 E9") << 0u << false << 3u << 0 << 0 << QByteArray();
        // A damaged packet must not swallow its neighbour. The 02 at index 3 now has enough bytes
        // behind it to be judged, its own fourth byte is 00, and the search moves on to the good
        // packet at index 10.
        QTest::newRow("wrong CRC then a good packet")
            << Hex("02 00 0A 02 00 01 00 1E 00 00") + query << 0u << true << 20u << 30 << 1 << QByteArray();
        QTest::newRow("byte 3 not 02 is noise")
            << Hex("02 00 0A 03 00 01 00 1E 89 E8") + query << 0u << true << 20u << 30 << 1 << QByteArray();
        // The FF FF would pass as a CRC, so the length of 9, below the 10 bytes of framing, is
        // what rejects this header.
        QTest::newRow("length below 10 is noise")
            << Hex("02 00 09 02 00 01 00 1E FF FF") + query << 0u << true << 20u << 30 << 1 << QByteArray();
        // A length of 0 must not be taken as a packet of no bytes, which would leave the caller on
        // the same spot. The index ends at 3, where the second 02 has only five bytes and is held.
        QTest::newRow("length 0 is noise")
            << Hex("02 00 00 02 00 00 00 00") << 0u << false << 3u << 0 << 0 << QByteArray();
        // The result counts from the beginning of the buffer and not from the start argument: the
        // second query ends at 20.
        QTest::newRow("start inside the data") << query + query << 10u << true << 20u << 30 << 1 << QByteArray();
        // Index 10 is the third payload byte, after 8 header bytes. The changed byte breaks the
        // CRC, and the 02 at index 3 is followed by 00 03 00, which is no header, so all 14 bytes
        // are consumed.
        QTest::newRow("corrupted payload byte") << [] {
            QByteArray packet = Frame(57, 3, Hex("11 12 13 14"));
            packet[10] = '\x7F';
            return packet;
        }() << 0u << false << 14u << 0 << 0 << QByteArray();
    }
    void parseApplicationMode()
    {
        QFETCH(QByteArray, data);
        QFETCH(uint, start);
        QFETCH(bool, accepted);
        QFETCH(uint, next);
        OperationMode_e mode = Undetermined;
        ApplicationMode::CommandId_e parsedCommand{};
        uint16_t parsedTransactionId = 0;
        QByteArray parsedPayload;
        // No row expects 12345, so a parser that returns early without setting the index is
        // caught, also for empty input.
        uint32_t nextPosition = 12345;
        QCOMPARE(GatewayPacketParser::ParseNextApplicationModePacket(data, start, mode, parsedCommand,
                                                                     parsedTransactionId, parsedPayload, nextPosition),
                 accepted);
        QCOMPARE(nextPosition, next);
        // The decoded fields mean something only after a success, so they are neither fetched nor
        // compared for a rejected row.
        if (accepted) {
            QFETCH(int, command);
            QFETCH(int, transactionId);
            QFETCH(QByteArray, payload);
            QCOMPARE(mode, Application);
            QCOMPARE(int(parsedCommand), command);
            QCOMPARE(int(parsedTransactionId), transactionId);
            QCOMPARE(parsedPayload.toHex(' '), payload.toHex(' '));
        }
    }

    void bogusHeaderIsDroppedAtOnce_data()
    {
        // The second column is the number of bytes in front of the valid query, all of which have
        // to be dropped in the same call that finds it.
        QTest::addColumn<QByteArray>("bogus");
        QTest::addColumn<uint>("skipped");
        // The header ends in 02, which could start a packet as well. Followed by the query it
        // reads 02 02 00 0A, whose fourth byte is not 02, so the search reaches the real start at
        // index 4.
        QTest::newRow("claims 65534 bytes") << Hex("02 FF FE 02") << 4u;
        QTest::newRow("claims 65535 bytes") << Hex("02 FF FF 02") << 4u;
        // 010E is 270, one more than the longest packet of 269 bytes, so this row pins the limit
        // exactly. longestPacketIsAccepted covers the other side of it.
        QTest::newRow("one byte past the longest packet") << Hex("02 01 0E 02") << 4u;
        QTest::newRow("after noise") << Hex("41 42 02 80 00 02 43") << 7u;
    }
    void bogusHeaderIsDroppedAtOnce()
    {
        // A valid packet right after a header whose length no gateway packet has comes out at once,
        // instead of waiting for the bytes the header claims.
        QFETCH(QByteArray, bogus);
        QFETCH(uint, skipped);
        const QByteArray query = GatewayPacketBuilder::BuildMetricsQueryPacket(0x0B0B);
        OperationMode_e mode = Undetermined;
        ApplicationMode::CommandId_e command{};
        uint16_t transactionId = 0;
        QByteArray payload;
        uint32_t next = 0;
        // The claimed length is not available in the buffer either, so a parser that checked for
        // missing bytes before checking the limit would return false here and hold the query back.
        QVERIFY(GatewayPacketParser::ParseNextApplicationModePacket(bogus + query, 0, mode, command, transactionId,
                                                                    payload, next));
        QCOMPARE(command, ApplicationMode::MetricsQuery);
        QCOMPARE(transactionId, uint16_t(0x0B0B));
        // The index covers the dropped bytes plus the 10 bytes of the query, for example 7 + 10 =
        // 17 in the last row.
        QCOMPARE(next, skipped + 10);
        // Followed by zeros, the bogus header is dropped with them: nothing there can become a packet.
        const QByteArray noise = bogus + QByteArray(8, '\0');
        QVERIFY(!GatewayPacketParser::ParseNextApplicationModePacket(noise, 0, mode, command, transactionId, payload,
                                                                     next));
        // Nothing is held back: enough zeros follow the last 02 of the header for the parser to
        // judge it and find no packet start. For the first row that is 4 + 8 = 12.
        QCOMPARE(next, uint32_t(noise.size()));
    }

    void longestPacketIsAccepted()
    {
        // A reply message around the longest transmitter frame is the longest packet there is.
        const QByteArray frame(255, '\x5A');
        // The size adds up to 269: 10 bytes of framing, marker, rssi, 255 frame bytes and two
        // zeros. If the payload layout of this builder grows, the limit in the parser has to grow
        // with it.
        const QByteArray packet = GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 3, -40);
        QCOMPARE(uint32_t(packet.size()), ApplicationMode::Constants_t::nMaxPacketLength);
        OperationMode_e mode = Undetermined;
        ApplicationMode::CommandId_e command{};
        uint16_t transactionId = 0;
        QByteArray payload;
        uint32_t next = 0;
        // Its header holds the parser until the whole packet is there.
        QVERIFY(!GatewayPacketParser::ParseNextApplicationModePacket(packet.left(200), 0, mode, command, transactionId,
                                                                     payload, next));
        // The header claims 269 bytes, which is allowed, so with 200 present the start byte must
        // not be given up.
        QCOMPARE(next, 0u);
        QVERIFY(GatewayPacketParser::ParseNextApplicationModePacket(packet, 0, mode, command, transactionId, payload,
                                                                    next));
        QCOMPARE(command, ApplicationMode::TransmitterReplyMessage);
        // The offset of 2 skips marker and rssi, and the count leaves out the two zeros at the
        // end.
        QCOMPARE(payload.mid(2, 255), frame);
    }

    // The parsers' work grows linearly with hostile input: the bytes a read loop examines stay
    // within a fixed multiple of the bytes it was given (a quadratic parser exceeds it by far).
    void hostileStreamsCostLinearWork_data()
    {
        // The last column is the allowed number of examined bytes for each input byte; the test
        // multiplies it by the size of the data.
        QTest::addColumn<int>("parser");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("bytesPerByte");
        // These numbers select the parser in hostileStreamsCostLinearWork, so both places have to
        // change together.
        const int application = 0, terminal = 1, bootloader = 2;
        // Each start byte may cost a header and the longest packet's CRC, and no more.
        const int applicationBound = int(ApplicationMode::Constants_t::nMaxPacketLength) + 9;
        // The claimed length of 65534 exceeds the limit, so each header has to be refused from its
        // own bytes. Waiting for that length or computing a CRC over it at each start would cost
        // far more than the bound.
        QTest::newRow("application: headers claiming 64 KiB")
            << application << Hex("02 FF FE 02").repeated(64 * 1024) << applicationBound;
        // The length 010D is 269, the largest that passes the header check, so these starts are
        // the ones that cost a full CRC.
        QTest::newRow("application: headers claiming the longest packet")
            << application << Hex("02 01 0D 02").repeated(16 * 1024) << applicationBound;
        // Each byte is a possible start, but four of them read as length 0202, or 514, which is
        // over the limit. The parser should refuse each without a CRC.
        QTest::newRow("application: start bytes alone")
            << application << Hex("02").repeated(256 * 1024) << applicationBound;
        // The whole buffer is a single line with 26 * 1024 places where a match could begin.
        // Scanning to the end of the line from each of them would make the work quadratic.
        QTest::newRow("terminal: one 128 KiB line of register headers")
            << terminal << QByteArray("$REG,").repeated(26 * 1024) + "\r" << 5;
        // No carriage return ever comes, so the parser has to find the last line start and wait
        // there without trying the earlier ones in full.
        QTest::newRow("terminal: line starts without an end")
            << terminal << QByteArray("$RR 1").repeated(26 * 1024) << 5;
        // The header matches and the digits run on until the x spoils the line at its very end.
        // Trying again from each position would scan the same digits over and over.
        QTest::newRow("terminal: digits after one header")
            << terminal << "$REG,1," + QByteArray(128 * 1024, '7') + "x\r" << 5;
        // Each group has the right first two bytes and the two 46 bytes, but the next 02 stands
        // where the closing 0A should be, so the mismatch shows up only on the last byte.
        QTest::newRow("bootloader: acknowledgement starts")
            << bootloader << Hex("02 41 02 46 46").repeated(32 * 1024) << 8;
    }
    void hostileStreamsCostLinearWork()
    {
        QFETCH(int, parser);
        QFETCH(QByteArray, data);
        QFETCH(int, bytesPerByte);
        const uint64_t work = parser == 0   ? ApplicationWork(data)
                              : parser == 1 ? TerminalWork(data)
                                            : BootloaderWork(data);
        // This also fails when WorkOfReadLoop reports a parser that did not advance, since its
        // result is larger than any bound here.
        QVERIFY2(work <= uint64_t(bytesPerByte) * uint64_t(data.size()),
                 qPrintable(QStringLiteral("%1 bytes examined for %2 bytes").arg(work).arg(data.size())));
        QVERIFY(work >= uint64_t(data.size())); // every byte is looked at
    }

    void twoPacketsBackToBack()
    {
        // The sizes are 10 for the query and 20 for the reply (10 bytes of framing and a 10-byte
        // metrics record), so the packets end at 10 and 30, with two bytes left over.
        const QByteArray data = GatewayPacketBuilder::BuildConfigQueryPacket(1)
                                + GatewayPacketBuilder::BuildMetricsReplyPacket(Metrics_t(1, 2, 3, 4, 5, 6), 2)
                                + Hex("02 00");
        OperationMode_e mode = Undetermined;
        ApplicationMode::CommandId_e command{};
        uint16_t transactionId = 0;
        QByteArray payload;
        uint32_t next = 0;
        QVERIFY(
            GatewayPacketParser::ParseNextApplicationModePacket(data, 0, mode, command, transactionId, payload, next));
        QCOMPARE(command, ApplicationMode::ConfigQuery);
        QCOMPARE(next, 10u);
        // The same variable supplies the start and receives the result, so the call resumes where
        // the first one ended.
        QVERIFY(GatewayPacketParser::ParseNextApplicationModePacket(data, next, mode, command, transactionId, payload,
                                                                    next));
        QCOMPARE(command, ApplicationMode::MetricsReply);
        QCOMPARE(transactionId, uint16_t(2));
        QCOMPARE(next, 30u);
        // The two trailing bytes may begin a packet: they stay for the next read.
        QVERIFY(!GatewayPacketParser::ParseNextApplicationModePacket(data, next, mode, command, transactionId, payload,
                                                                     next));
        QCOMPARE(next, 30u);
        // The form without a start index reports the first packet of the buffer and is not
        // disturbed by the data behind it.
        QVERIFY(GatewayPacketParser::ParseApplicationModePacket(data, mode, command, transactionId, payload));
        QCOMPARE(command, ApplicationMode::ConfigQuery);
    }

    // ---- Records ----

    void configRecordFromAttributeValues()
    {
        // Exactly 32 characters, the full width of the name field, so there is no room for a
        // terminator and reading back must stop at the field's end.
        const QString name32 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
        // Two arguments are larger than their fields on purpose: 300 for an 8-bit channel and
        // 70000 for a 16-bit interval.
        const Config_t config(name32, 300, 5, 3, 70000, 1, 600, 30, true);
        // Only the low bits are kept, the value is not clamped: 300 - 256 = 44.
        QCOMPARE(config.rfChannel, uint8_t(44));
        QCOMPARE(config.retryInterval, uint16_t(70000 & 0xFFFF));
        QCOMPARE(config.backlightEnable, uint8_t(1));
        const QByteArray packet = GatewayPacketBuilder::BuildConfigSetPacket(&config, 1);
        // The record takes 43 bytes, 32 for the name and 11 for the other fields, plus 10 bytes of
        // framing.
        QCOMPARE(packet.size(), 53);
        // The 32-character name fills its field without a terminating zero.
        QCOMPARE(packet.mid(8, 32), name32.toLatin1());
        // The fields follow the name at 8 + 32 = 40, high byte first: 2C is 44, 11 70 is 70000 -
        // 65536 = 4464, 02 58 is 600, 00 1E is 30, and the last 01 is the backlight flag.
        QCOMPARE(packet.mid(40, 11).toHex(' '), Hex("2C 05 03 11 70 01 02 58 00 1E 01").toHex(' '));
        // Cuts out the payload alone, without the 8 header bytes in front and the CRC behind.
        const Config_t back(packet.mid(8, 43));
        QCOMPARE(back.name, name32);
        QCOMPARE(back.rfChannel, uint8_t(44));
        QCOMPARE(back.retryInterval, uint16_t(0x1170));
        QCOMPARE(back.ethernetIdleDisconnectTime, uint16_t(600));
        QCOMPARE(back.visibleTransmitterExpireTime, uint16_t(30));
    }

    void configRecordTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("short name") << "Gw"
                                    << "Gw";
        QTest::newRow("empty name") << ""
                                    << "";
        // The text is cut to the 32-byte field without an error, so a longer name does not come
        // back whole.
        QTest::newRow("longer than the field is cut") << QString(40, QLatin1Char('n')) << QString(32, QLatin1Char('n'));
        // The name is stored as Latin-1, where the umlaut takes one byte. The two bytes in the
        // literal are its UTF-8 form, used only to write the test text.
        QTest::newRow("Latin-1 text") << QString::fromUtf8("B\xC3\xBChne") << QString::fromUtf8("B\xC3\xBChne");
    }
    void configRecordTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, readBack);
        Config_t config;
        config.name = name;
        // Goes through the raw record and back, so it covers both conversions of the text at once.
        const RawConfig_t raw(config);
        QCOMPARE(Config_t(raw).name, readBack);
    }

    void metricsRecord()
    {
        const QByteArray bytes = Hex("03 02 01 0A 12 34 00 05 01 00");
        Metrics_t metrics;
        // The extra byte at the end is ignored: a record must be at least 10 bytes long, and
        // longer input is accepted.
        QVERIFY(Metrics_t::FromByteArray(bytes + Hex("EE"), metrics));
        QCOMPARE(metrics.productId, uint8_t(3));
        QCOMPARE(metrics.hardwareVersion, uint8_t(2));
        QCOMPARE(metrics.firmwareVersion, uint16_t(0x010A));
        QCOMPARE(metrics.serialNumber, uint16_t(0x1234));
        QCOMPARE(metrics.txMessagesInQueue, uint16_t(5));
        // The bytes 01 00 give 256 with the high byte first; the reverse order would give 1.
        QCOMPARE(metrics.visibleTransmitters, uint16_t(256));
        const RawMetrics_t raw(metrics);
        // Converting back has to give the original 10 bytes, without the extra one. Copying the
        // raw record as memory works only while it has no padding between its fields.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&raw), sizeof(raw)), bytes);
    }

    void shortRecordsAreRejected_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("bytes");
        // Each row but the empty one is a single byte short: the records need 43, 10 and 2 bytes.
        QTest::newRow("config, 42 bytes") << "config" << QByteArray(42, '\x41');
        QTest::newRow("config, empty") << "config" << QByteArray();
        QTest::newRow("metrics, 9 bytes") << "metrics" << Hex("03 02 01 0A 12 34 00 05 01");
        QTest::newRow("message kill, 1 byte") << "message kill" << Hex("FF");
    }
    void shortRecordsAreRejected()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, bytes);
        const QString message =
            QStringLiteral("[DBG] Invalid ZELT Gateway %1 payload size - %2 - ").arg(record).arg(bytes.size());
        // The message is expected twice because each branch below decodes the same bytes twice,
        // once with FromByteArray and once with the constructor, and both log it.
        ExpectLog(QtDebugMsg, message);
        ExpectLog(QtDebugMsg, message);
        if (record == QLatin1String("config")) {
            Config_t config;
            // A value other than the default, so the check below can tell an untouched record from
            // one that was reset.
            config.rfChannel = 7;
            QVERIFY(!Config_t::FromByteArray(bytes, config));
            QCOMPARE(config.rfChannel, uint8_t(7)); // left as it was
            // The constructor has no way to report failure, so short input gives a record with
            // zeros and an empty name. Callers that must tell the two apart need FromByteArray.
            const Config_t fromBytes(bytes);
            QCOMPARE(fromBytes.rfChannel, uint8_t(0));
            QVERIFY(fromBytes.name.isEmpty());
        } else if (record == QLatin1String("metrics")) {
            Metrics_t metrics;
            QVERIFY(!Metrics_t::FromByteArray(bytes, metrics));
            QCOMPARE(Metrics_t(bytes).serialNumber, uint16_t(0));
        } else {
            // Reached for the message kill row, the only record name not handled above.
            MessageKill_t messageKill;
            QVERIFY(!MessageKill_t::FromByteArray(bytes, messageKill));
            QCOMPARE(MessageKill_t(bytes).address, uint16_t(0));
        }
    }

    // ---- Terminal mode ----

    void buildTerminalModePackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QByteArray>("expected");
        // Leaving terminal mode is an ordinary register write: value 0 into register 13. The
        // trailing carriage return is part of the packet, since it ends the line.
        QTest::newRow("set application mode")
            << GatewayPacketBuilder::BuildSetApplicationModePacket() << QByteArray("$RW 13,0\r");
        QTest::newRow("read register 5") << GatewayPacketBuilder::BuildReadRegisterPacket(
            TerminalMode::FirmwareVersionRevision)
                                         << QByteArray("$RR 5\r");
        QTest::newRow("write register 14, 255")
            << GatewayPacketBuilder::BuildWriteRegisterPacket(TerminalMode::BootloaderVersionMajor, 255)
            << QByteArray("$RW 14,255\r");
        // A register value line uses commas throughout, while the read and write lines have a
        // space after the command. The parser tells the kinds apart by these prefixes.
        QTest::newRow("register value line")
            << GatewayPacketBuilder::BuildTerminalModePacket(TerminalMode::RegisterValue, TerminalMode::SerialNumber, 7)
            << QByteArray("$REG,2,7\r");
    }
    void buildTerminalModePackets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QByteArray, expected);
        QCOMPARE(packet, expected);
    }

    void unknownTerminalCommandIsRefused()
    {
        // 9 is not one of the commands with a line format, so the builder returns a null array and
        // logs the number it was given.
        ExpectLog(QtWarningMsg, QStringLiteral("[WRN] Failed to build ZELT Gateway terminal mode packet - 9"));
        QVERIFY(GatewayPacketBuilder::BuildTerminalModePacket(static_cast<TerminalMode::CommandId_e>(9),
                                                              TerminalMode::OperatingMode, 0)
                    .isNull());
    }

    void parseTerminalMode_data()
    {
        // The command column holds the numbers of the line kinds: 0 for $RR, 1 for $RW and 2 for
        // $REG.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<uint>("next");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("registerId");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("register value") << QByteArray("$REG,13,0\r") << true << 10u << 2 << 13 << QByteArray("0");
        // An empty value is still a valid line and gives an empty payload, so a caller must be
        // ready for one.
        QTest::newRow("register value without value")
            << QByteArray("$REG,13,\r") << true << 9u << 2 << 13 << QByteArray();
        QTest::newRow("serial number text")
            << QByteArray("$REG,2,1234\r") << true << 12u << 2 << 2 << QByteArray("1234");
        QTest::newRow("read register echo") << QByteArray("$RR 13\r") << true << 7u << 0 << 13 << QByteArray();
        QTest::newRow("write register echo") << QByteArray("$RW 13,0\r") << true << 9u << 1 << 13 << QByteArray("0");
        // A complete line that matches nothing is consumed with its carriage return; keeping it
        // would block the lines behind it.
        QTest::newRow("unknown line skipped") << QByteArray("$XYZ\r") << false << 5u << 0 << 0 << QByteArray();
        // One call goes past the bad line and returns the good one: 5 + 6 = 11.
        QTest::newRow("unknown line then a good one")
            << QByteArray("$XYZ\r$RR 5\r") << true << 11u << 0 << 5 << QByteArray();
        QTest::newRow("noise before the line")
            << QByteArray("ab\x01$REG,3,1\r") << true << 12u << 2 << 3 << QByteArray("1");
        // The two noise bytes are dropped and the index stays on the dollar sign, so the rest of
        // the line can still arrive.
        QTest::newRow("no carriage return yet") << QByteArray("ab$REG,3,1") << false << 2u << 0 << 0 << QByteArray();
        // The dollar signs are at 2, 3 and 5. Waiting at the last one discards the earlier bytes,
        // because a match has to begin at the last start of a line.
        QTest::newRow("no carriage return yet, waits at the last line start")
            << QByteArray("ab$$x$REG,3,1") << false << 5u << 0 << 0 << QByteArray();
        // The first $REG, has no digits after it, so the match begins at index 5 and the result
        // comes from the second: register 7, value 8.
        QTest::newRow("earlier line starts of the same kind find the last one")
            << QByteArray("$REG,$REG,7,8\r") << true << 14u << 2 << 7 << QByteArray("8");
        // The first part looks complete, but a space follows its value where the carriage return
        // should be, so the line counts as the read of register 9.
        QTest::newRow("a line start of another kind inside the line")
            << QByteArray("$REG,1,2 $RR 9\r") << true << 15u << 0 << 9 << QByteArray();
        // The parser does not fall back to the earlier $RR 1, which is not followed by a carriage
        // return. All 12 bytes are consumed.
        QTest::newRow("broken last line start rejects the whole line")
            << QByteArray("$RR 1$REG,x\r") << false << 12u << 0 << 0 << QByteArray();
        QTest::newRow("no dollar at all") << QByteArray("abc\r") << false << 4u << 0 << 0 << QByteArray();
        QTest::newRow("empty data") << QByteArray() << false << 0u << 0 << 0 << QByteArray();
        // The number is read with more than 16 bits and then cut: 70000 - 65536 = 4464.
        QTest::newRow("register cut to 16 bits")
            << QByteArray("$RR 70000\r") << true << 10u << 0 << 4464 << QByteArray();
        // 4294967296 is 2 to the power of 32 and no longer fits 32 bits. The line is still
        // accepted, with register 0, so a 0 does not prove that the gateway sent one.
        QTest::newRow("register above 32 bits gives 0")
            << QByteArray("$RR 4294967296\r") << true << 15u << 0 << 0 << QByteArray();
        QTest::newRow("empty register gives 0") << QByteArray("$RR \r") << true << 5u << 0 << 0 << QByteArray();
        // Values are digits only. The line is complete, so it is dropped and not held.
        QTest::newRow("letters in the value do not match")
            << QByteArray("$REG,2,AB\r") << false << 10u << 0 << 0 << QByteArray();
        QTest::newRow("a second line start inside the line")
            << QByteArray("$RR 1 $RW 4,5\r") << true << 14u << 1 << 4 << QByteArray("5");
    }
    void parseTerminalMode()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        QFETCH(uint, next);
        OperationMode_e mode = Undetermined;
        TerminalMode::CommandId_e parsedCommand{};
        uint16_t parsedRegister = 0;
        QByteArray parsedPayload;
        uint32_t nextPosition = 12345;
        QCOMPARE(GatewayPacketParser::ParseNextTerminalModePacket(data, 0, mode, parsedCommand, parsedRegister,
                                                                  parsedPayload, nextPosition),
                 accepted);
        QCOMPARE(nextPosition, next);
        if (accepted) {
            QFETCH(int, command);
            QFETCH(int, registerId);
            QFETCH(QByteArray, payload);
            QCOMPARE(mode, Terminal);
            QCOMPARE(int(parsedCommand), command);
            QCOMPARE(int(parsedRegister), registerId);
            QCOMPARE(parsedPayload, payload);
        }
    }

    void terminalLinesInSequence()
    {
        // The complete lines take 10 and 11 bytes, which puts the unfinished third one at index
        // 21.
        const QByteArray data("$REG,14,1\r$REG,15,10\r$REG,16,");
        OperationMode_e mode = Undetermined;
        TerminalMode::CommandId_e command{};
        uint16_t registerId = 0;
        QByteArray payload;
        uint32_t next = 0;
        QList<int> registers;
        // Each call starts at the index the last one left. The failing call at the end has to
        // leave it at the third line, so that a later read can complete it.
        while (GatewayPacketParser::ParseNextTerminalModePacket(data, next, mode, command, registerId, payload, next))
            registers.append(registerId);
        QCOMPARE(registers, (QList<int>{14, 15}));
        QCOMPARE(next, 21u); // the unfinished line stays
        QVERIFY(GatewayPacketParser::ParseTerminalModePacket(data, mode, command, registerId, payload));
        QCOMPARE(registerId, uint16_t(14));
    }

    // ---- Bootloader mode ----

    void buildBootloaderPackets()
    {
        QCOMPARE(GatewayPacketBuilder::BuildDummyPacket(), QByteArray("\x02S0030000FC\n"));
        // The length is checked as well: one start byte, ten characters and the newline.
        QCOMPARE(GatewayPacketBuilder::BuildDummyPacket().size(), 12);
        const QByteArray payload("AB");
        // The start byte is a separate literal in the expected value because A and B are hex
        // digits; written together they would be read as part of the \x escape.
        QCOMPARE(GatewayPacketBuilder::BuildBootloaderModePacket(
                     BootloaderMode::Poke, reinterpret_cast<const uint8_t *>(payload.constData()), 2),
                 QByteArray("\x02"
                            "AB"));
        ExpectLog(QtWarningMsg, QStringLiteral("[WRN] Failed to build ZELT Gateway bootloader mode packet - 1"));
        // Command 1 is refused, so the null pointer with size 0 only stands for a missing payload.
        QVERIFY(GatewayPacketBuilder::BuildBootloaderModePacket(static_cast<BootloaderMode::CommandId_e>(1), nullptr, 0)
                    .isNull());
    }

    void parseBootloaderMode_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<uint>("start");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<uint>("next");
        QTest::addColumn<int>("code");
        // An acknowledgement is six bytes: 02 41, the code, 46 46 and 0A. It begins at index 2
        // here, so the next call starts at 8.
        QTest::newRow("ack after two noise bytes") << Hex("AA BB 02 41 07 46 46 0A") << 0u << true << 8u << 7;
        // The code may be any printable or control byte as far as these rows go: 58 comes back
        // unchanged, as do 07 and 01.
        QTest::newRow("ack, code X") << Hex("02 41 58 46 46 0A") << 0u << true << 6u << 0x58;
        // The bytes so far fit an acknowledgement, so the index stays at the 02 and only the AA is
        // dropped.
        QTest::newRow("ends three bytes after 02") << Hex("AA 02 41 07 46") << 0u << false << 1u << 0;
        // All six bytes are present and the last is wrong, so waiting cannot help. No other 02
        // follows, and everything is consumed.
        QTest::newRow("wrong last byte") << Hex("02 41 07 46 46 0B") << 0u << false << 6u << 0;
        // The first 02 is not followed by 41, so the search must move on by one byte only;
        // skipping both would lose the real start at index 1.
        QTest::newRow("noise, then ack") << Hex("02 02 41 01 46 46 0A") << 0u << true << 7u << 1;
        QTest::newRow("empty") << QByteArray() << 0u << false << 0u << 0;
        QTest::newRow("start past the end") << Hex("02 41 07 46 46 0A") << 6u << false << 6u << 0;
        QTest::newRow("no start byte") << Hex("41 46 46 0A") << 0u << false << 4u << 0;
    }
    void parseBootloaderMode()
    {
        QFETCH(QByteArray, data);
        QFETCH(uint, start);
        QFETCH(bool, accepted);
        QFETCH(uint, next);
        OperationMode_e mode = Undetermined;
        // 9 is a value the parser does not report, so the comparison with Poke shows that the
        // command was set.
        BootloaderMode::CommandId_e command = static_cast<BootloaderMode::CommandId_e>(9);
        BootloaderMode::AckCode_e parsedCode = BootloaderMode::NoAck;
        uint32_t nextPosition = 12345;
        QCOMPARE(
            GatewayPacketParser::ParseNextBootloaderModePacket(data, start, mode, command, parsedCode, nextPosition),
            accepted);
        QCOMPARE(nextPosition, next);
        if (accepted) {
            QFETCH(int, code);
            QCOMPARE(mode, Bootloader);
            QCOMPARE(command, BootloaderMode::Poke);
            QCOMPARE(int(parsedCode), code);
        }
    }

    void bootloaderWholeBuffer()
    {
        OperationMode_e mode = Undetermined;
        BootloaderMode::CommandId_e command{};
        BootloaderMode::AckCode_e code{};
        // The form without a start index also skips noise in front of the message.
        QVERIFY(GatewayPacketParser::ParseBootloaderModePacket(Hex("00 02 41 33 46 46 0A"), mode, command, code));
        QCOMPARE(int(code), 0x33);
    }

    // ---- A caller's loop always advances ----

    void streamLoopsMakeProgress()
    {
        // Noise, partial headers and valid messages of every kind mixed in one buffer.
        QByteArray data = Hex("02 02 02 00 0A 02") + GatewayPacketBuilder::BuildConfigQueryPacket(5)
                          + QByteArray("$$$REG,1,2\r$RR \r") + Hex("02 41 01 46 46 0A 02 00 08 02 FF FF FF FF")
                          + GatewayPacketBuilder::BuildMetricsQueryPacket(6) + Hex("02");
        // Two packets are expected, the config query and the metrics query. The partial headers in
        // front, the text lines, the acknowledgement and the header with length 8 all have to be
        // passed over without losing either.
        int applicationPackets = 0;
        {
            OperationMode_e mode{};
            ApplicationMode::CommandId_e command{};
            uint16_t transactionId = 0;
            QByteArray payload;
            uint32_t position = 0, next = 0;
            while (GatewayPacketParser::ParseNextApplicationModePacket(data, position, mode, command, transactionId,
                                                                       payload, next)) {
                // QVERIFY returns from the test function when it fails, so a parser that stands
                // still ends in a failure and not in an endless loop.
                QVERIFY(next > position);
                QVERIFY(next <= uint32_t(data.size()));
                position = next;
                ++applicationPackets;
            }
            // The failing call has to keep its index inside the buffer too, since a receiver uses
            // it to decide how much to discard. Here a single 02 is left at the end.
            QVERIFY(next <= uint32_t(data.size()));
        }
        QCOMPARE(applicationPackets, 2);
        int lines = 0;
        {
            OperationMode_e mode{};
            TerminalMode::CommandId_e command{};
            uint16_t registerId = 0;
            QByteArray payload;
            uint32_t position = 0, next = 0;
            while (GatewayPacketParser::ParseNextTerminalModePacket(data, position, mode, command, registerId, payload,
                                                                    next)) {
                QVERIFY(next > position);
                position = next;
                ++lines;
            }
        }
        // The two lines are the $REG line, found behind binary bytes and extra dollar signs, and
        // the $RR line with an empty register, which still counts.
        QCOMPARE(lines, 2);
    }
};

// Supplies a main function with a core application and no GUI, so the test runs without a display.
// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestGatewayPackets)
#include "tst_gateway_packets.moc"
