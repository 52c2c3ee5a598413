#include "core/Hydrator.h"
#include "core/JsonReader.h"
#include "core/MapAttributeItem.h"
#include "tests/support/VariantIdentity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

using namespace Orvo;
using TestSupport::Identical;

namespace {

// The reader gives what the document gives, and the same error; a text that the one-pass reader
// takes is one that the document takes, with the same content.
void CheckLikeDocument(const QByteArray &json)
{
    QVariant expected;
    QJsonParseError expectedError;
    const bool fExpected = Json::ReadThroughDocument(json, expected, expectedError);

    QVariant content;
    QJsonParseError error;
    const bool fRead = Json::Read(json, content, error);
    QVERIFY2(fRead == fExpected, json.constData());
    if (fRead) {
        QVERIFY2(Identical(content, expected), json.constData());
    } else {
        QCOMPARE(error.error, expectedError.error);
        QCOMPARE(error.offset, expectedError.offset);
    }

    QVariant direct;
    if (Json::ReadDirect(json, direct)) {
        QVERIFY2(fExpected, json.constData());
        QVERIFY2(Identical(direct, expected), json.constData());
    }

    // With unsigned value types: what the document gives with its "valueType" members converted,
    // by both readers.
    QVariant expectedUnsigned = expected;
    Json::ConvertValueTypes(expectedUnsigned, Json::ValueTypes_e::Unsigned);
    QVariant unsignedContent;
    QJsonParseError unsignedError;
    QVERIFY2(Json::Read(json, unsignedContent, unsignedError, Json::ValueTypes_e::Unsigned) == fExpected,
             json.constData());
    if (fExpected)
        QVERIFY2(Identical(unsignedContent, expectedUnsigned), json.constData());
    else
        QCOMPARE(unsignedError.error, expectedError.error);
    QVariant directUnsigned;
    if (Json::ReadDirect(json, directUnsigned, Json::ValueTypes_e::Unsigned))
        QVERIFY2(Identical(directUnsigned, expectedUnsigned), json.constData());
}

} // namespace

class TestJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void readsLikeTheDocument_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fDirect");
        const QList<QPair<QByteArray, bool>> cases{
            // What the writer makes: read in one pass.
            {"{}", true},
            {"[]", true},
            {"{\"a\":{\"attributeType\":\"config\",\"value\":\"CH 1\",\"valueType\":4,\"requestedValue\":null}}", true},
            {"{\"b\":[1,2,3],\"a\":[{\"id\":{\"value\":\"x\"}}],\"c\":true,\"d\":false,\"e\":null}", true},
            {"{\"n\":[0,-1,9223372036854775807,-9223372036854775808,470.025,1e3,1E-3,2.5e+2,-0.0,1.0]}", true},
            {"{ \"s\" : \"t\\\"q\\\\b\\/s\\b\\f\\n\\r\\t\" ,\n\t\"u\":\"\\u00e4\\u0041\\u0000\"\r}", true},
            {"{\"k\":\"S\xc3\xa4nger \xe2\x82\xac \xf0\x9f\x8e\xa4\"}", true},
            {"{\"\":\"\",\"x\":\"\"}", true},
            {"{\"b\":1,\"a\":2}", true},
            {"[[[[]]],{}]", true},
            // Left to the document: its own result or its own error.
            {"{\"a\":1,\"a\":2}", false},
            {"{\"n\":-0}", true},
            {"{\"n\":9223372036854775808}", true},
            {"{\"n\":-9223372036854775809}", true},
            {"{\"n\":1e400}", false},
            {"{\"n\":1e-400}", false},
            {"{\"s\":\"\\ud83c\\udfa4\"}", false},
            {"{\"s\":\"\\ud83c\"}", false},
            {"\xef\xbb\xbf{}", false},
            {"\"text\"", false},
            {"1", false},
            {"", false},
            {"{\"a\":1,}", false},
            {"[1,]", false},
            {"{\"a\" 1}", false},
            {"{a:1}", false},
            {"{\"n\":01}", false},
            {"{\"n\":1.}", false},
            {"{\"n\":.5}", false},
            {"{\"n\":+1}", false},
            {"{\"n\":1e}", false},
            {"{\"b\":tru}", false},
            {"{\"b\":nul}", false},
            {"{} {}", false},
            {"{\"s\":\"unterminated}", false},
            {"{\"s\":\"tab\there\"}", false},
            {"{\"s\":\"\\x\"}", false},
            {"{\"s\":\"\\u12G4\"}", false},
            {"{\"s\":\"\xc3\"}", false},
            {"{\"s\":\"\xc0\xaf\"}", false},
            {"{\"s\":\"\xed\xa0\x80\"}", false},
            {"{\"s\":\"\xf4\x90\x80\x80\"}", false},
            {"{\"s\":\"\xef\xbf\xbe\"}", true},
            {QByteArray(600, '[') + QByteArray(600, ']'), false},
        };
        for (qsizetype i = 0; i < cases.size(); ++i)
            QTest::addRow("case %d", int(i)) << cases.at(i).first << cases.at(i).second;
    }

    void readsLikeTheDocument()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fDirect);
        CheckLikeDocument(json);
        QVariant content;
        QCOMPARE(Json::ReadDirect(json, content), fDirect);
    }

    // Documents of random shape and content, whole and with a byte changed: never a text that the
    // document would read otherwise.
    void readsRandomTextsLikeTheDocument()
    {
        const quint32 nSeed = 20261215u;
        qInfo() << "seed" << nSeed;
        QRandomGenerator random(nSeed);
        const QList<QByteArray> atoms{"0",
                                      "-1",
                                      "12",
                                      "3.25",
                                      "-0.5e3",
                                      "1E+9",
                                      "true",
                                      "false",
                                      "null",
                                      "\"\"",
                                      "\"a\"",
                                      "\"\\n\"",
                                      "\"\\u00fc\"",
                                      "\"\xc3\xbc\"",
                                      "1e308",
                                      "5e-324",
                                      "123456789012345678",
                                      "1.0",
                                      "-0",
                                      "1e19",
                                      "9223372036854775808",
                                      "-4.5e15",
                                      "2.5E-1"};
        std::function<QByteArray(int)> value = [&](int depth) -> QByteArray {
            const int nKind = depth > 3 ? 2 : int(random.bounded(4));
            if (nKind == 0) {
                QByteArray text = "{";
                const int n = int(random.bounded(4));
                for (int i = 0; i < n; ++i) {
                    // One key of six is the one read as a value type.
                    const quint32 nKey = random.bounded(6);
                    const QByteArray key = nKey == 5 ? QByteArray("valueType") : "k" + QByteArray::number(nKey);
                    text += (i ? "," : "") + ("\"" + key + "\":") + value(depth + 1);
                }
                return text + "}";
            }
            if (nKind == 1) {
                QByteArray text = "[";
                const int n = int(random.bounded(4));
                for (int i = 0; i < n; ++i)
                    text += (i ? "," : "") + value(depth + 1);
                return text + "]";
            }
            return atoms.at(int(random.bounded(int(atoms.size()))));
        };
        const QByteArray bytes = " {}[],:\"\\-+.eE0123456789tfnul\x80\xc3\xff";
        for (int round = 0; round < 2000; ++round) {
            QByteArray json = random.bounded(2) ? "{\"r\":" + value(0) + "}" : "[" + value(0) + "]";
            CheckLikeDocument(json);
            if (QTest::currentTestFailed())
                return;
            json[int(random.bounded(int(json.size())))] = bytes.at(int(random.bounded(int(bytes.size()))));
            CheckLikeDocument(json);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Texts that the reader keeps apart although they meet in one slot of its table of recent texts
    // (the same length, first, middle and last character), read again and again in turn.
    void keepsApartTextsOfOneSlot()
    {
        QByteArray json = "{";
        const QList<QByteArray> texts{"aXcYe", "aZcWe", "aXcWe", "a\\u0058cYe", "aXcYe", ""};
        for (int i = 0; i < 60; ++i) {
            const QByteArray &text = texts.at(i % texts.size());
            json += (i ? "," : "") + ("\"k" + QByteArray::number(i) + "\":[\"") + text + "\",{\"" + text + "\":1}]";
        }
        json += "}";
        CheckLikeDocument(json);
        QVariant content;
        QVERIFY(Json::ReadDirect(json, content));
        const QVariantMap map = content.toMap();
        QCOMPARE(map.value("k1").toList().first().toString(), QStringLiteral("aZcWe"));
        QCOMPARE(map.value("k2").toList().first().toString(), QStringLiteral("aXcWe"));
        QCOMPARE(map.value("k3").toList().first().toString(), QStringLiteral("aXcYe"));
        QCOMPARE(map.value("k59").toList().last().toMap().firstKey(), QString());
    }

    // Objects of plain members that the text repeats come out as one shared map; any difference of
    // a key, a value, its kind, the order or a nested object or array keeps them apart, and a
    // repeated key is still left to the document.
    void sharesRepeatedPlainObjects()
    {
        const QByteArray json = "[{\"a\":1,\"b\":\"x\",\"c\":null,\"d\":true},"
                                "{\"a\":1,\"b\":\"x\",\"c\":null,\"d\":true},"
                                "{\"a\":1,\"b\":\"y\",\"c\":null,\"d\":true},"
                                "{\"a\":1.5,\"b\":\"x\",\"c\":null,\"d\":true},"
                                "{\"a\":\"1\",\"b\":\"x\",\"c\":null,\"d\":true},"
                                "{\"a\":1,\"b\":\"x\",\"c\":null,\"d\":false},"
                                "{\"a\":1,\"b\":\"x\",\"c\":null},"
                                "{\"b\":\"x\",\"a\":1,\"c\":null,\"d\":true},"
                                "{\"a\":1,\"b\":\"\\u0078\",\"c\":null,\"d\":true},"
                                "{\"a\":1,\"b\":\"x\",\"c\":null,\"d\":true,\"e\":[]},"
                                "{\"a\":1,\"b\":\"x\",\"c\":null,\"d\":true}]";
        CheckLikeDocument(json);
        QVariant content;
        QVERIFY(Json::ReadDirect(json, content));
        QList<QVariantMap> maps;
        for (const QVariant &element : content.toList())
            maps.append(element.toMap());
        QCOMPARE(maps.size(), 11);
        QVERIFY(maps[0].isSharedWith(maps[1]));
        QVERIFY(maps[0].isSharedWith(maps[10]));
        for (int i : {2, 3, 4, 5, 6, 9})
            QVERIFY2(!maps[0].isSharedWith(maps[i]), qPrintable(QString::number(i)));
        // The same members in another order, or a text written with an escape: the same map, read anew.
        QCOMPARE(maps[7], maps[0]);
        QCOMPARE(maps[8], maps[0]);

        QVERIFY(!Json::ReadDirect("[{\"a\":1},{\"a\":1,\"a\":1}]", content));
        CheckLikeDocument("[{\"a\":1},{\"a\":1,\"a\":2}]");
    }

    // Among thousands of plain objects read before (many more than fit the reader's first table of
    // them), each repeated object is still found and shared, and no two different ones are.
    void sharesRepeatedPlainObjectsAmongThousands()
    {
        constexpr int nDistinct = 3000;
        QByteArray json = "[";
        for (int nRound = 0; nRound < 2; ++nRound) {
            for (int i = 0; i < nDistinct; ++i) {
                // The second round in reverse order, so that a look-up cannot just hit the last ones.
                const int n = nRound == 0 ? i : nDistinct - 1 - i;
                json += QByteArray("{\"id\":") + QByteArray::number(n % 7) + ",\"name\":\"ch" + QByteArray::number(n)
                        + "\",\"on\":" + (n % 2 ? "true" : "false") + "},";
            }
        }
        json.chop(1);
        json += "]";
        QVariant content;
        QVERIFY(Json::ReadDirect(json, content));
        const QVariantList list = content.toList();
        QCOMPARE(list.size(), 2 * nDistinct);
        for (int i = 0; i < nDistinct; ++i) {
            const QVariantMap first = list.at(i).toMap();
            const QVariantMap again = list.at(2 * nDistinct - 1 - i).toMap();
            QVERIFY2(first.isSharedWith(again), qPrintable(QString::number(i)));
            QCOMPARE(first.value("name").toString(), QStringLiteral("ch%1").arg(i));
            if (i > 0)
                QVERIFY2(!first.isSharedWith(list.at(i - 1).toMap()), qPrintable(QString::number(i)));
        }
        CheckLikeDocument(json);
    }

    // With unsigned value types, a "valueType" that a uint holds becomes that uint, wherever it is;
    // any other value, and a member of another name, is read as ever. Objects that differ only in
    // their value type are kept apart, equal ones shared.
    void readsValueTypesAsUnsigned_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("type") << QByteArray("4") << QVariant(4u);
        QTest::newRow("zero") << QByteArray("0") << QVariant(0u);
        QTest::newRow("largest") << QByteArray("4294967295") << QVariant(4294967295u);
        QTest::newRow("beyond") << QByteArray("4294967296") << QVariant(qlonglong(4294967296));
        QTest::newRow("negative") << QByteArray("-1") << QVariant(qlonglong(-1));
        QTest::newRow("whole real") << QByteArray("2.0") << QVariant(2u);
        QTest::newRow("real") << QByteArray("2.5") << QVariant(2.5);
        QTest::newRow("text") << QByteArray("\"4\"") << QVariant(QStringLiteral("4"));
        QTest::newRow("boolean") << QByteArray("true") << QVariant(true);
        QTest::newRow("null") << QByteArray("null") << QVariant();
    }

    void readsValueTypesAsUnsigned()
    {
        QFETCH(QByteArray, member);
        QFETCH(QVariant, expected);
        const QByteArray object = "{\"value\":1,\"valueType\":" + member + "}";
        for (const QByteArray &json : {"{\"a\":" + object + ",\"b\":[" + object + "]}",
                                       "{\"a\":" + object + ",\"b\":[" + object + "],\"s\":\"\\ud83c\\udfa4\"}"}) {
            CheckLikeDocument(json);
            QVariant content;
            QJsonParseError error;
            QVERIFY(Json::Read(json, content, error, Json::ValueTypes_e::Unsigned));
            const QVariantMap map = content.toMap();
            QVERIFY(Identical(map.value("a").toMap().value("valueType"), expected));
            QVERIFY(Identical(map.value("b").toList().first().toMap().value("valueType"), expected));
            QVERIFY(Identical(map.value("a").toMap().value("value"), QVariant(qlonglong(1))));
            QVERIFY(Json::Read(json, content, error));
            QVERIFY(
                Identical(content.toMap().value("a").toMap().value("valueType"),
                          QVariant(expected.typeId() == QMetaType::UInt ? qlonglong(expected.toUInt()) : expected)));
        }

        const QByteArray shared = "[{\"valueType\":2},{\"valueType\":3},{\"valueType\":2}]";
        QVariant content;
        QVERIFY(Json::ReadDirect(shared, content, Json::ValueTypes_e::Unsigned));
        const QVariantList list = content.toList();
        QCOMPARE(list.at(1).toMap().value("valueType"), QVariant(3u));
        QVERIFY(!list.at(0).toMap().isSharedWith(list.at(1).toMap()));
        QVERIFY(list.at(0).toMap().isSharedWith(list.at(2).toMap()));

        // The names of the sub-items and the attribute types are the trees' own texts; other texts,
        // and those texts read as any other document, are texts of their own.
        const QByteArray item = "{\"attributeType\":\"config\",\"unit\":\"dB\",\"value\":\"config\"}";
        QVERIFY(Json::ReadDirect(item, content, Json::ValueTypes_e::Unsigned));
        QVariantMap read = content.toMap();
        QCOMPARE(read.firstKey().constData(), MapAttributeItem::Item::SubItem::sAttributeType.constData());
        QCOMPARE(read.lastKey().constData(), MapAttributeItem::Item::SubItem::sValue.constData());
        QCOMPARE(read.value("value").toString().constData(),
                 MapAttributeItem::Item::AttributeType::sConfig.constData());
        QVERIFY(Json::ReadDirect(item, content));
        read = content.toMap();
        QVERIFY(read.firstKey().constData() != MapAttributeItem::Item::SubItem::sAttributeType.constData());
        QCOMPARE(read.firstKey(), MapAttributeItem::Item::SubItem::sAttributeType);
    }

    // A saved session is read in one pass.
    void readsWhatTheWriterWrites()
    {
        QVariantMap item{{"attributeType", "config"}, {"value", 470.125}, {"valueType", 3u},
                         {"lengthMax", QVariant()},   {"name", "Sänger"}, {"list", QVariantList{1, "x", true}}};
        QVariantMap content;
        for (int i = 0; i < 50; ++i)
            content.insert(QStringLiteral("item%1").arg(i), item);
        const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(content)).toJson(QJsonDocument::Compact);
        QVariant direct;
        QVERIFY(Json::ReadDirect(json, direct));
        CheckLikeDocument(json);
        CheckLikeDocument(QJsonDocument(QJsonObject::fromVariantMap(content)).toJson(QJsonDocument::Indented));
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_json_reader.moc"
