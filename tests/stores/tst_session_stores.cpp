#include "StoreTestSupport.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include "stores/ChannelStore.h"
#include "stores/DeviceLookup.h"
#include "stores/FrequencyStore.h"
#include "stores/GroupStore.h"
#include "stores/NoteStore.h"
#include "stores/ReceiverStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace Orvo;
using TestSupport::MessageCatcher;
using Kind = SessionStoreCreators::Kind;

// The session stores of the program as the application store creates them: created in their
// places, wired without complaint, reset by a new session, saved and loaded with the session file.
class TestSessionStores : public QObject
{
    Q_OBJECT

private:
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
        QCOMPARE(pNotes->parent(), &app);
        QCOMPARE(pChannels->parent(), &app);

        // The new session of the start.
        QCOMPARE(pChannels->GetSorterInventory()->Size(), 3);
        QCOMPARE(pGroups->GetGroupInventory()->Size(), 17);
        QCOMPARE(pFrequencies->GetFrequencyInventory()->Size(), 0);
        QVERIFY(!app.IsSessionOutOfDate());

        // Edits mark the session out of date; a save clears the mark.
        const QString szChannel = pChannels->AddChannel({{"name", "Lead"}, {"group", 3}});
        QVERIFY(app.IsSessionOutOfDate());
        pChannels->AddScene({{"name", "Band"}});
        pChannels->AddChannelsToScene({}, pChannels->FindScene("name", "Band"));
        pFrequencies->AddFrequency({{"frequency", 606.5}});
        pGroups->GroupConfigSetRequest("3", "name", "Horns");
        pNotes->NoteConfigSetRequest("transmiterNoteInventory", "TX-1", "text", "spare pack");
        pReceivers->RequestSetConfig("em373xMeteringRate", 50);

        const QString szPath = m_dataHome->Path() + QStringLiteral("/show.svs");
        QVERIFY(app.SaveSession(szPath));
        QVERIFY(!app.IsSessionOutOfDate());
        const QJsonObject file = QJsonDocument::fromJson(TestSupport::ReadFile(szPath)).object();
        QCOMPARE(file.value("channelStore").toObject().keys(),
                 (QStringList{"channelInventory", "channelStore", "sceneInventory", "sorterInventory"}));
        QCOMPARE(file.value("frequencyStore").toObject().keys(), (QStringList{"frequencyInventory", "frequencyStore"}));
        QCOMPARE(file.value("groupStore").toObject().keys(), (QStringList{"groupInventory", "groupStore"}));
        QCOMPARE(file.value("NoteStore").toObject().keys(), (QStringList{"NoteStore", "transmiterNoteInventory"}));
        QCOMPARE(file.value("receiverStore").toObject().keys(), QStringList{"receiverStore"});

        // A new session empties them, the file brings everything back.
        app.NewSession();
        QCOMPARE(pChannels->GetChannelInventory()->Size(), 0);
        QCOMPARE(pGroups->GetGroupInventory()->GetItemValue("3", "name"), QVariant());
        QCOMPARE(pNotes->GetTxNoteInventoryModel()->count(), 0);
        QCOMPARE(pReceivers->GetStoreAttributes()->GetValue("em373xMeteringRate"), QVariant(100u));
        QVERIFY(app.LoadSession(szPath));
        QCOMPARE(pChannels->GetChannelInventory()->GetItemIds(), QStringList{szChannel});
        QCOMPARE(pChannels->GetChannelInventory()->GetItemValue(szChannel, "group"), QVariant(3u));
        const QString szScene = pChannels->FindScene("name", "Band");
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
        QVERIFY(!app.IsSessionOutOfDate());
        QVERIFY(!catcher.Has("Invalid"));
    }

    // The channel store finds the live devices through the look-up interfaces of the receiver and
    // transmitter stores: a device store of the program that lacks its interface would leave every
    // channel without its devices, silently.
    void theDeviceStoresAnswerTheChannelStore()
    {
        TestSupport::AppStoreUnderTest app(SessionStoreCreators::ForThisBuild());
        if (Store *pReceivers = app.GetReceiverStore())
            QVERIFY2(dynamic_cast<ReceiverLookup *>(pReceivers),
                     "the receiver store must implement ReceiverLookup (stores/DeviceLookup.h)");
        if (Store *pTransmitters = app.GetTransmitterStore())
            QVERIFY2(dynamic_cast<TransmitterLookup *>(pTransmitters),
                     "the transmitter store must implement TransmitterLookup (stores/DeviceLookup.h)");
    }
};

QTEST_MAIN(TestSessionStores)
#include "tst_session_stores.moc"
