/*
 * Checks the gateway's broadcast datagrams in both directions, from builder to bytes and from
 * bytes through the parser to records. A datagram is 4 magic bytes, a 2-byte length, a 2-byte
 * transaction id, one ignored byte, a 2-byte command, the payload and 2 check bytes, so 13 bytes
 * without payload; the length counts all of it. ParseBroadcastPacket checks this frame and hands
 * out the payload, which the record types then read. The records have a host form with plain
 * numbers and strings and a Raw form laid out as on the wire.
 */
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

#include "tests/support/WireTestData.h"

#include <QtTest>

using namespace Orvo;
using namespace TestSupport;
using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;

namespace {

// Addresses are plain numbers whose highest byte goes out first: 0xC0A80002 becomes C0 A8 00 02.
// The 0d in the MAC address shows that a leading zero is kept.
BroadcastConfigSet_t NetworkSettings()
{
    return BroadcastConfigSet_t(QStringLiteral("aa:bb:cc:0d:ee:ff"), 0xC0A80002u, 0xFFFFFF00u, 0xC0A80001u, 0u, 0,
                                QStringLiteral("FOH rack"));
}

// The hardware version 99 is 0x63, the same byte as the firmware's major version in 0x6300, so the
// two look alike in the bytes and differ by position.
BroadcastConfigReply_t Reply(const QString &modelName)
{
    return BroadcastConfigReply_t(QStringLiteral("02:00:00:00:00:01"), 0x0A000002u, 0xFF000000u, 0x0A000001u,
                                  0x08080808u, 1, QStringLiteral("Gateway A"), 3, modelName, 0x00012345u, 0x6300, 99);
}

} // namespace

class TestGatewayBroadcastPackets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The query is compared whole, with its check bytes; the other rows stop after the 11 header
    // bytes. Their lengths still tell the payload size: 0x44 is 68 = 13 + 55 and 0x60 is 96 = 13 +
    // 83. A null pointer for the settings thus still gives a full-size record.
    void buildDatagrams_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("config query, transaction 1") << GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(1)
                                                     << Hex("4F 76 4F 76 00 0D 00 01 00 43 51 BE 2E");
        QTest::newRow("reboot header") << GatewayPacketBuilder::BuildBroadcastRebootPacket(0x0102).left(11)
                                       << Hex("4F 76 4F 76 00 0D 01 02 00 52 43");
        QTest::newRow("config set header") << GatewayPacketBuilder::BuildBroadcastConfigSetPacket(nullptr, 2).left(11)
                                           << Hex("4F 76 4F 76 00 44 00 02 00 43 53");
        QTest::newRow("config reply header")
            << GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(Reply("M"), 3).left(11)
            << Hex("4F 76 4F 76 00 60 00 03 00 43 52");
    }
    void buildDatagrams()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QByteArray, expected);
        QCOMPARE(datagram.toHex(' '), expected.toHex(' '));
    }

    void parseDatagrams_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("transactionId");
        QTest::addColumn<QByteArray>("payload");
        const QByteArray query = Hex("4F 76 4F 76 00 0D 00 01 00 43 51 BE 2E");
        QTest::newRow("config query") << query << true << 0x4351 << 1 << QByteArray();
        QTest::newRow("trailing byte after a valid packet") << query + Hex("00") << false << 0 << 0 << QByteArray();
        QTest::newRow("one byte short") << query.left(12) << false << 0 << 0 << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << 0 << 0 << QByteArray();
        QTest::newRow("wrong magic") << Hex("4F 76 4F 77 00 0D 00 01 00 43 51 BE 2E") << false << 0 << 0
                                     << QByteArray();
        QTest::newRow("wrong CRC") << Hex("4F 76 4F 76 00 0D 00 01 00 43 51 BE 2F") << false << 0 << 0 << QByteArray();
        // Check bytes FF FF switch the check off. The length 0x0F is 15 = 13 + 2, and the command
        // is none that the builder rows use, yet it is passed on as it is.
        QTest::newRow("FFFF accepted whatever the content")
            << Hex("4F 76 4F 76 00 0F AB CD 77 58 59 01 02 FF FF") << true << 0x5859 << 0xABCD << Hex("01 02");
        // Both length rows carry FF FF, so the check bytes cannot be the reason for the refusal:
        // 0x0E and 0x0C are 14 and 12, while each datagram has 13 bytes.
        QTest::newRow("length larger than the datagram")
            << Hex("4F 76 4F 76 00 0E 00 01 00 43 51 FF FF") << false << 0 << 0 << QByteArray();
        QTest::newRow("length smaller than the datagram")
            << Hex("4F 76 4F 76 00 0C 00 01 00 43 51 FF FF") << false << 0 << 0 << QByteArray();
        QTest::newRow("byte 8 is ignored")
            << Hex("4F 76 4F 76 00 0D 00 01 99 43 51 FF FF") << true << 0x4351 << 1 << QByteArray();
        // As long as a query, 13 bytes, but without the magic bytes at its start.
        QTest::newRow("application packet is no datagram")
            << Hex("02 00 0A 02 00 01 00 1E 89 E8 00 00 00") << false << 0 << 0 << QByteArray();
    }
    void parseDatagrams()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        Broadcast::CommandId_e parsedCommand{};
        uint16_t parsedTransactionId = 0;
        QByteArray parsedPayload;
        QCOMPARE(GatewayPacketParser::ParseBroadcastPacket(datagram, parsedCommand, parsedTransactionId, parsedPayload),
                 accepted);
        // The zeros in the refused rows are placeholders; what the parser leaves in its outputs on
        // failure is not checked.
        if (accepted) {
            QFETCH(int, command);
            QFETCH(int, transactionId);
            QFETCH(QByteArray, payload);
            QCOMPARE(int(parsedCommand), command);
            QCOMPARE(int(parsedTransactionId), transactionId);
            QCOMPARE(parsedPayload.toHex(' '), payload.toHex(' '));
        }
    }

    // The 55 bytes are 6 for the MAC address, 4 times 4 for address, mask, gateway and DNS, 1 for
    // DHCP and 32 for the name. "FOH rack" takes 8 of the 32, and the other 24 must be zero.
    // Reading the payload back must give the settings again.
    void configSetRecord()
    {
        const BroadcastConfigSet_t settings = NetworkSettings();
        const QByteArray datagram = GatewayPacketBuilder::BuildBroadcastConfigSetPacket(&settings, 77);
        QCOMPARE(datagram.size(), 13 + 55);
        Broadcast::CommandId_e command{};
        uint16_t transactionId = 0;
        QByteArray payload;
        QVERIFY(GatewayPacketParser::ParseBroadcastPacket(datagram, command, transactionId, payload));
        QCOMPARE(command, Broadcast::BroadcastConfigSet);
        QCOMPARE(transactionId, uint16_t(77));
        QCOMPARE(payload.size(), 55);
        QCOMPARE(payload.left(6).toHex(':'), QByteArray("aa:bb:cc:0d:ee:ff"));
        QCOMPARE(payload.mid(6, 16).toHex(' '), Hex("C0 A8 00 02 FF FF FF 00 C0 A8 00 01 00 00 00 00").toHex(' '));
        QCOMPARE(int(payload.at(22)), 0);
        QCOMPARE(payload.mid(23, 8), QByteArray("FOH rack"));
        QCOMPARE(payload.mid(31), QByteArray(24, '\0'));

        const BroadcastConfigSet_t back(payload);
        QCOMPARE(back.macAddress, settings.macAddress);
        QCOMPARE(back.ipAddress, settings.ipAddress);
        QCOMPARE(back.subnetMask, settings.subnetMask);
        QCOMPARE(back.gatewayAddress, settings.gatewayAddress);
        QCOMPARE(back.dnsAddress, 0u);
        QCOMPARE(back.name, settings.name);
    }

    void malformedMacGoesOutAsZeros()
    {
        BroadcastConfigSet_t settings = NetworkSettings();
        settings.macAddress = QStringLiteral("not a mac");
        const RawBroadcastConfigSet_t raw(settings);
        // The MAC address comes first in the wire form, so the first 6 bytes of the object are
        // compared. A text that is no MAC address becomes six zeros, which read back as a valid
        // address, so the receiver cannot see that the input was wrong.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&raw), 6), QByteArray(6, '\0'));
        QCOMPARE(BroadcastConfigSet_t(raw).macAddress, QStringLiteral("00:00:00:00:00:00"));
    }

    // The model name has 16 bytes, at offsets 57 to 72, right before the serial number. A name of
    // 16 characters fills them without a closing zero, so the reader has to stop at the field's
    // end by itself. The last name has 19 characters and loses three.
    void configReplyRecord_data()
    {
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("short model name") << "GW-8"
                                          << "GW-8";
        QTest::newRow("16 characters, no zero byte") << "ABCDEFGHIJKLMNOP"
                                                     << "ABCDEFGHIJKLMNOP";
        QTest::newRow("longer name is cut") << "ABCDEFGHIJKLMNOPQRS"
                                            << "ABCDEFGHIJKLMNOP";
    }
    void configReplyRecord()
    {
        QFETCH(QString, modelName);
        QFETCH(QString, readBack);
        const QByteArray datagram = GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(Reply(modelName), 5);
        Broadcast::CommandId_e command{};
        uint16_t transactionId = 0;
        QByteArray payload;
        QVERIFY(GatewayPacketParser::ParseBroadcastPacket(datagram, command, transactionId, payload));
        QCOMPARE(command, Broadcast::BroadcastConfigReply);
        QCOMPARE(payload.size(), 83);
        QCOMPARE(payload.mid(55, 2).toHex(' '), QByteArray("00 03"));
        QCOMPARE(payload.mid(73, 4).toHex(' '), QByteArray("00 01 23 45"));
        // Firmware 0x6300 and hardware 99: major, minor, revision 0, hardware, two zero bytes.
        QCOMPARE(payload.mid(77, 6).toHex(' '), QByteArray("63 00 00 63 00 00"));

        BroadcastConfigReply_t reply;
        QVERIFY(BroadcastConfigReply_t::FromByteArray(payload, reply));
        QCOMPARE(reply.modelName, readBack);
        QCOMPARE(reply.serialNumber, 0x12345u); // not taken into the model name
        QCOMPARE(reply.productId, uint16_t(3));
        QCOMPARE(reply.macAddress, QStringLiteral("02:00:00:00:00:01"));
        QCOMPARE(reply.ipAddress, 0x0A000002u);
        QCOMPARE(reply.dnsAddress, 0x08080808u);
        QCOMPARE(reply.useDhcp, uint8_t(1));
        QCOMPARE(reply.name, QStringLiteral("Gateway A"));
        QCOMPARE(reply.GetFirmwareVersionMajor(), uint8_t(0x63));
        QCOMPARE(reply.GetFirmwareVersionMinor(), uint8_t(0));
        QCOMPARE(reply.GetFirmwareVersionRevision(), uint8_t(0));
        QCOMPARE(reply.GetHardwareVersion(), uint8_t(99));
        // Wire form built again from the host form gives the same bytes.
        const RawBroadcastConfigReply_t raw(reply);
        // Comparing the object's memory with the payload also shows that the wire form has no
        // padding: sizeof(raw) must be 83.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&raw), sizeof(raw)), payload);
    }

    // The six version bytes at offset 77 go through the host form and back. The last two, 7E and
    // 7F, are zero in a reply built here from values, but when received they have to survive too.
    void versionBytesAreCopiedUnchanged()
    {
        QByteArray payload(83, '\0');
        payload.replace(77, 6, Hex("01 0A 03 02 7E 7F"));
        const BroadcastConfigReply_t reply(payload);
        QCOMPARE(reply.GetFirmwareVersionRevision(), uint8_t(3));
        const RawBroadcastConfigReply_t raw(reply);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw.versionBytes), 6), Hex("01 0A 03 02 7E 7F"));
    }

    // 54 and 82 are each one byte short of a record, 55 for the set and 83 for the reply. The 82
    // bytes are still enough for a set, which accepts a longer payload.
    void shortRecordsAreRejected_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("54 bytes") << QByteArray(54, '\x11');
        QTest::newRow("82 bytes") << QByteArray(82, '\x11');
    }
    void shortRecordsAreRejected()
    {
        QFETCH(QByteArray, payload);
        const bool longEnoughForSet = payload.size() >= 55;
        // The expected messages are announced before the calls that log them, the one for the set
        // just when it will be refused.
        if (!longEnoughForSet)
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Invalid ZELT Gateway broadcast config set payload size"));
        ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Invalid ZELT Gateway broadcast config reply payload size"));
        BroadcastConfigSet_t configSet;
        QCOMPARE(BroadcastConfigSet_t::FromByteArray(payload, configSet), longEnoughForSet);
        BroadcastConfigReply_t reply;
        // A mark to show that a refused payload leaves the caller's record alone: had the fill
        // bytes been read, the serial number would be 0x11111111.
        reply.serialNumber = 42;
        QVERIFY(!BroadcastConfigReply_t::FromByteArray(payload, reply));
        QCOMPARE(reply.serialNumber, 42u);
    }
};

QTEST_GUILESS_MAIN(TestGatewayBroadcastPackets)
#include "tst_gateway_broadcast_packets.moc"
