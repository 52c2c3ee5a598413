/*
 * The tests change notes by dispatching actions or calling the store's methods, and read the
 * outcome from the row model, the live data or the dehydrated map. A fresh store is made for each
 * test function, while the script engine and the temporary data home are shared. In a row an item
 * such as the text is wrapped in a map with a "value" entry, whereas modelUuid is a plain string.
 * Much of the file is about the time stamp, which follows changes of the text and not the pin. The
 * rest covers rejected input, saving and loading a session, and reaching the store through the
 * application store.
 */
#include "StoreTestSupport.h"

#include "core/qml/DeviceLiveData.h"
#include "stores/AppActionTypes.h"
#include "stores/NoteStore.h"
#include "tests/support/MessageCatcher.h"

#include <QDateTime>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orvo;
using TestSupport::MessageCatcher;

namespace {

// Must be spelled exactly so: the store looks the inventory up by this key and writes it into
// session files, so another spelling would lose saved notes.
const QString sInventory = QStringLiteral("transmiterNoteInventory");
// These three names serve both as the item in a set request and as the key in a row.
const QString sText = QStringLiteral("text");
const QString sPinned = QStringLiteral("pinned");
const QString sLastUpdate = QStringLiteral("lastUpdate");

// A time well before any test runs, to see whether a stamp was touched.
const QDateTime s_oldStamp(QDate(2020, 3, 4), QTime(5, 6, 7, 890));

} // namespace

class TestNoteStore : public QObject
{
    Q_OBJECT

private:
    // Builds the script objects that dispatch takes; they belong to this engine and cannot be used
    // once it is gone.
    QJSEngine m_engine;
    std::unique_ptr<TestSupport::TemporaryDataHome> m_pDataHome;
    std::unique_ptr<NoteStore> m_pStore;

    // Turns each value into its script form, a nested map into a script object. A key that is left
    // out stays undefined, which the test of incomplete messages relies on.
    QJSValue Message(const QVariantMap &values)
    {
        QJSValue message = m_engine.newObject();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            message.setProperty(it.key(), m_engine.toScriptValue(it.value()));
        return message;
    }
    // Takes the dispatch path, so the reading of the message is tested along with the change
    // itself.
    void Set(const QString &sNote, const QString &sKey, const QVariant &value)
    {
        m_pStore->dispatch(
            AppActionTypes::NoteConfigSetRequest,
            Message({{"noteInventory", sInventory}, {"noteId", sNote}, {"szItem", sKey}, {"value", value}}));
    }
    QVariantMap Row(const QString &sNote) const
    {
        // Found by id and not by position, so the tests do not depend on the order in which notes
        // are kept.
        QSListModel *pModel = m_pStore->GetTxNoteInventoryModel();
        return pModel->get(pModel->indexOf(QStringLiteral("modelUuid"), sNote));
    }
    QVariant RowValue(const QString &sNote, const QString &sKey) const
    {
        // An item that is not there falls through as an empty map and ends as an invalid QVariant.
        // That is how a note without a stamp is recognised; as a text it reads empty, as a flag
        // false.
        return Row(sNote).value(sKey).toMap().value(QStringLiteral("value"));
    }
    int Rows() const { return m_pStore->GetTxNoteInventoryModel()->count(); }

private Q_SLOTS:
    void initTestCase() { m_pDataHome = std::make_unique<TestSupport::TemporaryDataHome>(); }
    // Runs before each test function and cleanup after it, so no note is carried from one test to
    // the next.
    void init() { m_pStore = std::make_unique<NoteStore>(); }
    void cleanup() { m_pStore.reset(); }

    void basics()
    {
        QCOMPARE(m_pStore->GetId(), QStringLiteral("NoteStore"));
        QCOMPARE(m_pStore->GetVersion(), 1);
        QVERIFY(m_pStore->ContainsInventory(sInventory));
        // A near spelling is refused: the key is compared exactly, not loosely.
        QVERIFY(!m_pStore->ContainsInventory(QStringLiteral("transmitterNoteInventory")));
        QCOMPARE(m_pStore->GetTxNoteInventoryModel()->getModelUuidKey(), QStringLiteral("modelUuid"));
        QCOMPARE(Rows(), 0);

        // The QML reads the model and the vault under these property names.
        const QMetaObject *pMeta = m_pStore->metaObject();
        // An unknown name gives index -1 and with it an invalid property, so a renamed property
        // fails at the check below.
        const QMetaProperty model = pMeta->property(pMeta->indexOfProperty("m_pTxNoteInventoryModel"));
        const QMetaProperty vault = pMeta->property(pMeta->indexOfProperty("txNoteLiveDataVault"));
        QVERIFY(model.isValid() && vault.isValid());
        // Bindings in QML are renewed through these notify signals, so their names are held fixed
        // along with the properties.
        QCOMPARE(model.notifySignal().name(), QByteArray("TxNoteInventoryChanged"));
        QCOMPARE(vault.notifySignal().name(), QByteArray("TxNoteLiveDataVaultChanged"));
        QCOMPARE(model.read(m_pStore.get()).value<QSListModel *>(), m_pStore->GetTxNoteInventoryModel());
        QCOMPARE(vault.read(m_pStore.get()).value<UiModelObjectVault *>(), m_pStore->GetTxNoteLiveDataVault());
        // The store owns both objects. Under script ownership the engine's garbage collector could
        // delete them while the store still uses them.
        QCOMPARE(QJSEngine::objectOwnership(m_pStore->GetTxNoteInventoryModel()), QJSEngine::CppOwnership);
        QCOMPARE(QJSEngine::objectOwnership(m_pStore->GetTxNoteLiveDataVault()), QJSEngine::CppOwnership);

        // No settings beside the base's.
        QCOMPARE(m_pStore->Dehydrate().toMap().keys(), (QStringList{"NoteStore", "transmiterNoteInventory"}));
        QCOMPARE(m_pStore->Dehydrate().toMap().value("NoteStore").toMap().keys(),
                 (QStringList{"id", "storeId", "storeVersion"}));
    }

    void firstTextCreatesTheNoteStampedNow()
    {
        QSignalSpy changed(m_pStore.get(), &Store::hydratableDataChanged);
        // The stamp has to fall between two readings of the clock, so no tolerance needs to be
        // guessed.
        const QDateTime before = QDateTime::currentDateTime();
        Set("TX-7", sText, QStringLiteral("spare for the lead"));
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(Rows(), 1);
        QCOMPARE(RowValue("TX-7", sText).toString(), QStringLiteral("spare for the lead"));
        // A missing entry would read as false as well, so this says that the note is not pinned,
        // not that the flag is stored.
        QCOMPARE(RowValue("TX-7", sPinned).toBool(), false);
        QCOMPARE(Row("TX-7").value("modelUuid").toString(), QStringLiteral("TX-7"));
        const QDateTime stamp = RowValue("TX-7", sLastUpdate).toDateTime();
        QVERIFY(stamp.isValid());
        QVERIFY(before <= stamp && stamp <= after);
        // At least one signal is required; how many a single change sends is left open.
        QVERIFY(changed.count() >= 1);
    }

    void sameTextKeepsTheStampOtherTextRenewsIt()
    {
        Set("TX-7", sText, QStringLiteral("lav"));
        // Sets the stamp back by hand. A renewal would otherwise be hard to see, as two writes can
        // fall within the same millisecond.
        Set("TX-7", sLastUpdate, s_oldStamp);
        QCOMPARE(RowValue("TX-7", sLastUpdate).toDateTime(), s_oldStamp);

        // Writing the text a note already has is no change and leaves the stamp of 2020 alone.
        Set("TX-7", sText, QStringLiteral("lav"));
        QCOMPARE(RowValue("TX-7", sLastUpdate).toDateTime(), s_oldStamp);

        const QDateTime before = QDateTime::currentDateTime();
        Set("TX-7", sText, QStringLiteral("headset"));
        QCOMPARE(RowValue("TX-7", sText).toString(), QStringLiteral("headset"));
        QVERIFY(RowValue("TX-7", sLastUpdate).toDateTime() >= before);
    }

    void pinningNeverTouchesTheStamp()
    {
        // Pinning a transmitter without a note makes a note with only the flag.
        Set("TX-1", sPinned, true);
        QCOMPARE(Rows(), 1);
        QCOMPARE(RowValue("TX-1", sPinned).toBool(), true);
        // A note that was only pinned has no stamp at all, rather than the time of the pinning.
        QVERIFY(!RowValue("TX-1", sLastUpdate).isValid());
        QCOMPARE(RowValue("TX-1", sText).toString(), QString());

        Set("TX-1", sText, QStringLiteral("x"));
        Set("TX-1", sLastUpdate, s_oldStamp);
        // Goes from true to false and back, so that both changes of the flag are real ones and
        // neither may move the stamp.
        Set("TX-1", sPinned, false);
        Set("TX-1", sPinned, true);
        QCOMPARE(RowValue("TX-1", sLastUpdate).toDateTime(), s_oldStamp);
    }

    void incompleteMessagesAreIgnored()
    {
        MessageCatcher catcher;
        // The four messages lack, in this order, the value, the note id, the note data and again
        // the note id.
        m_pStore->dispatch(AppActionTypes::NoteConfigSetRequest,
                           Message({{"noteInventory", sInventory}, {"noteId", "TX-2"}, {"szItem", sText}}));
        m_pStore->dispatch(AppActionTypes::NoteConfigSetRequest,
                           Message({{"noteInventory", sInventory}, {"szItem", sText}, {"value", "a"}}));
        m_pStore->dispatch(AppActionTypes::AddNoteToInventory,
                           Message({{"noteInventory", sInventory}, {"noteId", "A"}}));
        m_pStore->dispatch(AppActionTypes::RemoveNoteFromInventory, Message({{"noteInventory", sInventory}}));
        // Types are compared exactly.
        m_pStore->dispatch(
            QStringLiteral("noteConfigSetRequest"),
            Message({{"noteInventory", sInventory}, {"noteId", "B"}, {"szItem", sText}, {"value", "a"}}));
        QCOMPARE(Rows(), 0);
        // Incomplete messages are dropped in silence, while complete ones with an unusable id or
        // inventory are warned about.
        QCOMPARE(catcher.Count(), 0);
    }

    void addRemoveAndClearActions()
    {
        // The data comes in as plain values, "spare" and true; the store wraps them, so they read
        // back like items that were set one by one.
        m_pStore->dispatch(AppActionTypes::AddNoteToInventory,
                           Message({{"noteInventory", sInventory},
                                    {"noteId", "TX-3"},
                                    {"noteData", QVariantMap{{"text", "spare"}, {"pinned", true}}}}));
        QCOMPARE(Rows(), 1);
        QCOMPARE(RowValue("TX-3", sText).toString(), QStringLiteral("spare"));
        QCOMPARE(RowValue("TX-3", sPinned).toBool(), true);
        Set("TX-4", sText, QStringLiteral("b"));
        QCOMPARE(Rows(), 2);

        m_pStore->dispatch(AppActionTypes::RemoveNoteFromInventory,
                           Message({{"noteInventory", sInventory}, {"noteId", "TX-3"}}));
        QCOMPARE(Rows(), 1);
        // Shows that the right note was removed: the count alone would also fit if TX-4 had gone.
        QCOMPARE(Row("TX-4").value("modelUuid").toString(), QStringLiteral("TX-4"));

        // Needs no fields, not even the name of the inventory.
        m_pStore->dispatch(AppActionTypes::ClearNoteInventory, Message({}));
        QCOMPARE(Rows(), 0);
        // The data to be saved is emptied together with the model, so a cleared note does not
        // return from a session file.
        QCOMPARE(m_pStore->Dehydrate().toMap().value(sInventory).toMap(), QVariantMap());
    }

    void failuresAreWarnedAndChangeNothing_data()
    {
        // Names the call to make; "set-inventory" has no comparison of its own and takes the final
        // else branch.
        QTest::addColumn<QString>("sWhat");
        QTest::addColumn<QString>("sWarning");
        QTest::newRow("empty id") << "add-empty"
                                  << "Invalid note id";
        QTest::newRow("unknown inventory") << "add-inventory"
                                           << "Invalid note inventory";
        QTest::newRow("duplicate") << "add-duplicate"
                                   << "A note with the same ID already exists";
        QTest::newRow("remove, unknown inventory") << "remove-inventory"
                                                   << "Invalid note inventory";
        QTest::newRow("set, unknown inventory") << "set-inventory"
                                                << "Invalid note inventory";
    }
    void failuresAreWarnedAndChangeNothing()
    {
        QFETCH(QString, sWhat);
        QFETCH(QString, sWarning);
        // Gives the store something to damage: this note is the duplicate in one case and the
        // target of the refused removal and change in others.
        QVERIFY(m_pStore->AddNote(sInventory, "TX-5", {{"text", "kept"}}));
        // A copy of the whole saved state, compared again at the end, so that even a small change
        // to the kept note is noticed.
        const QVariant before = m_pStore->Dehydrate();

        MessageCatcher catcher;
        if (sWhat == "add-empty")
            QVERIFY(!m_pStore->AddNote(sInventory, QString(), {{"text", "t"}}));
        else if (sWhat == "add-inventory")
            QVERIFY(!m_pStore->AddNote("otherInventory", "TX-6", {{"text", "t"}}));
        else if (sWhat == "add-duplicate")
            QVERIFY(!m_pStore->AddNote(sInventory, "TX-5", {{"text", "t"}}));
        else if (sWhat == "remove-inventory")
            m_pStore->RemoveNote("otherInventory", "TX-5");
        else
            m_pStore->NoteConfigSetRequest("otherInventory", "TX-5", sText, "t");

        const QString sFirst = sWhat == "set-inventory" ? "Failed to config set note" : "Failed to add note";
        // Exactly one, so a failure that is warned about twice fails as well as one that goes
        // unnoticed.
        QCOMPARE(catcher.Count({sFirst, sWarning}), 1);
        QCOMPARE(m_pStore->Dehydrate(), before);
        QCOMPARE(Rows(), 1);
    }

    void liveDataFollowsTheRow()
    {
        // Checked out before the note exists, so the object has to be filled when the row appears
        // later and not just at the time of checking out.
        auto *pLive = qobject_cast<DeviceLiveData *>(m_pStore->GetTxNoteLiveDataVault()->CheckOut("TX-8"));
        QVERIFY(pLive);
        Set("TX-8", sText, QStringLiteral("first"));
        QCOMPARE(pLive->value(sText).toMap().value("value").toString(), QStringLiteral("first"));
        Set("TX-8", sPinned, true);
        QCOMPARE(pLive->value(sPinned).toMap().value("value").toBool(), true);
        // No message set the stamp, so values that the store adds itself reach the live data too.
        QVERIFY(pLive->value(sLastUpdate).toMap().value("value").toDateTime().isValid());
        // Pairs with CheckOut and gives the object back; the pointer is not used after this.
        m_pStore->GetTxNoteLiveDataVault()->CheckIn("TX-8");
    }

    void sessionRoundTrip()
    {
        Set("TX-1", sText, QStringLiteral("lead vocal"));
        Set("TX-1", sPinned, true);
        Set("TX-2", sText, QStringLiteral("backup"));
        const QDateTime stamp1 = RowValue("TX-1", sLastUpdate).toDateTime();
        // This note has a flag but no text, so it carries the case of a missing stamp through the
        // file.
        Set("TX-3", sPinned, true);

        // Saved and read back through the session file, as the application store does it.
        QTemporaryDir dir;
        const QString sPath = dir.filePath("notes.svs");
        QVERIFY(AppStore::SaveFromHydrators(sPath, {{"NoteStore", m_pStore.get()}}));
        // Looks at the raw file before loading, so that saving and loading cannot hide the same
        // mistake from each other.
        const QVariantMap saved = QJsonDocument::fromJson(TestSupport::ReadFile(sPath)).object().toVariantMap();
        QCOMPARE(saved.value("NoteStore").toMap().keys(), (QStringList{"NoteStore", "transmiterNoteInventory"}));
        QCOMPARE(saved.value("NoteStore").toMap().value(sInventory).toMap().keys(),
                 (QStringList{"TX-1", "TX-2", "TX-3"}));

        NoteStore loaded;
        QVERIFY(AppStore::LoadToHydrators(sPath, {{"NoteStore", &loaded}}));
        QSListModel *pModel = loaded.GetTxNoteInventoryModel();
        QCOMPARE(pModel->count(), 3);
        const QVariantMap row1 = pModel->get(pModel->indexOf("modelUuid", "TX-1"));
        QCOMPARE(row1.value(sText).toMap().value("value").toString(), QStringLiteral("lead vocal"));
        QCOMPARE(row1.value(sPinned).toMap().value("value").toBool(), true);
        // The stamp has to survive as it was, including the milliseconds, and must not be replaced
        // by the time of loading.
        QCOMPARE(row1.value(sLastUpdate).toMap().value("value").toDateTime(), stamp1);
        const QVariantMap row3 = pModel->get(pModel->indexOf("modelUuid", "TX-3"));
        // Converted to a date before the check, so it passes whether the entry is absent or holds
        // something that is no date.
        QVERIFY(!row3.value(sLastUpdate).toMap().value("value").toDateTime().isValid());
        // Compares everything the store saves, which also covers TX-2, not looked at one by one.
        QCOMPARE(loaded.Dehydrate(), m_pStore->Dehydrate());

        // Loading again replaces, never adds.
        QVERIFY(AppStore::LoadToHydrators(sPath, {{"NoteStore", &loaded}}));
        QCOMPARE(pModel->count(), 3);
    }

    void newSessionClearsTheNotes()
    {
        Set("TX-1", sText, QStringLiteral("a"));
        Set("TX-2", sPinned, true);
        QCOMPARE(Rows(), 2);
        // An empty map is what a new session hands over: it is accepted with true and removes the
        // notes that were there.
        QVERIFY(m_pStore->Rehydrate(QVariantMap()));
        QCOMPARE(Rows(), 0);
        QCOMPARE(m_pStore->Dehydrate().toMap().value(sInventory).toMap(), QVariantMap());

        Set("TX-1", sText, QStringLiteral("a"));
        // Reaches the same empty state directly, without going through session data.
        m_pStore->Clean();
        QCOMPARE(Rows(), 0);
    }

    void aWrongStoreEntryLoadsNoNotes()
    {
        Set("TX-1", sText, QStringLiteral("a"));
        QVariantMap entry = m_pStore->Dehydrate().toMap();
        QVariantMap storePart = entry.value("NoteStore").toMap();
        storePart.insert("storeVersion", 7);
        // The inner map is a copy, so it has to be put back for the changed version to count.
        entry.insert("NoteStore", storePart);
        MessageCatcher catcher;
        // The entry is complete except for its version, 7 where the store has 1, so the refusal
        // can come from nothing else.
        QVERIFY(!m_pStore->Rehydrate(entry));
        QCOMPARE(catcher.Count({"Store version mismatch"}), 1);
        // The note that was there before is gone too: a refused entry leaves the store empty,
        // neither with the old notes nor with those of the entry.
        QCOMPARE(Rows(), 0);
    }

    void reachedThroughTheApplicationStore()
    {
        SessionStoreCreators creators;
        // Passes the parent on, which the ownership check below depends on.
        creators.Set(SessionStoreCreators::Kind::Note, [](QObject *pParent) { return new NoteStore(pParent); });
        TestSupport::AppStoreUnderTest app(creators);
        auto *pNotes = qobject_cast<NoteStore *>(app.GetNoteStore());
        QVERIFY(pNotes);
        // As a child of the application store the note store is deleted with it, so the test must
        // not delete it.
        QCOMPARE(pNotes->parent(), &app);
        // Sent to the application store, not to the note store; the new row shows that the action
        // was passed on.
        app.dispatch(AppActionTypes::NoteConfigSetRequest,
                     Message({{"noteInventory", sInventory}, {"noteId", "TX-9"}, {"szItem", sText}, {"value", "x"}}));
        QCOMPARE(pNotes->GetTxNoteInventoryModel()->count(), 1);
    }
};

// The tests need an application object but no window system, so they can run where there is no
// display.
QTEST_GUILESS_MAIN(TestNoteStore)
#include "tst_note_store.moc"
