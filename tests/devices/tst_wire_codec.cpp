/*
 * Tests how device records and packets are turned into bytes and back. Byte helpers read and
 * append integers in either order, a field list shared by encoder and decoder maps a host
 * structure to its wire image, and a framing object adds and checks a CRC after header and
 * payload. Expected results are written out as literal bytes, so a mistake made alike in both
 * directions would still show.
 */
#include "devices/WireCodec.h"

#include "tests/support/WireTestData.h"

#include <QtTest>

using namespace Orvo;
using TestSupport::Hex;

namespace {

// A little-endian record in the idiom the families use, with every kind of field once.
struct Sample_t
{
    uint8_t kind = 0;
    int8_t offset = 0;
    uint16_t count = 0;
    int16_t level = 0;
    uint32_t serial = 0;
    QString name;
    QString macAddress;
    uint8_t opaque[2] = {0, 0};
    uint8_t writtenOnly = 0;
};

// The exact byte image of the record. Member order fixes the layout, and the Wire integer types
// need no alignment, so the structure can be copied to and from a packet whole.
struct RawSample_t
{
    uint8_t kind;
    int8_t offset;
    Wire::Le16 count;
    Wire::LeS16 level;
    Wire::Le32 serial;
    uint8_t name[4];
    uint8_t macAddress[6];
    uint8_t opaque[2];
    uint8_t writtenOnly;

    // Clears every byte, so a field that is never filled goes out as zeros.
    RawSample_t() { std::memset(this, 0, sizeof(*this)); }

    // One list serves both directions: the codec decides whether a call copies host to raw or raw
    // to host. A field added to the structures must be added here too, or it is not transferred.
    template <typename Codec, typename Host, typename Raw> static void Fields(Codec &codec, Host &host, Raw &raw)
    {
        codec.Field(host.kind, raw.kind);
        codec.Field(host.offset, raw.offset);
        codec.Field(host.count, raw.count);
        codec.Field(host.level, raw.level);
        codec.Field(host.serial, raw.serial);
        codec.Text(host.name, raw.name);
        codec.Mac(host.macAddress, raw.macAddress);
        codec.Field(host.opaque, raw.opaque);
        codec.FieldWrittenOnly(host.writtenOnly, raw.writtenOnly);
    }
};

// 1 + 1 + 2 + 2 + 4 + 4 + 6 + 2 + 1 = 23. A padding byte would shift the later fields away from
// their places on the wire.
static_assert(sizeof(RawSample_t) == 23 && alignof(RawSample_t) == 1, "no padding between byte-aligned fields");

// Three header bytes and a big-endian CRC; a CRC field of FFFF is accepted as "no CRC".
const Wire::CrcFraming kBigFraming{3, Wire::ByteOrder::Big, 0xFFFF};
// No such exception here, so FF FF is checked like any other CRC.
const Wire::CrcFraming kLittleFraming{3, Wire::ByteOrder::Little, std::nullopt};

} // namespace

class TestWireCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesInBothOrders()
    {
        const QByteArray data = Hex("12 34 56 78");
        // Offset 1 reads 34 56, which shows that values need not start at an even position.
        QCOMPARE(Wire::Be16At(data, 1), uint16_t(0x3456));
        QCOMPARE(Wire::Le16At(data, 1), uint16_t(0x5634));
        QCOMPARE(Wire::Be32At(data, 0), uint32_t(0x12345678));
        QCOMPARE(Wire::Le32At(data, 0), uint32_t(0x78563412));
        QByteArray out;
        Wire::AppendBe16(out, 0x0102);
        Wire::AppendLe16(out, 0x0102);
        Wire::AppendBe32(out, 0x0A0B0C0D);
        Wire::AppendLe32(out, 0x0A0B0C0D);
        QCOMPARE(out.toHex(' '), Hex("01 02 02 01 0A 0B 0C 0D 0D 0C 0B 0A").toHex(' '));
    }

    void recordFieldsBothWays()
    {
        Sample_t sample;
        sample.kind = 7;
        sample.offset = -2;
        sample.count = 0x0102;
        sample.level = -3;
        sample.serial = 0x0A0B0C0D;
        sample.name = QStringLiteral("Mic12345"); // cut to the field's four bytes
        sample.macAddress = QStringLiteral("00:1b:2c:3d:4e:5f");
        sample.opaque[0] = 0xAB;
        sample.opaque[1] = 0xCD;
        sample.writtenOnly = 9;

        RawSample_t raw;
        Wire::EncodeFields(sample, raw);
        const QByteArray bytes = Wire::RawToBytes(raw);
        // The negative values appear in two's complement: -2 is FE, and -3 as a little-endian
        // 16-bit value is FD FF. The name takes exactly four bytes, with no terminator.
        QCOMPARE(bytes.toHex(' '),
                 Hex("07 FE 02 01 FD FF 0D 0C 0B 0A 4D 69 63 31 00 1B 2C 3D 4E 5F AB CD 09").toHex(' '));

        RawSample_t copy;
        QVERIFY(Wire::CopyRaw(bytes, copy, QStringLiteral("short sample")));
        Sample_t back;
        Wire::DecodeFields(copy, back);
        QCOMPARE(back.kind, sample.kind);
        QCOMPARE(back.offset, sample.offset);
        QCOMPARE(back.count, sample.count);
        QCOMPARE(back.level, sample.level);
        QCOMPARE(back.serial, sample.serial);
        QCOMPARE(back.name, QStringLiteral("Mic1"));
        QCOMPARE(back.macAddress, sample.macAddress);
        QCOMPARE(back.opaque[1], uint8_t(0xCD));
        QCOMPARE(back.writtenOnly, uint8_t(0)); // written, never read
    }

    void malformedMacGoesOutAsZeros()
    {
        // Filled with non-zero bytes first, so the zeros must have been written by the call.
        uint8_t field[6] = {1, 2, 3, 4, 5, 6};
        Wire::MacToBytes(QStringLiteral("not a mac"), field);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(field), 6), QByteArray(6, '\0'));
    }

    void shortRecordIsRefused()
    {
        RawSample_t raw;
        // The message gives the label, the 22 bytes present and the 23 needed. It is announced
        // before the call that logs it.
        TestSupport::ExpectLog(QtDebugMsg, QStringLiteral("[DBG] short sample - 22 - 23"));
        QVERIFY(!Wire::CopyRaw(QByteArray(22, 'x'), raw, QStringLiteral("short sample")));
    }

    void framing_data()
    {
        QTest::addColumn<bool>("big");
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<bool>("intact");
        QTest::addColumn<QByteArray>("payload");
        // CRC-16 of "123456789" is 31 C3.
        QTest::newRow("big-endian CRC") << true << QByteArray("123456789") + Hex("31 C3") << true
                                        << QByteArray("456789");
        QTest::newRow("little-endian CRC")
            << false << QByteArray("123456789") + Hex("C3 31") << true << QByteArray("456789");
        // Payload() does not check the CRC: it returns "456789" here although IsIntact() is false,
        // so callers must ask both.
        QTest::newRow("wrong CRC") << true << QByteArray("123456789") + Hex("31 C4") << false << QByteArray("456789");
        // The three header bytes are "123", leaving "4" as the payload before the two CRC bytes.
        QTest::newRow("no-CRC value accepted") << true << QByteArray("1234") + Hex("FF FF") << true << QByteArray("4");
        QTest::newRow("no-CRC value where the kind has none")
            << false << QByteArray("1234") + Hex("FF FF") << false << QByteArray("4");
        // The CRC covers the header too, so a packet without payload can still be intact.
        QTest::newRow("header and CRC only") << true << QByteArray("123") + Hex("97 52") << true << QByteArray();
        // Four bytes are fewer than the 3 + 2 needed, so the packet is not intact and its payload
        // is empty.
        QTest::newRow("shorter than header and CRC") << true << Hex("01 02 03 04") << false << QByteArray();
    }
    void framing()
    {
        QFETCH(bool, big);
        QFETCH(QByteArray, packet);
        QFETCH(bool, intact);
        QFETCH(QByteArray, payload);
        const Wire::CrcFraming &framing = big ? kBigFraming : kLittleFraming;
        QCOMPARE(framing.IsIntact(packet), intact);
        QCOMPARE(framing.Payload(packet), payload);
    }

    void framesParseBack()
    {
        const QByteArray header("123");
        const QByteArray payload("456789");
        // Header and payload join to "123456789", so the same known CRC applies to the split form.
        QCOMPARE(kBigFraming.Frame(header, payload).toHex(' '), (header + payload + Hex("31 C3")).toHex(' '));
        QCOMPARE(kLittleFraming.Frame(header, payload).toHex(' '), (header + payload + Hex("C3 31")).toHex(' '));
        QCOMPARE(kBigFraming.FrameWithoutCrc(header, payload).toHex(' '), (header + payload + Hex("FF FF")).toHex(' '));
        QVERIFY(kBigFraming.IsIntact(kBigFraming.FrameWithoutCrc(header, payload)));
        // A payload beyond 65,535 bytes is covered whole.
        const QByteArray large(70000, 'z');
        const QByteArray packet = kLittleFraming.Frame(header, large);
        QVERIFY(kLittleFraming.IsIntact(packet));
        QByteArray damaged = packet;
        // Index 68000 lies beyond 65,535. With a length cut to 16 bits, the 70,003 bytes of header
        // and payload would count as 4,467 and this change would go unseen.
        damaged[68000] = 'y';
        QVERIFY(!kLittleFraming.IsIntact(damaged));
        QCOMPARE(kLittleFraming.Payload(packet), large);
    }
};

QTEST_GUILESS_MAIN(TestWireCodec)
#include "tst_wire_codec.moc"
