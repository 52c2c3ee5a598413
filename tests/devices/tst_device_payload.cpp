/*
 * Checks how a datagram is split into settings and payload, and that building and reading are the
 * reverse of each other. The reader takes the first closed Orvo block, parses its JSON object into
 * settings and keeps the bytes after it as payload; without a closed block the whole datagram is
 * payload. Three of the checks are table driven: a slot ending in _data fills the rows, and Qt
 * Test runs the slot of the same name once for each row.
 */
#include "devices/DevicePayload.h"
#include "devices/ExternalDevicePayload.h"

#include <QtTest>

using namespace Orvo;

class TestDevicePayload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newDevicePayloadIsEmpty();
    void emptyExternalPayload();
    void splitsDatagram_data();
    void splitsDatagram();
    void oversizedBlockKeepsNoSettings();
    void nonAsciiSettingsSurviveRoundTrip();
    void roundTrip_data();
    void roundTrip();
    void roundTripWithTagsInside_data();
    void roundTripWithTagsInside();
    void setSettingsReplaces();
};

void TestDevicePayload::newDevicePayloadIsEmpty()
{
    const DevicePayload payload;
    QCOMPARE(payload.type, 0);
    QVERIFY(payload.sourceId.isEmpty());
    QVERIFY(payload.targetId.isEmpty());
    QVERIFY(payload.destinationIds.isEmpty());
    QVERIFY(payload.data.isEmpty());
    QVERIFY(payload.settings.isEmpty());
}

void TestDevicePayload::emptyExternalPayload()
{
    const ExternalDevicePayload payload;
    QVERIFY(payload.GetPayload().isEmpty());
    QVERIFY(payload.GetSettings().isEmpty());
    QVERIFY(payload.BuildSimulatedPayload().isEmpty());
}

void TestDevicePayload::splitsDatagram_data()
{
    // The names and types must match the QFETCH lines of splitsDatagram, and the values of a row
    // are read in the order of these columns.
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QByteArray>("payload");

    const QByteArray tail("\x01\x02\x03", 3);
    QTest::newRow("block and three bytes")
        << QByteArray("<Orvo>{\"a\":1}</Orvo>") + tail << QVariantMap{{"a", 1}} << tail;
    QTest::newRow("three bytes alone") << tail << QVariantMap() << tail;
    QTest::newRow("empty datagram") << QByteArray() << QVariantMap() << QByteArray();
    QTest::newRow("block alone") << QByteArray("<Orvo>{\"a\":\"b\"}</Orvo>") << QVariantMap{{"a", "b"}} << QByteArray();
    QTest::newRow("two blocks use the first") << QByteArray("<Orvo>{\"a\":1}</Orvo><Orvo>{\"b\":2}</Orvo>xy")
                                              << QVariantMap{{"a", 1}} << QByteArray("<Orvo>{\"b\":2}</Orvo>xy");
    // A closed block is cut away even if its content is no JSON object; the settings just stay
    // empty. In this row abc is left, not the whole datagram. The next three rows hold to the same
    // rule.
    QTest::newRow("not JSON: no settings, cut after block")
        << QByteArray("<Orvo>not json</Orvo>abc") << QVariantMap() << QByteArray("abc");
    QTest::newRow("JSON array is no object")
        << QByteArray("<Orvo>[1,2]</Orvo>abc") << QVariantMap() << QByteArray("abc");
    QTest::newRow("broken JSON") << QByteArray("<Orvo>{\"a\":</Orvo>abc") << QVariantMap() << QByteArray("abc");
    QTest::newRow("empty block") << QByteArray("<Orvo></Orvo>abc") << QVariantMap() << QByteArray("abc");
    QTest::newRow("never closes") << QByteArray("<Orvo>{\"a\":1}abc") << QVariantMap()
                                  << QByteArray("<Orvo>{\"a\":1}abc");
    QTest::newRow("opening tag cut short") << QByteArray("<Orv") << QVariantMap() << QByteArray("<Orv");
    QTest::newRow("closing tag cut short")
        << QByteArray("<Orvo>{}</Orv") << QVariantMap() << QByteArray("<Orvo>{}</Orv");
    QTest::newRow("closing tag before opening tag")
        << QByteArray("</Orvo><Orvo>{\"a\":1}") << QVariantMap() << QByteArray("</Orvo><Orvo>{\"a\":1}");
    QTest::newRow("many unterminated opening tags")
        << QByteArray("<Orvo>").repeated(5000) << QVariantMap() << QByteArray("<Orvo>").repeated(5000);
    QTest::newRow("leading bytes before the block are not payload")
        << QByteArray("xx<Orvo>{\"a\":1}</Orvo>abc") << QVariantMap{{"a", 1}} << QByteArray("abc");
    // The length must be given, since the data starts with a zero byte: 2 bytes, 6 for the opening
    // tag, 10 of JSON, 7 for the closing tag and 2 more make 27.
    QByteArray binary("\x00\xff<Orvo>{\"n\":true}</Orvo>\x00\xfe", 27);
    QTest::newRow("binary bytes around the block") << binary << QVariantMap{{"n", true}} << QByteArray("\x00\xfe", 2);
}

void TestDevicePayload::splitsDatagram()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QVariantMap, settings);
    QFETCH(QByteArray, payload);

    const ExternalDevicePayload split(datagram);
    QCOMPARE(split.GetSettings(), settings);
    QCOMPARE(split.GetPayload(), payload);
}

void TestDevicePayload::oversizedBlockKeepsNoSettings()
{
    // The filler alone is as long as the limit, so with the 7 characters of JSON around it the
    // block is 7 over. The settings are dropped, but the block is still cut from the payload.
    const QByteArray filler(ExternalDevicePayload::s_nMaxSettingsLength, ' ');
    const QByteArray oversized = "<Orvo>{\"a\":1" + filler + "}</Orvo>abc";
    const ExternalDevicePayload split(oversized);
    QVERIFY(split.GetSettings().isEmpty());
    QCOMPARE(split.GetPayload(), QByteArray("abc"));

    // Right at the limit the block is still read.
    const QByteArray text = "{\"a\":1" + QByteArray(ExternalDevicePayload::s_nMaxSettingsLength - 7, ' ') + "}";
    // The 6 characters before the filler and the brace after it are the 7 taken off, so the text
    // is exactly as long as the limit.
    QCOMPARE(text.size(), ExternalDevicePayload::s_nMaxSettingsLength);
    const ExternalDevicePayload atLimit("<Orvo>" + text + "</Orvo>abc");
    QCOMPARE(atLimit.GetSettings(), (QVariantMap{{"a", 1}}));
    QCOMPARE(atLimit.GetPayload(), QByteArray("abc"));
}

void TestDevicePayload::nonAsciiSettingsSurviveRoundTrip()
{
    ExternalDevicePayload original;
    // The name holds a two-byte UTF-8 character, so a build or read step working in another
    // encoding would change it.
    original.SetSettings({{"name", QString::fromUtf8("B\xc3\xbchne links")}});
    const ExternalDevicePayload read(original.BuildSimulatedPayload());
    QCOMPARE(read.GetSettings(), original.GetSettings());
}

void TestDevicePayload::roundTrip_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("settings and payload") << QVariantMap{{"model", "X"}, {"port", 7}} << QByteArray("\x10\x20", 2);
    QTest::newRow("settings only") << QVariantMap{{"a", true}} << QByteArray();
    QTest::newRow("payload only") << QVariantMap() << QByteArray("raw bytes");
}

void TestDevicePayload::roundTrip()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QByteArray, payload);

    ExternalDevicePayload original(payload);
    original.SetSettings(settings);
    const QByteArray datagram = original.BuildSimulatedPayload();
    // Without settings no block is written for such a plain payload, and the datagram is the
    // payload itself.
    if (settings.isEmpty())
        QCOMPARE(datagram, payload);
    else
        QVERIFY(datagram.startsWith("<Orvo>{"));

    const ExternalDevicePayload read(datagram);
    QCOMPARE(read.GetSettings(), settings);
    QCOMPARE(read.GetPayload(), payload);
}

void TestDevicePayload::roundTripWithTagsInside_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QByteArray>("payload");

    // The reader cuts at the first closing tag, so a tag copied as is into the JSON would end the
    // block inside the value. The builder has to write it in another form that reads back as the
    // same text.
    QTest::newRow("closing tag in a value") << QVariantMap{{"name", "a</Orvo>b"}} << QByteArray("xy");
    QTest::newRow("closing tag in a key") << QVariantMap{{"</Orvo>", 1}} << QByteArray("xy");
    QTest::newRow("both tags in a nested list")
        << QVariantMap{{"list", QVariantList{"<Orvo>", "</Orvo>", "</"}}} << QByteArray();
    // Sent bare, this payload would be read as settings a = 1 with payload cd, and ab would be
    // lost. The round trip must return no settings and all of the bytes.
    QTest::newRow("payload holding a block, no settings") << QVariantMap() << QByteArray("ab<Orvo>{\"a\":1}</Orvo>cd");
    QTest::newRow("payload holding a block, with settings")
        << QVariantMap{{"b", "2"}} << QByteArray("<Orvo>{\"a\":1}</Orvo>");
}

void TestDevicePayload::roundTripWithTagsInside()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QByteArray, payload);

    // The payload as given, not split: it comes behind an empty block of its own.
    ExternalDevicePayload built(QByteArray("<Orvo>{}</Orvo>") + payload);
    QCOMPARE(built.GetPayload(), payload);
    built.SetSettings(settings);

    const ExternalDevicePayload read(built.BuildSimulatedPayload());
    QCOMPARE(read.GetSettings(), settings);
    QCOMPARE(read.GetPayload(), payload);
}

void TestDevicePayload::setSettingsReplaces()
{
    ExternalDevicePayload payload(QByteArray("<Orvo>{\"a\":1}</Orvo>"));
    // The map is replaced as a whole: a is gone and not merged with b.
    payload.SetSettings({{"b", 2}});
    QCOMPARE(payload.GetSettings(), (QVariantMap{{"b", 2}}));
}

QTEST_GUILESS_MAIN(TestDevicePayload)
#include "tst_device_payload.moc"
