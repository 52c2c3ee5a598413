/*
 * Drives a ChannelStore through its public calls and checks after the steps that the inventories,
 * which hold the data, and the list models, which show it as rows, agree. The init slot gives each
 * test a new store in an empty session and cleanup destroys it, so the tests share nothing but the
 * directory of temporary workbooks and do not depend on their order. Small helpers turn rows,
 * member lists and scene indices into plain values that one QCOMPARE can check. The saving tests
 * pass the dehydrated map back into a store, and the workbook tests write or read real xlsx files,
 * partly through Python, so that the store's own reader and writer are also held against another
 * program's.
 */
#include "StoreTestSupport.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/PythonWorkbooks.h"

#include "core/excel/ExcelUtils.h"
#include "core/qml/DeviceLiveData.h"
#include "stores/ChannelStore.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orvo;
using TestSupport::MessageCatcher;
using Channel = ChannelInventory::Item;
using Scene = SceneInventory::Item;
using StoreItem = ChannelStore::Attributes::Item;

namespace {

// Kept in alphabetical order, because the export test compares it with the header row cell by
// cell. The row format test uses it as a set and adds "id" and "modelUuid", which a row holds but
// the sheet does not.
const QStringList s_SortedColumns{"frequency", "group",          "name",   "rxChannelNumber", "rxFamily",
                                  "rxId",      "rxPanelVisible", "rxUuid", "scenes",          "settingsLock",
                                  "slotIndex", "txFamily",       "txId",   "txUuid",          "uiTabIndex"};

// The uuid is looked up under the "modelUuid" role. For a uuid without a row, indexOf gives -1, so
// callers pass uuids that they expect to be present.
QVariantMap RowOf(QSListModel *pModel, const QString &szUuid)
{
    return pModel->get(pModel->indexOf(QStringLiteral("modelUuid"), szUuid));
}

// Works for roles that hold a sub-item map with a "value" entry. A missing role gives an invalid
// QVariant instead of an error. "modelUuid", a plain string, and "scenes", a plain list, must be
// read from the row itself.
QVariant RoleValue(QSListModel *pModel, const QString &szUuid, const QString &szRole)
{
    return RowOf(pModel, szUuid).value(szRole).toMap().value(QStringLiteral("value"));
}

// Takes its list by value, so the caller's list keeps its order and a braced list can be passed
// directly. It serves comparisons in which the order is not part of what is checked.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Keeps the order of the rows, so a comparison with a one-element list checks at once that the row
// is there, that it is there once and that no other row is.
QStringList ModelUuids(QSListModel *pModel)
{
    QStringList uuids;
    for (int i = 0; i < pModel->count(); ++i)
        uuids.append(pModel->get(i).value(QStringLiteral("modelUuid")).toString());
    return uuids;
}

// The element ids of a converted member list, as a scene row's "channels" role holds it.
QStringList MemberIds(const QVariant &list)
{
    // Each element is itself a map of sub-item maps, so the id lies two levels down, at id and
    // then value. The order of the members is kept, and the same walk fits both a model row and
    // the dehydrated scene inventory.
    QStringList ids;
    for (const QVariant &element : list.toList())
        ids.append(element.toMap().value(QStringLiteral("id")).toMap().value(QStringLiteral("value")).toString());
    return ids;
}

} // namespace

// The channel store: channels, scenes and sorters in their inventories and models, the row format,
// the all-channels row, scene order and membership, persistence, and the Excel sheet.
class TestChannelStore : public QObject
{
    Q_OBJECT

private:
    // Replaced for every test, so a reference or model pointer taken from it must not outlive the
    // test function.
    std::unique_ptr<ChannelStore> m_pStore;
    // Lives as long as the test object, not just one test. A workbook written by one test is still
    // there in the next, so file names must differ between tests; the checks on missing.xlsx and
    // none.xlsx rely on nobody writing those names.
    QTemporaryDir m_files;

    ChannelStore &Store() { return *m_pStore; }
    ChannelInventory &Channels() { return *m_pStore->GetChannelInventory(); }
    SceneInventory &Scenes() { return *m_pStore->GetSceneInventory(); }

    // Scenes named A, B, C, D with the indices 0 to 3; returns their uuids by name.
    QMap<QString, QString> FourScenes()
    {
        // The indices 0 to 3 come from the order of these calls, so the store must hold no scene
        // beforehand.
        for (const char *szName : {"A", "B", "C", "D"})
            Store().AddScene({{"name", szName}});
        // Keyed by name because the uuids are made by the store and the order of GetItemIds is not
        // relied on. Names must be unique, and a misspelt key in s["X"] would silently insert and
        // pass an empty uuid.
        QMap<QString, QString> uuids;
        for (const QString &szUuid : Scenes().GetItemIds())
            uuids.insert(Scenes().GetItemValue(szUuid, Scene::s_szNameKey).toString(), szUuid);
        return uuids;
    }

    // The scene names in the order of their indices, and whether the indices are exactly 0 to N-1.
    QString SceneOrder()
    {
        // The map sorts by index, so joining its values yields the order, such as "BCAD". A broken
        // rule comes back as a text that no expected order equals, and the caller's QCOMPARE then
        // prints it. Without scenes the result is an empty string.
        QMap<uint, QString> byIndex;
        for (const QString &szUuid : Scenes().GetItemIds()) {
            const uint nIndex = Scenes().GetItemValue(szUuid, Scene::s_szIndex).toUInt();
            // Must come before the insert, which would overwrite the first scene at this index and
            // hide the clash.
            if (byIndex.contains(nIndex))
                return QStringLiteral("two scenes at %1").arg(nIndex);
            byIndex.insert(nIndex, Scenes().GetItemValue(szUuid, Scene::s_szNameKey).toString());
            // The row shows what the inventory holds.
            if (RoleValue(Store().GetSceneInventoryModel(), szUuid, Scene::s_szIndex).toUInt() != nIndex)
                return QStringLiteral("row of %1 differs").arg(szUuid);
        }
        // The indices are distinct and unsigned here, so N of them are exactly 0 to N-1 when the
        // largest is N-1. With 0, 1 and 3 the size is 3 and the last key 3 is not 2, which gives
        // "gap". The test for an empty map comes first because lastKey needs an entry.
        if (!byIndex.isEmpty() && byIndex.lastKey() != static_cast<uint>(byIndex.size() - 1))
            return QStringLiteral("gap");
        return QStringList(byIndex.values()).join(QString());
    }

    // Only builds the path; no file is created by it.
    QString File(const QString &szName) const { return m_files.filePath(szName); }

    // The sheets of a workbook as openpyxl reads them: {name: rows}.
    static QJsonObject SheetsOf(const QString &szPath)
    {
        bool ok = false;
        const QJsonValue value =
            TestSupport::RunPythonJson(QString::fromUtf8(TestSupport::DescribeWorkbookScript()), {szPath}, &ok);
        // The object is keyed by sheet name, so the position of a sheet in the workbook is lost
        // and callers look it up by name.
        QJsonObject sheets;
        for (const QJsonValue &sheet : value.toObject().value("sheets").toArray())
            sheets.insert(sheet.toObject().value("name").toString(), sheet.toObject().value("rows"));
        return sheets;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and skips that function if the check here fails.
    // Rehydrating an empty map starts a new session, whose contents aNewSession spells out.
    void init()
    {
        m_pStore = std::make_unique<ChannelStore>();
        QVERIFY(m_pStore->Rehydrate(QVariantMap()));
    }

    // Runs after each test function, also after a failed one, so the old store is gone before init
    // builds the next.
    void cleanup() { m_pStore.reset(); }

    void aNewSession()
    {
        QCOMPARE(Store().GetId(), QStringLiteral("channelStore"));
        QCOMPARE(Store().GetVersion(), 1);
        QCOMPARE(Channels().Size(), 0);
        QCOMPARE(Scenes().Size(), 0);
        QCOMPARE(Store().GetChannelInventoryModel()->count(), 0);

        // Three default sorters, each a row.
        SorterInventory &sorters = *Store().GetSorterInventory();
        // The count of three is also what loading completes to, as loadingDamagedOrPartialEntries
        // shows.
        QCOMPARE(sorters.Size(), 3);
        QCOMPARE(Store().GetSorterInventoryModel()->count(), 3);
        for (const QString &szUuid : sorters.GetItemIds()) {
            QCOMPARE(sorters.GetItemValue(szUuid, "roleName"), QVariant("-"));
            QCOMPARE(sorters.GetItemValue(szUuid, "sortOrder"), QVariant(0u));
            QCOMPARE(sorters.GetItemValue(szUuid, "enabled"), QVariant(false));
            QCOMPARE(sorters.GetItemValue(szUuid, "priority"), QVariant(0u));
            QCOMPARE(RoleValue(Store().GetSorterInventoryModel(), szUuid, "roleName"), QVariant("-"));
        }

        // The scene model holds the all-channels row alone.
        QSListModel *pScenes = Store().GetSceneInventoryModel();
        // The row exists in the model only; the scene inventory above has size 0. Counts of the
        // two therefore differ by one.
        QCOMPARE(ModelUuids(pScenes), QStringList{"allChannels"});
        const QVariantMap row = pScenes->get(0);
        QCOMPARE(row.value("id").toMap().value("value"), QVariant("allChannels"));
        // The largest 32-bit unsigned value, far above the index of any real scene, so it cannot
        // clash with the run from 0 to N-1.
        QCOMPARE(row.value("sceneIndex").toMap().value("value"), QVariant(4294967295u));
        QVERIFY(!row.value("name").toMap().value("value").isValid());
        QVERIFY(!row.value("color").toMap().value("value").isValid());
        QCOMPARE(row.value("channels").toList(), QVariantList());
        // The search goes through the inventory and not the model, so neither the index nor the id
        // of the all-channels row finds a scene.
        QCOMPARE(Store().FindScene("sceneIndex", 4294967295u), QString());
        QCOMPARE(Store().FindScene("id", "allChannels"), QString());

        // The settings.
        QQmlPropertyMap *pSettings = Store().GetAttributeModel();
        QCOMPARE(pSettings->value("storeId").toMap().value("value"), QVariant("channelStore"));
        QCOMPARE(pSettings->value(StoreItem::szNameMaximumLength).toMap().value("value"), QVariant(15u));
        QCOMPARE(pSettings->value(StoreItem::szNameMaximumLength).toMap().value("attributeType"), QVariant("property"));
        QCOMPARE(pSettings->value(StoreItem::szHideReceiverPanel).toMap().value("value"), QVariant(false));
        // The selected scene is the row's uuid and not an empty value, so views have a row to show
        // from the start.
        QCOMPARE(pSettings->value(StoreItem::szSelectedScene).toMap().value("value"), QVariant("allChannels"));

        // The models and vaults belong to the core.
        for (QObject *pObject : std::initializer_list<QObject *>{
                 Store().GetChannelInventoryModel(), Store().GetChannelLiveDataVault(),
                 Store().GetSceneInventoryModel(), Store().GetSceneLiveDataVault(), Store().GetSorterInventoryModel()})
            QCOMPARE(QJSEngine::objectOwnership(pObject), QJSEngine::CppOwnership);
        // Despite its name, the property hands out the model of the sorters and not the inventory
        // object.
        QCOMPARE(Store().property("SorterInventory").value<QSListModel *>(), Store().GetSorterInventoryModel());
    }

    void theAllChannelsRowSurvivesEverySession()
    {
        // Several rounds, because a row that is lost on Clean or added a second time on Rehydrate
        // would show as a list of the wrong length afterwards.
        for (int i = 0; i < 3; ++i) {
            Store().AddScene({{"name", "S"}});
            Store().Clean();
            QVERIFY(Store().Rehydrate(QVariantMap()));
        }
        QCOMPARE(ModelUuids(Store().GetSceneInventoryModel()), QStringList{"allChannels"});
        QCOMPARE(RoleValue(Store().GetSceneInventoryModel(), "allChannels", "sceneIndex"), QVariant(4294967295u));
        // It is no scene of the inventory: it is neither removed nor moved.
        MessageCatcher catcher;
        // Neither call may reach the model's row through the uuid: both look for a scene in the
        // inventory, where "allChannels" does not exist.
        Store().RemoveScene("allChannels");
        Store().MoveScene("allChannels", 0);
        QCOMPARE(ModelUuids(Store().GetSceneInventoryModel()), QStringList{"allChannels"});
    }

    void theRowFormat()
    {
        const QString szUuid = Store().AddChannel({{"name", "Lead"}, {"txId", "1234"}});
        QVERIFY(!szUuid.isEmpty());
        const QVariantMap row = RowOf(Store().GetChannelInventoryModel(), szUuid);
        QCOMPARE(row.value("modelUuid"), QVariant(szUuid));
        // Both sides are sets, so the order of the roles does not matter, but a role that is
        // missing or added fails the test. A new channel attribute needs an entry in
        // s_SortedColumns.
        QSet<QString> keys(row.keyBegin(), row.keyEnd());
        QSet<QString> expected(s_SortedColumns.cbegin(), s_SortedColumns.cend());
        expected << "id"
                 << "modelUuid";
        QCOMPARE(keys, expected);

        // Every attribute as its whole sub-item map.
        const QVariantMap name = row.value("name").toMap();
        QCOMPARE(name.value("attributeType"), QVariant("config"));
        QCOMPARE(name.value("valueType").toInt(), int(AttributeItem::String));
        QCOMPARE(name.value("value"), QVariant("Lead"));
        // Only the presence of the keys is checked, since their values may be invalid for an
        // attribute without limits or a pending request.
        for (const char *szSubItem :
             {"requestedValue", "failedRequestValue", "lengthMax", "valueMax", "valueMin", "valueStep"})
            QVERIFY2(name.contains(szSubItem), qPrintable(szSubItem));
        const QVariantMap id = row.value("id").toMap();
        QCOMPARE(id.value("attributeType"), QVariant("property"));
        QCOMPARE(id.value("value"), QVariant(szUuid));
        QCOMPARE(row.value("rxFamily").toMap().value("attributeType"), QVariant("status"));
        // The scenes role is a plain list of scene uuids, unlike the other attributes, which are
        // sub-item maps.
        QCOMPARE(row.value("scenes").toList(), QVariantList());
        // Defaults; the first channel takes slot 1, the next one slot 2.
        QCOMPARE(row.value("slotIndex").toMap().value("value"), QVariant(1u));
        QCOMPARE(row.value("settingsLock").toMap().value("value"), QVariant(true));
        QCOMPARE(row.value("frequency").toMap().value("value"), QVariant(0.0));
        // An empty map is a valid request: the channel is made from defaults alone.
        const QString szSecond = Store().AddChannel({});
        QCOMPARE(RoleValue(Store().GetChannelInventoryModel(), szSecond, "slotIndex"), QVariant(2u));

        // An update writes the whole new sub-item map; a checked-out live object follows.
        auto *pLive = qobject_cast<DeviceLiveData *>(Store().GetChannelLiveDataVault()->CheckOut(szUuid));
        // The cast gives null if the vault hands out no object of this type, and the following
        // lines read through the pointer.
        QVERIFY(pLive);
        QCOMPARE(pLive->value("name").toMap().value("value"), QVariant("Lead"));
        Store().ChannelConfigSetRequest(szUuid, "name", "Bass");
        QCOMPARE(RowOf(Store().GetChannelInventoryModel(), szUuid).value("name").toMap(),
                 Channels().GetItemSubMap(szUuid, "name"));
        // Read before CheckIn, while the object is still checked out. It is the same object as
        // before the change, so the new name reached it without a second CheckOut.
        QCOMPARE(pLive->value("name").toMap().value("value"), QVariant("Bass"));
        // Gives back the CheckOut above; the pointer is not used after this.
        Store().GetChannelLiveDataVault()->CheckIn(szUuid);

        // One attribute of every channel: every row.
        Store().ChannelConfigSetRequestAll("group", 4);
        QCOMPARE(RoleValue(Store().GetChannelInventoryModel(), szUuid, "group"), QVariant(4u));
        QCOMPARE(RoleValue(Store().GetChannelInventoryModel(), szSecond, "group"), QVariant(4u));
        // A number matches across numeric types, so 4.0, as a script sends it, finds the stored
        // unsigned 4. The text "4" on the next line finds nothing, so callers must not pass
        // numbers as strings.
        QCOMPARE(Store().FindChannels("group", 4.0), Channels().GetItemIds());
        QCOMPARE(Store().FindChannels("group", "4"), QStringList());

        // A key the schema lacks is refused by the inventory; the channel comes anyway.
        MessageCatcher catcher;
        const QString szThird = Store().AddChannel({{"colour", "red"}});
        QVERIFY(!szThird.isEmpty());
        // The message has to contain both fragments, so a complaint about some other key would not
        // pass.
        QVERIFY(catcher.Contains({"Inventory ID not found", "colour"}));

        Store().RemoveChannel(szSecond);
        QCOMPARE(Store().GetChannelInventoryModel()->indexOf("modelUuid", szSecond), -1);
        Store().ClearChannels();
        QCOMPARE(Store().GetChannelInventoryModel()->count(), 0);
    }

    void aGivenIdNeverRenamesTheChannel()
    {
        const QString szUuid = Store().AddChannel({{"id", "forged"}, {"name", "Lead"}});
        // The given "id" is dropped in favour of the new uuid. The inventory key, the id item and
        // the row must agree, since look-ups use them interchangeably.
        QCOMPARE(Channels().GetItemValue(szUuid, "id"), QVariant(szUuid));
        QCOMPARE(RoleValue(Store().GetChannelInventoryModel(), szUuid, "id"), QVariant(szUuid));
    }

    void sceneOrder()
    {
        QMap<QString, QString> s = FourScenes();
        QCOMPARE(SceneOrder(), QStringLiteral("ABCD"));

        // A goes from 0 to 2, so B and C, which stood at 1 and 2, each step down by one: ABCD
        // becomes BCAD. The given index is the place the scene ends up at, counted without a gap
        // for its old place.
        Store().MoveScene(s["A"], 2);
        QCOMPARE(SceneOrder(), QStringLiteral("BCAD"));
        Store().MoveScene(s["A"], 0);
        QCOMPARE(SceneOrder(), QStringLiteral("ABCD"));
        // The other direction: D goes from 3 to 1, and B and C step up from 1 and 2 to 2 and 3.
        Store().MoveScene(s["D"], 1);
        QCOMPARE(SceneOrder(), QStringLiteral("ADBC"));
        // From ADBC this restores ABCD; moving A to the last place then shifts the other three and
        // gives BCDA.
        Store().MoveScene(s["D"], 3);
        Store().MoveScene(s["A"], 3);
        QCOMPARE(SceneOrder(), QStringLiteral("BCDA"));
        Store().MoveScene(s["A"], 0);

        // Past the last scene: nothing, silently.
        {
            MessageCatcher catcher;
            // With four scenes the valid indices are 0 to 3, so 4 is the first one refused. No
            // message may appear, unlike for the malformed values further down.
            Store().SceneConfigSetRequest(s["D"], "sceneIndex", 4);
            QCOMPARE(SceneOrder(), QStringLiteral("ABCD"));
            QCOMPARE(catcher.Count(), 0);
        }
        // A run outside the scenes.
        {
            MessageCatcher catcher;
            // Index 4 already lies behind the last scene. The call must warn once and leave the
            // order whole, not shift part of a run.
            Store().ShiftScenes(4, ChannelStore::TowardsFirst, 1);
            QCOMPARE(catcher.Count({"Invalid scene index requested", "5"}), 1);
            QCOMPARE(SceneOrder(), QStringLiteral("ABCD"));
        }
        // As the views send it: a script number.
        Store().SceneConfigSetRequest(s["C"], "sceneIndex", 0.0);
        // The double 0.0 counts as index 0: C goes from 2 to the front, and A and B step up.
        QCOMPARE(SceneOrder(), QStringLiteral("CABD"));
        Store().SceneConfigSetRequest(s["C"], "sceneIndex", 2);
        QCOMPARE(SceneOrder(), QStringLiteral("ABCD"));
        {
            MessageCatcher catcher;
            // An invalid value, a negative number and a text are each refused with one message,
            // hence the count of three. A conversion that turned them into 0 would move C to the
            // front, which the order check would show.
            Store().SceneConfigSetRequest(s["C"], "sceneIndex", QVariant());
            Store().SceneConfigSetRequest(s["C"], "sceneIndex", -1);
            Store().SceneConfigSetRequest(s["C"], "sceneIndex", "first");
            QCOMPARE(catcher.Count({"Invalid scene index requested"}), 3);
            QCOMPARE(SceneOrder(), QStringLiteral("ABCD"));
        }
        // Another item is set as it is.
        Store().SceneConfigSetRequest(s["C"], "color", "#ff0000");
        QCOMPARE(RoleValue(Store().GetSceneInventoryModel(), s["C"], "color"), QVariant("#ff0000"));

        // Removing from the middle closes the gap: C and D go from 2 and 3 to 1 and 2. SceneOrder
        // would answer "gap" if they stayed.
        Store().RemoveScene(s["B"]);
        QCOMPARE(SceneOrder(), QStringLiteral("ACD"));
        // Removing the last renumbers nothing; a new scene goes last.
        Store().RemoveScene(s["D"]);
        QCOMPARE(SceneOrder(), QStringLiteral("AC"));
        // Two scenes are left at 0 and 1, so E gets index 2. An index taken from a running count
        // of scenes ever added would leave a gap here.
        Store().AddScene({{"name", "E"}});
        QCOMPARE(SceneOrder(), QStringLiteral("ACE"));
    }

    void aSceneUuidThatNamesNoSceneChangesNothing()
    {
        QMap<QString, QString> s = FourScenes();
        // The order differs from that of creation, so a call that wrongly renumbered the scenes in
        // creation order could not pass unnoticed.
        Store().MoveScene(s["B"], 3);
        QCOMPARE(SceneOrder(), QStringLiteral("ACDB"));
        // Created after the scenes and the move, so it counts only what the refused calls below
        // announce. An unwanted signal would mark the session as changed although nothing was.
        QSignalSpy changes(&Store(), &Store::hydratableDataChanged);
        MessageCatcher catcher;
        Store().RemoveScene("no-such-scene");
        Store().MoveScene("no-such-scene", 2);
        Store().SceneConfigSetRequest("no-such-scene", "sceneIndex", 1);
        // One message for each of the three calls, every one naming the uuid that was asked for.
        QCOMPARE(catcher.Count({"Unknown scene requested", "no-such-scene"}), 3);
        QCOMPARE(SceneOrder(), QStringLiteral("ACDB"));
        QCOMPARE(Scenes().Size(), 4);
        QCOMPARE(changes.count(), 0);
    }

    void membershipIsMirrored()
    {
        QMap<QString, QString> s = FourScenes();
        const QString a = Store().AddChannel({{"name", "a"}});
        const QString b = Store().AddChannel({{"name", "b"}});
        QSListModel *pChannels = Store().GetChannelInventoryModel();
        QSListModel *pScenes = Store().GetSceneInventoryModel();

        // Given as b before a, the reverse of their creation, so the next check shows that a scene
        // keeps its members in the order they were added.
        Store().AddChannelsToScene({b, a}, s["A"]);
        Store().AddChannelsToScene({a}, s["B"]);
        QCOMPARE(MemberIds(RowOf(pScenes, s["A"]).value("channels")), (QStringList{b, a}));
        // The channel lists its scenes in the order it joined them; the look-up goes by uuid.
        QCOMPARE(RowOf(pChannels, a).value("scenes").toStringList(), (QStringList{s["A"], s["B"]}));
        // The scene lists are compared sorted, because this look-up orders by uuid and uuids
        // differ from run to run.
        QCOMPARE(Scenes().FindScenes(a), Sorted({s["A"], s["B"]}));

        // A member added twice: nothing changes, nothing is announced.
        {
            // Two signals are watched: the one for the membership itself and the one that tells of
            // data to be saved. A repeated member may raise neither.
            QSignalSpy added(&Scenes(), &SceneInventory::sceneChannelAdded);
            QSignalSpy changes(&Store(), &Store::hydratableDataChanged);
            Store().AddChannelsToScene({a}, s["A"]);
            QCOMPARE(added.count(), 0);
            QCOMPARE(changes.count(), 0);
        }

        // A removed channel leaves every scene.
        Store().RemoveChannel(a);
        // Scene A keeps b, and scene B, whose only member was a, becomes empty but stays a scene.
        // The model rows and the inventory are checked separately, as both must lose the channel.
        QCOMPARE(MemberIds(RowOf(pScenes, s["A"]).value("channels")), QStringList{b});
        QCOMPARE(MemberIds(RowOf(pScenes, s["B"]).value("channels")), QStringList());
        QCOMPARE(Scenes().FindChannels(s["B"]), QStringList());

        // An empty list: every channel, every member.
        const QString c = Store().AddChannel({{"name", "c"}});
        // The empty list stands for all channels, so a caller with an empty selection must not
        // make this call expecting nothing to happen. Channels b and c exist at this point, hence
        // the size of 2.
        Store().AddChannelsToScene({}, s["C"]);
        QCOMPARE(Scenes().FindChannels(s["C"]).size(), 2);
        QCOMPARE(RowOf(pChannels, c).value("scenes").toStringList(), QStringList{s["C"]});
        // In the same way an empty list here takes out every member, and each channel's own list
        // of scenes follows.
        Store().RemoveChannelsFromScene({}, s["C"]);
        QCOMPARE(Scenes().FindChannels(s["C"]), QStringList());
        QCOMPARE(RowOf(pChannels, c).value("scenes").toStringList(), QStringList());

        // A removed scene leaves every member channel.
        Store().AddChannelsToScene({b, c}, s["D"]);
        Store().RemoveScene(s["A"]);
        // Channel b was in A and D, so only the entry of the removed scene may go.
        QCOMPARE(RowOf(pChannels, b).value("scenes").toStringList(), QStringList{s["D"]});
        Store().ClearScenes();
        // Clearing the scenes must also clean the channels' lists, or they would name scenes that
        // no longer exist. The all-channels row stays.
        QCOMPARE(RowOf(pChannels, b).value("scenes").toStringList(), QStringList());
        QCOMPARE(ModelUuids(pScenes), QStringList{"allChannels"});
    }

    void persistence()
    {
        QMap<QString, QString> s = FourScenes();
        const QString a = Store().AddChannel({{"name", "a"}, {"rxId", "X"}, {"frequency", 606.5}});
        const QString b = Store().AddChannel({{"name", "b"}});
        Store().AddChannelsToScene({a, b}, s["B"]);
        Store().AddChannelsToScene({a}, s["D"]);
        // A live association is set on purpose, so that the checks below prove that it is left out
        // and not merely empty.
        Channels().SetValues(a, {{Channel::s_szRxFamily, "rezizeReceiver"}, {Channel::s_szRxUnitDeviceUuidKey, "r1"}});
        Store().RequestSetConfig(StoreItem::szHideReceiverPanel, true);
        Store().RequestSetConfig(StoreItem::szSelectedScene, s["B"]);
        const QString szSorter = Store().GetSorterInventory()->GetItemIds().first();
        Store().SorterConfigSetRequest(szSorter, "roleName", "name");

        const QVariantMap saved = Store().Dehydrate().toMap();
        // A QVariantMap lists its keys sorted, so the expected names must be alphabetical.
        QCOMPARE(saved.keys(), (QStringList{"channelInventory", "channelStore", "sceneInventory", "sorterInventory"}));
        const QVariantMap settings = saved.value("channelStore").toMap();
        // The selected scene was changed above, yet its key is absent here.
        QCOMPARE(settings.keys(),
                 (QStringList{"hideReceiverPanel", "id", "nameMaximumLength", "storeId", "storeVersion"}));
        const QVariantMap item = saved.value("channelInventory").toMap().value(a).toMap();
        // These five are left out of a saved channel. The scenes can be rebuilt from the member
        // lists saved with each scene, and the association belongs to devices that may not be
        // there in the next session.
        for (const char *szKey : {"scenes", "rxFamily", "rxUuid", "txFamily", "txUuid"})
            QVERIFY2(!item.contains(szKey), qPrintable(szKey));
        QCOMPARE(item.value("name").toMap().value("value"), QVariant("a"));
        // The member list is stored on the side of the scene, in its order, which makes it the one
        // saved source of membership.
        QCOMPARE(MemberIds(saved.value("sceneInventory").toMap().value(s["B"]).toMap().value("channels")),
                 (QStringList{a, b}));

        // Through the JSON of a session file, into a store of its own.
        const QVariant json = QJsonDocument(QJsonObject::fromVariantMap(saved)).object().toVariantMap();
        // A second store, so nothing left in the first can stand in for a value that the saved
        // data lacks.
        ChannelStore loaded;
        QVERIFY(loaded.Rehydrate(json));
        QCOMPARE(loaded.GetChannelInventory()->GetItemIds(), Channels().GetItemIds());
        QCOMPARE(loaded.GetChannelInventory()->GetItemValue(a, "frequency"), QVariant(606.5));
        // Rebuilt from the scenes' member lists, in an order that need not be the one in which the
        // channel joined, hence the sorting on both sides.
        QCOMPARE(Sorted(RowOf(loaded.GetChannelInventoryModel(), a).value("scenes").toStringList()),
                 Sorted({s["B"], s["D"]}));
        QCOMPARE(RowOf(loaded.GetChannelInventoryModel(), b).value("scenes").toStringList(), QStringList{s["B"]});
        QVERIFY(!loaded.GetChannelInventory()->GetItemValue(a, Channel::s_szRxUnitDeviceUuidKey).isValid());
        QCOMPARE(RoleValue(loaded.GetSceneInventoryModel(), s["D"], "sceneIndex"), QVariant(3u));
        QCOMPARE(loaded.GetAttributeModel()->value(StoreItem::szHideReceiverPanel).toMap().value("value"),
                 QVariant(true));
        // The scene shown is never saved: every session starts on all channels.
        QCOMPARE(loaded.GetAttributeModel()->value(StoreItem::szSelectedScene).toMap().value("value"),
                 QVariant("allChannels"));
        QCOMPARE(loaded.GetSorterInventory()->GetItemValue(szSorter, "roleName"), QVariant("name"));
        QCOMPARE(loaded.GetSorterInventory()->Size(), 3);
        QCOMPARE(ModelUuids(loaded.GetSceneInventoryModel()).first(), QStringLiteral("allChannels"));
        // The four scenes and the all-channels row, which comes first.
        QCOMPARE(loaded.GetSceneInventoryModel()->count(), 5);
        // Saving what was loaded gives the same data again, although the two stores differ in
        // association and selected scene, because neither is saved.
        QCOMPARE(loaded.Dehydrate(), Store().Dehydrate());

        // A new session empties everything but the all-channels row.
        QVERIFY(loaded.Rehydrate(QVariantMap()));
        QCOMPARE(loaded.GetChannelInventoryModel()->count(), 0);
        QCOMPARE(ModelUuids(loaded.GetSceneInventoryModel()), QStringList{"allChannels"});
    }

    void loadingDamagedOrPartialEntries()
    {
        // Taken from a real store so that the entry carries a matching storeVersion, which is
        // altered further down.
        const QVariantMap settings = Store().Dehydrate().toMap().value("channelStore").toMap();
        const QString szSorter = Store().GetSorterInventory()->GetItemIds().first();
        // A saved inventory of a single sorter under its own uuid, used to see that a short list
        // is filled up.
        const QVariantMap oneSorter{{szSorter, Store().GetSorterInventory()->Dehydrate().toMap().value(szSorter)}};

        // Settings only: inventories empty, sorters completed to three.
        QVERIFY(Store().Rehydrate(QVariantMap{{"channelStore", settings}}));
        QCOMPARE(Store().GetSorterInventory()->Size(), 3);
        QVERIFY(Store().Rehydrate(QVariantMap{{"channelStore", settings}, {"sorterInventory", oneSorter}}));
        QCOMPARE(Store().GetSorterInventory()->Size(), 3);
        // The saved sorter keeps its uuid and two more join it; it is not replaced by three new
        // defaults.
        QVERIFY(Store().GetSorterInventory()->Contains(szSorter));

        // Four sorters stay four, with the warning.
        QVariantMap four;
        // Four keys share one saved value, which is enough to exceed the count of three.
        for (const char *szUuid : {"s1", "s2", "s3", "s4"})
            four.insert(szUuid, oneSorter.value(szSorter));
        {
            MessageCatcher catcher;
            // Loading succeeds although the data has no channelStore entry, and surplus sorters
            // are kept with a warning instead of being cut.
            QVERIFY(Store().Rehydrate(QVariantMap{{"sorterInventory", four}}));
            QCOMPARE(Store().GetSorterInventory()->Size(), 4);
            QCOMPARE(Store().GetSorterInventoryModel()->count(), 4);
            QVERIFY(catcher.Contains({"Invalid sorter count", " 4 ", " of ", " 3 ", " detected."}));
        }

        // Another version: false, empty inventories, no sorters.
        QVariantMap version2 = settings;
        QVariantMap version = version2.value("storeVersion").toMap();
        // The value returned by toMap is a copy, so the changed version map has to be put back
        // into the settings in the next step.
        version.insert("value", 2);
        version2.insert("storeVersion", version);
        Store().AddChannel({{"name", "kept?"}});
        MessageCatcher catcher;
        QVERIFY(!Store().Rehydrate(QVariantMap{{"channelStore", version2}, {"sorterInventory", four}}));
        QVERIFY(catcher.Has("Store version mismatch"));
        // A refused load does not keep the former session: the channel added just before is gone.
        // The sorters are neither read from the data nor completed to three, so a caller that gets
        // false has an empty store.
        QCOMPARE(Channels().Size(), 0);
        QCOMPARE(Store().GetSorterInventory()->Size(), 0);
        QCOMPARE(ModelUuids(Store().GetSceneInventoryModel()), QStringList{"allChannels"});
    }

    void anEmptyInventoryExportsTheHeaderRow()
    {
        REQUIRE_OPENPYXL();
        const QString szPath = File("empty.xlsx");
        // The empty list of names stands for the channel inventory, the same sheet that the round
        // trip asks for by name.
        Store().ExportInventoryToExcel(szPath, {});
        const QJsonObject sheets = SheetsOf(szPath);
        QCOMPARE(sheets.keys(), QStringList{"channelInventory"});
        const QJsonArray rows = sheets.value("channelInventory").toArray();
        // The header has to be written even without channels, and nothing beneath it.
        QCOMPARE(rows.size(), 1);
        QStringList header;
        for (const QJsonValue &cell : rows.first().toArray())
            header.append(cell.toString());
        QCOMPARE(header, s_SortedColumns);
    }

    void exportAndImportRoundTrip()
    {
        QMap<QString, QString> s = FourScenes();
        // Several values differ from the defaults, such as settingsLock, which starts as true. An
        // import that dropped a column and fell back to its default would therefore be noticed.
        const QString a = Store().AddChannel({{"name", "Lead"},
                                              {"rxId", "R1"},
                                              {"rxChannelNumber", "2"},
                                              {"txId", "1234"},
                                              {"group", 3},
                                              {"frequency", 606.125},
                                              {"settingsLock", false},
                                              {"uiTabIndex", 1},
                                              {"rxPanelVisible", false}});
        const QString b = Store().AddChannel({{"name", "Bass"}});
        Store().AddChannelsToScene({a, b}, s["A"]);
        // A live association is written out but never read back.
        Channels().SetValues(a, {{Channel::s_szTxFamily, "zeltTransmitter"}, {Channel::s_szTxDeviceUuidKey, "1234"}});

        const QString szPath = File("round.xlsx");
        Store().ExportInventoryToExcel(szPath, {"channelInventory"});
        // Read with the program's own function, which returns one map per data row, keyed by the
        // column names in the header.
        const QList<QVariantMap> written = Utils::ImportExcelFileSheet(szPath, "channelInventory");
        QCOMPARE(written.size(), 2);
        const auto lead = std::find_if(written.cbegin(), written.cend(),
                                       [](const QVariantMap &row) { return row.value("name") == "Lead"; });
        // Stops the test before the iterator is read when no row carries the name.
        QVERIFY(lead != written.cend());
        QCOMPARE(lead->value("txUuid"), QVariant("1234"));
        QCOMPARE(lead->value("txFamily"), QVariant("zeltTransmitter"));

        // Must be taken before the import, which replaces both channels.
        QList<QVariantMap> before = Channels().GetInventoryValues(false);
        Store().ImportInventoryFromExcel(szPath, {});
        QCOMPARE(Channels().Size(), 2);
        QVERIFY(!Channels().Contains(a));
        QVERIFY(!Channels().Contains(b));
        // The same values under new uuids, without scenes or associations.
        for (QVariantMap &row : before) {
            // An invalid value is set instead of removing the key, because an unassociated channel
            // still lists the key and the maps are compared whole. In this test only the tx pair
            // held a value.
            row.insert("txFamily", QVariant());
            row.insert("txUuid", QVariant());
        }
        QList<QVariantMap> after = Channels().GetInventoryValues(false);
        const auto byName = [](const QVariantMap &l, const QVariantMap &r) {
            return l.value("name").toString() < r.value("name").toString();
        };
        // The channels come back under new uuids, so their order may change. Sorting both lists by
        // name, which is unique here, pairs each channel with its former self.
        std::sort(before.begin(), before.end(), byName);
        std::sort(after.begin(), after.end(), byName);
        QCOMPARE(after, before);
        // The scene itself survives the import but loses its members, since the channels it listed
        // were removed.
        QCOMPARE(Scenes().FindChannels(s["A"]), QStringList());
        for (const QString &szUuid : Channels().GetItemIds()) {
            QCOMPARE(RowOf(Store().GetChannelInventoryModel(), szUuid).value("scenes").toList(), QVariantList());
            QVERIFY(!Channels().GetItemValue(szUuid, "txUuid").isValid());
        }
    }

    void importingAWorkbookWrittenByOpenpyxl()
    {
        REQUIRE_OPENPYXL();
        const QString szPath = File("outside.xlsx");
        // The columns stand in another order than in an export and some are missing, so they must
        // be matched by header name. The sheet ends with an empty row, and the size of 2 below
        // shows that it makes no channel.
        const QJsonArray rows{
            QJsonArray{"name", "rxId", "rxChannelNumber", "txId", "group", "frequency", "settingsLock", "slotIndex",
                       "rxUuid", "txFamily", "id", "notes"},
            QJsonArray{"Lead vocal", "AD4Q-1", 3, "TX-7", 2, 606.125, false, 12, "stale-uuid", "zeltTransmitter",
                       "forged-id", "spare"},
            QJsonArray{"Choir", "AD4Q-1", 4, QJsonValue(), 0, 470.5, true, 13, QJsonValue(), QJsonValue(), QJsonValue(),
                       QJsonValue()},
            QJsonArray{},
        };
        // The wanted sheet comes second, so it has to be found by its name and not by its
        // position.
        QVERIFY(TestSupport::WriteWorkbook(szPath, QJsonArray{QJsonArray{"Other", QJsonArray{QJsonArray{"x"}}},
                                                              QJsonArray{"channelInventory", rows}}));
        Store().AddChannel({{"name", "replaced"}});
        MessageCatcher catcher;
        // An inventory name that this store does not handle may stand in the list as long as its
        // own is there too.
        Store().ImportInventoryFromExcel(szPath, {"frequencyInventory", "channelInventory"});

        QCOMPARE(Channels().Size(), 2);
        // value(0) gives an empty string when nothing was found, which the check below reports,
        // where first() would need an entry.
        const QString lead = Store().FindChannels("name", "Lead vocal").value(0);
        const QString choir = Store().FindChannels("name", "Choir").value(0);
        QVERIFY(!lead.isEmpty() && !choir.isEmpty());
        QCOMPARE(Channels().GetItemValue(lead, "rxId"), QVariant("AD4Q-1"));
        // The cell holds the number 3, but the attribute is text, so the import converts it to
        // "3". Likewise the group and the slot index arrive as unsigned numbers.
        QCOMPARE(Channels().GetItemValue(lead, "rxChannelNumber"), QVariant("3"));
        QCOMPARE(Channels().GetItemValue(lead, "txId"), QVariant("TX-7"));
        QCOMPARE(Channels().GetItemValue(lead, "group"), QVariant(2u));
        QCOMPARE(Channels().GetItemValue(lead, "frequency"), QVariant(606.125));
        QCOMPARE(Channels().GetItemValue(lead, "settingsLock"), QVariant(false));
        QCOMPARE(Channels().GetItemValue(lead, "slotIndex"), QVariant(12u));
        // An empty cell in a text column ends up as an empty string, not as an invalid value.
        QCOMPARE(Channels().GetItemValue(choir, "txId"), QVariant(""));
        // No association, uuid or unknown column is taken from the sheet.
        QCOMPARE(Channels().GetItemValue(lead, "id"), QVariant(lead));
        QVERIFY(!Channels().GetItemValue(lead, "rxUuid").isValid());
        QVERIFY(!Channels().GetItemValue(lead, "txFamily").isValid());
        QVERIFY(catcher.Contains({"Inventory ID not found", "notes"}));
        // Known columns that must not be imported are passed over in silence; only the unknown
        // "notes" earns a message.
        QVERIFY(!catcher.Has("rxUuid"));
    }

    void aFailedImportLeavesTheChannels()
    {
        REQUIRE_OPENPYXL();
        const QString szKept = Store().AddChannel({{"name", "kept"}});
        const QString szNoSheet = File("nosheet.xlsx");
        const QString szNoA1 = File("noa1.xlsx");
        QVERIFY(TestSupport::WriteWorkbook(
            szNoSheet, QJsonArray{QJsonArray{"frequencyInventory", QJsonArray{QJsonArray{"frequency"}}}}));
        // The sheet has the right name and holds data from column B on, but A1 is empty, and that
        // alone makes the import refuse it.
        QVERIFY(TestSupport::WriteWorkbook(
            szNoA1, QJsonArray{QJsonArray{"channelInventory", QJsonArray{QJsonArray{QJsonValue(), "name"},
                                                                         QJsonArray{QJsonValue(), "x"}}}}));
        const QList<QPair<QString, QString>> cases{{File("missing.xlsx"), "File not exist"},
                                                   {szNoSheet, "Excel file sheet not exist"},
                                                   {szNoA1, "No data in cell A1"}};
        // The catcher is created anew in every round, so the message of one case cannot satisfy
        // the next.
        for (const auto &test : cases) {
            MessageCatcher catcher;
            Store().ImportInventoryFromExcel(test.first, {});
            QVERIFY2(catcher.Has(test.second), qPrintable(test.second));
            // The same uuid must still be there. A channel that was removed and added again would
            // have a new one, so this shows that the file is checked before anything is cleared.
            QCOMPARE(Channels().GetItemIds(), QStringList{szKept});
            QCOMPARE(Store().GetChannelInventoryModel()->count(), 1);
        }

        // Another inventory asked for: nothing at all.
        Store().ImportInventoryFromExcel(File("missing.xlsx"), {"frequencyInventory"});
        Store().ExportInventoryToExcel(File("none.xlsx"), {"frequencyInventory"});
        // The export creates no file when the channel inventory is not among the names asked for.
        QVERIFY(!QFileInfo::exists(File("none.xlsx")));

        // A sheet with its header alone is read: it holds no channel.
        const QString szHeaderOnly = File("header.xlsx");
        QVERIFY(TestSupport::WriteWorkbook(szHeaderOnly,
                                           QJsonArray{QJsonArray{"channelInventory", QJsonArray{QJsonArray{"name"}}}}));
        // This counts as a successful import of zero channels, so the kept channel is removed, in
        // contrast to the three failures above.
        Store().ImportInventoryFromExcel(szHeaderOnly, {});
        QCOMPARE(Channels().Size(), 0);
    }
};

// Supplies main and runs the private slots in the order of their declaration. The moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestChannelStore)
#include "tst_channel_store.moc"
