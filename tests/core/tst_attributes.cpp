/*
 * Drives the Attributes tree through its public calls and checks both what a call returns or
 * leaves behind and how many AttributesUpdated signals it sends. Many cases start from the fixed
 * tree of BuildTree, attach a QSignalSpy once the tree is set up, and unpack a recorded signal
 * with ViewsOf: argument 0 is the tree's id, argument 1 the list of changed views. Cases about
 * requests shorten the static request timeout before the request is made, and cleanup puts the
 * default back. One case works on NestedMapAttributeItem and a shared MapAttributeItem directly,
 * below the level of the tree.
 */
#include "core/Attributes.h"
#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/ItemUpdateSpy.h"
#include "tests/support/MessageCatcher.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orvo;
using TestSupport::ItemUpdateSpy;
using TestSupport::MessageCatcher;
using SubItem = MapAttributeItem::Item::SubItem;
using NestedItems_t = AttributeItem::NestedItems_t;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;

namespace {

// The path to one entry of a list: list "channels", entry "1". It serves both as the address for
// writes and as the path expected back in the changed views.
const NestedItems_t sChannel1{{"channels", "1"}};

// Returns a new tree for each caller. The start values matter to the cases: battery is already 90,
// so writing 90 again is no change; gain starts at 0, which is what a failed request falls back
// to; power starts at 10 without limits.
Attributes::Ptr_t BuildTree()
{
    auto pTree = Attributes::Ptr_t::create();
    pTree->SetId(QStringLiteral("tx-7"));
    pTree->AddStatus("battery", AttributeItem::UnsignedInteger, 90u);
    pTree->AddStatus("rssi", AttributeItem::SignedInteger, -70);
    pTree->AddConfig("power", AttributeItem::UnsignedInteger, 10u);
    pTree->AddConfig(sChannel1, "gain", AttributeItem::SignedInteger, 0);
    pTree->AddCommand("identify");
    return pTree;
}

// The index must be below spy.count(), so cases compare the count first. A signal argument of
// another type would give an empty list here, not an error.
ItemViewList_t ViewsOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(1).value<ItemViewList_t>();
}

} // namespace

class TestAttributes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function, also after a failed one. The timeout is static
    // and shared by all items, so a case that sets 20 ms would otherwise pass it on to the next.
    void cleanup() { MapAttributeItem::SetRequestTimeoutMs(MapAttributeItem::s_nDefaultRequestTimeoutMs); }

    // Pins the text of the constants, since ids and raw maps are built with them: a changed
    // "value" key, for example, would no longer match data already written in the raw form.
    void separators()
    {
        QCOMPARE(Attributes::sIdSeparator, QStringLiteral("::"));
        QCOMPARE(Attributes::sVersionSeparator, QStringLiteral("."));
        QCOMPARE(Attributes::sWordSeparator, QStringLiteral(" - "));
        QCOMPARE(Attributes::Item::SubItem::sValue, QStringLiteral("value"));
    }

    void batchWrite_data()
    {
        QTest::addColumn<bool>("emitSignal");
        QTest::newRow("emit") << true;
        QTest::newRow("silent") << false;
    }

    // Runs once with and once without the signal; the returned list must be the same in both, as
    // the flag governs only the emission.
    void batchWrite()
    {
        QFETCH(bool, emitSignal);
        auto pTree = BuildTree();
        QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);
        // One view of each kind: an unknown id, a value equal to the one held (90) and a real
        // change (-70 to -50). Only the last may come back.
        const ItemViewList_t views{ItemView_t("missing", 1), ItemView_t("battery", 90u), ItemView_t("rssi", -50)};
        const ItemViewList_t changed = pTree->SetValues(views, emitSignal);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().item, QStringLiteral("rssi"));
        // A changed view carries the item's whole sub-item map as its value, not the bare -50.
        QVERIFY(Utils::IsSameValue(changed.first().value, pTree->GetSubItemMap("rssi")));
        QCOMPARE(spy.count(), emitSignal ? 1 : 0);
        if (emitSignal) {
            QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("tx-7"));
            QCOMPARE(ViewsOf(spy, 0).size(), 1);
        }
    }

    // One batch sends one signal however many items it changes.
    void batchOfManyEmitsOnce()
    {
        Attributes tree;
        ItemViewList_t views;
        for (int i = 0; i < 60; ++i) {
            tree.AddStatus(QString::number(i), AttributeItem::SignedInteger, 0);
            // Writes i + 1 over the start value 0, so that each write is a real change, the first
            // one included (0 becomes 1).
            views.append(ItemView_t(QString::number(i), i + 1));
        }
        // This tree has no "channels" list at all. The view is left out of the result and does not
        // stop the batch: 61 views go in, 60 come back.
        views.append(ItemView_t(sChannel1, "absent", 1));
        QSignalSpy spy(&tree, &Attributes::AttributesUpdated);
        QCOMPARE(tree.SetValues(views).size(), 60);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(ViewsOf(spy, 0).size(), 60);
        // The views keep the order in which they were written, so the last one is item "59".
        QCOMPARE(ViewsOf(spy, 0).at(59).item, QStringLiteral("59"));
    }

    void nestedValueSignal()
    {
        auto pTree = BuildTree();
        QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);
        // The text "4" is converted to the item's type, SignedInteger, before it is stored, so the
        // number 4 comes back.
        QCOMPARE(pTree->SetValue(sChannel1, "gain", QStringLiteral("4")), QVariant(4));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("tx-7"));
        // The signal comes from the root, so the view has to carry the full path for a listener to
        // find the nested item.
        QCOMPARE(ViewsOf(spy, 0).first().path, sChannel1);

        bool fChanged = false;
        // With the last argument false the write still happens and fChanged still reports it; only
        // the signal is left out, so the count stays at 1.
        pTree->SetValue(sChannel1, "gain", 5, fChanged, false);
        QVERIFY(fChanged);
        QCOMPARE(spy.count(), 1);
    }

    void batchSubItemsAndLimits()
    {
        auto pTree = BuildTree();
        QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);
        // A single sub-item write sends no signal with its default arguments, unlike the batch
        // call further down.
        pTree->SetSubItemValue("power", SubItem::sValueMax, 20u);
        QCOMPARE(spy.count(), 0);
        // 50 lies above the maximum of 20 set just before, so 20 is written; from 10 to 20 is a
        // change and sends the first signal.
        QCOMPARE(pTree->SetValue("power", 50u), QVariant(quint64(20)));
        QCOMPARE(spy.count(), 1);

        // The third entry repeats the maximum of 20 that is already held, so two of the three
        // count as changes, and the batch adds one signal for both.
        const ItemViewList_t changed =
            pTree->SetSubItemValues({AttributeItem::SubItemView_t("power", SubItem::sValueMin, 5u),
                                     AttributeItem::SubItemView_t(sChannel1, "gain", SubItem::sValueStep, 2),
                                     AttributeItem::SubItemView_t("power", SubItem::sValueMax, 20u)});
        QCOMPARE(changed.size(), 2);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(changed.at(1).path, sChannel1);
        // With a step of 2 the value 3 is not allowed; it lies between 2 and 4 and comes out as 2.
        QCOMPARE(pTree->SetValue(sChannel1, "gain", 3).toInt(), 2);
    }

    // Follows one item through the life of a request: pending, refused while pending, fulfilled by
    // a matching value, and requested again with the value it already has.
    void requests()
    {
        auto pTree = BuildTree();
        QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);
        QCOMPARE(pTree->SetRequestedValue("power", 12u), QVariant(12u));
        QCOMPARE(spy.count(), 1);
        // The pending request travels in the view's sub-item map, next to the value, which is
        // still 10 at this point.
        QCOMPARE(ViewsOf(spy, 0).first().value.toMap().value(SubItem::sRequestedValue), QVariant(12u));
        // Refused while pending: the pending request comes back and nothing is emitted.
        QCOMPARE(pTree->SetRequestedValue("power", 14u), QVariant(12u));
        QCOMPARE(spy.count(), 1);
        // The device reports the requested value: fulfilled with one signal.
        pTree->SetValue("power", 12u);
        QCOMPARE(spy.count(), 2);
        // Fulfilment takes the requested value out of the map, so a look-up under its key gives an
        // invalid QVariant.
        QVERIFY(!ViewsOf(spy, 1).first().value.toMap().value(SubItem::sRequestedValue).isValid());
        // A request equal to the value leaves nothing pending and still emits once.
        QCOMPARE(pTree->SetRequestedValue("power", 12u), QVariant(12u));
        QVERIFY(!pTree->GetSubItemValue("power", SubItem::sRequestedValue).isValid());
        QCOMPARE(spy.count(), 3);
        // An unknown item yields an invalid QVariant, which tells it apart from a refusal, where
        // the pending request comes back.
        QVERIFY(!pTree->SetRequestedValue("nothing", 1).isValid());
    }

    void requestTimeoutReachesRoot()
    {
        // Has to come before the request, whose timer runs with this timeout.
        MapAttributeItem::SetRequestTimeoutMs(20);
        auto pTree = BuildTree();
        QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);
        pTree->SetRequestedValue(sChannel1, "gain", 6);
        // QTRY_COMPARE keeps the event loop running, which the timer needs to fire. The first
        // signal is the request, the second its timeout.
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(ViewsOf(spy, 1).first().path, sChannel1);
        // The timeout moves the 6 from the requested to the failed value. With nothing pending,
        // GetRequestedValue answers with the item's current value, 0.
        QCOMPARE(pTree->GetSubItemValue(sChannel1, "gain", SubItem::sFailedRequestValue), QVariant(6));
        QCOMPARE(pTree->GetRequestedValue(sChannel1, "gain"), QVariant(0));
    }

    // Two requests at different depths share one signal, and the unknown "x" is left out of the
    // result. The timeouts are checked by the failed values, not by a signal count, so the case
    // does not fix how many signals they send.
    void batchRequestsEmitOnceAndTimeOut()
    {
        MapAttributeItem::SetRequestTimeoutMs(20);
        auto pTree = BuildTree();
        QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);
        const ItemViewList_t changed =
            pTree->SetRequestedValues({ItemView_t("power", 3u), ItemView_t(sChannel1, "gain", 2), ItemView_t("x", 1)});
        QCOMPARE(changed.size(), 2);
        QCOMPARE(spy.count(), 1);
        QTRY_COMPARE(pTree->GetSubItemValue("power", SubItem::sFailedRequestValue), QVariant(3u));
        QTRY_COMPARE(pTree->GetSubItemValue(sChannel1, "gain", SubItem::sFailedRequestValue), QVariant(2));
    }

    void addWithPaths()
    {
        Attributes tree;
        // Neither list exists yet. The add below creates both levels, "scenes"/"s1" and in it
        // "groups"/"g1", on its way to the item.
        const NestedItems_t path{{"scenes", "s1"}, {"groups", "g1"}};
        QVERIFY(tree.AddConfig(path, "label", AttributeItem::String, QStringLiteral("Band")));
        QCOMPARE(tree.GetIdsList("scenes"), QStringList{"s1"});
        QCOMPARE(tree.GetIdsList({{"scenes", "s1"}}, "groups"), QStringList{"g1"});
        QVERIFY(tree.Contains(path));
        QVERIFY(tree.Contains(path, "label"));
        QVERIFY(tree.IsConfig(path, "label"));
        // An empty path names no list entry, so it is not contained, although the tree holds
        // something.
        QVERIFY(!tree.Contains(NestedItems_t()));

        MessageCatcher catcher;
        // A duplicate under a path is refused without a message, while the duplicate at the top
        // level below is refused with one.
        QVERIFY(!tree.AddConfig(path, "label", AttributeItem::String));
        QCOMPARE(catcher.Count(), 0);
        tree.AddStatus("top", AttributeItem::Real);
        // The kind makes no difference to uniqueness: "top" is taken by a status, so a config of
        // that id is refused and the status stays as it was.
        QVERIFY(!tree.AddConfig("top", AttributeItem::Real));
        QVERIFY(catcher.Has(QStringLiteral("A map attribute item with the given identifier already exists - top")));
        QVERIFY(tree.IsStatus("top"));
    }

    void missingItems()
    {
        auto pTree = BuildTree();
        {
            // Each block has its own catcher, so the second block's count of 0 is not disturbed by
            // the message of the first.
            MessageCatcher catcher;
            QVERIFY(!pTree->GetValue("absent").isValid());
            QVERIFY(
                catcher.Has(QStringLiteral("No map attribute item with the given identifier could be found - absent")));
        }
        {
            MessageCatcher catcher;
            // Under a path that does not exist, queries answer with an empty result (invalid
            // value, false, Variant, empty list) and log nothing.
            QVERIFY(!pTree->GetValue({{"channels", "9"}}, "gain").isValid());
            QVERIFY(!pTree->Contains({{"nothing", "1"}}, "gain"));
            QCOMPARE(pTree->GetValueType({{"channels", "9"}}, "gain"), AttributeItem::Variant);
            QVERIFY(pTree->GetIdsList({{"channels", "9"}}, "antennas").isEmpty());
            QCOMPARE(catcher.Count(), 0);
        }
        // "battery" exists at the top level but not under this path. The removal must fail and
        // must not fall back to the top-level item.
        QVERIFY(!pTree->RemoveItem({{"channels", "9"}}, "battery"));
        QVERIFY(pTree->Contains("battery"));
        QVERIFY(pTree->RemoveItem(sChannel1, "gain"));
        QVERIFY(!pTree->Contains(sChannel1, "gain"));
        QVERIFY(pTree->RemoveItem("battery"));
        // The second removal finds nothing and returns false, so the result tells whether
        // something was really removed.
        QVERIFY(!pTree->RemoveItem("battery"));
    }

    // A top level of many attributes and lists, changed by adds and removes: each look-up by id finds
    // what the tree holds at that moment, and nothing else.
    void manyItemsFoundAfterAddsAndRemoves()
    {
        Attributes tree;
        QStringList ids;
        for (int i = 0; i < 40; ++i) {
            ids << QStringLiteral("item%1").arg(i);
            QVERIFY(tree.AddProperty(ids.last(), AttributeItem::SignedInteger, i));
        }
        // A list shares the top level with the plain items, so that the removes and adds around it
        // would show if they disturbed its look-up.
        QVERIFY(tree.AddStatus({{"lanes", "1"}}, "level", AttributeItem::SignedInteger, 5));
        for (int i = 0; i < 40; i += 3)
            QVERIFY(tree.RemoveItem(ids.at(i)));
        // Gives a removed id a new life with another kind and type. A look-up that still led to
        // the old item3 would show 3 as a property.
        QVERIFY(tree.AddConfig(ids.at(3), AttributeItem::String, QStringLiteral("again")));
        for (int i = 40; i < 70; ++i) {
            ids << QStringLiteral("item%1").arg(i);
            QVERIFY(tree.AddStatus(ids.last(), AttributeItem::SignedInteger, i));
        }
        for (int i = 0; i < ids.size(); ++i) {
            // Removed are the multiples of 3 below 40, except item3, which was added again. Ids
            // from 40 on were added after the removals and all stay.
            const bool fRemoved = i < 40 && i % 3 == 0 && i != 3;
            QCOMPARE(tree.Contains(ids.at(i)), !fRemoved);
            if (fRemoved) {
                MessageCatcher catcher;
                QVERIFY(!tree.GetValue(ids.at(i)).isValid());
                QVERIFY(!tree.SetValue(ids.at(i), 1).isValid());
                // One message from the failed read and one from the failed write; the write must
                // not create the item.
                QCOMPARE(catcher.Count(), 2);
                continue;
            }
            const QVariant expected = i == 3 ? QVariant(QStringLiteral("again")) : QVariant(i);
            QCOMPARE(tree.GetValue(ids.at(i)), expected);
            QCOMPARE(tree.IsConfig(ids.at(i)), i == 3);
        }
        QCOMPARE(tree.GetValue({{"lanes", "1"}}, "level"), QVariant(5));
        // "lanes" names a list, so it is found as a list and not as an item.
        QVERIFY(tree.GetMapList("lanes"));
        QVERIFY(!tree.GetMapItem("lanes"));
        QCOMPARE(tree.SetValue(ids.at(50), 500), QVariant(500));
        tree.RemoveAllItems();
        QVERIFY(!tree.Contains(ids.at(50)));
        // After clearing, the same id can be added anew and must read 7, not the 500 written
        // before.
        QVERIFY(tree.AddProperty(ids.at(50), AttributeItem::SignedInteger, 7));
        QCOMPARE(tree.GetValue(ids.at(50)), QVariant(7));
    }

    // An item tells the nested map that holds it of every update; one held by two maps tells both,
    // and a map that let go of it hears of it no more.
    void anItemTellsEveryMapThatHoldsIt()
    {
        // The shared pointer lets two maps hold the very same item, not copies of it.
        auto pItem = MapAttributeItem::Ptr_t::create("level", MapAttributeItem::Item::AttributeType::sStatus,
                                                     AttributeItem::SignedInteger, 1);
        NestedMapAttributeItem first("first");
        NestedMapAttributeItem second("second");
        QVERIFY(first.AddMapAttributeItem("level", pItem));
        QVERIFY(second.AddMapAttributeItem("level", pItem));
        QSignalSpy firstSpy(&first, &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        QSignalSpy secondSpy(&second, &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        // Watches the item itself, to show that its own updates go on whichever maps hold it.
        ItemUpdateSpy itemSpy(*pItem);

        pItem->SetValue(2);
        QCOMPARE(firstSpy.count(), 1);
        QCOMPARE(secondSpy.count(), 1);
        QCOMPARE(itemSpy.count(), 1);
        // In this signal argument 0 is the id of the map, argument 2 the id of the item and
        // argument 3 the item's sub-item map.
        QCOMPARE(firstSpy.at(0).at(0).toString(), QStringLiteral("first"));
        QCOMPARE(firstSpy.at(0).at(2).toString(), QStringLiteral("level"));

        QVERIFY(first.RemoveItem("level"));
        pItem->SetValue(3);
        // The removed map stays at 1 while the second map and the item itself count on to 2.
        QCOMPARE(firstSpy.count(), 1);
        QCOMPARE(secondSpy.count(), 2);
        QCOMPARE(itemSpy.count(), 2);

        // Taken in again after it was let go of, it tells that map again.
        NestedMapAttributeItem third("third");
        QVERIFY(third.AddMapAttributeItem("level", pItem));
        QSignalSpy thirdSpy(&third, &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        // Clearing has to cut the tie to the item just as RemoveItem does, though the item lives
        // on in the third map and here.
        second.RemoveAllItems();
        pItem->SetValue(4);
        QCOMPARE(secondSpy.count(), 2);
        QCOMPARE(thirdSpy.count(), 1);
        QCOMPARE(thirdSpy.at(0).at(3).value<AttributeItem::SubItemMap_t>().value(SubItem::sValue).toInt(), 4);
    }

    // Limits set, cleared and set again: only the limits held at the time of a write apply.
    void limitsComeAndGo()
    {
        Attributes tree;
        QVERIFY(tree.AddConfig("gain", AttributeItem::SignedInteger, 0));
        QCOMPARE(tree.SetValue("gain", 20).toInt(), 20);
        tree.SetSubItemValue("gain", SubItem::sValueMax, 10);
        QCOMPARE(tree.SetValue("gain", 30).toInt(), 10);
        // An invalid QVariant clears a limit; 30, cut to 10 a moment ago, now goes through whole.
        tree.SetSubItemValue("gain", SubItem::sValueMax, QVariant());
        QCOMPARE(tree.SetValue("gain", 30).toInt(), 30);
        tree.SetSubItemValue("gain", SubItem::sValueMin, 5);
        tree.SetSubItemValue("gain", SubItem::sValueStep, 5);
        QCOMPARE(tree.SetValue("gain", 1).toInt(), 5);
        // With a minimum of 5 and a step of 5, 13 lies between 10 and 15 and goes to the nearer
        // 15; the 1 before it was raised to the minimum.
        QCOMPARE(tree.SetValue("gain", 13).toInt(), 15);
        tree.SetSubItemValue("gain", SubItem::sValueMin, QVariant());
        tree.SetSubItemValue("gain", SubItem::sValueStep, QVariant());
        QCOMPARE(tree.SetValue("gain", -7).toInt(), -7);

        // A copy has the limits of the original.
        tree.SetSubItemValue("gain", SubItem::sValueMax, 3);
        Attributes copy(tree);
        // The maximum of 3 was set before the copy was made, so the copy cuts 9 down to 3.
        QCOMPARE(copy.SetValue("gain", 9).toInt(), 3);
    }

    void typeQueries()
    {
        auto pTree = BuildTree();
        QVERIFY(pTree->IsCommand("identify"));
        QVERIFY(!pTree->IsCommand("power"));
        QVERIFY(pTree->IsConfig("power"));
        QVERIFY(!pTree->IsStatus("power"));
        // BuildTree adds no property by hand: the id given to SetId is itself held as a property
        // item named "id".
        QVERIFY(pTree->IsProperty("id"));
        QCOMPARE(pTree->GetValueType("battery"), AttributeItem::UnsignedInteger);
        // A command is added with no type and no value, yet its map has three sub-items.
        QCOMPARE(pTree->GetSubItemMap("identify").size(), 3);
        QVERIFY(pTree->AddSubItem("battery", "major", AttributeItem::UnsignedInteger, 1u));
        QVERIFY(!pTree->AddSubItem("absent", "major", AttributeItem::UnsignedInteger));
        QCOMPARE(pTree->GetSubItemValue("battery", "major"), QVariant(1u));
    }

    // Changes to the tree's structure send no signal, nor does Update when its last argument is
    // false. The single check of the count at the end covers all the calls.
    void silentOperations()
    {
        auto pTree = BuildTree();
        QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);
        pTree->SetId("other");
        pTree->AddStatus("new", AttributeItem::Variant, 1);
        // The raw form maps each item id to a map of its sub-items, here the value alone.
        pTree->Update(QVariantMap{{"battery", QVariantMap{{SubItem::sValue, 3u}}}}, false);
        pTree->RemoveItem("rssi");
        pTree->RemoveAllItems();
        QCOMPARE(spy.count(), 0);
        // RemoveAllItems leaves the id in place, unlike the other items.
        QCOMPARE(pTree->GetId(), QStringLiteral("other"));
    }

    void copiesAreIndependent()
    {
        MapAttributeItem::SetRequestTimeoutMs(20);
        auto pTree = BuildTree();
        // Made before the copy, so that the pending request is part of what gets copied.
        pTree->SetRequestedValue("power", 11u);
        Attributes copy(*pTree);
        QVERIFY(Utils::IsSameValue(copy.GetMap(), pTree->GetMap()));
        QCOMPARE(copy.GetId(), QStringLiteral("tx-7"));

        // Both spies are attached after the request and the copy, so they count only what follows.
        QSignalSpy originalSpy(pTree.data(), &Attributes::AttributesUpdated);
        QSignalSpy copySpy(&copy, &Attributes::AttributesUpdated);
        copy.SetValue(sChannel1, "gain", 9);
        QCOMPARE(copySpy.count(), 1);
        QCOMPARE(pTree->GetValue(sChannel1, "gain"), QVariant(0));

        // The copied pending request times out in the copy too, each tree on its own timer: a value
        // the copy is told does not fulfil the original's request.
        copy.SetValue("power", 11u);
        QVERIFY(!copy.GetSubItemValue("power", SubItem::sRequestedValue).isValid());
        QTRY_COMPARE(originalSpy.count(), 1);
        QCOMPARE(pTree->GetSubItemValue("power", SubItem::sFailedRequestValue), QVariant(11u));
        QVERIFY(!copy.GetSubItemValue("power", SubItem::sFailedRequestValue).isValid());
        // The two signals are the writes of gain and power. The copy's request was fulfilled by
        // the 11, so no timeout follows in it.
        QCOMPARE(copySpy.count(), 2);

        pTree->SetRequestedValue("power", 12u);
        Attributes second(*pTree);
        QCOMPARE(second.GetRequestedValue("power"), QVariant(12u));
        QSignalSpy secondSpy(&second, &Attributes::AttributesUpdated);
        // Here nothing fulfils the copied request, so the copy's own timer ends it with exactly
        // one signal.
        QTRY_COMPARE(secondSpy.count(), 1);
        QCOMPARE(second.GetSubItemValue("power", SubItem::sFailedRequestValue), QVariant(12u));
        QVERIFY(!second.GetSubItemValue("power", SubItem::sRequestedValue).isValid());
        // Once the request has failed, the item takes a new one.
        QCOMPARE(second.SetRequestedValue("power", 13u), QVariant(13u));
    }

    // A tree built or merged from raw data with a pending request does not refuse requests for ever.
    void pendingRequestFromRawDataTimesOut()
    {
        // Long enough that the request is surely still pending when the raw map is taken below.
        MapAttributeItem::SetRequestTimeoutMs(60000);
        QVariantMap raw;
        {
            auto pTree = BuildTree();
            pTree->SetRequestedValue(sChannel1, "gain", 4);
            raw = pTree->GetMap();
        }
        // The raw map holds no running timer. The trees made from it must start their own, with
        // the timeout in force now.
        MapAttributeItem::SetRequestTimeoutMs(20);
        Attributes rebuilt(raw);
        QCOMPARE(rebuilt.GetRequestedValue(sChannel1, "gain"), QVariant(4));
        QTRY_COMPARE(rebuilt.GetSubItemValue(sChannel1, "gain", SubItem::sFailedRequestValue), QVariant(4));
        QCOMPARE(rebuilt.SetRequestedValue(sChannel1, "gain", 5), QVariant(5));

        auto pMerged = BuildTree();
        // Merging takes over the pending request into a tree that had none, and the timeout has to
        // be started on this way in too.
        pMerged->Update(raw, false);
        QCOMPARE(pMerged->GetRequestedValue(sChannel1, "gain"), QVariant(4));
        QTRY_COMPARE(pMerged->GetSubItemValue(sChannel1, "gain", SubItem::sFailedRequestValue), QVariant(4));
    }

    void itemViewHelpers()
    {
        const ItemViewList_t views{ItemView_t(sChannel1, "gain", 3), ItemView_t("gain", 4)};
        QVERIFY(ItemView_t::Contains(views, "gain"));
        QVERIFY(!ItemView_t::Contains(views, "x"));
        // Both views are called "gain"; the look-up goes by item name without regard to the path,
        // and the first match wins, so 3 and not 4.
        QCOMPARE(ItemView_t::GetValue(views, "gain", 0), QVariant(3));
        QCOMPARE(ItemView_t::GetValue(views, "x", 7), QVariant(7));

        ItemView_t view(sChannel1, "a", 1);
        // The list holds path, item and value in this order. An invalid first entry leaves the
        // path as it is.
        QVERIFY(ItemView_t::UpdateFromList(view, {QVariant(), "b", 2}));
        QCOMPARE(view.item, QStringLiteral("b"));
        QCOMPARE(view.value, QVariant(2));
        QCOMPARE(view.path, sChannel1);

        MessageCatcher catcher;
        // Two entries instead of three: the list is refused as a whole and the view keeps "b".
        QVERIFY(!ItemView_t::UpdateFromList(view, {"c", 3}));
        QVERIFY(catcher.Has(QStringLiteral("Failed to update ItemView_t from list - invalid list size")));
        QCOMPARE(view.item, QStringLiteral("b"));
    }
};

// Supplies a QCoreApplication without a GUI; its event loop is what the request timers run on.
QTEST_GUILESS_MAIN(TestAttributes)
#include "tst_attributes.moc"
