#include "core/MapAttributeItem.h"
#include "core/NestedMapAttributeItem.h"
#include "tests/support/VariantIdentity.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace Orvo;
using TestSupport::Identical;
using SubItem = MapAttributeItem::Item::SubItem;

namespace {

bool IdenticalMaps(const QVariantMap &a, const QVariantMap &b)
{
    return Identical(QVariant(a), QVariant(b));
}

// An item built sub-item by sub-item, without the map that the items of a kind share: what a shared
// map must equal.
std::unique_ptr<MapAttributeItem> BuiltItem(const QString &sAttributeType, AttributeItem::ValueType_e valueType,
                                            const QVariant &defaultValue)
{
    auto pItem = std::make_unique<MapAttributeItem>(QStringLiteral("item"), QVariantMap());
    pItem->BuildDefaultSubItems(sAttributeType, valueType, defaultValue);
    return pItem;
}

} // namespace

// Items of one attribute type and value type share the sub-items of the first of their kind: each
// is, in every respect and in every later write, the item that building it sub-item by sub-item
// gives, and a write into one leaves the others as they were.
class TestAttributeDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsOfAKindAreBuiltItems_data()
    {
        QTest::addColumn<QString>("sAttributeType");
        QTest::addColumn<int>("nValueType");
        QTest::addColumn<QVariantList>("defaults");
        QTest::addColumn<QVariant>("written");
        // More different defaults than the items remember, repeated, of the type and of others.
        const QVariantList numbers{0u, 1u, 0u, 2u, 3u, 4u, 5u, 0u, 1u, -1, QString("7"), 2.5, QVariant(), 0u};
        QTest::newRow("config unsigned") << "config" << int(AttributeItem::UnsignedInteger) << numbers << QVariant(9u);
        QTest::newRow("config signed") << "config" << int(AttributeItem::SignedInteger) << numbers << QVariant(-9);
        QTest::newRow("config real") << "config" << int(AttributeItem::Real)
                                     << QVariantList{0.0, -0.0, 0.0, 470.025, 1, QString("x"), 0.0} << QVariant(1.5);
        QTest::newRow("config text") << "config" << int(AttributeItem::String)
                                     << QVariantList{QString(""), QString(), QString(""), QString("a"), 3, true}
                                     << QVariant("b");
        QTest::newRow("config boolean") << "config" << int(AttributeItem::Boolean)
                                        << QVariantList{true, false, true, 1, QString("false")} << QVariant(false);
        QTest::newRow("status text") << "status" << int(AttributeItem::String)
                                     << QVariantList{QVariant(), QString("x"), QVariant()} << QVariant("y");
        QTest::newRow("property text") << "property" << int(AttributeItem::String)
                                       << QVariantList{QString("id-1"), QString("id-2"), QString("id-1")}
                                       << QVariant("id-3");
        QTest::newRow("config variant") << "config" << int(AttributeItem::Variant)
                                        << QVariantList{QVariant(), 1, QString("1"), QVariantList{1}, 1} << QVariant(2);
        QTest::newRow("command") << "command" << int(AttributeItem::Variant) << QVariantList{QVariant(), QVariant()}
                                 << QVariant(true);
        QTest::newRow("date and time") << "config" << int(AttributeItem::DateTime)
                                       << QVariantList{QVariant(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}
                                       << QVariant(QDateTime::fromSecsSinceEpoch(60, Qt::UTC));
    }

    void itemsOfAKindAreBuiltItems()
    {
        QFETCH(QString, sAttributeType);
        QFETCH(int, nValueType);
        QFETCH(QVariantList, defaults);
        QFETCH(QVariant, written);
        const auto valueType = static_cast<AttributeItem::ValueType_e>(nValueType);

        std::vector<std::unique_ptr<MapAttributeItem>> items;
        for (const QVariant &defaultValue : defaults) {
            auto pItem =
                std::make_unique<MapAttributeItem>(QStringLiteral("item"), sAttributeType, valueType, defaultValue);
            const auto pBuilt = BuiltItem(sAttributeType, valueType, defaultValue);
            QVERIFY2(IdenticalMaps(pItem->SubItemMap(), pBuilt->SubItemMap()), qPrintable(defaultValue.toString()));
            QCOMPARE(pItem->GetRevision(), pBuilt->GetRevision());
            QCOMPARE(pItem->GetValueType(), pBuilt->GetValueType());
            QCOMPARE(pItem->IsTypeConfig(), pBuilt->IsTypeConfig());
            QVERIFY(Identical(pItem->GetValue(), pBuilt->GetValue()));
            items.push_back(std::move(pItem));
        }

        // Every later write as on the built item; the other items keep their maps.
        QList<QVariantMap> before;
        for (const auto &pItem : items)
            before.append(pItem->GetSubItemMap());
        const auto pBuilt = BuiltItem(sAttributeType, valueType, defaults.first());
        bool fChanged = false;
        bool fBuiltChanged = false;
        QVERIFY(Identical(items.front()->SetValue(written, false, fChanged),
                          pBuilt->SetValue(written, false, fBuiltChanged)));
        QCOMPARE(fChanged, fBuiltChanged);
        items.front()->SetSubItemValue(SubItem::sLengthMax, 4u);
        pBuilt->SetSubItemValue(SubItem::sLengthMax, 4u);
        QVERIFY(IdenticalMaps(items.front()->SubItemMap(), pBuilt->SubItemMap()));
        QCOMPARE(items.front()->GetRevision(), pBuilt->GetRevision());
        for (size_t i = 1; i < items.size(); ++i)
            QVERIFY(IdenticalMaps(items.at(i)->SubItemMap(), before.at(qsizetype(i))));
    }

    // An attribute that a nested map adds by kind and value and makes only when it is asked for is the
    // attribute made at once: before it is asked for (converted, its map read) and after (the item
    // itself, its later writes, its updates), and a write into one leaves the others of the same kind
    // and value as they were.
    void attributesMadeWhenAskedForAreAttributesMadeAtOnce_data() { itemsOfAKindAreBuiltItems_data(); }
    void attributesMadeWhenAskedForAreAttributesMadeAtOnce()
    {
        QFETCH(QString, sAttributeType);
        QFETCH(int, nValueType);
        QFETCH(QVariantList, defaults);
        QFETCH(QVariant, written);
        const auto valueType = static_cast<AttributeItem::ValueType_e>(nValueType);

        NestedMapAttributeItem level(QStringLiteral("level"));
        std::vector<std::unique_ptr<MapAttributeItem>> madeAtOnce;
        QStringList ids;
        for (const QVariant &defaultValue : defaults) {
            // Twice each, so that two attributes start from one prototype.
            for (int n = 0; n < 2; ++n) {
                const QString sId = QStringLiteral("item%1").arg(ids.size(), 2, 10, QLatin1Char('0'));
                QVERIFY(level.AddMapItem(sId, sAttributeType, valueType, defaultValue));
                QVERIFY(!level.AddMapItem(sId, sAttributeType, valueType, defaultValue));
                madeAtOnce.push_back(std::make_unique<MapAttributeItem>(sId, sAttributeType, valueType, defaultValue));
                ids.append(sId);
            }
        }
        const quint64 nStructure = level.GetStructureVersion();
        const QVariantMap converted = level.ConvertMap();
        QCOMPARE(converted.size(), ids.size() + 1);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            QVERIFY(level.Contains(ids.at(i)));
            QVERIFY(IdenticalMaps(converted.value(ids.at(i)).toMap(), madeAtOnce.at(size_t(i))->SubItemMap()));
            QVERIFY(IdenticalMaps(level.GetSubItemMap(ids.at(i)), madeAtOnce.at(size_t(i))->SubItemMap()));
        }

        QSignalSpy updates(&level, &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        const MapAttributeItem::Ptr_t pFirst = level.GetMapItem(ids.first());
        QVERIFY(pFirst);
        QCOMPARE(pFirst->GetId(), ids.first());
        QCOMPARE(level.GetMapItem(ids.first()), pFirst);
        QCOMPARE(level.FindMapItem(ids.first()), pFirst.data());
        QCOMPARE(level.GetAttributeItem(ids.first()), pFirst.staticCast<AttributeItem>());
        // Making it changes nothing that a holder of the level's structure relies on.
        QCOMPARE(level.GetStructureVersion(), nStructure);
        const MapAttributeItem &reference = *madeAtOnce.front();
        QVERIFY(IdenticalMaps(pFirst->SubItemMap(), reference.SubItemMap()));
        QCOMPARE(pFirst->GetRevision(), reference.GetRevision());
        QCOMPARE(pFirst->GetValueType(), reference.GetValueType());
        QCOMPARE(pFirst->IsTypeConfig(), reference.IsTypeConfig());

        bool fChanged = false;
        bool fReferenceChanged = false;
        QVERIFY(Identical(pFirst->SetValue(written, true, fChanged),
                          madeAtOnce.front()->SetValue(written, false, fReferenceChanged)));
        QCOMPARE(fChanged, fReferenceChanged);
        pFirst->SetSubItemValue(SubItem::sLengthMax, 4u);
        madeAtOnce.front()->SetSubItemValue(SubItem::sLengthMax, 4u);
        QVERIFY(IdenticalMaps(pFirst->SubItemMap(), madeAtOnce.front()->SubItemMap()));
        QCOMPARE(pFirst->GetRevision(), madeAtOnce.front()->GetRevision());
        QCOMPARE(updates.size(), fChanged ? 1 : 0);
        if (fChanged)
            QCOMPARE(updates.first().at(2).toString(), ids.first());

        // The others, asked for now, are as they were made.
        for (qsizetype i = 1; i < ids.size(); ++i) {
            const MapAttributeItem *pItem = level.FindMapItem(ids.at(i));
            QVERIFY(pItem);
            QVERIFY(IdenticalMaps(pItem->SubItemMap(), madeAtOnce.at(size_t(i))->SubItemMap()));
            QCOMPARE(pItem->GetRevision(), madeAtOnce.at(size_t(i))->GetRevision());
        }
        // Removed before or after being made, an attribute is gone.
        QVERIFY(level.RemoveItem(ids.last()));
        QVERIFY(!level.Contains(ids.last()));
        QVERIFY(!level.GetMapItem(ids.last()));
    }

    // Off the application thread attributes are made at once, with sub-items of their own, and the
    // level holds them as on it.
    void attributesOfAnotherThreadAreMadeAtOnce()
    {
        QVariantMap converted;
        MapAttributeItem::Ptr_t pMade;
        QThread *pWorker = QThread::create([&] {
            NestedMapAttributeItem level(QStringLiteral("level"));
            level.AddMapItem(QStringLiteral("a"), QStringLiteral("status"), AttributeItem::UnsignedInteger, 3u);
            converted = level.ConvertMap();
            pMade = level.GetMapItem(QStringLiteral("a"));
        });
        pWorker->start();
        QVERIFY(pWorker->wait(10000));
        delete pWorker;
        const auto pBuilt = BuiltItem(QStringLiteral("status"), AttributeItem::UnsignedInteger, 3u);
        QVERIFY(pMade);
        QVERIFY(IdenticalMaps(pMade->SubItemMap(), pBuilt->SubItemMap()));
        QVERIFY(IdenticalMaps(converted.value(QStringLiteral("a")).toMap(), pBuilt->SubItemMap()));
    }

    // A stored sub-item map merged in one pass is the map merged sub-item by sub-item: converted to
    // the item's types, checked against the limits held when each sub-item comes, extra sub-items
    // added, a pending request pending.
    void mergeIsTheSubItemBySubItemMerge_data()
    {
        QTest::addColumn<int>("nValueType");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariantMap>("stored");
        QTest::newRow("as saved") << int(AttributeItem::String) << QVariant("")
                                  << QVariantMap{{"attributeType", "config"}, {"failedRequestValue", QVariant()},
                                                 {"lengthMax", QVariant()},   {"requestedValue", QVariant()},
                                                 {"value", "CH 1"},           {"valueMax", QVariant()},
                                                 {"valueMin", QVariant()},    {"valueStep", QVariant()},
                                                 {"valueType", qlonglong(4)}};
        QTest::newRow("length before value") << int(AttributeItem::String) << QVariant("")
                                             << QVariantMap{{"lengthMax", qlonglong(3)}, {"value", "abcdef"}};
        QTest::newRow("limits after value") << int(AttributeItem::UnsignedInteger) << QVariant(0u)
                                            << QVariantMap{{"value", qlonglong(50)},
                                                           {"valueMax", qlonglong(10)},
                                                           {"valueMin", 2.0},
                                                           {"valueStep", qlonglong(4)},
                                                           {"valueType", 2.0}};
        QTest::newRow("numbers as text") << int(AttributeItem::Real) << QVariant(0.0)
                                         << QVariantMap{{"value", "470.5"}, {"failedRequestValue", qlonglong(3)}};
        QTest::newRow("extra sub-items") << int(AttributeItem::SignedInteger) << QVariant(0)
                                         << QVariantMap{{"aaa", 1}, {"unit", "dB"}, {"value", -3}, {"zzz", QVariant()}};
        QTest::newRow("pending request") << int(AttributeItem::Boolean) << QVariant(true)
                                         << QVariantMap{{"requestedValue", false}, {"value", true}};
        QTest::newRow("another value type") << int(AttributeItem::UnsignedInteger) << QVariant(1u)
                                            << QVariantMap{{"value", qlonglong(7)}, {"valueType", qlonglong(4)}};
        QTest::newRow("empty") << int(AttributeItem::String) << QVariant("x") << QVariantMap();
    }

    void mergeIsTheSubItemBySubItemMerge()
    {
        QFETCH(int, nValueType);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariantMap, stored);
        const auto valueType = static_cast<AttributeItem::ValueType_e>(nValueType);

        MapAttributeItem merged(QStringLiteral("item"), QStringLiteral("config"), valueType, defaultValue);
        merged.MergeSubItems(stored);
        MapAttributeItem byOne(QStringLiteral("item"), QStringLiteral("config"), valueType, defaultValue);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (!byOne.Contains(it.key()))
                byOne.AddSubItem(it.key(), AttributeItem::Variant);
            byOne.SetSubItemValue(it.key(), it.value());
        }
        QVERIFY(IdenticalMaps(merged.SubItemMap(), byOne.SubItemMap()));
        QCOMPARE(merged.GetRevision(), byOne.GetRevision());
        QCOMPARE(merged.GetValueType(), byOne.GetValueType());
        // The limits and the pending request as well.
        bool fChanged = false;
        bool fByOneChanged = false;
        QVERIFY(Identical(merged.SetValue(QVariant(99), false, fChanged),
                          byOne.SetValue(QVariant(99), false, fByOneChanged)));
        merged.OnRequestTimeout();
        byOne.OnRequestTimeout();
        QVERIFY(IdenticalMaps(merged.SubItemMap(), byOne.SubItemMap()));
    }
};

QTEST_GUILESS_MAIN(TestAttributeDefaults)
#include "tst_attribute_defaults.moc"
