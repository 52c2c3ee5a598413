#include "core/MapAttributeItem.h"
#include "core/NestedMapAttributeItem.h"
#include "tests/support/VariantIdentity.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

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

    // A string configuration item's sub-item map as a session file is read for the trees: the value
    // type unsigned, as the item holds it.
    static QVariantMap StoredStringConfig()
    {
        return {{"attributeType", "config"},
                {"failedRequestValue", QVariant()},
                {"lengthMax", QVariant()},
                {"requestedValue", QVariant()},
                {"value", "CH 1"},
                {"valueMax", QVariant()},
                {"valueMin", QVariant()},
                {"valueStep", QVariant()},
                {"valueType", 4u}};
    }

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
    // Devices build their trees on their controllers' pool threads and hand them to the application
    // thread. Trees built on several threads at once share the prototypes of one another and of the
    // application thread's trees; attributes made from them on either thread, before and after the
    // move, are the attributes built sub-item by sub-item, and a write into one tree leaves every
    // other tree as it was.
    void treesOfOtherThreadsShareThePrototypes()
    {
        constexpr int nThreads = 4;
        constexpr int nLevelsPerThread = 25;
        const auto addSchema = [](NestedMapAttributeItem &level, int nLevel) {
            level.AddMapItem(QStringLiteral("a"), QStringLiteral("status"), AttributeItem::UnsignedInteger, 3u);
            level.AddMapItem(QStringLiteral("b"), QStringLiteral("config"), AttributeItem::String, QStringLiteral("x"));
            level.AddMapItem(QStringLiteral("c"), QStringLiteral("config"), AttributeItem::Real, 0.0);
            level.AddMapItem(QStringLiteral("d"), QStringLiteral("property"), AttributeItem::Boolean, true);
            // A value that the levels share in turns.
            level.AddMapItem(QStringLiteral("e"), QStringLiteral("status"), AttributeItem::SignedInteger, nLevel % 5);
        };
        QThread *pHere = QThread::currentThread();
        std::vector<std::vector<NestedMapAttributeItem::Ptr_t>> built(nThreads);
        std::vector<std::unique_ptr<QThread>> threads;
        QSemaphore started;
        for (int t = 0; t < nThreads; ++t) {
            threads.emplace_back(QThread::create([&, t]() {
                // All of them at once, so that they meet in the table.
                started.release();
                started.acquire(nThreads);
                started.release(nThreads);
                for (int n = 0; n < nLevelsPerThread; ++n) {
                    auto pLevel = NestedMapAttributeItem::Ptr_t::create(QString::number(n));
                    addSchema(*pLevel, n);
                    // Some attributes are made and written while the tree is still here.
                    if (n % 3 == 0) {
                        bool fChanged = false;
                        pLevel->GetMapItem(QStringLiteral("b"))
                            ->SetValue(QStringLiteral("t%1").arg(t), false, fChanged);
                    }
                    pLevel->moveToThread(pHere);
                    built[size_t(t)].push_back(std::move(pLevel));
                }
            }));
        }
        for (const auto &pThread : threads)
            pThread->start();
        for (const auto &pThread : threads)
            QVERIFY(pThread->wait(30000));
        threads.clear();

        NestedMapAttributeItem here(QStringLiteral("here"));
        addSchema(here, 0);
        for (int t = 0; t < nThreads; ++t) {
            for (int n = 0; n < nLevelsPerThread; ++n) {
                const NestedMapAttributeItem::Ptr_t &pLevel = built[size_t(t)][size_t(n)];
                QCOMPARE(pLevel->thread(), pHere);
                // Not made yet: the map of the prototype that this thread's tree holds too.
                for (const char *szId : {"a", "c", "d"})
                    QVERIFY(pLevel->GetSubItemMap(QLatin1String(szId))
                                .isSharedWith(here.GetSubItemMap(QLatin1String(szId))));
                if (n % 5 == 0)
                    QVERIFY(pLevel->GetSubItemMap(QStringLiteral("e"))
                                .isSharedWith(here.GetSubItemMap(QStringLiteral("e"))));
                QVERIFY(IdenticalMaps(
                    pLevel->GetSubItemMap(QStringLiteral("e")),
                    BuiltItem(QStringLiteral("status"), AttributeItem::SignedInteger, n % 5)->SubItemMap()));
                QVERIFY(IdenticalMaps(pLevel->GetSubItemMap(QStringLiteral("c")),
                                      BuiltItem(QStringLiteral("config"), AttributeItem::Real, 0.0)->SubItemMap()));
                const QVariant b = pLevel->GetMapItem(QStringLiteral("b"))->GetValue();
                QCOMPARE(b, n % 3 == 0 ? QVariant(QStringLiteral("t%1").arg(t)) : QVariant(QStringLiteral("x")));
            }
        }
        // Made and written here now: every other tree keeps its own.
        for (int t = 0; t < nThreads; ++t) {
            for (int n = 0; n < nLevelsPerThread; ++n) {
                bool fChanged = false;
                built[size_t(t)][size_t(n)]
                    ->GetMapItem(QStringLiteral("a"))
                    ->SetValue(uint(1000 + 100 * t + n), false, fChanged);
                QVERIFY(fChanged);
            }
        }
        for (int t = 0; t < nThreads; ++t) {
            for (int n = 0; n < nLevelsPerThread; ++n)
                QCOMPARE(built[size_t(t)][size_t(n)]->GetMapItem(QStringLiteral("a"))->GetValue(),
                         QVariant(uint(1000 + 100 * t + n)));
        }
        auto pBuiltA = BuiltItem(QStringLiteral("status"), AttributeItem::UnsignedInteger, 3u);
        QVERIFY(IdenticalMaps(here.GetSubItemMap(QStringLiteral("a")), pBuiltA->SubItemMap()));
        QVERIFY(IdenticalMaps(here.GetMapItem(QStringLiteral("a"))->SubItemMap(), pBuiltA->SubItemMap()));
        // Let go of here, as the devices are.
        built.clear();
        QVERIFY(IdenticalMaps(here.GetSubItemMap(QStringLiteral("c")),
                              BuiltItem(QStringLiteral("config"), AttributeItem::Real, 0.0)->SubItemMap()));
    }

    // At the end of a device's loading, attributes that hold nothing but a kind and a value go back
    // to the shared prototypes: the same maps, values and signals, no object of their own until they
    // are asked for again. An attribute that is more than that (limits, a pending request, a listener)
    // stays as it is, and so does "id".
    void plainAttributesGoBackToTheirPrototypes()
    {
        const auto addSchema = [](NestedMapAttributeItem &level) {
            level.AddMapItem(QStringLiteral("plain"), QStringLiteral("status"), AttributeItem::SignedInteger, 0);
            level.AddMapItem(QStringLiteral("limited"), QStringLiteral("config"), AttributeItem::SignedInteger, 0);
            level.AddMapItem(QStringLiteral("requested"), QStringLiteral("config"), AttributeItem::SignedInteger, 0);
            level.AddMapItem(QStringLiteral("heard"), QStringLiteral("status"), AttributeItem::SignedInteger, 0);
            level.AddMapList(QStringLiteral("list"));
            level.GetMapList(QStringLiteral("list"))->AddNestedMap(QStringLiteral("1"));
            level.GetMapList(QStringLiteral("list"))
                ->FindNestedMap(QStringLiteral("1"))
                ->AddMapItem(QStringLiteral("inner"), QStringLiteral("status"), AttributeItem::String, QString());
        };
        NestedMapAttributeItem level(QStringLiteral("loaded"));
        addSchema(level);
        bool fChanged = false;
        for (const char *szId : {"plain", "limited", "requested", "heard"})
            level.GetMapItem(QLatin1String(szId))->SetValue(7, false, fChanged);
        level.GetMapItem(QStringLiteral("limited"))->SetSubItemValue(SubItem::sValueMax, 9);
        MapAttributeItem::SetRequestTimeoutMs(60000);
        level.GetMapItem(QStringLiteral("requested"))->SetRequestedValue(8);
        int nHeard = 0;
        level.GetMapItem(QStringLiteral("heard"))->AddUpdateListener([&nHeard](const QString &, const QVariantMap &) {
            ++nHeard;
        });
        NestedMapAttributeItem *pInnerLevel =
            level.GetMapList(QStringLiteral("list"))->FindNestedMap(QStringLiteral("1"));
        pInnerLevel->GetMapItem(QStringLiteral("inner"))->SetValue(QStringLiteral("Vox"), false, fChanged);
        const QVariantMap before = level.ConvertMap();
        const MapAttributeItem *pId = level.GetIdItem();
        const MapAttributeItem *pLimited = level.FindMapItem(QStringLiteral("limited"));
        const MapAttributeItem *pRequested = level.FindMapItem(QStringLiteral("requested"));
        const MapAttributeItem *pHeard = level.FindMapItem(QStringLiteral("heard"));
        const quint64 nVersion = level.GetStructureVersion();

        level.ReturnPlainItemsToPrototypes();
        QVERIFY(IdenticalMaps(level.ConvertMap(), before));
        QVERIFY(level.GetStructureVersion() != nVersion);
        QCOMPARE(level.GetIdItem(), pId);
        QCOMPARE(level.FindMapItem(QStringLiteral("limited")), pLimited);
        QCOMPARE(level.FindMapItem(QStringLiteral("requested")), pRequested);
        QCOMPARE(level.FindMapItem(QStringLiteral("heard")), pHeard);
        // The prototype of a status attribute holding 7 holds the map now: the one another tree gets.
        NestedMapAttributeItem other(QStringLiteral("other"));
        other.AddMapItem(QStringLiteral("plain"), QStringLiteral("status"), AttributeItem::SignedInteger, 7);
        other.AddMapItem(QStringLiteral("inner"), QStringLiteral("status"), AttributeItem::String,
                         QStringLiteral("Vox"));
        QVERIFY(
            level.GetSubItemMap(QStringLiteral("plain")).isSharedWith(other.GetSubItemMap(QStringLiteral("plain"))));
        QVERIFY(pInnerLevel->GetSubItemMap(QStringLiteral("inner"))
                    .isSharedWith(other.GetSubItemMap(QStringLiteral("inner"))));

        // Asked for again, the attribute is made anew and its updates reach the tree as before.
        QSignalSpy updated(&level, &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        QCOMPARE(level.GetMapItem(QStringLiteral("plain"))->GetValue(), QVariant(7));
        QCOMPARE(level.GetMapItem(QStringLiteral("plain"))->SetValue(11), QVariant(11));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().at(2).toString(), QStringLiteral("plain"));
        QCOMPARE(other.GetMapItem(QStringLiteral("plain"))->GetValue(), QVariant(7));
        level.GetMapItem(QStringLiteral("heard"))->SetValue(12);
        QCOMPARE(nHeard, 1);
        MapAttributeItem::SetRequestTimeoutMs(MapAttributeItem::s_nDefaultRequestTimeoutMs);
    }

    // A tree copied from another (as a device copies its family's default tree) holds the prototypes
    // of the attributes that the other holds as a kind and a value, and is the same tree.
    void aCopiedTreeHoldsThePrototypes()
    {
        NestedMapAttributeItem source(QStringLiteral("source"));
        source.AddMapItem(QStringLiteral("a"), QStringLiteral("config"), AttributeItem::UnsignedInteger, 4u);
        source.AddMapItem(QStringLiteral("b"), QStringLiteral("status"), AttributeItem::String, QStringLiteral("x"));
        source.AddMapItem(QStringLiteral("c"), QStringLiteral("config"), AttributeItem::SignedInteger, 1);
        source.GetMapItem(QStringLiteral("c"))->SetSubItemValue(SubItem::sValueMax, 5);
        const QVariantMap raw = source.ConvertMap();
        NestedMapAttributeItem copy(raw);
        QVERIFY(IdenticalMaps(copy.ConvertMap(), raw));
        QVERIFY(copy.GetSubItemMap(QStringLiteral("a")).isSharedWith(source.GetSubItemMap(QStringLiteral("a"))));
        QVERIFY(copy.GetSubItemMap(QStringLiteral("b")).isSharedWith(source.GetSubItemMap(QStringLiteral("b"))));
        QCOMPARE(copy.GetMapItem(QStringLiteral("c"))->SetValue(9), QVariant(5));
        QCOMPARE(copy.GetMapItem(QStringLiteral("a"))->SetValue(6u), QVariant(6u));
        QCOMPARE(source.GetMapItem(QStringLiteral("a"))->GetValue(), QVariant(4u));
        QCOMPARE(copy.GetId(), QStringLiteral("source"));
    }

    // Within a merge scope, fresh attributes of a kind that get one shared stored map take up the
    // merge of the first: every one of them is the attribute that the merge alone gives (maps, value
    // types, revisions, later writes), whatever the stored map holds (a pending request and limits
    // included, which are merged one by one), and each writes its own map afterwards.
    void mergesOfAScopeAreTheMergesAlone_data() { mergeIsTheSubItemBySubItemMerge_data(); }
    void mergesOfAScopeAreTheMergesAlone()
    {
        QFETCH(int, nValueType);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariantMap, stored);
        const auto valueType = static_cast<AttributeItem::ValueType_e>(nValueType);
        MapAttributeItem::SetRequestTimeoutMs(60000);
        const auto make = [&](int n) {
            auto pLevel = NestedMapAttributeItem::Ptr_t::create(QString::number(n));
            pLevel->AddMapItem(QStringLiteral("item"), QStringLiteral("config"), valueType, defaultValue);
            return pLevel;
        };
        const NestedMapAttributeItem::Ptr_t pAlone = make(0);
        pAlone->UpdateMapItem(QStringLiteral("item"), stored);
        const MapAttributeItem::Ptr_t pMerged = pAlone->GetMapItem(QStringLiteral("item"));
        std::vector<NestedMapAttributeItem::Ptr_t> levels;
        {
            const MapAttributeItem::MergeScope scope;
            for (int n = 1; n <= 4; ++n) {
                levels.push_back(make(n));
                levels.back()->UpdateMapItem(QStringLiteral("item"), stored);
            }
        }
        for (const NestedMapAttributeItem::Ptr_t &pLevel : levels) {
            const MapAttributeItem::Ptr_t pItem = pLevel->GetMapItem(QStringLiteral("item"));
            QVERIFY(IdenticalMaps(pItem->SubItemMap(), pMerged->SubItemMap()));
            QCOMPARE(pItem->GetValueType(), pMerged->GetValueType());
            QCOMPARE(pItem->GetRevision(), pMerged->GetRevision());
            QCOMPARE(pItem->GetRequestedValue(), pMerged->GetRequestedValue());
            QCOMPARE(pItem->IsTypeConfig(), pMerged->IsTypeConfig());
            QCOMPARE(pItem->AffinityObject() != nullptr, pMerged->AffinityObject() != nullptr);
        }
        // Later writes: the same results, each into its own map.
        const QVariantMap merged = pMerged->GetSubItemMap();
        const QVariant written = pMerged->SetValue(QVariant(3));
        QCOMPARE(levels[0]->GetMapItem(QStringLiteral("item"))->SetValue(QVariant(3)), written);
        QVERIFY(IdenticalMaps(levels[0]->GetMapItem(QStringLiteral("item"))->SubItemMap(), pMerged->SubItemMap()));
        for (size_t n = 1; n < levels.size(); ++n)
            QVERIFY(IdenticalMaps(levels[n]->GetMapItem(QStringLiteral("item"))->SubItemMap(), merged));
        MapAttributeItem::SetRequestTimeoutMs(MapAttributeItem::s_nDefaultRequestTimeoutMs);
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
        // As a session file is read for the trees: the value type unsigned, as the item holds it.
        const QVariantMap asRead = StoredStringConfig();
        QTest::newRow("as read") << int(AttributeItem::String) << QVariant("") << asRead;
        QTest::newRow("as read, unchanged") << int(AttributeItem::String) << QVariant("CH 1") << asRead;
        QVariantMap unsignedValue = asRead;
        unsignedValue.insert("value", 7u);
        unsignedValue.insert("valueType", 2u);
        QTest::newRow("as read, unsigned") << int(AttributeItem::UnsignedInteger) << QVariant(0u) << unsignedValue;
        unsignedValue.insert("value", qlonglong(7));
        QTest::newRow("as read, integer for unsigned")
            << int(AttributeItem::UnsignedInteger) << QVariant(0u) << unsignedValue;
        QVariantMap real = asRead;
        real.insert("value", -0.0);
        real.insert("valueType", 3u);
        QTest::newRow("as read, negative zero") << int(AttributeItem::Real) << QVariant(0.0) << real;
        real.insert("value", 470.125);
        real.insert("valueMax", 400.0);
        QTest::newRow("as read, with a limit") << int(AttributeItem::Real) << QVariant(0.0) << real;
        real.insert("valueMax", QVariant());
        real.insert("requestedValue", 471.0);
        QTest::newRow("as read, with a request") << int(AttributeItem::Real) << QVariant(0.0) << real;
        QVariantMap otherType = asRead;
        otherType.insert("valueType", 2u);
        QTest::newRow("as read, another value type") << int(AttributeItem::String) << QVariant("") << otherType;
    }

    // A fresh item whose stored map differs in its value alone, a plain value of its value type, holds
    // the stored map itself, shared: one write counted, the value as stored, and a later write goes
    // into a copy of its own.
    void takesUpAStoredMapThatDiffersInItsValueAlone()
    {
        const QVariantMap stored = StoredStringConfig();
        NestedMapAttributeItem level(QStringLiteral("level"));
        level.AddMapItem(QStringLiteral("name"), QStringLiteral("config"), AttributeItem::String, QString());
        const MapAttributeItem::Ptr_t pItem = level.GetMapItem(QStringLiteral("name"));
        const quint64 nWrites = level.GetItemWrites();
        level.UpdateMapItem(QStringLiteral("name"), stored);
        QVERIFY(pItem->SubItemMap().isSharedWith(stored));
        QCOMPARE(pItem->GetValue(), QVariant(QStringLiteral("CH 1")));
        QCOMPARE(level.GetItemWrites(), nWrites + 1);
        MapAttributeItem fresh(QStringLiteral("name"), QStringLiteral("config"), AttributeItem::String, QString());
        const quint64 nRevision = fresh.GetRevision();
        fresh.MergeSubItems(stored);
        QCOMPARE(fresh.GetRevision(), nRevision + 1);
        QCOMPARE(pItem->SetValue(QStringLiteral("CH 2")), QVariant(QStringLiteral("CH 2")));
        QCOMPARE(stored.value("value"), QVariant(QStringLiteral("CH 1")));
        QCOMPARE(fresh.GetValue(), QVariant(QStringLiteral("CH 1")));

        // With the value type as any JSON reader gives it, the map is converted into a copy.
        QVariantMap asDocument = stored;
        asDocument.insert("valueType", qlonglong(4));
        MapAttributeItem converted(QStringLiteral("name"), QStringLiteral("config"), AttributeItem::String, QString());
        converted.MergeSubItems(asDocument);
        QVERIFY(!converted.SubItemMap().isSharedWith(asDocument));
        QVERIFY(IdenticalMaps(converted.SubItemMap(), fresh.SubItemMap()));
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
