/*
 * Checks the base class Inventory through a small subclass that adds two config attributes, a
 * property, a status and a list. The tests build their own inventories, act on them and then
 * compare three things: the values held, the warnings printed and the exact order of the signals.
 * A log object connected to the inventory turns each signal into a line of text, so one string
 * list describes a whole sequence. The later tests cover saving and loading, and the moment at
 * which the attribute trees of removed items are destroyed. Those last tests also touch a queue of
 * pending releases in Utils that is not tied to one inventory.
 */
#include "core/Inventory.h"
#include "core/ModelUtils.h"
#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/MessageCatcher.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace Orvo;
using TestSupport::MessageCatcher;
using NestedItems_t = AttributeItem::NestedItems_t;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using SubItem = MapAttributeItem::Item::SubItem;

namespace {

// Builds the warning as it is printed: QDebug puts quotes around a QString, so they belong to the
// expected text. The same wording serves for an unknown item id and for an unknown attribute key
// passed to AddNewItem.
QString NotFound(const QString &sIdOrKey)
{
    return QStringLiteral("\"Inventory ID not found\" :  \"%1\"").arg(sIdOrKey);
}

// Items with a text, a number, a status and a list.
class TestInventory : public Inventory
{
    Q_OBJECT

public:
    using Inventory::Inventory;

protected:
    // Runs when an item's tree is built, also for an item that is being loaded. The start values
    // given here are what later tests expect wherever they set nothing themselves.
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) override
    {
        pItem->AddConfig("name", AttributeItem::String, QStringLiteral("unnamed"));
        pItem->AddConfig("count", AttributeItem::UnsignedInteger, 0u);
        pItem->AddProperty("level", AttributeItem::Real, 1.5);
        // Has no start value, and as a status it is neither saved nor announced as a change to the
        // saved data.
        pItem->AddStatus("state", AttributeItem::String);
        pItem->AddMapList("tags");
    }
};

// Records the signals of an inventory in the order they arrive.
// The constructor's own connections come first, so hydratableDataChanged is logged before the
// signal that caused it.
class SignalLog : public QObject
{
public:
    // The lambdas keep a reference to the inventory. Passing this as context ends the connections
    // with the log, and the tests declare the log after the inventory, so it is destroyed first.
    explicit SignalLog(Inventory &inventory)
    {
        connect(&inventory, &Inventory::inventoryItemAdded, this, [this](const QString &s) { m_log << "added " + s; });
        // The second placeholder records whether the inventory still holds the item while the
        // signal is being sent: 1 here, because the item must still be readable, and 0 in the
        // removed signal.
        connect(&inventory, &Inventory::inventoryItemAboutToBeRemoved, this, [this, &inventory](const QString &s) {
            m_log << QStringLiteral("aboutToBeRemoved %1 %2").arg(s).arg(inventory.Contains(s));
        });
        connect(&inventory, &Inventory::inventoryItemRemoved, this, [this, &inventory](const QString &s) {
            m_log << QStringLiteral("removed %1 %2").arg(s).arg(inventory.Contains(s));
        });
        connect(&inventory, &Inventory::inventoryItemAttributeUpdated, this,
                [this](const QString &s, const ItemViewList_t &views) {
                    // Keeps the attribute names and drops the values. An update of two attributes
                    // gives one line such as "updated a name,count".
                    QStringList items;
                    for (const ItemView_t &view : views)
                        items << view.item;
                    m_log << QStringLiteral("updated %1 %2").arg(s, items.join(','));
                });
        // Sent by SetValueAll once for all changed items. The line lists their ids, for example
        // "allUpdated a,c count".
        connect(&inventory, &Inventory::inventoryItemsAttributeUpdated, this,
                [this](const QStringList &ids, const NestedItems_t &, const QString &sItem) {
                    m_log << QStringLiteral("allUpdated %1 %2").arg(ids.join(','), sItem);
                });
        // This signal names no item, so the log can show just where it falls between the others.
        connect(&inventory, &Inventory::hydratableDataChanged, this, [this] { m_log << "persisted"; });
    }
    // Tests clear this between steps, so that each comparison covers one action.
    QStringList m_log;
};

} // namespace

class TestInventoryBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addNewItem()
    {
        TestInventory inventory;
        // The log is attached to the empty inventory, so it sees everything that adding an item
        // sends.
        SignalLog log(inventory);
        MessageCatcher catcher;
        // Each value takes a different way: "name" replaces the start value, "colour" is no
        // attribute and is skipped with a warning, and the invalid value for "count" leaves the 0
        // in place. The call still returns true.
        QVERIFY(inventory.AddNewItem("a", {{"name", "Lead"}, {"colour", "red"}, {"count", QVariant()}}));
        QCOMPARE(catcher.Warnings(), QStringList{NotFound("colour")});
        // There is no "updated" line: the values are set before the item is announced, so
        // listeners meet a finished item.
        QCOMPARE(log.m_log, QStringList({"persisted", "added a"}));
        QVERIFY(inventory.Contains("a"));
        QCOMPARE(inventory.GetItemValue("a", "name").toString(), QStringLiteral("Lead"));
        QVERIFY(Utils::IsSameValue(inventory.GetItemValue("a", "count"), 0u));
        QCOMPARE(inventory.GetItemValue("a", "id").toString(), QStringLiteral("a"));
        QVERIFY(!inventory.GetItemMap("a").contains("colour"));
    }

    // The first item wins. A second one under the same id is refused with a warning, and its
    // values are not merged in.
    void addNewItemTwice()
    {
        TestInventory inventory;
        QVERIFY(inventory.AddNewItem("a", {{"name", "Lead"}}));
        SignalLog log(inventory);
        // Has to come before the call that prints the text. QTest also fails the test if the
        // message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, "\"Attempting to create a duplicate inventory item\" :  \"a\"");
        QVERIFY(!inventory.AddNewItem("a", {{"name", "Other"}}));
        QCOMPARE(inventory.GetItemValue("a", "name").toString(), QStringLiteral("Lead"));
        QCOMPARE(inventory.Size(), 1);
        QVERIFY(log.m_log.isEmpty());
    }

    // Builds the complete tree, with id and custom attributes, but leaves it to the caller to add
    // it.
    void createItemAttributesDoesNotAdd()
    {
        TestInventory inventory;
        const Inventory::ItemPtr_t pItem = inventory.CreateItemAttributes("b");
        QCOMPARE(pItem->GetId(), QStringLiteral("b"));
        QVERIFY(pItem->Contains("tags"));
        // The shared pointer owns the tree. A QObject parent would be a second owner and could
        // delete it while the pointer is still in use.
        QCOMPARE(pItem->parent(), nullptr);
        QCOMPARE(inventory.Size(), 0);
    }

    void removeItem()
    {
        TestInventory inventory;
        inventory.AddNewItem("a", QVariantMap());
        SignalLog log(inventory);
        inventory.RemoveItem("a");
        // Listeners can read the item one last time at the first signal. By the last one it is
        // gone, and the saved data is reported as changed in between.
        QCOMPARE(log.m_log, QStringList({"aboutToBeRemoved a 1", "persisted", "removed a 0"}));

        log.m_log.clear();
        // Removing an id that is not held warns and sends no signals.
        QTest::ignoreMessage(QtWarningMsg, NotFound("a").toUtf8().constData());
        inventory.RemoveItem("a");
        QVERIFY(log.m_log.isEmpty());
    }

    void removedTreeIsNoLongerForwarded()
    {
        TestInventory inventory;
        // The test keeps its own pointer, so the tree outlives the removal and can still be
        // changed afterwards.
        const Inventory::ItemPtr_t pItem = inventory.CreateItemAttributes("a");
        QVERIFY(inventory.AddNewItem("a", pItem));
        SignalLog log(inventory);
        // The change is made on the tree itself, not through the inventory. The inventory listens
        // to its trees and passes the change on.
        pItem->SetValue("name", QStringLiteral("x"));
        QCOMPARE(log.m_log, QStringList({"persisted", "updated a name"}));
        inventory.RemoveItem("a");
        log.m_log.clear();
        // The tree still works, but the inventory no longer listens to it. Otherwise it would
        // announce updates for an id it does not hold.
        pItem->SetValue("name", QStringLiteral("y"));
        QVERIFY(log.m_log.isEmpty());
    }

    // The result column is what SetValue returns, and held is what the attribute contains
    // afterwards. The two are separate: a value can be stored although the call returns false.
    void setValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<QStringList>("signalLog");

        QTest::newRow("unsigned number") << "count" << QVariant(5u) << true << QVariant(5u)
                                         << QStringList({"persisted", "updated a count"});
        // The signed 5 is stored as an unsigned 5 and counts as equal to it, so the call returns
        // true.
        QTest::newRow("signed number for unsigned")
            << "count" << QVariant(5) << true << QVariant(5u) << QStringList({"persisted", "updated a count"});
        // The text is converted and stored, but a text never equals a number.
        QTest::newRow("text for unsigned")
            << "count" << QVariant("5") << false << QVariant(5u) << QStringList({"persisted", "updated a count"});
        // Setting the value that is already there is a success without any signal.
        QTest::newRow("equal value") << "level" << QVariant(1.5) << true << QVariant(1.5) << QStringList();
        QTest::newRow("integer for real")
            << "level" << QVariant(2) << true << QVariant(2.0) << QStringList({"persisted", "updated a level"});
        // A status changes without the "persisted" line, since it is not part of the saved form.
        QTest::newRow("status") << "state" << QVariant("live") << true << QVariant("live")
                                << QStringList({"updated a state"});
        // An unknown key is refused and creates no new attribute: reading it afterwards still
        // gives nothing.
        QTest::newRow("missing attribute") << "absent" << QVariant(1) << false << QVariant() << QStringList();
    }

    void setValue()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, result);
        QFETCH(QVariant, held);
        QFETCH(QStringList, signalLog);

        TestInventory inventory;
        inventory.AddNewItem("a", QVariantMap());
        SignalLog log(inventory);
        MessageCatcher catcher;
        QCOMPARE(inventory.SetValue("a", {}, key, value), result);
        // A false result goes with one warning that names the key, even in the row where the text
        // "5" was converted and stored.
        QCOMPARE(catcher.Warnings(),
                 result ? QStringList()
                        : QStringList{QStringLiteral("\"The requested item does not exist\" \"%1\"").arg(key)});
        QVERIFY(Utils::IsSameValue(inventory.GetItemValue("a", key), held));
        QCOMPARE(log.m_log, signalLog);
    }

    // The fifth argument reports whether the value changed, the sixth asks for signals. With an
    // unknown id the first stays false and nothing is set.
    void setValueOfUnknownItem()
    {
        TestInventory inventory;
        bool fChanged = false;
        QTest::ignoreMessage(QtWarningMsg, NotFound("zz").toUtf8().constData());
        QVERIFY(!inventory.SetValue("zz", {}, "name", "x", fChanged, true));
        QVERIFY(!fChanged);
    }

    // Switching notification off silences the saved-data signal as well as the update. A caller
    // doing this learns of the change from fChanged alone.
    void setValueWithoutNotification()
    {
        TestInventory inventory;
        inventory.AddNewItem("a", QVariantMap());
        SignalLog log(inventory);
        bool fChanged = false;
        QVERIFY(inventory.SetValue("a", {}, "name", QStringLiteral("x"), fChanged, false));
        QVERIFY(fChanged);
        QVERIFY(log.m_log.isEmpty());
    }

    void setValueAll()
    {
        TestInventory inventory;
        SignalLog log(inventory);
        // With no items there is nothing that could refuse the value, so the result is true and no
        // signal is sent.
        QVERIFY(inventory.SetValueAll({}, "count", 2u));
        QVERIFY(log.m_log.isEmpty());

        for (const char *id : {"c", "a", "b"})
            inventory.AddNewItem(id, QVariantMap());
        // "b" already holds 2 before the common call, so it is not among the changed ids.
        inventory.SetValue("b", {}, "count", 2u);
        log.m_log.clear();
        QVERIFY(inventory.SetValueAll({}, "count", 2u));
        // One signal covers all items, with the changed ids in sorted order: "a,c", although "c"
        // was added first.
        QCOMPARE(log.m_log, QStringList({"persisted", "allUpdated a,c count"}));

        log.m_log.clear();
        // A status set on all items is announced, but not as a change to the saved data.
        QVERIFY(inventory.SetValueAll({}, "state", QStringLiteral("live")));
        QCOMPARE(log.m_log, QStringList({"allUpdated a,b,c state"}));

        // One refusal makes the whole result false; the other items still change.
        inventory.SetValue("a", {}, "name", QStringLiteral("x"));
        log.m_log.clear();
        // Each ignoreMessage call accounts for one message, and each of the three items prints its
        // own warning.
        QTest::ignoreMessage(QtWarningMsg, "\"The requested item does not exist\" \"count\"");
        QTest::ignoreMessage(QtWarningMsg, "\"The requested item does not exist\" \"count\"");
        QTest::ignoreMessage(QtWarningMsg, "\"The requested item does not exist\" \"count\"");
        QVERIFY(!inventory.SetValueAll({}, "count", QStringLiteral("7")));
        // The text is converted to 7 and stored in each item before it is compared, so all three
        // ids appear although the call returned false.
        QCOMPARE(log.m_log, QStringList({"persisted", "allUpdated a,b,c count"}));
    }

    // Sets several attributes of one item and gathers the changes into a single update signal.
    void setValues()
    {
        TestInventory inventory;
        inventory.AddNewItem("a", QVariantMap());
        QSignalSpy updates(&inventory, &Inventory::inventoryItemAttributeUpdated);
        QSignalSpy persisted(&inventory, &Inventory::hydratableDataChanged);
        QVERIFY(inventory.SetValues("a", {}));
        // "unnamed" is the start value, so this changes nothing. Like the empty list before it, it
        // succeeds without a signal.
        QVERIFY(inventory.SetValues("a", {ItemView_t("name", "unnamed")}));
        QCOMPARE(updates.count(), 0);

        // "level" already is 1.5. It drops out of the update, which leaves two views from three
        // requested values.
        QVERIFY(
            inventory.SetValues("a", {ItemView_t("name", "Lead"), ItemView_t("level", 1.5), ItemView_t("count", 3u)}));
        QCOMPARE(updates.count(), 1);
        QCOMPARE(persisted.count(), 1);
        const ItemViewList_t views = updates.at(0).at(1).value<ItemViewList_t>();
        QCOMPARE(views.size(), 2);
        QCOMPARE(views.at(0).item, QStringLiteral("name"));
        QCOMPARE(views.at(1).item, QStringLiteral("count"));
        // A view in the signal carries the attribute's whole map of sub-items, not the bare value
        // that was passed in.
        QVERIFY(Utils::IsSameValue(views.at(1).value, inventory.GetItemSubMap("a", "count")));
    }

    // Numbers match by value, whatever their type. A text does not match a number, even one that
    // would convert to it.
    void findAllIdsOf_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("ids");

        QTest::newRow("unsigned") << "count" << QVariant(3u) << QStringList({"a", "c"});
        QTest::newRow("signed") << "count" << QVariant(3) << QStringList({"a", "c"});
        QTest::newRow("real") << "count" << QVariant(3.0) << QStringList({"a", "c"});
        QTest::newRow("text") << "count" << QVariant("3") << QStringList();
        // Each item has an empty "tags" list, yet searching for an empty list finds none of them:
        // lists are not compared.
        QTest::newRow("map list") << "tags" << QVariant(QVariantList()) << QStringList();
        QTest::newRow("missing key") << "absent" << QVariant(3) << QStringList();
    }

    void findAllIdsOf()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QStringList, ids);

        TestInventory inventory;
        // The items go in as c, b, a, so the expected "a,c" shows that the result follows the ids.
        inventory.AddNewItem("c", {{"count", 3u}});
        inventory.AddNewItem("b", {{"count", 4u}});
        inventory.AddNewItem("a", {{"count", 3u}});
        QCOMPARE(inventory.FindAllIdsOf(key, value), ids);
        // findIdOf gives the first id that FindAllIdsOf would give, or an empty string when there
        // is no match.
        QCOMPARE(inventory.findIdOf(key, value), ids.isEmpty() ? QString() : ids.first());
    }

    void reading()
    {
        TestInventory inventory;
        inventory.AddNewItem("b", {{"name", "B"}});
        inventory.AddNewItem("a", {{"name", "A"}});
        QCOMPARE(inventory.GetItemIds(), QStringList({"a", "b"}));
        QCOMPARE(inventory.Size(), 2);
        QCOMPARE(inventory.GetItemSubMap("a", "name").value(SubItem::sValue).toString(), QStringLiteral("A"));
        // An unknown attribute of a known item gives an empty map. No warning is expected here.
        QVERIFY(inventory.GetItemSubMap("a", "absent").isEmpty());
        QCOMPARE(inventory.GetItemMap("a").value("tags").toList(), QVariantList());

        MessageCatcher catcher;
        // GetItemValue stays silent for an unknown item as well as for an unknown attribute, so it
        // can be used to probe for either.
        QVERIFY(!inventory.GetItemValue("zz", "name").isValid());
        QVERIFY(!inventory.GetItemValue("a", "absent").isValid());
        QVERIFY(catcher.Warnings().isEmpty());
        // GetItemMap and GetItemSubMap do warn when the item is unknown, once per call, which
        // makes two equal warnings.
        QVERIFY(inventory.GetItemMap("zz").isEmpty());
        QVERIFY(inventory.GetItemSubMap("zz", "name").isEmpty());
        QCOMPARE(catcher.Warnings(), QStringList({NotFound("zz"), NotFound("zz")}));
    }

    // Readings go to the tree held under the id now: after a removal (also one read about in the
    // removal's own signal) nothing, after a new item under the same id the new tree, and a reading
    // of one item between two of another changes nothing.
    void readingFollowsRemovalsAndNewItems()
    {
        TestInventory inventory;
        inventory.AddNewItem("a", {{"name", "First"}});
        inventory.AddNewItem("b", {{"name", "B"}});
        // Reads "a", then "b", then "a" again. A reading must not depend on which item was read
        // just before.
        QCOMPARE(inventory.GetItemValue("a", "name").toString(), QStringLiteral("First"));
        QCOMPARE(inventory.GetItemValue("b", "name").toString(), QStringLiteral("B"));
        // The id is passed as a separate QString with the same text, so the lookup must go by
        // content.
        QCOMPARE(inventory.GetItemValue(QString("a"), "name").toString(), QStringLiteral("First"));

        QString sReadWhileRemoved;
        // The slot reads the item in the middle of its own removal. That reading must find the old
        // tree, and it must not keep the tree reachable once the removal is done.
        connect(&inventory, &Inventory::inventoryItemAboutToBeRemoved, this,
                [&](const QString &sId) { sReadWhileRemoved = inventory.GetItemValue(sId, "name").toString(); });
        inventory.RemoveItem("a");
        QCOMPARE(sReadWhileRemoved, QStringLiteral("First"));
        MessageCatcher catcher;
        QVERIFY(!inventory.GetItemValue("a", "name").isValid());
        QVERIFY(inventory.GetItemMap("a").isEmpty());
        // One warning for two readings: it comes from GetItemMap, since GetItemValue does not
        // warn.
        QCOMPARE(catcher.Warnings(), QStringList{NotFound("a")});

        // The id is the same, but the tree is new. The readings below must find "Second", not a
        // leftover of the first tree.
        inventory.AddNewItem("a", {{"name", "Second"}});
        QCOMPARE(inventory.GetItemValue("a", "name").toString(), QStringLiteral("Second"));
        QCOMPARE(inventory.GetItemSubMap("a", "name").value(SubItem::sValue).toString(), QStringLiteral("Second"));
        QVERIFY(inventory.SetValue("a", {}, "name", QStringLiteral("Third")));
        QCOMPARE(inventory.GetItemMap("a").value("name").toMap().value(SubItem::sValue).toString(),
                 QStringLiteral("Third"));
        QCOMPARE(inventory.GetItemValue("b", "name").toString(), QStringLiteral("B"));

        // Both items were read shortly before, so this also shows that clearing the whole
        // inventory ends such readings.
        inventory.Clean();
        QVERIFY(!inventory.GetItemValue("b", "name").isValid());
        QVERIFY(!inventory.GetItemValue("a", "name").isValid());
    }

    void inventoryValues_data()
    {
        QTest::addColumn<bool>("withId");
        QTest::newRow("without id") << false;
        QTest::newRow("with id") << true;
    }

    // GetInventoryValues gives one map per item in id order, with plain values in place of the
    // sub-item maps.
    void inventoryValues()
    {
        QFETCH(bool, withId);
        TestInventory inventory;
        inventory.AddNewItem("b", {{"name", "B"}});
        inventory.AddNewItem("a", {{"name", "A"}, {"count", 2u}});
        const QList<QVariantMap> rows = inventory.GetInventoryValues(withId);
        QCOMPARE(rows.size(), 2);
        QStringList keys{"count", "level", "name", "state", "tags"};
        // The keys come back sorted, and "id" belongs between "count" and "level", hence position
        // 1.
        if (withId)
            keys.insert(1, "id");
        QCOMPARE(rows.at(0).keys(), keys);
        QCOMPARE(rows.at(0).value("name").toString(), QStringLiteral("A"));
        QVERIFY(Utils::IsSameValue(rows.at(0).value("count"), 2u));
        // The list keeps its key in the row, but with an invalid value.
        QVERIFY(rows.at(0).contains("tags") && !rows.at(0).value("tags").isValid());
        QCOMPARE(rows.at(1).value("id").toString(), withId ? QStringLiteral("b") : QString());
    }

    // The saved form is a map from item id to attributes. The status is missing even though it was
    // set, while config, property, list and id are kept.
    void dehydrate()
    {
        TestInventory inventory;
        inventory.AddNewItem("a", {{"name", "A"}});
        inventory.SetValue("a", {}, "state", QStringLiteral("live"));
        const QVariantMap saved = inventory.Dehydrate().toMap();
        QCOMPARE(saved.keys(), QStringList{"a"});
        QCOMPARE(saved.value("a").toMap().keys(), QStringList({"count", "id", "level", "name", "tags"}));
    }

    // The same round trip runs twice: once with the variants as they are, once through JSON text,
    // which does not keep the exact number types.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("throughJson");
        QTest::newRow("variant") << false;
        QTest::newRow("json") << true;
    }

    void roundTrip()
    {
        QFETCH(bool, throughJson);
        TestInventory source;
        source.AddNewItem("b", {{"name", "B"}, {"count", 9u}, {"level", 0.25}});
        source.AddNewItem("a", {{"name", "A"}});
        // Gives the status a value, so that its absence after the load is a result of saving and
        // not of never having been set.
        source.SetValue("a", {}, "state", QStringLiteral("live"));
        // This tree is built but not added, so it must not turn up in the saved data or, later, in
        // the target.
        source.CreateItemAttributes("unused");
        QVariant saved = source.Dehydrate();
        if (throughJson)
            saved = QJsonDocument::fromJson(QJsonDocument::fromVariant(saved).toJson()).toVariant();

        TestInventory target;
        target.AddNewItem("old", QVariantMap());
        SignalLog log(target);
        QVERIFY(target.Rehydrate(saved));
        // The old content goes first, with the full removal sequence. Then the loaded items arrive
        // one by one in id order, each with its own "persisted" line.
        QCOMPARE(log.m_log, QStringList({"aboutToBeRemoved old 1", "persisted", "removed old 0", "persisted", "added a",
                                         "persisted", "added b"}));
        QCOMPARE(target.GetItemIds(), QStringList({"a", "b"}));
        QCOMPARE(target.GetItemValue("a", "name").toString(), QStringLiteral("A"));
        QCOMPARE(target.GetItemValue("b", "name").toString(), QStringLiteral("B"));
        QVERIFY(Utils::IsSameValue(target.GetItemValue("b", "count"), 9u));
        QVERIFY(Utils::IsSameValue(target.GetItemValue("b", "level"), 0.25));
        QVERIFY(!target.GetItemValue("a", "state").isValid());
        // The status attribute exists although the saved data does not mention it: a load builds
        // the full tree and then fills in what was stored.
        QCOMPARE(target.GetItemSubMap("a", "state").value(SubItem::sAttributeType).toString(),
                 QStringLiteral("status"));
        QCOMPARE(target.Dehydrate().toMap().keys(), QStringList({"a", "b"}));

        // Loaded items forward their changes like added ones.
        log.m_log.clear();
        target.SetValue("b", {}, "name", QStringLiteral("C"));
        QCOMPARE(log.m_log, QStringList({"persisted", "updated b name"}));
    }

    // Data that holds no items empties the inventory and still counts as a successful load.
    void rehydrateInvalidEmpties_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("empty map") << QVariant(QVariantMap());
        QTest::newRow("not a map") << QVariant(42);
    }

    void rehydrateInvalidEmpties()
    {
        QFETCH(QVariant, data);
        TestInventory inventory;
        inventory.AddNewItem("a", QVariantMap());
        inventory.AddNewItem("b", QVariantMap());
        SignalLog log(inventory);
        QVERIFY(inventory.Rehydrate(data));
        QCOMPARE(inventory.Size(), 0);
        // The items leave one at a time in id order, with the same signals as single removals.
        QCOMPARE(log.m_log, QStringList({"aboutToBeRemoved a 1", "persisted", "removed a 0", "aboutToBeRemoved b 1",
                                         "persisted", "removed b 0"}));
    }

    // The entry's key is enough to create the item. Its content can't be used, so each attribute
    // keeps its start value.
    void rehydrateEntryThatIsNotAMap()
    {
        TestInventory inventory;
        QVERIFY(inventory.Rehydrate(QVariantMap{{"a", 5}}));
        QCOMPARE(inventory.GetItemValue("a", "name").toString(), QStringLiteral("unnamed"));
    }

    void rehydrateKeepsTheKeyAsId()
    {
        TestInventory source;
        source.AddNewItem("a", QVariantMap());
        QVariantMap saved = source.Dehydrate().toMap();
        // The copied entry is stored under "b" but still carries the id "a" inside.
        saved.insert("b", saved.value("a"));

        TestInventory target;
        QSignalSpy updates(&target, &Inventory::inventoryItemAttributeUpdated);
        QVERIFY(target.Rehydrate(saved));
        QCOMPARE(target.GetItemValue("b", "id").toString(), QStringLiteral("b"));
        target.SetValue("b", {}, "name", QStringLiteral("x"));
        QCOMPARE(updates.count(), 1);
        // The id in the signals must follow the key too. Otherwise listeners would take a change
        // of "b" for one of "a".
        QCOMPARE(updates.at(0).at(0).toString(), QStringLiteral("b"));
    }

    // An attribute in the saved data that the inventory does not define is kept, not dropped.
    // AddNewItem, by contrast, skips unknown keys.
    void rehydrateKeepsExtraStoredItems()
    {
        TestInventory source;
        source.AddNewItem("a", QVariantMap());
        QVariantMap saved = source.Dehydrate().toMap();
        QVariantMap item = saved.value("a").toMap();
        // A tree outside any inventory serves to produce the sub-item map in the form in which
        // saved data holds it.
        Attributes extra;
        extra.AddConfig("legacy", AttributeItem::Boolean, true);
        item.insert("legacy", extra.GetSubItemMap("legacy"));
        saved.insert("a", item);

        TestInventory target;
        target.Rehydrate(saved);
        QVERIFY(Utils::IsSameValue(target.GetItemValue("a", "legacy"), true));
        // The extra attribute does not disturb the regular ones.
        QVERIFY(Utils::IsSameValue(target.GetItemValue("a", "count"), 0u));
    }

    void clean()
    {
        TestInventory inventory;
        inventory.AddNewItem("b", QVariantMap());
        inventory.AddNewItem("a", QVariantMap());
        SignalLog log(inventory);
        inventory.Clean();
        QCOMPARE(inventory.Size(), 0);
        // The second item is announced after the first is completely gone, so a listener sees the
        // inventory shrink step by step.
        QCOMPARE(log.m_log, QStringList({"aboutToBeRemoved a 1", "persisted", "removed a 0", "aboutToBeRemoved b 1",
                                         "persisted", "removed b 0"}));
    }

    // A whole inventory is removed at once, signals and all, but its trees are destroyed after the
    // event, a slice at a time: a reload does not wait for the session before to go.
    void cleanLetsGoOfTheTreesAfterTheEvent_data()
    {
        QTest::addColumn<int>("nItems");
        QTest::newRow("one") << 1;
        QTest::newRow("many slices") << 1000;
    }

    void cleanLetsGoOfTheTreesAfterTheEvent()
    {
        QFETCH(int, nItems);
        // Clears what earlier tests may have left waiting, so the pending count below speaks for
        // this test.
        Utils::ReleasePendingNow();
        TestInventory inventory;
        // Weak pointers watch the trees without keeping them alive, which a strong pointer in the
        // list would do.
        QList<QWeakPointer<Attributes>> trees;
        for (int i = 0; i < nItems; ++i) {
            const QString sId = QString::number(i);
            // The pointer ends with each pass of the loop, which leaves the inventory as the
            // tree's owner.
            const Inventory::ItemPtr_t pItem = inventory.CreateItemAttributes(sId);
            QVERIFY(inventory.AddNewItem(sId, pItem));
            trees.append(pItem);
        }
        QSignalSpy removed(&inventory, &Inventory::inventoryItemRemoved);
        inventory.Clean();
        QCOMPARE(inventory.Size(), 0);
        QCOMPARE(removed.count(), nItems);
        // Gone from the inventory, not yet destroyed, and no longer heard of.
        QVERIFY(!trees.first().isNull());
        QVERIFY(Utils::PendingReleases() > 0);
        QSignalSpy updated(&inventory, &Inventory::inventoryItemAttributeUpdated);
        // The tree still exists and accepts the value, but the inventory has stopped listening, so
        // the update count stays at 0.
        trees.first().toStrongRef()->SetValue("name", QStringLiteral("x"));
        QCOMPARE(updated.count(), 0);
        // The event loop lets go of them all.
        QTRY_COMPARE(Utils::PendingReleases(), 0);
        // An empty queue does not by itself prove that the trees are destroyed. The null weak
        // pointers do.
        QVERIFY(
            std::all_of(trees.cbegin(), trees.cend(), [](const QWeakPointer<Attributes> &p) { return p.isNull(); }));
    }

    // A single removal lets go of the tree at once; the inventory's end lets go of what waits.
    void removalAndEndLetGoAtOnce()
    {
        Utils::ReleasePendingNow();
        // Both pointers are declared outside the block, so that the second can be examined after
        // the inventory has ended.
        QWeakPointer<Attributes> removedTree;
        QWeakPointer<Attributes> cleanedTree;
        {
            TestInventory inventory;
            Inventory::ItemPtr_t pItem = inventory.CreateItemAttributes("a");
            QVERIFY(inventory.AddNewItem("a", pItem));
            removedTree = pItem;
            // Without this, the test's own pointer would keep the tree alive and the check after
            // RemoveItem would fail.
            pItem.reset();
            inventory.RemoveItem("a");
            QVERIFY(removedTree.isNull());

            pItem = inventory.CreateItemAttributes("b");
            QVERIFY(inventory.AddNewItem("b", pItem));
            cleanedTree = pItem;
            pItem.reset();
            inventory.Clean();
            // Clean puts the tree aside for later, and no event loop has run since, so it still
            // exists at this point.
            QVERIFY(!cleanedTree.isNull());
        }
        // Empties the queue directly, so the final check does not depend on an event loop running.
        Utils::ReleasePendingNow();
        QVERIFY(cleanedTree.isNull());
    }
};

QTEST_GUILESS_MAIN(TestInventoryBase)
#include "tst_inventory.moc"
