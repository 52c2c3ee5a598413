/*
 * Tests a real ChannelStore from the script side: JavaScript snippets trigger actions, and the
 * effects are read back in C++ from the store's channel, scene and sorter inventories. One
 * QQmlEngine, with the action creator singleton published as AppActions, serves the whole run,
 * while init() and cleanup() build and destroy an application store around each test. Run() takes
 * the full path through the creator, and Dispatch() hands a hand-written message straight to the
 * application store. Every test relies on init() having created the session, bound the creator and
 * fetched the store pointer, in that order.
 */
#include "StoreTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include "stores/AppActionCreator.h"
#include "stores/AppActionTypes.h"
#include "stores/ChannelStore.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <QUrl>

#include <memory>

using namespace Orvo;
using TestSupport::MessageCatcher;
using Kind = SessionStoreCreators::Kind;

// The seventeen actions of the channel store, called as the views call them: a script calls the
// action creator, whose dispatch reaches the application store and through it the channel store.
class TestChannelActions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_pEngine;
    std::unique_ptr<TestSupport::AppStoreUnderTest> m_pApp;
    // Borrowed from m_pApp and set again by each init(). cleanup() does not clear it, so it must
    // not be used between the two.
    ChannelStore *m_pStore = nullptr;
    QStringList m_log;
    // One directory for all tests, removed with the test object. A test that checks that a file is
    // absent needs a file name no other test writes.
    QTemporaryDir m_files;

    // Runs a script with AppActions in reach; the dispatch has run when it returns.
    void Run(const QString &szScript)
    {
        // A script that throws returns an error value instead of raising anything in C++. The
        // QVERIFY2 below leaves only this helper: the test is marked as failed, but its next
        // statement still runs.
        const QJSValue result = m_pEngine->evaluate(szScript);
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
    }
    // Dispatches a message written as a script object literal, past the action creator: for messages
    // that lack keys, which the creator always sets.
    void Dispatch(const QString &szType, const QString &szMessage)
    {
        // The parentheses make the braces an object literal. Without them "{scene: {name: 'D'}}"
        // would be parsed as a block with labels and yield the string 'D', not an object.
        const QJSValue message = m_pEngine->evaluate(QStringLiteral("(") + szMessage + QStringLiteral(")"));
        QVERIFY(message.isObject());
        m_pApp->dispatch(szType, message);
    }
    // Does no escaping, so the text must not contain a single quote or a backslash.
    QString Quoted(const QString &szText) { return QStringLiteral("'") + szText + QStringLiteral("'"); }

    ChannelInventory &Channels() { return *m_pStore->GetChannelInventory(); }
    SceneInventory &Scenes() { return *m_pStore->GetSceneInventory(); }
    SorterInventory &Sorters() { return *m_pStore->GetSorterInventory(); }

    // Meant for tests that have added exactly one scene; with none, value(0) gives an empty string
    // instead of failing.
    QString OnlyScene() { return Scenes().GetItemIds().value(0); }

private Q_SLOTS:
    void initTestCase()
    {
        m_pEngine = std::make_unique<QQmlEngine>();
        AppActionCreator *pCreator = AppActionCreator::GetInstance();
        // Must come before newQObject(), which otherwise gives an object without a parent to the
        // script engine, whose garbage collector could then delete the singleton.
        QJSEngine::setObjectOwnership(pCreator, QJSEngine::CppOwnership);
        pCreator->registerSignals(m_pEngine.get());
        m_pEngine->globalObject().setProperty("AppActions", m_pEngine->newQObject(pCreator));
    }

    void init()
    {
        SessionStoreCreators creators = TestSupport::TestStoreCreators(&m_log);
        // Only the channel entry is replaced here; the other kinds stay as TestStoreCreators()
        // supplies them.
        creators.Set(Kind::Channel, [](QObject *pParent) { return new ChannelStore(pParent); });
        m_pApp = std::make_unique<TestSupport::AppStoreUnderTest>(creators);
        m_pApp->NewSession();
        m_pApp->bind(AppActionCreator::GetInstance());
        m_pStore = qobject_cast<ChannelStore *>(m_pApp->GetChannelStore());
        // The cast gives null for another store type. A failure inside init() makes Qt Test skip
        // the test function, so the accessors never dereference null.
        QVERIFY(m_pStore);
    }

    // Destroys the old application store before the next init(). Assignment alone would build the
    // new one first, and both would exist for a moment.
    void cleanup() { m_pApp.reset(); }

    void cleanupTestCase() { m_pEngine.reset(); }

    void channelActions()
    {
        Run("AppActions.AddSceneToInventory({name: 'Band', color: '#112233'})");
        const QString szScene = OnlyScene();
        QCOMPARE(Scenes().GetItemValue(szScene, "color"), QVariant("#112233"));

        QSignalSpy changes(m_pStore, &Store::hydratableDataChanged);
        // Only name and txId are passed. The empty rxId and the settingsLock of true checked below
        // are therefore the store's own defaults.
        Run(QStringLiteral("AppActions.AddChannelToInventory({name: 'Lead', txId: '1234'}, [%1])")
                .arg(Quoted(szScene)));
        QCOMPARE(Channels().Size(), 1);
        QVERIFY(changes.count() > 0);
        const QString a = Channels().GetItemIds().first();
        QCOMPARE(Channels().GetItemValue(a, "name"), QVariant("Lead"));
        QCOMPARE(Channels().GetItemValue(a, "txId"), QVariant("1234"));
        QCOMPARE(Channels().GetItemValue(a, "rxId"), QVariant(""));
        QCOMPARE(Channels().GetItemValue(a, "settingsLock"), QVariant(true));
        QCOMPARE(Scenes().FindChannels(szScene), QStringList{a});

        // No scene; and no key "scenes": nothing added.
        Run("AppActions.AddChannelToInventory({name: 'Bass'}, [])");
        // An empty scene list still adds the channel, which then belongs to no scene, whereas the
        // message below without the key is dropped and the size stays 2.
        QCOMPARE(Channels().Size(), 2);
        QCOMPARE(Scenes().FindChannels(szScene), QStringList{a});
        Dispatch(AppActionTypes::AddChannelToInventory, "{channelData: {name: 'Keys'}}");
        QCOMPARE(Channels().Size(), 2);
        // A script call does not hand back the new uuid, and with two channels present the first
        // id need not be Bass, hence the search by name.
        const QString b = m_pStore->FindChannels("name", "Bass").value(0);

        Run(QStringLiteral("AppActions.ChannelConfigSetRequest(%1, 'frequency', 606.125)").arg(Quoted(a)));
        QCOMPARE(Channels().GetItemValue(a, "frequency"), QVariant(606.125));
        Run("AppActions.ChannelConfigSetRequestAll('settingsLock', false)");
        QCOMPARE(Channels().GetItemValue(a, "settingsLock"), QVariant(false));
        QCOMPARE(Channels().GetItemValue(b, "settingsLock"), QVariant(false));
        // The message has no value key. It must be ignored, not treated as a request to blank the
        // name.
        Dispatch(AppActionTypes::ChannelConfigSetRequest,
                 QStringLiteral("{szUuid: %1, szItem: 'name'}").arg(Quoted(a)));
        QCOMPARE(Channels().GetItemValue(a, "name"), QVariant("Lead"));

        Run(QStringLiteral("AppActions.RemoveChannelFromInventory(%1)").arg(Quoted(b)));
        QCOMPARE(Channels().GetItemIds(), QStringList{a});
        // The scene still listed this channel, so clearing must also empty the scene's list, not
        // just the inventory.
        Run("AppActions.ClearChannelInventory()");
        QCOMPARE(Channels().Size(), 0);
        QCOMPARE(Scenes().FindChannels(szScene), QStringList());
    }

    void storeConfiguration()
    {
        Run("AppActions.AddSceneToInventory({name: 'Band'})");
        const QString szScene = OnlyScene();
        // Reads the attribute model, where each attribute is a map holding its value under
        // "value". As a lambda it fetches the current state at each call.
        const auto selected = [this] {
            return m_pStore->GetAttributeModel()->value("selectedScene").toMap().value("value");
        };
        // The action is addressed to another store id, so the channel store must keep its default,
        // "allChannels".
        Run(QStringLiteral("AppActions.SetStoreConfigRequest('groupStore', {}, 'selectedScene', %1)")
                .arg(Quoted(szScene)));
        QCOMPARE(selected(), QVariant("allChannels"));
        Run(QStringLiteral("AppActions.SetStoreConfigRequest('channelStore', {}, 'selectedScene', %1)")
                .arg(Quoted(szScene)));
        QCOMPARE(selected(), QVariant(szScene));
        Run("AppActions.SetStoreConfigRequest('channelStore', {}, 'hideReceiverPanel', true)");
        QCOMPARE(m_pStore->GetStoreAttributes()->GetValue("hideReceiverPanel"), QVariant(true));

        // The nested items become a path; the store has no such list, so nothing is set.
        MessageCatcher catcher;
        // Sends false while the attribute holds true, so a write that ignored the nested path
        // would show up.
        Run("AppActions.SetStoreConfigRequest('channelStore', {list: '1'}, 'hideReceiverPanel', false)");
        QCOMPARE(m_pStore->GetStoreAttributes()->GetValue("hideReceiverPanel"), QVariant(true));
        QVERIFY(catcher.Has("The requested attribute does not exist"));
        // A key missing: nothing.
        Dispatch(AppActionTypes::SetStoreConfigRequest, "{szStoreId: 'channelStore', szItem: 'hideReceiverPanel', "
                                                        "value: false}");
        QCOMPARE(m_pStore->GetStoreAttributes()->GetValue("hideReceiverPanel"), QVariant(true));
    }

    void importAndExport()
    {
        Run("AppActions.AddChannelToInventory({name: 'Lead'}, [])");
        const QString szFile = m_files.filePath("actions.xlsx");
        const QString szUrl = QUrl::fromLocalFile(szFile).toString();

        // Not a local file: nothing, even for every inventory.
        Run("AppActions.ExportInventory('https://example.invalid/actions.xlsx', [])");
        // szFile is a bare path without the file scheme, so it is refused although it names the
        // same file as szUrl.
        Run(QStringLiteral("AppActions.ExportInventory(%1, [])").arg(Quoted(szFile)));
        QVERIFY(!QFileInfo::exists(szFile));

        // The list selects inventories. One without channelInventory writes no file, while the
        // empty list below stands for all of them; the order matters, since absence can only be
        // checked before the first successful export.
        Run(QStringLiteral("AppActions.ExportInventory(%1, ['frequencyInventory'])").arg(Quoted(szUrl)));
        QVERIFY(!QFileInfo::exists(szFile));
        Run(QStringLiteral("AppActions.ExportInventory(%1, [])").arg(Quoted(szUrl)));
        QVERIFY(QFileInfo::exists(szFile));

        const QString szBefore = Channels().GetItemIds().first();
        Run("AppActions.ImportInventory('https://example.invalid/actions.xlsx', [])");
        QCOMPARE(Channels().GetItemIds(), QStringList{szBefore});
        // Import replaces the channels rather than merging them: the count stays 1 and Lead is
        // back, but under a new uuid, so the old id is gone.
        Run(QStringLiteral("AppActions.ImportInventory(%1, ['channelInventory'])").arg(Quoted(szUrl)));
        QCOMPARE(Channels().Size(), 1);
        QVERIFY(!Channels().Contains(szBefore));
        QVERIFY(!m_pStore->FindChannels("name", "Lead").isEmpty());
    }

    void sceneActions()
    {
        for (const char *szName : {"A", "B", "C"})
            Run(QStringLiteral("AppActions.AddSceneToInventory({name: %1})").arg(Quoted(szName)));
        QCOMPARE(Scenes().Size(), 3);
        const QString c = m_pStore->FindScene("name", "C");
        // Scenes are numbered from 0 in the order they are added, so A, B and C get 0, 1 and 2.
        QCOMPARE(Scenes().GetItemValue(c, "sceneIndex"), QVariant(2u));
        Run("AppActions.AddChannelToInventory({name: 'one'}, [])");
        Run("AppActions.AddChannelToInventory({name: 'two'}, [])");
        const QStringList channels = Channels().GetItemIds();

        // An empty channel list means all channels here, and likewise in the removal further down.
        Run(QStringLiteral("AppActions.AddSceneChannels([], %1)").arg(Quoted(c)));
        QCOMPARE(Scenes().FindChannels(c), channels);
        Run(QStringLiteral("AppActions.RemoveSceneChannels([%1], %2)").arg(Quoted(channels.first()), Quoted(c)));
        QCOMPARE(Scenes().FindChannels(c), QStringList{channels.last()});
        Run(QStringLiteral("AppActions.RemoveSceneChannels([], %1)").arg(Quoted(c)));
        QCOMPARE(Scenes().FindChannels(c), QStringList());

        // The nested items are not read: the index is a top-level attribute.
        Run(QStringLiteral("AppActions.SceneConfigSetRequest(%1, {channels: 'x'}, 'sceneIndex', 0)").arg(Quoted(c)));
        // Moving C from 2 to 0 pushes A from 0 to 1. Removing C later closes the gap, giving A 0
        // and B 1 again.
        QCOMPARE(Scenes().GetItemValue(c, "sceneIndex"), QVariant(0u));
        QCOMPARE(Scenes().GetItemValue(m_pStore->FindScene("name", "A"), "sceneIndex"), QVariant(1u));
        Run(QStringLiteral("AppActions.SceneConfigSetRequest(%1, {}, 'name', 'Choir')").arg(Quoted(c)));
        QCOMPARE(Scenes().GetItemValue(c, "name"), QVariant("Choir"));

        Run(QStringLiteral("AppActions.RemoveSceneFromInventory(%1)").arg(Quoted(c)));
        QCOMPARE(Scenes().Size(), 2);
        QCOMPARE(Scenes().GetItemValue(m_pStore->FindScene("name", "A"), "sceneIndex"), QVariant(0u));
        QCOMPARE(Scenes().GetItemValue(m_pStore->FindScene("name", "B"), "sceneIndex"), QVariant(1u));
        Dispatch(AppActionTypes::AddSceneToInventory, "{scene: {name: 'D'}}");
        QCOMPARE(Scenes().Size(), 2);
    }

    void sorterActions()
    {
        Run("AppActions.AddSorterToInventory({roleName: 'name', priority: 2})");
        // A new session starts with three sorters, so the added one makes four.
        QCOMPARE(Sorters().Size(), 4);
        const QString szAdded = Sorters().FindAllIdsOf("roleName", "name").value(0);
        QCOMPARE(Sorters().GetItemValue(szAdded, "priority"), QVariant(2u));
        Dispatch(AppActionTypes::AddSorterToInventory, "{sorterData: {roleName: 'txId'}}");
        QCOMPARE(Sorters().Size(), 4);

        Run(QStringLiteral("AppActions.SorterConfigSetRequest(%1, 'enabled', true)").arg(Quoted(szAdded)));
        QCOMPARE(Sorters().GetItemValue(szAdded, "enabled"), QVariant(true));
        // Fetched once and kept: the same model must follow the removals below, down to two rows.
        QSListModel *pModel = m_pStore->GetSorterInventoryModel();
        Run("AppActions.SorterConfigSetRequestAll('sortOrder', 1)");
        for (int i = 0; i < pModel->count(); ++i)
            QCOMPARE(pModel->get(i).value("sortOrder").toMap().value("value"), QVariant(1u));

        // Removing leaves fewer than three until the next session.
        Run(QStringLiteral("AppActions.RemoveSorterFromInventory(%1)").arg(Quoted(szAdded)));
        Run(QStringLiteral("AppActions.RemoveSorterFromInventory(%1)").arg(Quoted(Sorters().GetItemIds().first())));
        QCOMPARE(Sorters().Size(), 2);
        QCOMPARE(pModel->count(), 2);
        // Starts a second session on the same application store; m_pStore stays valid and the
        // sorters are back to three.
        m_pApp->NewSession();
        QCOMPARE(Sorters().Size(), 3);
    }

    void otherActionsLeaveTheStore()
    {
        Run("AppActions.AddSceneToInventory({name: 'A'})");
        Run("AppActions.AddChannelToInventory({name: 'Lead'}, [])");
        // Taken after a scene and a channel exist, so that there is content a stray action could
        // alter. The spy is also created after them, so their own signals are not counted.
        const QVariant before = m_pStore->Dehydrate();
        QSignalSpy changes(m_pStore, &Store::hydratableDataChanged);
        Run("AppActions.AddNoteToInventory('notes', 'n1', {text: 'x'})");
        Run("AppActions.SetDeviceConfigRequest('zeltTransmitter', '1', {}, 'name', 'x')");
        Run("AppActions.AddFreqToInventory({frequency: 470.125})");
        Run("AppActions.GroupConfigSetRequest('1', {}, 'name', 'x')");
        Run("AppActions.SaveAppData()");
        m_pApp->dispatch(QStringLiteral("UnknownAction"), m_pEngine->evaluate("({szUuid: 'x'})"));
        // The two checks complement each other: the snapshot finds altered data, the spy finds a
        // change signal sent although the data is the same.
        QCOMPARE(m_pStore->Dehydrate(), before);
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_MAIN(TestChannelActions)
#include "tst_channel_actions.moc"
