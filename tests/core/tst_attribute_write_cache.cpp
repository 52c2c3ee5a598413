#include "core/AttributeWriteCache.h"
#include "core/MapAttributeItem.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QtTest>

#include <utility>

using namespace Orvo;
using SubItem = MapAttributeItem::Item::SubItem;
using AttributeType = MapAttributeItem::Item::AttributeType;
using ItemViewList_t = AttributeItem::ItemViewList_t;

namespace {

const QString sLevel = QStringLiteral("level");

// A config item "level" (signed) limited to 0..100.
MapAttributeItem::Ptr_t LimitedLevel()
{
    const auto pItem = MapAttributeItem::Ptr_t::create(sLevel, AttributeType::sConfig, AttributeItem::SignedInteger);
    pItem->SetSubItemValue(SubItem::sValueMin, 0);
    pItem->SetSubItemValue(SubItem::sValueMax, 100);
    return pItem;
}

} // namespace

class TestAttributeWriteCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The writes of one writer, in order: whether each stores (and reports) anything, and what the
    // item holds after it. Between writes, other code may write the item ("other" column).
    void writesInOrder_data()
    {
        QTest::addColumn<QVariantList>("inputs");
        // Per write: the value that other code writes first (invalid: none).
        QTest::addColumn<QVariantList>("others");
        // Per write: whether it reported a view.
        QTest::addColumn<QList<bool>>("reported");
        QTest::addColumn<QVariant>("expected");

        const QVariant none;
        QTest::newRow("first write stores")
            << QVariantList{7} << QVariantList{none} << QList<bool>{true} << QVariant(7);
        QTest::newRow("repeat is left out")
            << QVariantList{7, 7} << QVariantList{none, none} << QList<bool>{true, false} << QVariant(7);
        QTest::newRow("new input stores")
            << QVariantList{7, 8} << QVariantList{none, none} << QList<bool>{true, true} << QVariant(8);
        // Other code changed the item: the same input goes through and puts its value back.
        QTest::newRow("other writer in between")
            << QVariantList{7, 7} << QVariantList{none, 50} << QList<bool>{true, true} << QVariant(7);
        // Other code wrote what the item held already: nothing moved, nothing to write.
        QTest::newRow("other writer wrote the same")
            << QVariantList{7, 7} << QVariantList{none, 7} << QList<bool>{true, false} << QVariant(7);
        // A clamped input is remembered as it came: its repeat stores nothing.
        QTest::newRow("clamped input repeated")
            << QVariantList{150, 150} << QVariantList{none, none} << QList<bool>{true, false} << QVariant(qint64(100));
        // Equal in value but of another type: converted anew, which stores nothing new.
        QTest::newRow("same value of another type")
            << QVariantList{7, 7u} << QVariantList{none, none} << QList<bool>{true, false} << QVariant(7);
    }
    void writesInOrder()
    {
        QFETCH(QVariantList, inputs);
        QFETCH(QVariantList, others);
        QFETCH(QList<bool>, reported);
        QFETCH(QVariant, expected);

        const auto pItem = LimitedLevel();
        AttributeWriteCache cache(pItem.data());
        for (int i = 0; i < inputs.size(); ++i) {
            if (others.at(i).isValid())
                pItem->SetValue(others.at(i));
            ItemViewList_t views;
            QCOMPARE(cache.Write(sLevel, inputs.at(i), views), reported.at(i));
            QCOMPARE(views.size(), reported.at(i) ? 1 : 0);
            if (!views.isEmpty()) {
                QCOMPARE(views.first().item, sLevel);
                QCOMPARE(views.first().value.toMap(), pItem->GetSubItemMap());
            }
            QVERIFY(cache.IsCurrent());
        }
        QVERIFY2(Utils::IsSameValue(pItem->GetValue(), expected), qPrintable(pItem->GetValue().toString()));
    }

    // A limit changed by other code moves the revision: the input that was clamped before is
    // validated again against the new limit.
    void changedLimitValidatesAgain()
    {
        const auto pItem = LimitedLevel();
        AttributeWriteCache cache(pItem.data());
        ItemViewList_t views;
        cache.Write(sLevel, 150, views);
        QCOMPARE(pItem->GetValue().toInt(), 100);
        pItem->SetSubItemValue(SubItem::sValueMax, 200);
        QVERIFY(!cache.IsCurrent());
        QVERIFY(cache.Write(sLevel, 150, views));
        QCOMPARE(pItem->GetValue().toInt(), 150);
    }

    // A value built from a key is built only when the key is new or the item changed.
    void keyStandsForTheValue()
    {
        const auto pItem =
            MapAttributeItem::Ptr_t::create(QStringLiteral("version"), AttributeType::sProperty, AttributeItem::String);
        AttributeWriteCache cache(pItem.data());
        int nBuilt = 0;
        const auto write = [&](quint64 key) {
            if (!cache.Accept(QVariant(key)))
                return;
            ++nBuilt;
            cache.Store(QVariant(QString::number(key >> 8) + QLatin1Char('.') + QString::number(key & 0xFF)));
        };
        write(0x0102);
        write(0x0102);
        QCOMPARE(nBuilt, 1);
        QCOMPARE(pItem->GetValue().toString(), QStringLiteral("1.2"));
        pItem->SetValue(QStringLiteral("9.9"));
        write(0x0102);
        QCOMPARE(nBuilt, 2);
        QCOMPARE(pItem->GetValue().toString(), QStringLiteral("1.2"));
        write(0x0103);
        QCOMPARE(nBuilt, 3);
        QCOMPARE(pItem->GetValue().toString(), QStringLiteral("1.3"));
    }

    // A sub-item write reports the item with its whole sub-item map, and is left out like a value.
    void subItemWrites()
    {
        const auto pItem = LimitedLevel();
        AttributeWriteCache cache(pItem.data());
        ItemViewList_t views;
        QVERIFY(cache.WriteSubItem(sLevel, SubItem::sValueMax, 60, views));
        QVERIFY(!cache.WriteSubItem(sLevel, SubItem::sValueMax, 60, views));
        QCOMPARE(views.size(), 1);
        QCOMPARE(views.first().value.toMap().value(SubItem::sValueMax).toInt(), 60);
        QCOMPARE(views.first().value.toMap(), pItem->GetSubItemMap());
    }

    // A write whose input must go through but stores nothing new reports no view, and the next
    // repeat is left out.
    void writeThatStoresNothingReportsNothing()
    {
        const auto pItem = LimitedLevel();
        pItem->SetValue(7);
        AttributeWriteCache cache(pItem.data());
        ItemViewList_t views;
        QVERIFY(!cache.Write(sLevel, 7, views));
        QVERIFY(views.isEmpty());
        QVERIFY(cache.IsCurrent());
        QVERIFY(!cache.Accept(7));
        // Equal in value but of another type: the input is converted anew.
        QVERIFY(cache.Accept(7u));
        QVERIFY(cache.Accept(QStringLiteral("7")));
    }

    // A store that shares reports the map that identical items share, the same for every writer
    // that stores the same; one that does not reports the item's own. The values are the same.
    void sharingStoreReportsTheSharedMap()
    {
        const auto store = [](AttributeWriteCache::Share_e share) {
            const auto pItem = LimitedLevel();
            AttributeWriteCache cache(pItem.data());
            ItemViewList_t views;
            cache.Accept(42);
            cache.Store(sLevel, 42, views, share);
            return std::make_pair(pItem, views);
        };
        const auto [pFirst, first] = store(AttributeWriteCache::Share_e::Identical);
        const auto [pSecond, second] = store(AttributeWriteCache::Share_e::Identical);
        const auto [pOwn, own] = store(AttributeWriteCache::Share_e::Own);
        QCOMPARE(first.size(), 1);
        QCOMPARE(own.size(), 1);
        QVERIFY(first.first().value.toMap().isSharedWith(second.first().value.toMap()));
        QVERIFY(first.first().value.toMap().isSharedWith(pFirst->SubItemMap()));
        QVERIFY(!own.first().value.toMap().isSharedWith(first.first().value.toMap()));
        QCOMPARE(own.first().value.toMap(), first.first().value.toMap());
        QCOMPARE(pOwn->GetValue().toInt(), 42);
        QCOMPARE(pSecond->GetRevision(), pOwn->GetRevision());
        // The next write of a shared map leaves the others as they were.
        AttributeWriteCache cache(pFirst.data());
        ItemViewList_t views;
        QVERIFY(cache.Write(sLevel, 43, views));
        QCOMPARE(pSecond->GetValue().toInt(), 42);
        QCOMPARE(second.first().value.toMap().value(SubItem::sValue).toInt(), 42);
    }

    // Bound anew, the cache forgets the last write; unbound, it writes nothing.
    void bindForgetsAndUnboundWritesNothing()
    {
        const auto pFirst = LimitedLevel();
        const auto pSecond = LimitedLevel();
        AttributeWriteCache cache(pFirst.data());
        ItemViewList_t views;
        cache.Write(sLevel, 7, views);
        cache.Bind(pSecond.data());
        QVERIFY(!cache.IsCurrent());
        QVERIFY(cache.Write(sLevel, 7, views));
        QCOMPARE(pSecond->GetValue().toInt(), 7);

        cache.Bind(nullptr);
        views.clear();
        QVERIFY(!cache.Write(sLevel, 9, views));
        QVERIFY(!cache.StoreSubItem(sLevel, SubItem::sValueMax, 9, views));
        QVERIFY(views.isEmpty());
        QVERIFY(!cache.IsCurrent());
        QCOMPARE(pFirst->GetValue().toInt(), 7);
        QCOMPARE(pSecond->GetValue().toInt(), 7);
    }

    // Asking ahead for what a write reads changes nothing, whatever the item holds: no value, a map of
    // its own, a map that a view holds (with spares after the write that follows), and no node at all.
    void prefetchesChangeNothing()
    {
        const auto pEmpty = MapAttributeItem::Ptr_t::create(sLevel, QVariantMap());
        const auto pItem = LimitedLevel();
        AttributeWriteCache cache(pItem.data());
        ItemViewList_t views;
        QVERIFY(cache.Write(sLevel, 5, views));
        QVERIFY(cache.Write(sLevel, 6, views));
        for (int n = 0; n < 2; ++n) {
            const QVariantMap before = pItem->GetSubItemMap();
            const quint64 nRevision = pItem->GetRevision();
            pEmpty->PrefetchForWrite();
            cache.Prefetch();
            cache.PrefetchForWrite();
            AttributeWriteCache().Prefetch();
            AttributeWriteCache().PrefetchForWrite();
            QVERIFY(cache.IsCurrent());
            QCOMPARE(pItem->GetRevision(), nRevision);
            QVERIFY(Utils::IsSameValue(pItem->GetSubItemMap(), before));
            QVERIFY(pEmpty->GetSubItemMap().isEmpty());
            // The item still writes in place of the map that the views hold.
            QVERIFY(cache.Write(sLevel, 7 + n, views));
            QCOMPARE(pItem->GetValue().toInt(), 7 + n);
        }
    }
};

QTEST_GUILESS_MAIN(TestAttributeWriteCache)
#include "tst_attribute_write_cache.moc"
