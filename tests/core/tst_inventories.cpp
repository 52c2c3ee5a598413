/*
 * Checks the concrete inventories, first against a table of expected attributes and then for the
 * behaviour each one adds to the base class. The schema test takes a kind string, builds the
 * matching inventory through a factory and compares one newly added item with its table row. The
 * other tests create their inventories locally, so no items pass from one test to the next. They
 * follow slot and scene numbering, the links between scenes and channels, the saved form and the
 * signals that go with a change. Two round trips pass through JSON text, so the loaded data has
 * the types that JSON leaves.
 */
#include "core/ChannelInventory.h"
#include "core/FrequencyInventory.h"
#include "core/GroupInventory.h"
#include "core/NoteInventory.h"
#include "core/ReceiverInventory.h"
#include "core/SceneInventory.h"
#include "core/SorterInventory.h"
#include "core/TransmitterInventory.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Orvo;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using SubItem = MapAttributeItem::Item::SubItem;
using Channel = ChannelInventory::Item;
using Scene = SceneInventory::Item;

namespace {

// Maps the kind column of schema_data to an inventory owned by the caller. The final return serves
// "receiver" and also any string not matched above, so a new kind needs its own branch before its
// table row can test the right class.
std::unique_ptr<Inventory> MakeInventory(const QString &sKind)
{
    if (sKind == "channel")
        return std::make_unique<ChannelInventory>();
    if (sKind == "scene")
        return std::make_unique<SceneInventory>();
    if (sKind == "sorter")
        return std::make_unique<SorterInventory>();
    if (sKind == "group")
        return std::make_unique<GroupInventory>();
    if (sKind == "note")
        return std::make_unique<NoteInventory>();
    if (sKind == "frequency")
        return std::make_unique<FrequencyInventory>();
    if (sKind == "transmitter")
        return std::make_unique<TransmitterInventory>();
    return std::make_unique<ReceiverInventory>();
}

// One expected attribute of a new item, compared field by field with the sub-items that GetItemMap
// returns under the key.
struct SchemaItem_t
{
    QString key;
    // Holds "config", "property" or "status". The sort of attribute decides, among other things,
    // whether a change counts as a change to the saved data.
    QString attributeType;
    AttributeItem::ValueType_e valueType;
    // The value right after AddNewItem with no values given. An invalid QVariant means that the
    // attribute exists but starts without a value.
    QVariant value;
};

} // namespace

// Lets QTest carry the list in a data column. The macro specialises a template in the global
// namespace, so it has to stand outside the anonymous namespace that holds the struct.
Q_DECLARE_METATYPE(QList<SchemaItem_t>)

class TestItemInventories : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row describes one inventory kind completely: schema() compares the whole key set, so
    // adding or dropping an attribute in a class means changing its row here.
    void schema_data()
    {
        using A = AttributeItem;
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<SchemaItem_t>>("items");
        // Names the attributes that are lists. They have no type or value sub-items, so they can't
        // be described by a SchemaItem_t.
        QTest::addColumn<QStringList>("lists");

        const QString c = "config", p = "property", s = "status";
        // slotIndex is 1 and not 0 because the item is the first in an empty inventory and slots
        // count from 1. The four status attributes start without a value, while the config texts
        // start as empty strings.
        QTest::newRow("channel") << "channel"
                                 << QList<SchemaItem_t>{{"name", c, A::String, QString("")},
                                                        {"rxId", c, A::String, QString("")},
                                                        {"rxChannelNumber", c, A::String, QString("")},
                                                        {"txId", c, A::String, QString("")},
                                                        {"group", c, A::UnsignedInteger, 0u},
                                                        {"slotIndex", c, A::UnsignedInteger, 1u},
                                                        {"frequency", c, A::Real, 0.0},
                                                        {"settingsLock", c, A::Boolean, true},
                                                        {"uiTabIndex", c, A::UnsignedInteger, 0u},
                                                        {"rxPanelVisible", c, A::Boolean, true},
                                                        {"rxFamily", s, A::String, QVariant()},
                                                        {"rxUuid", s, A::String, QVariant()},
                                                        {"txFamily", s, A::String, QVariant()},
                                                        {"txUuid", s, A::String, QVariant()}}
                                 << QStringList{"scenes"};
        // sceneIndex is 0 for the first scene, as scenes count from 0 where channel slots count
        // from 1. Name and colour have no start value here, unlike the channel's name.
        QTest::newRow("scene") << "scene"
                               << QList<SchemaItem_t>{{"name", c, A::String, QVariant()},
                                                      {"color", c, A::String, QVariant()},
                                                      {"sceneIndex", p, A::UnsignedInteger, 0u}}
                               << QStringList{"channels"};
        QTest::newRow("sorter") << "sorter"
                                << QList<SchemaItem_t>{{"roleName", c, A::String, QString("-")},
                                                       {"sortOrder", c, A::UnsignedInteger, 0u},
                                                       {"enabled", c, A::Boolean, false},
                                                       {"priority", c, A::UnsignedInteger, 0u}}
                                << QStringList();
        // The number is worked out from the item's id. schema() uses the id "x", which is not a
        // number, and so the row expects 0.
        QTest::newRow("group") << "group"
                               << QList<SchemaItem_t>{{"name", c, A::String, QVariant()},
                                                      {"color", c, A::String, QVariant()},
                                                      {"number", p, A::UnsignedInteger, 0u}}
                               << QStringList();
        // lastUpdate starts invalid: creating a note does not stamp it with the current time.
        QTest::newRow("note") << "note"
                              << QList<SchemaItem_t>{{"text", c, A::String, QString("")},
                                                     {"pinned", c, A::Boolean, false},
                                                     {"lastUpdate", p, A::DateTime, QVariant()}}
                              << QStringList();
        // This frequency has no start value, whereas the channel attribute with the same key
        // starts at 0.0.
        QTest::newRow("frequency") << "frequency" << QList<SchemaItem_t>{{"frequency", c, A::Real, QVariant()}}
                                   << QStringList();
        // With both lists empty, the test still proves something: the item map may hold nothing
        // but "id".
        QTest::newRow("transmitter") << "transmitter" << QList<SchemaItem_t>{} << QStringList();
        // Every receiver attribute starts without a value, channelCount included, so an unset
        // count can be told from a count of 0.
        QTest::newRow("receiver") << "receiver"
                                  << QList<SchemaItem_t>{{"inventoryId", c, A::String, QVariant()},
                                                         {"deviceUuid", p, A::String, QVariant()},
                                                         {"family", p, A::String, QVariant()},
                                                         {"deviceModel", p, A::String, QVariant()},
                                                         {"channelCount", p, A::UnsignedInteger, QVariant()}}
                                  << QStringList();
    }

    // Adds one item without values and checks its map in three steps: the plain attributes, the
    // lists, then the exact set of keys.
    void schema()
    {
        QFETCH(QString, kind);
        QFETCH(QList<SchemaItem_t>, items);
        QFETCH(QStringList, lists);

        const std::unique_ptr<Inventory> pInventory = MakeInventory(kind);
        // The id and the empty inventory both matter to the expected values: "x" gives the group
        // number 0, and being first gives slot 1 and scene index 0.
        QVERIFY(pInventory->AddNewItem("x", QVariantMap()));
        const QVariantMap map = pInventory->GetItemMap("x");

        // "id" is part of each item without being in the table, so the expected keys start with
        // it.
        QStringList keys{"id"};
        for (const SchemaItem_t &item : items) {
            keys << item.key;
            const QVariantMap subItems = map.value(item.key).toMap();
            QCOMPARE(subItems.value(SubItem::sAttributeType).toString(), item.attributeType);
            QCOMPARE(subItems.value(SubItem::sValueType).toInt(), int(item.valueType));
            const QVariant value = subItems.value(SubItem::sValue);
            // The key is passed as the failure message, because the loop would otherwise not show
            // which attribute differs.
            QVERIFY2(Utils::IsSameValue(value, item.value), qPrintable(item.key));
            // Empty texts are empty, not null, strings.
            if (item.value.typeId() == QMetaType::QString)
                QVERIFY(!value.toString().isNull());
            // QVariantMap::value returns an invalid QVariant for a key that is absent, so this
            // requires that no attribute in the table carries a minimum, maximum, step or length
            // limit.
            for (const QString *pLimit :
                 {&SubItem::sValueMin, &SubItem::sValueMax, &SubItem::sValueStep, &SubItem::sLengthMax})
                QVERIFY(!subItems.value(*pLimit).isValid());
        }
        for (const QString &sList : lists) {
            keys << sList;
            // A list stands directly under its key as a QVariantList, not wrapped in a map of
            // sub-items like the other attributes.
            QCOMPARE(map.value(sList).typeId(), QMetaType::QVariantList);
            QVERIFY(map.value(sList).toList().isEmpty());
        }
        // QVariantMap returns its keys in sorted order, so the expected ones must be sorted too.
        // Comparing the full list also catches an attribute that the table does not mention.
        keys.sort();
        QCOMPARE(map.keys(), keys);
    }

    // Ties constants to literal texts. Tests that use the same constant to write and to read would
    // pass whatever its text was.
    void keyConstants()
    {
        QCOMPARE(Channel::s_szRxUnitDeviceUuidKey, QStringLiteral("rxUuid"));
        QCOMPARE(Scene::s_szIndex, QStringLiteral("sceneIndex"));
        QCOMPARE(FrequencyInventory::Item::s_szfrequencydKey, QStringLiteral("frequency"));
        QCOMPARE(ReceiverInventory::Item::s_szInventoryUuid, QStringLiteral("inventoryUuid"));
        QCOMPARE(ReceiverInventory::Item::s_szModel, QStringLiteral("deviceModel"));
        QCOMPARE(NoteInventory::Item::s_szLastUpdate, QStringLiteral("lastUpdate"));
    }

    // A new channel takes one more than the highest slot index held at that moment.
    void slotIndexSequence()
    {
        ChannelInventory channels;
        // Asking for the next index does not use it up: the first channel added below still gets
        // 1.
        QCOMPARE(channels.GetNextSlotIndex(), 1u);
        for (const char *id : {"a", "b", "c"})
            channels.AddNewItem(id, QVariantMap());
        QVERIFY(Utils::IsSameValue(channels.GetItemValue("a", Channel::s_szSlotIndexKey), 1u));
        QVERIFY(Utils::IsSameValue(channels.GetItemValue("b", Channel::s_szSlotIndexKey), 2u));
        QVERIFY(Utils::IsSameValue(channels.GetItemValue("c", Channel::s_szSlotIndexKey), 3u));

        // Removing "b" leaves 1 and 3, so "d" gets 4. The gap at 2 is not filled again.
        channels.RemoveItem("b");
        channels.AddNewItem("d", QVariantMap());
        QVERIFY(Utils::IsSameValue(channels.GetItemValue("d", Channel::s_szSlotIndexKey), 4u));

        // The highest index counts, not the count of channels or the last one added.
        channels.SetValue("a", {}, Channel::s_szSlotIndexKey, 10u);
        // The channels now hold 10, 3 and 4, which makes the next index 11.
        QCOMPARE(channels.GetNextSlotIndex(), 11u);

        // No counter outlives the items: once the inventory is empty, numbering starts again at 1.
        channels.Clean();
        channels.AddNewItem("e", QVariantMap());
        QVERIFY(Utils::IsSameValue(channels.GetItemValue("e", Channel::s_szSlotIndexKey), 1u));
    }

    void loadedChannelsWithoutSlotIndexGetTheNextOne()
    {
        // A loaded channel without a stored index takes one above the highest of the channels
        // loaded before it (in id order), as if each were added in turn.
        const QVariantMap stored{
            {"a", QVariantMap{{Channel::s_szSlotIndexKey, QVariantMap{{"value", 5u}}}}},          {"b", QVariantMap()},
            {"c", QVariantMap{{Channel::s_szSlotIndexKey, QVariantMap{{"value", 2u}}}}},          {"d", QVariantMap()},
            {"e", QVariantMap{{Channel::s_szSlotIndexKey, QVariantMap{{"value", 4294967295u}}}}}, {"f", QVariantMap()},
        };
        ChannelInventory channels;
        // The load replaces this channel, so its 100 must not count. If it did, "b" would get 101
        // and not 6.
        channels.AddNewItem("old", {{Channel::s_szSlotIndexKey, 100u}});
        QVERIFY(channels.Rehydrate(stored));
        // "b" follows the 5 of "a" and gets 6. "c" keeps its stored 2, which leaves 6 as the
        // highest, so "d" gets 7. "e" holds the largest 32-bit value, and one more wraps to 0 for
        // "f".
        const QList<QPair<const char *, uint>> expected{{"a", 5u}, {"b", 6u},          {"c", 2u},
                                                        {"d", 7u}, {"e", 4294967295u}, {"f", 0u}};
        for (const auto &entry : expected)
            QVERIFY2(Utils::IsSameValue(channels.GetItemValue(entry.first, Channel::s_szSlotIndexKey), entry.second),
                     entry.first);
        // After the load the scan answers again, and agrees.
        QCOMPARE(channels.GetNextSlotIndex(), 0u);
        // Without "e" the channels hold 5, 6, 2, 7 and 0, so the highest is 7 and the next index
        // is 8.
        channels.RemoveItem("e");
        QCOMPARE(channels.GetNextSlotIndex(), 8u);

        // A load into an empty inventory starts from 1.
        QVERIFY(channels.Rehydrate(QVariantMap{{"x", QVariantMap()}, {"y", QVariantMap()}}));
        // The channels of the load before went up to 7, yet numbering restarts, because a load
        // first drops what the inventory held.
        QVERIFY(Utils::IsSameValue(channels.GetItemValue("x", Channel::s_szSlotIndexKey), 1u));
        QVERIFY(Utils::IsSameValue(channels.GetItemValue("y", Channel::s_szSlotIndexKey), 2u));
    }

    // The index is an unsigned 32-bit number, so 4294967295 + 1 gives 0. Callers can't take the
    // next index to be above every index in use.
    void slotIndexWrapsAround()
    {
        ChannelInventory channels;
        // An index given in the values replaces the one the channel would have been assigned,
        // which here would be 1.
        channels.AddNewItem("a", {{Channel::s_szSlotIndexKey, 4294967295u}});
        QCOMPARE(channels.GetNextSlotIndex(), 0u);
    }

    void loadedChannelKeepsItsSlot()
    {
        ChannelInventory source;
        // The slots 7 and 2 run against the id order, so a load that renumbered channels by id
        // would give other values than those checked below.
        source.AddNewItem("a", {{Channel::s_szSlotIndexKey, 7u}});
        source.AddNewItem("b", {{Channel::s_szSlotIndexKey, 2u}});
        // JSON has no unsigned number type. The detour through text shows that the load turns
        // plain JSON numbers back into the slot index.
        const QVariant saved =
            QJsonDocument::fromJson(QJsonDocument::fromVariant(source.Dehydrate()).toJson()).toVariant();

        ChannelInventory target;
        // This channel takes slot 1 in the target and is gone after the load.
        target.AddNewItem("z", QVariantMap());
        QVERIFY(target.Rehydrate(saved));
        QVERIFY(Utils::IsSameValue(target.GetItemValue("a", Channel::s_szSlotIndexKey), 7u));
        QVERIFY(Utils::IsSameValue(target.GetItemValue("b", Channel::s_szSlotIndexKey), 2u));
        QCOMPARE(target.GetNextSlotIndex(), 8u);
        // A loaded empty text stays an empty text.
        QCOMPARE(target.GetItemValue("a", Channel::s_szNameKey).toString(), QString(""));
        // The lock was never set in the source. Its start value is saved like any other and comes
        // back as true.
        QVERIFY(Utils::IsSameValue(target.GetItemValue("a", Channel::s_szSettingsLockKey), true));
    }

    // The return value tells whether the channel exists, not whether its list changed. A change is
    // seen in the signals, which are left out when the list stays as it was.
    void addAndRemoveScene()
    {
        ChannelInventory channels;
        channels.AddNewItem("ch", QVariantMap());
        QSignalSpy updates(&channels, &Inventory::inventoryItemAttributeUpdated);
        QSignalSpy persisted(&channels, &Inventory::hydratableDataChanged);

        QVERIFY(channels.AddScene("s2", "ch"));
        QVERIFY(channels.AddScene("s1", "ch"));
        // "s2" is already in the list, so this call succeeds without adding it again. Three calls
        // therefore give two updates.
        QVERIFY(channels.AddScene("s2", "ch"));
        QCOMPARE(updates.count(), 2);
        QCOMPARE(persisted.count(), 2);
        // Index 1 is the signal for "s1". Its first argument is the channel id, the second the
        // list of changed attributes.
        QCOMPARE(updates.at(1).at(0).toString(), QStringLiteral("ch"));
        ItemViewList_t views = updates.at(1).at(1).value<ItemViewList_t>();
        QCOMPARE(views.size(), 1);
        // The path is empty because the list sits at the top level of the item.
        QVERIFY(views.first().path.isEmpty());
        QCOMPARE(views.first().item, Channel::s_szScenesKey);
        // The signal carries the whole list after the change as a QStringList, in the order of
        // adding. GetItemMap gives the list as a QVariantList instead.
        QCOMPARE(views.first().value.typeId(), QMetaType::QStringList);
        QCOMPARE(views.first().value.toStringList(), QStringList({"s2", "s1"}));

        // Removing a scene that is not in the list is a success with nothing to announce.
        QVERIFY(channels.RemoveScene("s9", "ch"));
        QCOMPARE(updates.count(), 2);
        QVERIFY(channels.RemoveScene("s2", "ch"));
        QCOMPARE(updates.count(), 3);
        views = updates.at(2).at(1).value<ItemViewList_t>();
        QCOMPARE(views.first().value.toStringList(), QStringList{"s1"});

        // An unknown channel id is the case that fails, and it raises no update.
        QVERIFY(!channels.AddScene("s1", "nope"));
        QVERIFY(!channels.RemoveScene("s1", "nope"));
        QCOMPARE(updates.count(), 3);
    }

    // The saved form of a channel holds its config attributes and its id. Status values and the
    // scene list are left out.
    void savedChannelForm()
    {
        ChannelInventory channels;
        channels.AddNewItem("a", {{Channel::s_szNameKey, "Lead"}});
        channels.AddNewItem("b", QVariantMap());
        // The scene and the two status values give "a" some content in the parts that are not
        // saved, so their absence below is not just a matter of being unset.
        channels.AddScene("s1", "a");
        channels.SetValue("a", {}, Channel::s_szRxFamily, QStringLiteral("rezizeReceiver"));
        channels.SetValue("a", {}, Channel::s_szTxDeviceUuidKey, QStringLiteral("uuid-1"));

        const QStringList expected{"frequency",      "group",        "id",        "name", "rxChannelNumber", "rxId",
                                   "rxPanelVisible", "settingsLock", "slotIndex", "txId", "uiTabIndex"};
        const QVariantMap saved = channels.Dehydrate().toMap();
        QCOMPARE(saved.keys(), QStringList({"a", "b"}));
        // "b" has no scenes and no status values but must show the same keys as "a": the saved
        // form does not depend on what has been set.
        for (const QVariant &channel : saved)
            QCOMPARE(channel.toMap().keys(), expected);
        // Only the saved form leaves the list out.
        QCOMPARE(channels.GetItemMap("a").value(Channel::s_szScenesKey).toList().size(), 1);
    }

    // Listeners can use hydratableDataChanged as the cue to save, so changes to values that are
    // not part of the saved form must not raise it.
    void statusUpdatesAreNotPersisted()
    {
        ChannelInventory channels;
        channels.AddNewItem("a", QVariantMap());
        QSignalSpy persisted(&channels, &Inventory::hydratableDataChanged);
        QVERIFY(
            channels.SetValues("a", {{Channel::s_szRxFamily, "zeltGateway"}, {Channel::s_szRxUnitDeviceUuidKey, "u"}}));
        QVERIFY(channels.SetValueAll({}, Channel::s_szTxFamily, QStringLiteral("zeltTransmitter")));
        QCOMPARE(persisted.count(), 0);
        // uiTabIndex is a config attribute and moves from 0 to 2, so this call does count as a
        // change to the saved data.
        QVERIFY(channels.SetValueAll({}, Channel::s_szUiTabIndexKey, 2u));
        QCOMPARE(persisted.count(), 1);
    }

    // Scenes hold the channel list, and both directions of lookup are answered from it. As in the
    // channel inventory, repeating an add or removing an absent entry succeeds silently.
    void sceneMembership()
    {
        SceneInventory scenes;
        // "s2" is added first, so the order of the FindScenes result shows whether it follows the
        // ids or the order of adding.
        scenes.AddNewItem("s2", QVariantMap());
        scenes.AddNewItem("s1", QVariantMap());
        QSignalSpy added(&scenes, &SceneInventory::sceneChannelAdded);
        QSignalSpy removed(&scenes, &SceneInventory::sceneChannelRemoved);
        QSignalSpy persisted(&scenes, &Inventory::hydratableDataChanged);

        QVERIFY(scenes.FindScenes("ch").isEmpty());
        QVERIFY(scenes.FindChannels("absent").isEmpty());

        QVERIFY(scenes.AddChannel("s2", "ch"));
        QVERIFY(scenes.AddChannel("s2", "a"));
        QVERIFY(scenes.AddChannel("s1", "ch"));
        // A repeated add: it returns true, but the signal count stays at 3.
        QVERIFY(scenes.AddChannel("s1", "ch"));
        QCOMPARE(added.count(), 3);
        QCOMPARE(added.at(0), QVariantList({"s2", "ch"}));
        QCOMPARE(persisted.count(), 3);
        // FindScenes answers in id order, although "s2" received the channel first. FindChannels
        // keeps the order of adding, so "ch" comes before "a".
        QCOMPARE(scenes.FindScenes("ch"), QStringList({"s1", "s2"}));
        QCOMPARE(scenes.FindChannels("s2"), QStringList({"ch", "a"}));

        QVERIFY(scenes.RemoveChannel("s2", "zz"));
        QCOMPARE(removed.count(), 0);
        QVERIFY(scenes.RemoveChannel("s2", "ch"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0), QVariantList({"s2", "ch"}));
        // Three additions and one removal make four. The removal of "zz" changed nothing and is
        // not counted.
        QCOMPARE(persisted.count(), 4);
        QCOMPARE(scenes.FindScenes("ch"), QStringList{"s1"});

        // Here the scene has to exist. The channel id is not checked against anything: this test
        // has no channel inventory at all.
        QVERIFY(!scenes.AddChannel("absent", "ch"));
        QVERIFY(!scenes.RemoveChannel("absent", "ch"));
        QCOMPARE(added.count(), 3);
    }

    // A scene saves its channel list, while a channel leaves its scene list out of the saved form.
    // After a load, the scenes are thus the stored source of the links.
    void sceneMembershipIsSaved()
    {
        SceneInventory source;
        source.AddNewItem("s1", {{Scene::s_szNameKey, "Act 1"}});
        source.AddChannel("s1", "b");
        source.AddChannel("s1", "a");
        const QVariant saved =
            QJsonDocument::fromJson(QJsonDocument::fromVariant(source.Dehydrate()).toJson()).toVariant();

        SceneInventory target;
        QVERIFY(target.Rehydrate(saved));
        // The list was filled with "b" before "a", and that order has to survive saving and
        // loading.
        QCOMPARE(target.FindChannels("s1"), QStringList({"b", "a"}));
        QCOMPARE(target.GetItemValue("s1", Scene::s_szNameKey).toString(), QStringLiteral("Act 1"));
    }

    // The index follows the order of adding: "c", "a", "b" get 0, 1, 2, not the order of their
    // ids.
    void newSceneGoesLast()
    {
        SceneInventory scenes;
        for (const char *id : {"c", "a", "b"})
            scenes.AddNewItem(id, QVariantMap());
        QVERIFY(Utils::IsSameValue(scenes.GetItemValue("c", Scene::s_szIndex), 0u));
        QVERIFY(Utils::IsSameValue(scenes.GetItemValue("a", Scene::s_szIndex), 1u));
        QVERIFY(Utils::IsSameValue(scenes.GetItemValue("b", Scene::s_szIndex), 2u));
        // The search value is a signed 1 and the stored index is unsigned, yet they match as
        // numbers.
        QCOMPARE(scenes.findIdOf(Scene::s_szIndex, 1), QStringLiteral("a"));
    }

    // The group number is read from the id as a decimal number that fits 32 unsigned bits. Any
    // other id in the table gives 0.
    void groupNumber_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<uint>("number");
        QTest::newRow("digits") << "7" << 7u;
        QTest::newRow("sixteen") << "16" << 16u;
        QTest::newRow("not a number") << "x" << 0u;
        // The value lies above 4294967295. It gives 0 and is not cut down to its lower 32 bits.
        QTest::newRow("beyond 32 bits") << "99999999999" << 0u;
        // The prefix is not understood as base 16, so the result is 0 and not 16.
        QTest::newRow("hexadecimal") << "0x10" << 0u;
    }

    void groupNumber()
    {
        QFETCH(QString, id);
        QFETCH(uint, number);
        GroupInventory groups;
        groups.AddNewItem(id, QVariantMap());
        QVERIFY(Utils::IsSameValue(groups.GetItemValue(id, GroupInventory::Item::s_szNumber), number));
    }

    void noteValues()
    {
        NoteInventory notes;
        const QDateTime when(QDate(2024, 5, 1), QTime(12, 30));
        // lastUpdate has no start value, so the time read back can only be the one passed in here.
        QVERIFY(notes.AddNewItem(
            "tx", {{NoteInventory::Item::s_szText, "spare battery"}, {NoteInventory::Item::s_szLastUpdate, when}}));
        QCOMPARE(notes.GetItemValue("tx", NoteInventory::Item::s_szLastUpdate).toDateTime(), when);
        QVERIFY(notes.SetValue("tx", {}, NoteInventory::Item::s_szPinned, true));
    }
};

// Runs the tests with a QCoreApplication and so needs no display. The include after it brings in
// the moc output, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestItemInventories)
#include "tst_inventories.moc"
