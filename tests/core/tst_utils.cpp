/*
 * Checks the helper functions of Utils: checksums, pattern matching, text and byte conversion,
 * random numbers, JSON files, hardware addresses and timed waits. Qt Test calls the private slots
 * in turn; a slot whose name ends in _data fills a table, and the slot of the same name without
 * that ending runs once per row and fetches the columns by name. A column's name and type must
 * therefore agree between the two slots. The tests share no members, so each builds its own input
 * and can run alone. The waits at the end depend on real time and on the calling thread's event
 * loop.
 */
#include "core/Utils.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace Orvo;

class TestUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crc16_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("crc");
        QTest::newRow("check value") << QByteArray("123456789") << 0 << 0x31C3;
        QTest::newRow("initial FFFF") << QByteArray("123456789") << 0xFFFF << 0x29B1;
        // With no bytes to process, the initial value comes back unchanged, which is what lets a
        // chained checksum pass over an empty part.
        QTest::newRow("empty keeps initial") << QByteArray() << 0x1234 << 0x1234;
        QTest::newRow("single byte 1 is table entry 1") << QByteArray(1, '\x01') << 0 << 0x1021;
        // From 0x0300, six shifts give 0xC000; the last two steps shift and XOR with 0x1021,
        // giving 0x9021 and then 0x3063.
        QTest::newRow("single byte 3 is table entry 3") << QByteArray(1, '\x03') << 0 << 0x3063;
    }
    void crc16()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, initial);
        QFETCH(int, crc);
        // The columns are int because the table's literals are, so the values are cast back to the
        // 16-bit types of the function. This overload takes its length as 16 bits; the one below
        // takes the byte array itself.
        QCOMPARE(Utils::Crc16(reinterpret_cast<const uint8_t *>(data.constData()), static_cast<uint16_t>(data.size()),
                              static_cast<uint16_t>(initial)),
                 static_cast<uint16_t>(crc));
        QCOMPARE(Utils::Crc16(data, static_cast<uint16_t>(initial)), static_cast<uint16_t>(crc));
    }
    void crc16OverMoreThan16BitsOfLength()
    {
        // Bit by bit, as the polynomial defines it, against the table-driven byte-array overload.
        QByteArray data(70000, '\0');
        // 7 is odd, so the pattern runs through all 256 byte values before it repeats. At 70000
        // bytes, a length cut to 16 bits would cover only 4464 of them.
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>((i * 7 + 3) & 0xFF);
        uint16_t expected = 0;
        for (const char byte : std::as_const(data)) {
            // The byte enters at the top because the polynomial is applied from the highest bit
            // down; the loop below then shifts out eight bits.
            expected ^= static_cast<uint16_t>(static_cast<uint8_t>(byte) << 8);
            for (int bit = 0; bit < 8; ++bit)
                expected = static_cast<uint16_t>((expected & 0x8000) ? (expected << 1) ^ 0x1021 : expected << 1);
        }
        QCOMPARE(Utils::Crc16(data), expected);
        // The longest part that a 16-bit length can describe comes first, and its checksum is the
        // initial value for the remaining 4465 bytes.
        QCOMPARE(Utils::Crc16(QByteArrayView(data).sliced(65535), Utils::Crc16(QByteArrayView(data).first(65535))),
                 expected);
    }
    void crc16Chains()
    {
        // The explicit length is needed because the second byte is zero: without it the array
        // would end after \x02.
        const QByteArray head("\x02\x00\x0A", 3), tail("payload bytes");
        const auto *h = reinterpret_cast<const uint8_t *>(head.constData());
        const auto *t = reinterpret_cast<const uint8_t *>(tail.constData());
        const uint16_t chained = Utils::Crc16(t, static_cast<uint16_t>(tail.size()), Utils::Crc16(h, 3, 0));
        const QByteArray whole = head + tail;
        QCOMPARE(chained, Utils::Crc16(reinterpret_cast<const uint8_t *>(whole.constData()),
                                       static_cast<uint16_t>(whole.size()), 0));
    }

    void qMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("two groups") << "id=42;name=x"
                                    << R"(id=(\d+);name=(\w+))" << QStringList{"42", "x"};
        // Only captured groups are returned, not the whole match. A match without groups therefore
        // gives the same empty list as no match or an invalid pattern, and a caller cannot tell
        // them apart.
        QTest::newRow("no groups") << "abc"
                                   << "b" << QStringList{};
        QTest::newRow("dot matches line break") << "a\nb"
                                                << "(a.b)" << QStringList{"a\nb"};
        QTest::newRow("no match") << "abc"
                                  << "(x)" << QStringList{};
        QTest::newRow("invalid pattern") << "abc"
                                         << "(a" << QStringList{};
        // The group that took no part keeps its place as an empty string, so "c" stays at index 2.
        QTest::newRow("unmatched inner group") << "ac"
                                               << "(a)(b)?(c)" << QStringList{"a", "", "c"};
        QTest::newRow("unanchored search") << "xx12yy"
                                           << R"((\d+))" << QStringList{"12"};
    }
    void qMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QStringList, groups);
        QCOMPARE(Utils::QMatch(text, pattern), groups);
    }
    void stdMatch()
    {
        // The parentheses around the vector keep the comma inside its braces from splitting the
        // macro's arguments.
        QCOMPARE(Utils::Match("id=42;name=x", "id=([0-9]+);name=([a-z]+)"), (std::vector<std::string>{"42", "x"}));
        QCOMPARE(Utils::Match("ac", "(a)(b)?(c)"), (std::vector<std::string>{"a", "", "c"}));
        QVERIFY(Utils::Match("abc", "(x)").empty());
        QVERIFY(Utils::Match("abc", "(a").empty());
    }

    void concatenate()
    {
        QCOMPARE(Utils::Concatenate(QStringLiteral("10.0.0.2"), QStringLiteral("::"), 2202),
                 QStringLiteral("10.0.0.2::2202"));
        // The 16-bit argument has to appear as the digit 3, not as the character with code 3.
        QCOMPARE(Utils::Concatenate(1, ".", 2u, ".", static_cast<uint16_t>(3)), QStringLiteral("1.2.3"));
        QCOMPARE(Utils::Concatenate(QVariant(QStringLiteral("a")), " - ", QVariant(5)), QStringLiteral("a - 5"));
    }

    void uuidForm()
    {
        const QString uuid = Utils::GenerateUuid();
        // 32 hex digits and 4 hyphens make 36, so there are no braces around the text. The pattern
        // below also requires lower case.
        QCOMPARE(uuid.size(), 36);
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(uuid)
                    .hasMatch());
        QVERIFY(uuid != Utils::GenerateUuid());
    }

    void swapBytes()
    {
        // The casts choose the width: two bytes change places here, while four are reversed in the
        // next check.
        QCOMPARE(Utils::SwapBytes(static_cast<uint16_t>(0x1234)), static_cast<uint16_t>(0x3412));
        QCOMPARE(Utils::SwapBytes(static_cast<uint32_t>(0x12345678)), static_cast<uint32_t>(0x78563412));
    }

    void findSequence_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("sequence");
        QTest::addColumn<uint>("index");
        QTest::newRow("found") << QByteArray("abcOvOvdef") << QByteArray("OvOv") << 3u;
        QTest::newRow("at start") << QByteArray("OvOv") << QByteArray("OvOv") << 0u;
        // The index is unsigned, so "not found" is reported as the largest 32-bit value, and
        // callers must compare with that rather than test for a negative number.
        QTest::newRow("absent") << QByteArray("abcdef") << QByteArray("xy") << 0xFFFFFFFFu;
        QTest::newRow("longer than data") << QByteArray("ab") << QByteArray("abc") << 0xFFFFFFFFu;
        // An empty sequence counts as found at index 0, not as absent.
        QTest::newRow("empty sequence") << QByteArray("ab") << QByteArray() << 0u;
        // The first two bytes of the sequence match at index 3, but the data ends there, so the
        // search must not count this as a hit.
        QTest::newRow("partial at end") << QByteArray("abcOv") << QByteArray("OvOv") << 0xFFFFFFFFu;
    }
    void findSequence()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, sequence);
        QFETCH(uint, index);
        QCOMPARE(Utils::FindSequence(reinterpret_cast<const uint8_t *>(data.constData()), data.size(),
                                     reinterpret_cast<const uint8_t *>(sequence.constData()), sequence.size()),
                 index);
    }

    void convertAndFill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("padded") << "ABC" << 5 << QByteArray("ABC\0\0", 5);
        // Text that fills the buffer leaves no room for a zero byte, so whoever reads the buffer
        // has to go by its size.
        QTest::newRow("cut, no terminator") << "ABCDEF" << 4 << QByteArray("ABCD");
        QTest::newRow("empty text") << "" << 3 << QByteArray(3, '\0');
        // The euro sign has no Latin-1 code and becomes one '?', so "b" still lands at index 2.
        QTest::newRow("outside Latin-1") << QStringLiteral("a\u20ACb") << 4 << QByteArray("a?b\0", 4);
        QTest::newRow("Latin-1 kept") << QStringLiteral("\u00C4") << 2 << QByteArray("\xC4\0", 2);
    }
    void convertAndFill()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(QByteArray, bytes);
        // The buffer starts with a non-zero filler, so a padding byte that was not written shows
        // up as 0x55 instead of passing as zero.
        QByteArray buffer(size, '\x55');
        Utils::ConvertAndFill(text, reinterpret_cast<uint8_t *>(buffer.data()), size);
        QCOMPARE(buffer, bytes);
    }

    void random()
    {
        for (int i = 0; i < 50; ++i)
            QCOMPARE(Utils::Random(5, 5), 5);
        // The range holds 21 values. With 5000 even draws, missing one of the bounds by chance is
        // practically impossible, so the check after the loop shows that both bounds are included.
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int value = Utils::Random(-30, -10);
            QVERIFY(value >= -30 && value <= -10);
            seen.insert(value);
        }
        QVERIFY(seen.count(-30) && seen.count(-10));
        // Swapped bounds are put in order rather than reaching undefined behaviour.
        for (int i = 0; i < 200; ++i) {
            const int value = Utils::Random(10, 1);
            QVERIFY(value >= 1 && value <= 10);
        }
    }

    void json()
    {
        // Valid JSON whose top level is not an object gives an empty map, just like text that does
        // not parse.
        QCOMPARE(Utils::MapFromJson("[1,2]"), QVariantMap());
        QCOMPARE(Utils::MapFromJson("not json"), QVariantMap());
        QCOMPARE(Utils::JsonFromMap({}), QStringLiteral("{}"));
        // The keys are given out of order on purpose: QVariantMap sorts them, so the text below
        // has "a" before "b".
        const QVariantMap map{{"b", 2}, {"a", QStringLiteral("x")}, {"c", QVariantList{1, true}}};
        QCOMPARE(Utils::JsonFromMap(map), QStringLiteral(R"({"a":"x","b":2,"c":[1,true]})"));
        QCOMPARE(Utils::MapFromJson(Utils::JsonFromMap(map)).value("c").toList().size(), 2);

        QTemporaryDir dir;
        const QString path = dir.filePath("session.svs");
        // The file does not exist yet. Reading it gives an empty map, the same result as a file
        // holding an empty object.
        QCOMPARE(Utils::MapFromJsonFile(path), QVariantMap());
        QVERIFY(Utils::JsonFileFromMap(map, path));
        QCOMPARE(Utils::MapFromJsonFile(path).value("a").toString(), QStringLiteral("x"));
        QVERIFY(Utils::JsonFileFromMap({{"z", 1}}, path)); // replaces earlier content
        // Only the new key is left, so writing neither merges with the old content nor leaves the
        // tail of the longer text behind.
        QCOMPARE(Utils::MapFromJsonFile(path).keys(), QStringList{"z"});
        // The parent directory is not created on demand; the write reports false.
        QVERIFY(!Utils::JsonFileFromMap(map, dir.filePath("missing/x.svs")));
    }

    void macFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mixed case") << "AA:bb:0c:DD:ee:FF" << QByteArray("\xaa\xbb\x0c\xdd\xee\xff", 6);
        // Malformed text gives six zero bytes rather than an empty array, so the result has the
        // same length either way.
        QTest::newRow("five parts") << "aa:bb:cc:dd:ee" << QByteArray(6, '\0');
        QTest::newRow("empty part") << "aa::cc:dd:ee:ff" << QByteArray(6, '\0');
        QTest::newRow("not hex") << "aa:bb:cc:dd:ee:gg" << QByteArray(6, '\0');
        // 0x1ff is cut to its low byte, 0xff, and the address is still accepted.
        QTest::newRow("part above ff keeps low byte")
            << "aa:bb:cc:dd:ee:1ff" << QByteArray("\xaa\xbb\xcc\xdd\xee\xff", 6);
        QTest::newRow("dashes") << "aa-bb-cc-dd-ee-ff" << QByteArray(6, '\0');
    }
    void macFromString()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Utils::MacAddressFromString(text), bytes);
    }
    void macFromBytes()
    {
        QCOMPARE(Utils::MacAddressFromBytes(QByteArray("\xaa\xbb\x0c\xdd\xee\xff", 6)),
                 QStringLiteral("aa:bb:0c:dd:ee:ff"));
        // Any length other than six, shorter or longer, is tried here and gives the all-zero
        // address.
        QCOMPARE(Utils::MacAddressFromBytes(QByteArray(5, '\x11')), QStringLiteral("00:00:00:00:00:00"));
        QCOMPARE(Utils::MacAddressFromBytes(QByteArray(7, '\x11')), QStringLiteral("00:00:00:00:00:00"));
    }

    void waitForCondition()
    {
        int calls = 0;
        // The arguments are the poll interval and the time-out in milliseconds. A time-out of 0
        // gives up before the first poll, although the condition would hold.
        QVERIFY(!Utils::WaitForCondition(5, 0, [&] {
            ++calls;
            return true;
        }));
        QCOMPARE(calls, 0);

        QElapsedTimer timer;
        timer.start();
        QVERIFY(Utils::WaitForCondition(1000, 5000, [&] {
            ++calls;
            return true;
        }));
        QCOMPARE(calls, 1);
        // No sleep before the first poll: that alone would take the whole poll interval.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));

        // Polled again after every sleep until it holds.
        calls = 0;
        // The counter reaches 3 on the third poll, so two sleeps of 5 ms lie between; the long
        // time-out only guards against a hang.
        QVERIFY(Utils::WaitForCondition(5, 60000, [&] { return ++calls == 3; }));
        QCOMPARE(calls, 3);

        // Never holding, it gives up once the time-out has passed (the wait's own clock started
        // after this one).
        calls = 0;
        timer.restart();
        QVERIFY(!Utils::WaitForCondition(5, 60, [&] {
            ++calls;
            return false;
        }));
        QVERIFY2(timer.elapsed() >= 60, qPrintable(QString::number(timer.elapsed())));
        // Just one poll is required, since a busy machine may stretch the sleeps so that few fit
        // into 60 ms.
        QVERIFY(calls >= 1);

        // Events of the calling thread are processed between polls.
        bool fired = false;
        // The timer belongs to this thread, so it can fire only if the wait itself runs the event
        // loop. A wait that merely slept would time out.
        QTimer::singleShot(20, this, [&] { fired = true; });
        QVERIFY(Utils::WaitForCondition(5, 2000, [&] { return fired; }));
    }

    void qSleepRunsToTheEnd()
    {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(Utils::QSleep(30));
        // The limit is 29, so a sleep measured one millisecond short still passes.
        QVERIFY(timer.elapsed() >= 29);
        QVERIFY(!Utils::GetAboutToQuitFlag());
    }
};

// The main function made here creates a QCoreApplication, whose event loop the waits and timers
// need, without any GUI. The moc file is included because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
