/*
 * Drives a whole application store through its session life: a new session, edits, a save to a
 * file, another new session and a load, and compares what the stores hold before and after.
 * Snapshot turns the rows, items and settings of four stores into one nested map, and
 * FirstDifference walks two such maps to name the place where they part. The tests keep raw
 * pointers to the stores, which belong to the application store and live as long as it does.
 * Session files go below m_dataHome, so initTestCase has to run before a test that saves.
 */
#include "DeviceStoreStandIns.h"
#include "StoreTestSupport.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/VariantIdentity.h"

#include "stores/ChannelStore.h"
#include "stores/DeviceLookup.h"
#include "stores/FrequencyStore.h"
#include "stores/GroupStore.h"
#include "stores/NoteStore.h"
#include "stores/ReceiverStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace Orvo;
using TestSupport::Identical;
using TestSupport::MessageCatcher;
using Kind = SessionStoreCreators::Kind;

namespace {

// Everything a session shows: every row of every model of the session stores by uuid, every
// item of their inventories with its status items and every store setting. A channel lists its
// scenes in the order it joined them, which a load gives as the order of the scenes' uuids: with
// fSceneOrderFree, that order is left out.
QVariantMap Snapshot(const AppStore &app, bool fSceneOrderFree = false)
{
    auto *pChannels = qobject_cast<ChannelStore *>(app.GetChannelStore());
    auto *pFrequencies = qobject_cast<FrequencyStore *>(app.GetFrequencyStore());
    auto *pGroups = qobject_cast<GroupStore *>(app.GetGroupStore());
    auto *pNotes = qobject_cast<NoteStore *>(app.GetNoteStore());
    // Takes its map by value, so sorting the scenes changes the copy and not what the model or
    // inventory returned.
    const auto withoutSceneOrder = [fSceneOrderFree](QVariantMap map) {
        const auto scenes = map.find("scenes");
        // Rows and items without a "scenes" entry, and calls that want the strict order, leave
        // with the map untouched.
        if (!fSceneOrderFree || scenes == map.end())
            return map;
        // The list comes in two shapes. A string list holds the scene ids themselves and can be
        // sorted as it is.
        if (scenes->typeId() == QMetaType::QStringList) {
            QStringList ids = scenes->toStringList();
            ids.sort();
            *scenes = ids;
        } else {
            // In the other shape each element is a map whose uuid sits at id, then value, so the
            // sort has to reach two levels down. An element without that path sorts as empty text.
            QVariantList elements = scenes->toList();
            std::sort(elements.begin(), elements.end(), [](const QVariant &a, const QVariant &b) {
                return a.toMap().value("id").toMap().value("value").toString()
                       < b.toMap().value("id").toMap().value("value").toString();
            });
            *scenes = elements;
        }
        return map;
    };
    // Keyed by uuid and not by row number, so two models with the same rows in another order give
    // equal maps. A row's position counts only where it is also a value of the row.
    const auto rows = [&](const QSListModel *pModel) {
        QVariantMap byUuid;
        for (int row = 0; row < pModel->count(); ++row)
            byUuid.insert(pModel->get(row).value("modelUuid").toString(), withoutSceneOrder(pModel->get(row)));
        return QVariant(byUuid);
    };
    // The same for an inventory: the ids become the keys of a sorted map, so the order in which
    // GetItemIds lists them has no part in the comparison.
    const auto items = [&](const Inventory *pInventory) {
        QVariantMap byId;
        for (const QString &szId : pInventory->GetItemIds())
            byId.insert(szId, withoutSceneOrder(pInventory->GetItemMap(szId)));
        return QVariant(byId);
    };
    QVariantMap settings;
    // The casts to the common base give the braced list a single element type; without them the
    // loop would not compile.
    for (const Store *pStore : {static_cast<const Store *>(pChannels), static_cast<const Store *>(pFrequencies),
                                static_cast<const Store *>(pGroups), static_cast<const Store *>(pNotes)}) {
        // Copied key by key into a plain map, so that values are compared and not the model
        // object.
        QVariantMap model;
        for (const QString &szKey : pStore->GetAttributeModel()->keys())
            model.insert(szKey, pStore->GetAttributeModel()->value(szKey));
        // Keeps the attribute tree beside the model that mirrors it. A load that wrote the tree
        // but left the model at its old values would show up as a difference below "model".
        settings.insert(pStore->GetId(),
                        QVariantMap{{"tree", pStore->GetStoreAttributes()->GetMap()}, {"model", model}});
    }
    // Notes are covered by their model rows alone; the other stores appear both as rows and as
    // inventory items.
    return {
        {"channelRows", rows(pChannels->GetChannelInventoryModel())},
        {"sceneRows", rows(pChannels->GetSceneInventoryModel())},
        {"sorterRows", rows(pChannels->GetSorterInventoryModel())},
        {"groupRows", rows(pGroups->GetGroupInventoryModel())},
        {"frequencyRows", rows(pFrequencies->GetFreqInventoryModel())},
        {"noteRows", rows(pNotes->GetTxNoteInventoryModel())},
        {"channels", items(pChannels->GetChannelInventory())},
        {"scenes", items(pChannels->GetSceneInventory())},
        {"sorters", items(pChannels->GetSorterInventory())},
        {"groups", items(pGroups->GetGroupInventory())},
        {"frequencies", items(pFrequencies->GetFrequencyInventory())},
        {"settings", settings},
    };
}

// The first difference of two snapshots, for the failure message.
QString FirstDifference(const QVariant &a, const QVariant &b, const QString &szPath = QString())
{
    // Only a pair of maps is walked into. Lists are compared whole further down, so a difference
    // inside a list is reported with both lists in full.
    if (a.typeId() == QMetaType::QVariantMap && b.typeId() == QMetaType::QVariantMap) {
        const QVariantMap mA = a.toMap();
        const QVariantMap mB = b.toMap();
        // The keys of a QVariantMap come sorted, so the lists differ only when the sets of keys
        // do. A channel absent on the right reads like "/channels: keys u1,u2 | u1".
        if (mA.keys() != mB.keys())
            return szPath + ": keys " + mA.keys().join(',') + " | " + mB.keys().join(',');
        for (auto it = mA.cbegin(); it != mA.cend(); ++it) {
            // Depth first and in key order, with the key added to the path, until the first text
            // that is not empty comes back. Empty text means equal throughout.
            const QString szDifference = FirstDifference(it.value(), mB.value(it.key()), szPath + "/" + it.key());
            if (!szDifference.isEmpty())
                return szDifference;
        }
        return QString();
    }
    // Reached by plain values, by lists and by a map set against something that is no map.
    if (Identical(a, b))
        return QString();
    QString szA;
    QString szB;
    // The temporary QDebug ends with the statement and has then flushed its text, so both strings
    // are complete when they are joined below.
    QDebug(&szA) << a;
    QDebug(&szB) << b;
    return szPath + ": " + szA + " | " + szB;
}

} // namespace

// The session stores of the program as the application store creates them: created in their
// places, wired without complaint, reset by a new session, saved and loaded with the session file.
class TestSessionStores : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase and kept until the test object goes, since the session files of the
    // tests lie in it.
    std::unique_ptr<TestSupport::TemporaryDataHome> m_dataHome;
    // The transmitter store's gateway controller scans the serial ports and the network.
    TestSupport::NoSerialPorts m_noPorts;

private Q_SLOTS:
    void initTestCase()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        m_dataHome = std::make_unique<TestSupport::TemporaryDataHome>();
    }

    void theStoresOfTheProgram()
    {
        // Created before the application store, so that it hears what is logged while the stores
        // are constructed and wired as well as during InitializeApplication.
        MessageCatcher catcher;
        TestSupport::AppStoreUnderTest app(SessionStoreCreators::ForThisBuild());
        app.InitializeApplication();
        QVERIFY2(!catcher.Has("Failed to connect the session stores"), qPrintable(catcher.Messages().join('\n')));
        QVERIFY(!catcher.Has("Session store with an unexpected id"));

        auto *pChannels = qobject_cast<ChannelStore *>(app.GetChannelStore());
        auto *pFrequencies = qobject_cast<FrequencyStore *>(app.GetFrequencyStore());
        auto *pGroups = qobject_cast<GroupStore *>(app.GetGroupStore());
        auto *pNotes = qobject_cast<NoteStore *>(app.GetNoteStore());
        auto *pReceivers = qobject_cast<ReceiverStore *>(app.GetReceiverStore());
        QVERIFY(pChannels && pFrequencies && pGroups && pNotes && pReceivers);
        // The parent is what deletes the stores, so none of these pointers may be used once app
        // has left its scope.
        QCOMPARE(pNotes->parent(), &app);
        QCOMPARE(pChannels->parent(), &app);

        // The new session of the start.
        QCOMPARE(pChannels->GetSorterInventory()->Size(), 3);
        // A new session is not empty everywhere: it starts with three sorters and 17 groups but no
        // frequency. The 17 has to hold after the load too, or groups would have been added twice.
        QCOMPARE(pGroups->GetGroupInventory()->Size(), 17);
        QCOMPARE(pFrequencies->GetFrequencyInventory()->Size(), 0);
        QVERIFY(!app.IsSessionOutOfDate());

        // Edits mark the session out of date; a save clears the mark.
        const QString szChannel = pChannels->AddChannel({{"name", "Lead"}, {"group", 3}});
        // Asked right after AddChannel, so that this edit alone accounts for the mark. After the
        // following edits it would prove nothing about a single one of them.
        QVERIFY(app.IsSessionOutOfDate());
        pChannels->AddScene({{"name", "Band"}});
        // The list of channels is empty, yet the scene gets the one channel there is, as
        // FindChannels confirms after the load.
        pChannels->AddChannelsToScene({}, pChannels->FindScene("name", "Band"));
        pFrequencies->AddFrequency({{"frequency", 606.5}});
        pGroups->GroupConfigSetRequest("3", "name", "Horns");
        pNotes->NoteConfigSetRequest("transmiterNoteInventory", "TX-1", "text", "spare pack");
        // Differs from the 100 that a new session sets, so 100 after NewSession and 50 after
        // LoadSession tell the reset and the restore apart.
        pReceivers->RequestSetConfig("em373xMeteringRate", 50);

        const QString szPath = m_dataHome->Path() + QStringLiteral("/show.svs");
        QVERIFY(app.SaveSession(szPath));
        QVERIFY(!app.IsSessionOutOfDate());
        // A file that does not parse gives an empty object, which then fails the key comparisons
        // below.
        const QJsonObject file = QJsonDocument::fromJson(TestSupport::ReadFile(szPath)).object();
        // QJsonObject lists its keys sorted, hence the alphabetical order expected here. A store's
        // entry holds one part per inventory and one under the store's own id for its settings.
        QCOMPARE(file.value("channelStore").toObject().keys(),
                 (QStringList{"channelInventory", "channelStore", "sceneInventory", "sorterInventory"}));
        QCOMPARE(file.value("frequencyStore").toObject().keys(), (QStringList{"frequencyInventory", "frequencyStore"}));
        QCOMPARE(file.value("groupStore").toObject().keys(), (QStringList{"groupInventory", "groupStore"}));
        QCOMPARE(file.value("NoteStore").toObject().keys(), (QStringList{"NoteStore", "transmiterNoteInventory"}));
        // Settings alone: the receiver store writes no devices into the session.
        QCOMPARE(file.value("receiverStore").toObject().keys(), QStringList{"receiverStore"});

        // A new session empties them, the file brings everything back.
        app.NewSession();
        QCOMPARE(pChannels->GetChannelInventory()->Size(), 0);
        // The group's name goes back to no value at all, which is not the same as an empty text.
        QCOMPARE(pGroups->GetGroupInventory()->GetItemValue("3", "name"), QVariant());
        QCOMPARE(pNotes->GetTxNoteInventoryModel()->count(), 0);
        QCOMPARE(pReceivers->GetStoreAttributes()->GetValue("em373xMeteringRate"), QVariant(100u));
        QVERIFY(app.LoadSession(szPath));
        // The channel returns under the uuid that AddChannel gave it. Scenes refer to channels by
        // that id, so a new one would break the association.
        QCOMPARE(pChannels->GetChannelInventory()->GetItemIds(), QStringList{szChannel});
        QCOMPARE(pChannels->GetChannelInventory()->GetItemValue(szChannel, "group"), QVariant(3u));
        const QString szScene = pChannels->FindScene("name", "Band");
        // The association is kept on both sides: the scene finds its channel here, and the
        // channel's row lists the scene below.
        QCOMPARE(pChannels->GetSceneInventory()->FindChannels(szScene), QStringList{szChannel});
        QSListModel *pModel = pChannels->GetChannelInventoryModel();
        QCOMPARE(pModel->get(pModel->indexOf("modelUuid", szChannel)).value("scenes").toStringList(),
                 QStringList{szScene});
        QVERIFY(pFrequencies->Contains(606.5));
        QCOMPARE(pGroups->GetGroupInventory()->GetItemValue("3", "name"), QVariant("Horns"));
        QCOMPARE(pGroups->GetGroupInventory()->Size(), 17);
        QSListModel *pNoteModel = pNotes->GetTxNoteInventoryModel();
        QCOMPARE(pNoteModel->get(pNoteModel->indexOf("modelUuid", "TX-1")).value("text").toMap().value("value"),
                 QVariant("spare pack"));
        QCOMPARE(pReceivers->GetStoreAttributes()->GetValue("em373xMeteringRate"), QVariant(50u));
        // Loading writes to the same stores as an edit does, but must not leave the mark behind.
        QVERIFY(!app.IsSessionOutOfDate());
        // Covers the whole test, the load of the file included.
        QVERIFY(!catcher.Has("Invalid"));
    }

    // A saved show comes back whole: loaded over itself, as when the file is opened again, and into
    // a new session of another application store, every row, item, setting and association is
    // the same as in the show that was saved, and each model is reset once instead of changing
    // row by row.
    void aShowLoadedOverItselfIsTheSame()
    {
        // The same creators serve both application stores of this test, so the two are made up
        // alike.
        SessionStoreCreators creators = SessionStoreCreators::ForThisBuild();
        TestSupport::SetDeviceStoreStandIns(creators);
        TestSupport::AppStoreUnderTest app(creators);
        app.NewSession();
        auto *pChannels = qobject_cast<ChannelStore *>(app.GetChannelStore());
        auto *pReceivers = qobject_cast<TestSupport::StandInReceiverStore *>(app.GetReceiverStore());
        auto *pTransmitters = qobject_cast<TestSupport::StandInTransmitterStore *>(app.GetTransmitterStore());
        QVERIFY(pChannels && pReceivers && pTransmitters);
        // The devices exist before the channels that name them. Channel 0 asks for RX-1 and TX-7
        // and has to hold the uuids of both further down.
        pReceivers->Add(QStringLiteral("rezizeReceiver"), "r1", "RX-1");
        pTransmitters->AddZelt("TX-7");

        // Texts of every kind, numbers of every kind, empty values, channels in several scenes.
        QStringList channels;
        // The different moduli mix the cases. Channel 7, for example, gets the name with umlaut,
        // quotes, line feed, tab and backslash, receiver RX-17, receiver channel "4", an empty
        // txId, group 7, frequency 470.9, no lock and tab 1.
        for (int i = 0; i < 40; ++i) {
            QVariantMap values{{"name", i % 7 == 0 ? QStringLiteral("S\u00e4nger \"%1\"\n\t\\/").arg(i)
                                                   : QStringLiteral("CH %1").arg(i)},
                               {"rxId", i % 5 == 0 ? "RX-1" : QStringLiteral("RX-%1").arg(i + 10)},
                               {"rxChannelNumber", QString::number(i % 4 + 1)},
                               {"txId", i % 6 == 0 ? "TX-7" : ""},
                               {"group", static_cast<unsigned int>(i % 17)},
                               {"frequency", i % 3 == 0 ? 470.0 + i : 470.025 + 0.125 * i},
                               {"settingsLock", i % 2 == 0},
                               {"uiTabIndex", static_cast<unsigned int>(i % 3)}};
            // Channels 0, 9, 18, 27 and 36 get an explicit slotIndex, 1000 to 1036; the others
            // keep what the store gives them.
            if (i % 9 == 0)
                values.insert("slotIndex", 1000u + static_cast<unsigned int>(i));
            channels.append(pChannels->AddChannel(values));
        }
        for (int s = 0; s < 4; ++s) {
            pChannels->AddScene({{"name", QStringLiteral("Scene %1").arg(s)}, {"color", "#20a0c0"}});
            const QString szScene = pChannels->FindScene("name", QStringLiteral("Scene %1").arg(s));
            QStringList members;
            // Scene s takes every (s + 2)th channel from s on: scene 0 has 0, 2, 4, scene 1 has 1,
            // 4, 7, scene 2 has 2, 6, 10. Channel 10 is thus in three scenes and channel 5 in
            // none.
            for (int i = s; i < channels.size(); i += s + 2)
                members.append(channels.at(i));
            pChannels->AddChannelsToScene(members, szScene);
        }
        // After the move the order of the scenes is no longer the order in which they were
        // created, so a load cannot get it right by accident.
        pChannels->MoveScene(pChannels->FindScene("name", "Scene 3"), 0);
        const QStringList sorters = pChannels->GetSorterInventory()->GetItemIds();
        pChannels->SorterConfigSetRequest(sorters.at(1), "roleName", "frequency");
        pChannels->SorterConfigSetRequest(sorters.at(1), "enabled", true);
        pChannels->RequestSetConfig("hideReceiverPanel", true);
        auto *pGroups = qobject_cast<GroupStore *>(app.GetGroupStore());
        pGroups->GroupConfigSetRequest("4", "name", "Horns");
        auto *pFrequencies = qobject_cast<FrequencyStore *>(app.GetFrequencyStore());
        // Steps of 0.125 are exact in binary, from 520 to 521.375, while the 470.025 of the
        // channels is not and has to survive the way through text.
        for (int f = 0; f < 12; ++f)
            pFrequencies->AddFrequency({{"frequency", 520.0 + 0.125 * f}});
        auto *pNotes = qobject_cast<NoteStore *>(app.GetNoteStore());
        for (int n = 0; n < 8; ++n)
            pNotes->NoteConfigSetRequest("transmiterNoteInventory", QStringLiteral("TX-%1").arg(n), "text",
                                         QStringLiteral("note %1").arg(n));
        // Without this check two snapshots with empty device links would also be equal, and the
        // comparison would say nothing about the links.
        QVERIFY(!pChannels->GetChannelInventory()->GetItemValue(channels.first(), "rxUuid").toString().isEmpty());
        QVERIFY(!pChannels->GetChannelInventory()->GetItemValue(channels.first(), "txUuid").toString().isEmpty());

        // A live object of a channel, as a delegate holds it across the reload.
        QObject *pLive = pChannels->GetChannelLiveDataVault()->CheckOut(channels.at(7));
        // Read before the load and compared with the same object afterwards. The object stays
        // checked out over two loads until the CheckIn below.
        const QVariant liveName = pLive->property("name");

        const QVariantMap show = Snapshot(app, true);
        const QString szPath = m_dataHome->Path() + QStringLiteral("/reload.svs");
        QVERIFY(app.SaveSession(szPath));

        // The spies start after the edits and the save, so their counts belong to the load alone.
        QSignalSpy resets(pChannels->GetChannelInventoryModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(pChannels->GetChannelInventoryModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(pChannels->GetChannelInventoryModel(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy counts(pChannels->GetChannelInventoryModel(), &QSListModel::countChanged);
        QVERIFY(app.LoadSession(szPath));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(removals.count(), 0);
        // 40 rows before and 40 after, so the count has not changed although the model was reset.
        QCOMPARE(counts.count(), 0);
        QVERIFY2(Identical(Snapshot(app, true), show), qPrintable(FirstDifference(Snapshot(app, true), show)));
        QVERIFY(Identical(pLive->property("name"), liveName));
        // Taken with the order of scenes included. From here on both sides of a comparison come
        // from a load, so the strict form can be asked for.
        const QVariantMap loaded = Snapshot(app);

        // Loaded again over the loaded show, and into a store of its own: the same in every respect.
        QVERIFY(app.LoadSession(szPath));
        QVERIFY2(Identical(Snapshot(app), loaded), qPrintable(FirstDifference(Snapshot(app), loaded)));
        pChannels->GetChannelLiveDataVault()->CheckIn(channels.at(7));

        // Lives beside the first application store, so what it shows can only come from the file
        // and from the devices added next.
        TestSupport::AppStoreUnderTest other(creators);
        other.NewSession();
        // The same devices under the same ids as in the first store, so that the channels' device
        // links can come out equal.
        qobject_cast<TestSupport::StandInReceiverStore *>(other.GetReceiverStore())
            ->Add(QStringLiteral("rezizeReceiver"), "r1", "RX-1");
        qobject_cast<TestSupport::StandInTransmitterStore *>(other.GetTransmitterStore())->AddZelt("TX-7");
        QVERIFY(other.LoadSession(szPath));
        QVERIFY2(Identical(Snapshot(other), loaded), qPrintable(FirstDifference(Snapshot(other), loaded)));

        // A new session empties the models with one reset each, the built-in scene row kept. The
        // channels go with their scenes: no channel announces the loss of a scene first.
        resets.clear();
        // From this point the inventory is watched too: the model is reset in one go, but the
        // inventory still announces each of the 40 channels it removes.
        QSignalSpy channelUpdates(pChannels->GetChannelInventory(), &Inventory::inventoryItemAttributeUpdated);
        QSignalSpy channelRemovals(pChannels->GetChannelInventory(), &Inventory::inventoryItemRemoved);
        app.NewSession();
        QCOMPARE(channelUpdates.count(), 0);
        QCOMPARE(channelRemovals.count(), channels.size());
        QCOMPARE(resets.count(), 1);
        QCOMPARE(pChannels->GetChannelInventoryModel()->count(), 0);
        QCOMPARE(pChannels->GetSceneInventoryModel()->count(), 1);
        // This spy was never cleared. One signal over two loads and a new session means that only
        // the step from 40 rows to none changed the count.
        QCOMPARE(counts.count(), 1);
    }

    // The channel store finds the live devices through the look-up interfaces of the receiver and
    // transmitter stores: a device store of the program that lacks its interface would leave every
    // channel without its devices, silently.
    void theDeviceStoresAnswerTheChannelStore()
    {
        TestSupport::AppStoreUnderTest app(SessionStoreCreators::ForThisBuild());
        // A build may come without a device store, and then there is nothing to ask. The cast
        // works at run time from Store to the interface and gives null when the class does not
        // implement it.
        if (Store *pReceivers = app.GetReceiverStore())
            QVERIFY2(dynamic_cast<ReceiverLookup *>(pReceivers),
                     "the receiver store must implement ReceiverLookup (stores/DeviceLookup.h)");
        if (Store *pTransmitters = app.GetTransmitterStore())
            QVERIFY2(dynamic_cast<TransmitterLookup *>(pTransmitters),
                     "the transmitter store must implement TransmitterLookup (stores/DeviceLookup.h)");
    }
};

// Builds an application with GUI support where the Qt GUI module is linked. The moc file is
// included because the test class is declared in this source file.
QTEST_MAIN(TestSessionStores)
#include "tst_session_stores.moc"
