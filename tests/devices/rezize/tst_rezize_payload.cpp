/*
 * Checks the byte encoding that carries attribute maps and item lists between Rezize receivers and
 * transmitters. The tests build payloads with the two Build functions and hand them whole, cut
 * short, extended or forged to the matching parser. Both parsers are expected to answer unusable
 * input with an empty container, so a caller cannot tell a damaged payload from an empty one. The
 * tests share no state and run without a GUI.
 */
#include "devices/rezize/DevicePayload.h"

#include <QDataStream>
#include <QtTest>

using namespace Orvo;
using namespace Orvo::Rezize;

class TestRezizePayload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyContainersAreFourZeroBytes();
    void valuesKeepTheirTypes();
    void invalidValuesStayInvalid();
    void truncatedPayloadsParseEmpty_data();
    void truncatedPayloadsParseEmpty();
    void bytesAfterTheContainerAreIgnored();
    void itemRequestsRoundTrip();
    void itemRequestWithAnImpossibleCountParsesEmpty();
    void typeValues();
};

void TestRezizePayload::emptyContainersAreFourZeroBytes()
{
    // The four bytes are the 32-bit entry count that precedes the entries; with a count of 0
    // nothing follows it.
    const QByteArray zero(4, '\0');
    QCOMPARE(BuildAttributePayload({}), zero);
    QCOMPARE(BuildItemRequestPayload({}), zero);
    QVERIFY(ParseAttributePayload(zero).isEmpty());
    QVERIFY(ParseItemRequestPayload(zero).isEmpty());
    QVERIFY(ParseAttributePayload(QByteArray()).isEmpty());
    QVERIFY(ParseItemRequestPayload(QByteArray()).isEmpty());
}

void TestRezizePayload::valuesKeepTheirTypes()
{
    const QMap<QString, QVariant> map{{"batteryBars", 4u},
                                      {"audioMicGain", -12},
                                      {"activeTransmitter", true},
                                      {"name", QStringLiteral("Vox1")},
                                      {"frequency", 560375u}};
    const QMap<QString, QVariant> parsed = ParseAttributePayload(BuildAttributePayload(map));
    QCOMPARE(parsed.keys(), map.keys());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The type is compared on its own because QVariant treats numerically equal values of
        // different types, such as 4 and 4u, as equal.
        QCOMPARE(parsed.value(it.key()).metaType(), it.value().metaType());
        QCOMPARE(parsed.value(it.key()), it.value());
    }
    // An unsigned 1 is not read back as the text "1".
    QCOMPARE(ParseAttributePayload(BuildAttributePayload({{"x", 1u}})).value("x").typeId(), int(QMetaType::UInt));
}

void TestRezizePayload::invalidValuesStayInvalid()
{
    const QMap<QString, QVariant> parsed = ParseAttributePayload(
        BuildAttributePayload({{"slotStatus", QStringLiteral("EMPTY")}, {"txModel", QVariant()}}));
    QCOMPARE(parsed.size(), 2);
    QCOMPARE(parsed.value("slotStatus").toString(), QStringLiteral("EMPTY"));
    // value() returns an invalid QVariant for a missing key as well, so contains() is what proves
    // that the entry itself survived.
    QVERIFY(parsed.contains("txModel"));
    QVERIFY(!parsed.value("txModel").isValid());
}

void TestRezizePayload::truncatedPayloadsParseEmpty_data()
{
    QTest::addColumn<int>("nCut");
    const QMap<QString, QVariant> map{{"a", 1}, {"b", 2u}, {"c", QStringLiteral("three")}, {"d", true}, {"e", 5.5}};
    const QByteArray full = BuildAttributePayload(map);
    // Where the third entry's key begins and where its value ends.
    const qsizetype nThird = BuildAttributePayload({{"a", 1}, {"b", 2u}}).size();
    // These sizes work as offsets into the full payload because entries are written in key order:
    // a smaller map with the same first keys has the same length up to that point.
    const qsizetype nFourth = BuildAttributePayload({{"a", 1}, {"b", 2u}, {"c", QStringLiteral("three")}}).size();
    QTest::newRow("inside the count") << 2;
    QTest::newRow("at the third entry") << int(nThird);
    // Three bytes in, the cut falls within the key's own four-byte length field.
    QTest::newRow("inside the third key") << int(nThird + 3);
    // Drops the last UTF-16 unit of "three", which takes two bytes.
    QTest::newRow("inside the third value") << int(nFourth - 2);
    QTest::newRow("last byte missing") << int(full.size() - 1);
}

void TestRezizePayload::truncatedPayloadsParseEmpty()
{
    QFETCH(int, nCut);
    // Must equal the map in the data function, since the offsets were measured on it.
    const QMap<QString, QVariant> map{{"a", 1}, {"b", 2u}, {"c", QStringLiteral("three")}, {"d", true}, {"e", 5.5}};
    // Parsing is all or nothing: a cut at the third entry leaves "a" and "b" intact, yet neither
    // may be returned.
    QVERIFY(ParseAttributePayload(BuildAttributePayload(map).left(nCut)).isEmpty());
}

void TestRezizePayload::bytesAfterTheContainerAreIgnored()
{
    // The count in front tells the parser where the map ends, so it never has to look at the rest.
    const QByteArray bytes = BuildAttributePayload({{"name", QStringLiteral("Vox")}}) + QByteArray("trailing");
    QCOMPARE(ParseAttributePayload(bytes).value("name").toString(), QStringLiteral("Vox"));
}

void TestRezizePayload::itemRequestsRoundTrip()
{
    const QList<QString> items{"batteryBars", "frequency", QString(), "name"};
    QCOMPARE(ParseItemRequestPayload(BuildItemRequestPayload(items)), items);
    // One missing byte damages just the last string, but the three good ones before it are dropped
    // too.
    QVERIFY(ParseItemRequestPayload(BuildItemRequestPayload(items).chopped(1)).isEmpty());
}

void TestRezizePayload::itemRequestWithAnImpossibleCountParsesEmpty()
{
    // A count of four billion strings in eight bytes: refused before anything is reserved for it.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << quint32(0xFFFFFFF0) << quint32(0);
    QVERIFY(ParseItemRequestPayload(bytes).isEmpty());
}

void TestRezizePayload::typeValues()
{
    // The numbers are fixed here because they travel as the payload's plain type, and other tests
    // pass them as bare 0, 1 and 2.
    QCOMPARE(int(Rezize::DevicePayload::ReceiverUpdate), 0);
    QCOMPARE(int(Rezize::DevicePayload::SetRequest), 1);
    QCOMPARE(int(Rezize::DevicePayload::GetRequest), 2);
    const Orvo::DevicePayload::Ptr_t pPayload = QSharedPointer<Rezize::DevicePayload>::create();
    QVERIFY(pPayload->settings.isEmpty());
}

QTEST_GUILESS_MAIN(TestRezizePayload)
#include "tst_rezize_payload.moc"
