/*
 * Runs the application store on real files in temporary folders, with recording session stores in
 * the places of the six kinds. A test usually changes the labels of those stores, saves, loads or
 * dispatches an action with a script message, and then compares labels, messages, state and the
 * bytes on disk. The data folder is removed before each test, so a store begins as on a first
 * start unless the test prepares a file; a second store made in the same test stands for a
 * restart. The session folder and the parsed command line outlive a single test.
 */
#include "StoreTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include "core/AppOptions.h"
#include "core/BackgroundPool.h"
#include "stores/AppActionTypes.h"
#include "stores/SonavikOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Orvo;
using TestSupport::AppStoreUnderTest;
using TestSupport::MessageCatcher;
using TestSupport::TestSessionStore;
using Kind = SessionStoreCreators::Kind;
using Item = AppStore::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;

namespace {

// Parses the arguments as the program's command line would give them.
void SetCommandLine(const QStringList &arguments)
{
    QList<QByteArray> bytes{"sonavik"};
    for (const QString &argument : arguments)
        bytes.append(argument.toLocal8Bit());
    // The pointers lead into the texts of the list above, which therefore must stay alive and
    // unchanged until Parse has returned.
    QList<const char *> argv;
    for (const QByteArray &argument : bytes)
        argv.append(argument.constData());
    // The options are one process-wide object, so what is parsed here stays in force for the tests
    // that follow until the next call.
    AppOptions::GetInstance().Parse(static_cast<int>(argv.size()), argv.data(), SonavikOptions::s_OptionIds);
}

// The limits of the file size of this process, lowered for a scope: writes beyond the limit fail as
// on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // A write over the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the store can report; so this comes before the
        // limit is lowered.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays, since a process without privileges
        // could not raise it again in the destructor.
        limit.rlim_cur = nBytes;
        m_fActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back first: with the default handler restored while the low limit still
        // held, a write in between could end the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // False when the system refused the limit. A test has to ask, as a save would then simply
    // succeed and prove nothing about failed writes.
    bool IsActive() const { return m_fActive; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_fActive = false;
};

} // namespace

// The application store: data folders, session and application-data files, session state, the
// wiring and dispatch of the session stores, the UI scale and the actions it handles.
class TestAppStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::TemporaryDataHome> m_dataHome;
    // Kept for the whole run, so files of earlier tests are still there; a test that needs a
    // missing or fresh file has to use a name of its own or remove the file first.
    QTemporaryDir m_sessions;
    QStringList m_log;
    QJSEngine m_engine;

    // Returns a store whose creators build recording stores. With fInitialize false it is
    // constructed and wired but not started up, which is enough for tests of the children or of
    // fixed properties. The log is cleared at the end, so a test sees only what it causes itself.
    std::unique_ptr<AppStoreUnderTest> MakeStore(bool fInitialize = true)
    {
        auto pStore = std::make_unique<AppStoreUnderTest>(TestSupport::TestStoreCreators(&m_log));
        if (fInitialize)
            pStore->InitializeApplication();
        m_log.clear();
        return pStore;
    }

    QString AppDataFile() const { return m_dataHome->OrvoFolder() + QStringLiteral("/Sonavik/SVDataFile.svd"); }

    // The application data on disk once the store's queued writes are done.
    QByteArray AppDataBytes(AppStore &store) const
    {
        store.FlushAppData();
        return TestSupport::ReadFile(AppDataFile());
    }

    QVariantMap AppDataOnDisk(AppStore &store) const
    {
        return QJsonDocument::fromJson(AppDataBytes(store)).object().toVariantMap();
    }

    QString SessionPath(const QString &szName) const { return m_sessions.filePath(szName); }

    QJSValue Message(const QVariantMap &values = QVariantMap())
    {
        QJSValue message = m_engine.newObject();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            message.setProperty(it.key(), m_engine.toScriptValue(it.value()));
        return message;
    }

    // Gives each store a label of its own, such as "saved-channelStore" for the prefix "saved-".
    // After start-up this also makes the session out of date, and a later comparison shows which
    // state a store holds and that no two entries were swapped.
    static void SetLabels(const AppStoreUnderTest &store, const QString &szPrefix)
    {
        for (const Kind kind : SessionStoreCreators::CreationOrder())
            store.TestStore(kind)->SetLabel(szPrefix + SessionStoreCreators::GetStoreId(kind));
    }

    static QStringList Labels(const AppStoreUnderTest &store)
    {
        QStringList labels;
        for (const Kind kind : SessionStoreCreators::CreationOrder())
            labels.append(store.TestStore(kind)->Label());
        return labels;
    }

    // What Labels() must return after SetLabels() with the same prefix; both follow the creation
    // order, so positions match.
    static QStringList LabelsWith(const QString &szPrefix)
    {
        QStringList labels;
        for (const Kind kind : SessionStoreCreators::CreationOrder())
            labels.append(szPrefix + SessionStoreCreators::GetStoreId(kind));
        return labels;
    }

    static QVariantMap ScaleFactor(const AppStore &store)
    {
        return store.GetStoreAttributes()->GetSubItemMap(Item::szScaleFactor);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_dataHome = std::make_unique<TestSupport::TemporaryDataHome>();
        QVERIFY(m_sessions.isValid());
    }

    void init()
    {
        // Also forgets the name of the last session, which is kept in the application data;
        // otherwise a store would load a file of an earlier test at start-up.
        m_dataHome->RemoveOrvoFolder();
        m_log.clear();
    }

    // Runs first, before any test gives a "--scale-factor".
    void firstStartCreatesTheFoldersAndAnEmptyApplicationDataFile()
    {
        QVERIFY(!QFileInfo::exists(m_dataHome->OrvoFolder()));
        MessageCatcher catcher;
        auto pStore = MakeStore();

        QVERIFY(QFileInfo(m_dataHome->OrvoFolder()).isDir());
        QVERIFY(QFileInfo(m_dataHome->OrvoFolder() + "/Sonavik").isDir());
        QCOMPARE(AppStore::GetAppDataFilename(), AppDataFile());
        // Start-up changes are not saved: the file is still the empty one just created.
        QVERIFY(QFileInfo(AppDataFile()).isFile());
        QCOMPARE(QFileInfo(AppDataFile()).size(), 0);
        QVERIFY(catcher.Contains({"File is empty", AppDataFile()}));

        const QVariantMap scaleFactor = ScaleFactor(*pStore);
        QCOMPARE(scaleFactor.value(SubItem::sValue).toDouble(), 1.4);
        QCOMPARE(scaleFactor.value(SubItem::sValueMin).toDouble(), 0.2);
        QCOMPARE(scaleFactor.value(SubItem::sValueMax).toDouble(), 5.0);
        QCOMPARE(scaleFactor.value(SubItem::sValueStep).toDouble(), 0.2);
        QCOMPARE(pStore->GetStoreAttributes()->GetValue(Item::szAdvancedGroupControl), QVariant(false));
        QVERIFY(!pStore->GetStoreAttributes()->GetValue(Item::s_szThemeName).isValid());

        // A new session: every session store reset once with an empty map, no active file.
        for (const Kind kind : SessionStoreCreators::CreationOrder()) {
            QCOMPARE(pStore->TestStore(kind)->rehydrateCount, 1);
            QCOMPARE(pStore->TestStore(kind)->lastRehydrated, QVariant(QVariantMap()));
        }
        QCOMPARE(pStore->GetSessionFileName(), QString());
        QVERIFY(!pStore->HasActiveSessionFile());
        QVERIFY(!pStore->IsSessionOutOfDate());
        QCOMPARE(pStore->GetSessionFileExtension(), QStringLiteral("svs"));
    }

    void childStoresAreCreatedInOrderAndRegisteredByTheirIds()
    {
        auto pStore = MakeStore(false);
        QStringList ids;
        // QObject keeps its children in the order they were added, so the list of ids shows the
        // order of creation.
        for (QObject *pChild : pStore->children()) {
            if (auto *pSessionStore = qobject_cast<TestSessionStore *>(pChild))
                ids.append(pSessionStore->GetId());
        }
        QCOMPARE(ids, (QStringList{"transmitterStore", "channelStore", "frequencyStore", "receiverStore", "groupStore",
                                   "NoteStore"}));
        QCOMPARE(pStore->GetTransmitterStore()->GetId(), QStringLiteral("transmitterStore"));
        QCOMPARE(pStore->GetChannelStore()->GetId(), QStringLiteral("channelStore"));
        QCOMPARE(pStore->GetFrequencyStore()->GetId(), QStringLiteral("frequencyStore"));
        QCOMPARE(pStore->GetReceiverStore()->GetId(), QStringLiteral("receiverStore"));
        QCOMPARE(pStore->GetGroupStore()->GetId(), QStringLiteral("groupStore"));
        QCOMPARE(pStore->GetNoteStore()->GetId(), QStringLiteral("NoteStore"));
        for (QObject *pChild : pStore->children()) {
            // With C++ ownership a script engine that is handed one of these stores does not
            // delete it; the parent does.
            if (qobject_cast<Store *>(pChild))
                QCOMPARE(QJSEngine::objectOwnership(pChild), QJSEngine::CppOwnership);
        }
        QCOMPARE(pStore->GetId(), QStringLiteral("appStore"));
        QCOMPARE(pStore->GetVersion(), 1);
    }

    void aKindWithoutCreatorIsLeftOut()
    {
        MessageCatcher catcher;
        // Two of the six kinds have a creator. The transmitter and receiver stores are then null,
        // and wiring and start-up must pass over them.
        AppStoreUnderTest store(TestSupport::TestStoreCreators(&m_log, {Kind::Channel, Kind::Note}));
        store.InitializeApplication();
        QVERIFY(!store.GetTransmitterStore());
        QVERIFY(!store.GetReceiverStore());
        QVERIFY(store.GetChannelStore());
        // Nothing to wire between the two: no complaint.
        QVERIFY(!catcher.Has("Failed to connect the session stores"));

        QVERIFY(store.SaveSession(SessionPath("two.svs")));
        const QJsonObject saved = QJsonDocument::fromJson(TestSupport::ReadFile(SessionPath("two.svs"))).object();
        // keys() is sorted by code unit, so the capital N comes before the small c although the
        // channel store is created first.
        QCOMPARE(saved.keys(), (QStringList{"NoteStore", "channelStore"}));
    }

    void sessionFileIsCompactSortedAndReadsBackEqual()
    {
        auto pStore = MakeStore();
        SetLabels(*pStore, "saved-");
        pStore->TestStore(Kind::Frequency)->Frequencies().AddNewItem("f1", {{"frequency", 606.5}});
        pStore->TestStore(Kind::Note)->Frequencies().AddNewItem("n1", {{"frequency", 470.125}});
        const QString sPath = SessionPath("round.svs");
        QVERIFY(pStore->SaveSession(sPath));

        const QByteArray saved = TestSupport::ReadFile(sPath);
        QVERIFY(!saved.contains(' '));
        QVERIFY(!saved.contains('\n'));
        QVERIFY(saved.startsWith("{\"NoteStore\":{"));
        // Starts at -1, so an id that is not found (also -1) fails just like one out of order.
        qsizetype nLast = -1;
        for (const char *szId : {"\"NoteStore\":", "\"channelStore\":", "\"frequencyStore\":", "\"groupStore\":",
                                 "\"receiverStore\":", "\"transmitterStore\":"}) {
            const qsizetype nAt = saved.indexOf(szId);
            QVERIFY2(nAt > nLast, szId);
            nLast = nAt;
        }
        const QJsonObject note = QJsonDocument::fromJson(saved).object().value("NoteStore").toObject();
        QCOMPARE(note.keys(), (QStringList{"NoteStore", "frequencyInventory"}));

        // Into a fresh session and back: the same stores, and the same file when saved again.
        pStore->NewSession();
        // Defaults in between prove that the labels compared after loading come from the file and
        // are not leftovers.
        QCOMPARE(Labels(*pStore), QStringList(6, TestSessionStore::s_szDefaultLabel));
        QCOMPARE(pStore->TestStore(Kind::Frequency)->Frequencies().Size(), 0);
        QVERIFY(pStore->LoadSession(sPath));
        QCOMPARE(Labels(*pStore), LabelsWith("saved-"));
        QCOMPARE(pStore->TestStore(Kind::Frequency)->Frequencies().GetItemValue("f1", "frequency").toDouble(), 606.5);
        QVERIFY(pStore->SaveSession(SessionPath("again.svs")));
        // Byte for byte equal: loading neither loses nor adds anything, and the order of the keys
        // does not depend on how the session came about.
        QCOMPARE(TestSupport::ReadFile(SessionPath("again.svs")), saved);
    }

    // Contents in plain words, such as "without group", "at the limit", "too large" and "entry
    // []", are instructions to the test, which builds the file from a really saved session or by
    // size. The rest are written to the file as they stand. A refused file hands data to no store,
    // so the count is 0 and the custom labels stay.
    void damagedSessionFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("rehydrated"); // session stores that were handed data
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("message");

        const QStringList custom = LabelsWith("custom-");
        const QStringList defaults(6, TestSessionStore::s_szDefaultLabel);
        QStringList withoutGroup = LabelsWith("saved-");
        // Position 4 in the creation order: transmitter, channel, frequency, receiver, group,
        // note, counted from 0.
        withoutGroup[4] = TestSessionStore::s_szDefaultLabel;

        // All six stores are handed data, also the one that the file lacks: it falls back to its
        // default label instead of keeping the custom one.
        QTest::newRow("a store missing") << QByteArray("without group") << true << 6 << withoutGroup << QString();
        // Valid JSON that is no session: refused, and the open session stays as it is.
        const QString sNoStore = QStringLiteral("File is not of this kind, it holds none of its stores");
        const QString sNoObject = QStringLiteral("File is not of this kind, its entry is no object");
        QTest::newRow("JSON array") << QByteArray("[{\"NoteStore\":{}}]") << false << 0 << custom << sNoStore;
        QTest::newRow("none of the ids") << QByteArray("{\"otherStore\":{}}") << false << 0 << custom << sNoStore;
        QTest::newRow("an empty object") << QByteArray("{}") << false << 0 << custom << sNoStore;
        QTest::newRow("the application-data file")
            << QByteArray("{\"appStore\":{\"storeId\":{\"value\":\"appStore\"},\"storeVersion\":{\"value\":1}}}")
            << false << 0 << custom << sNoStore;
        // Five entries are good in this file and one is not, and still no store is touched: the
        // entries are checked before the first of them is handed out.
        QTest::newRow("a store entry that is a list") << QByteArray("entry []") << false << 0 << custom << sNoObject;
        QTest::newRow("a store entry that is null") << QByteArray("entry null") << false << 0 << custom << sNoObject;
        QTest::newRow("a store entry that is text") << QByteArray("entry \"x\"") << false << 0 << custom << sNoObject;
        QTest::newRow("larger than the limit")
            << QByteArray("too large") << false << 0 << custom << QStringLiteral("File is too large to load");
        QTest::newRow("at the limit") << QByteArray("at the limit") << true << 6 << LabelsWith("saved-") << QString();
        QTest::newRow("invalid JSON") << QByteArray("{\"NoteStore\":") << false << 0 << custom
                                      << QStringLiteral("damaged.svs");
        // An empty file counts as loaded, but it hands out nothing: the labels stay as they were
        // and no store is reset.
        QTest::newRow("empty file") << QByteArray() << true << 0 << custom << QStringLiteral("File is empty");
    }

    void damagedSessionFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QFETCH(int, rehydrated);
        QFETCH(QStringList, labels);
        QFETCH(QString, message);

        auto pStore = MakeStore();
        const QString sPath = SessionPath("damaged.svs");
        // These cases need a file that the store itself wrote. The labels saved begin with
        // "saved-", so a successful load can be told from a refused one, which leaves "custom-".
        if (content == "without group" || content == "at the limit" || content.startsWith("entry ")) {
            SetLabels(*pStore, "saved-");
            QVERIFY(pStore->SaveSession(sPath));
            QJsonObject object = QJsonDocument::fromJson(TestSupport::ReadFile(sPath)).object();
            if (content == "without group")
                object.remove("groupStore");
            // mid(6) cuts off "entry ". The rest is parsed inside brackets, because a JSON
            // document takes only an array or an object at its top: "entry null" becomes [null],
            // whose first element is put in the place of the group store.
            if (content.startsWith("entry "))
                object.insert("groupStore", QJsonDocument::fromJson("[" + content.mid(6) + "]").array().first());
            const QByteArray saved = QJsonDocument(object).toJson(QJsonDocument::Compact);
            // A session of exactly the largest size: the saved one, padded with white space.
            content =
                content == "at the limit" ? saved + QByteArray(AppStore::s_nMaxFileSize - saved.size(), ' ') : saved;
        }
        if (content == "too large") {
            // Sparse: the size is what counts, before anything is read.
            QVERIFY(TestSupport::WriteFile(sPath, "{"));
            QFile file(sPath);
            // One byte over the limit is enough to be refused; the row at the limit pads to
            // exactly s_nMaxFileSize and must load.
            QVERIFY(file.resize(AppStore::s_nMaxFileSize + 1));
        } else {
            QVERIFY(TestSupport::WriteFile(sPath, content));
        }
        // Set after the file is ready, since preparing it may have changed the labels. Start-up
        // has also reset each store once, so the counters go back to 0 before the load that is
        // measured.
        SetLabels(*pStore, "custom-");
        for (const Kind kind : SessionStoreCreators::CreationOrder())
            pStore->TestStore(kind)->rehydrateCount = 0;

        MessageCatcher catcher;
        QCOMPARE(pStore->LoadSession(sPath), loaded);
        int nRehydrated = 0;
        for (const Kind kind : SessionStoreCreators::CreationOrder())
            nRehydrated += pStore->TestStore(kind)->rehydrateCount;
        QCOMPARE(nRehydrated, rehydrated);
        QCOMPARE(Labels(*pStore), labels);
        if (!message.isEmpty())
            QVERIFY2(catcher.Has(message), qPrintable(catcher.Messages().join('\n')));
    }

    // A file that claims no size (a pipe) is read as far as it goes, up to the limit and a byte: a
    // session that fits loads, one beyond the limit is refused before it is parsed.
    void sessionsReadFromAPipe_data()
    {
        // The padding is a code, not a length: 0 adds nothing, -1 fills up to the limit and -2 to
        // one byte more. The real number is worked out when the size of the saved session is
        // known.
        QTest::addColumn<qint64>("padding");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("a session") << qint64(0) << true;
        QTest::newRow("exactly the limit") << qint64(-1) << true;
        QTest::newRow("a byte over the limit") << qint64(-2) << false;
    }

    void sessionsReadFromAPipe()
    {
        QFETCH(qint64, padding);
        QFETCH(bool, loaded);

        auto pStore = MakeStore();
        SetLabels(*pStore, "saved-");
        const QString sSaved = SessionPath("piped-source.svs");
        QVERIFY(pStore->SaveSession(sSaved));
        QByteArray content = TestSupport::ReadFile(sSaved);
        // A saved session of 1000 bytes, for example, gets s_nMaxFileSize - 1000 spaces to reach
        // the limit. White space after the object is valid JSON, so only the size can decide.
        if (padding == -1)
            content += QByteArray(AppStore::s_nMaxFileSize - content.size(), ' ');
        else if (padding == -2)
            content += QByteArray(AppStore::s_nMaxFileSize + 1 - content.size(), ' ');
        SetLabels(*pStore, "custom-");

        const QString sPipe = SessionPath("piped.svs");
        // mkfifo fails on a path that exists, and the rows share this name.
        QFile::remove(sPipe);
        QCOMPARE(::mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
        // The writer stops where the reader closes the pipe (a write then fails instead of raising
        // SIGPIPE).
        const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
        // Opening a pipe for writing waits until a reader opens it, and the reader is LoadSession
        // on the main thread; on one thread the two would wait for ever. The content is captured
        // by reference and must stay unchanged until join().
        std::thread writer([&content, sPipe] {
            const int nFd = ::open(QFile::encodeName(sPipe).constData(), O_WRONLY);
            if (nFd < 0)
                return;
            // A pipe takes only part of a large content at a time, so the loop moves on by what
            // each write accepted.
            for (qsizetype nAt = 0; nAt < content.size();) {
                const ssize_t nWritten = ::write(nFd, content.constData() + nAt, size_t(content.size() - nAt));
                // A store that has read enough closes its end; the write then returns -1 and the
                // thread can finish instead of blocking join().
                if (nWritten <= 0)
                    break;
                nAt += qsizetype(nWritten);
            }
            ::close(nFd);
        });
        MessageCatcher catcher;
        const bool fLoaded = pStore->LoadSession(sPipe);
        // Joined before the handler is restored, as a late write could otherwise end the process.
        // The checks come only after this: a failed one returns from the function, and a thread
        // still joinable at that point would terminate the program.
        writer.join();
        std::signal(SIGPIPE, previousHandler);
        QFile::remove(sPipe);

        QCOMPARE(fLoaded, loaded);
        QCOMPARE(Labels(*pStore), LabelsWith(loaded ? "saved-" : "custom-"));
        if (!loaded)
            QVERIFY2(catcher.Has(QStringLiteral("File is too large to load")),
                     qPrintable(catcher.Messages().join('\n')));
    }

    void missingSessionFileIsNotLoaded()
    {
        auto pStore = MakeStore();
        MessageCatcher catcher;
        QVERIFY(!pStore->LoadSession(SessionPath("missing.svs")));
        QVERIFY(catcher.Contains({"Failed to open file", SessionPath("missing.svs")}));
    }

    void invalidSessionNames_data()
    {
        // "undefined" is the text a script's undefined turns into, and it is refused as a name.
        // The comparison is exact: "Undefined" with a capital is an ordinary file name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("undefined") << QStringLiteral("undefined") << false;
        QTest::newRow("Undefined is a name") << QStringLiteral("Undefined") << true;
    }

    void invalidSessionNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        auto pStore = MakeStore();
        // Makes the session out of date first; only then can the flag show whether the save took
        // place.
        pStore->TestStore(Kind::Channel)->SetLabel("changed");
        QVERIFY(pStore->IsSessionOutOfDate());

        const QString sPreviousFolder = QDir::currentPath();
        // The names are relative, so they would otherwise be written to wherever the test was
        // started.
        QVERIFY(QDir::setCurrent(m_sessions.path()));
        MessageCatcher catcher;
        const bool fSaved = pStore->SaveSession(name);
        // Put back before the checks, since a failing one leaves the function at once.
        QDir::setCurrent(sPreviousFolder);

        QCOMPARE(fSaved, saved);
        QCOMPARE(catcher.Has("Invalid session file name requested"), !saved);
        QCOMPARE(pStore->IsSessionOutOfDate(), !saved);
        if (saved)
            QVERIFY(QFileInfo::exists(SessionPath(name)));
        QVERIFY(!QFileInfo::exists(SessionPath("undefined")));
    }

    void outOfDateOncePerBurstAndClearedBySave()
    {
        auto pStore = MakeStore();
        QSignalSpy changed(pStore.get(), &AppStore::isSessionOutOfDateChanged);
        pStore->TestStore(Kind::Channel)->SetLabel("one");
        pStore->TestStore(Kind::Group)->SetLabel("two");
        pStore->TestStore(Kind::Frequency)->Frequencies().AddNewItem("f", {{"frequency", 500.0}});
        // Three changes in three stores give one signal: it tells of a change of the flag, not of
        // each edit.
        QCOMPARE(changed.count(), 1);
        QVERIFY(pStore->IsSessionOutOfDate());
        QVERIFY(pStore->property("isSessionOutOfDate").toBool());

        QVERIFY(pStore->SaveSession(SessionPath("burst.svs")));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!pStore->IsSessionOutOfDate());
        // The flag is false already, so setting it again must not signal.
        pStore->SetSessionOutOfDate(false);
        QCOMPARE(changed.count(), 2);
        // A change of the application store's own settings is no session change.
        pStore->RequestSetConfig(Item::s_szThemeName, "dark");
        QCOMPARE(changed.count(), 2);
    }

    void saveIntoAFolderThatCannotBeWrittenKeepsTheSessionOutOfDate()
    {
        auto pStore = MakeStore();
        pStore->TestStore(Kind::Note)->SetLabel("unsaved");
        // A plain file in the place of a folder makes the path impossible for every user, whereas
        // missing write permission would not stop an administrator.
        QVERIFY(TestSupport::WriteFile(SessionPath("plain-file"), "x"));
        const QString sPath = SessionPath("plain-file/session.svs");
        MessageCatcher catcher;
        QVERIFY(!pStore->SaveSession(sPath));
        QVERIFY(catcher.Contains({"Failed to open file", sPath}));
        QVERIFY(pStore->IsSessionOutOfDate());
    }

    // A write that fails half-way (a full disk) must leave the previous session file whole.
    void failedWriteLeavesThePreviousFileAsItWas()
    {
        auto pStore = MakeStore();
        const QString sPath = SessionPath("kept.svs");
        SetLabels(*pStore, "first-");
        QVERIFY(pStore->SaveSession(sPath));
        const QByteArray previous = TestSupport::ReadFile(sPath);

        // 256 KiB of text cannot fit below the 64 KiB limit set further down, so the write of this
        // session cannot be completed.
        pStore->TestStore(Kind::Channel)->SetLabel(QString(256 * 1024, QLatin1Char('x')));
        QVERIFY(pStore->IsSessionOutOfDate());
        MessageCatcher catcher;
        bool fSaved = true;
        {
            // The limit holds for the save alone; it ends with the block, before the messages and
            // files are looked at.
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.IsActive());
            fSaved = pStore->SaveSession(sPath);
        }
        QVERIFY(!fSaved);
        QVERIFY(catcher.Contains({"Failed to write file", sPath}));
        QCOMPARE(TestSupport::ReadFile(sPath), previous);
        QVERIFY(pStore->IsSessionOutOfDate());
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_sessions.path()).entryList({"kept.svs*"}, QDir::Files | QDir::Hidden), QStringList{"kept.svs"});
    }

    void applicationDataIsSavedAtEveryChangeAfterStartUp()
    {
        auto pStore = MakeStore();
        pStore->RequestSetConfig(Item::s_szThemeName, "dark");
        const QByteArray saved = AppDataBytes(*pStore);
        QVERIFY(!saved.contains(' ') && !saved.contains('\n'));
        const QVariantMap onDisk = AppDataOnDisk(*pStore);
        QCOMPARE(onDisk.keys(), QStringList{"appStore"});
        const QVariantMap appStore = onDisk.value("appStore").toMap();
        QCOMPARE(appStore.keys(), (QStringList{"advancedGroupControl", "id", "scaleFactor", "sessionFileName",
                                               "storeId", "storeVersion", "themeName"}));
        QCOMPARE(appStore.value("themeName").toMap().value("value"), QVariant("dark"));

        // The settings come back with the next start.
        pStore.reset();
        // The first store is gone by now, so the theme can only come from the file.
        auto pNext = MakeStore();
        QCOMPARE(pNext->GetStoreAttributes()->GetValue(Item::s_szThemeName), QVariant("dark"));
    }

    void damagedApplicationDataKeepsTheDefaultsUntilTheNextChange()
    {
        // init() has removed the folder, and no store has made it again yet, so the test makes it
        // in order to place a file there.
        QDir().mkpath(m_dataHome->OrvoFolder() + "/Sonavik");
        QVERIFY(TestSupport::WriteFile(AppDataFile(), "{not json"));
        MessageCatcher catcher;
        auto pStore = MakeStore();
        QCOMPARE(catcher.Warnings().size(), 1);
        QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), 1.4);
        // The damaged text is still there after start-up, so the defaults that were taken up
        // instead are not written by themselves.
        QCOMPARE(AppDataBytes(*pStore), QByteArray("{not json"));
        pStore->ToggleAdvancedGroupControl();
        QCOMPARE(AppDataOnDisk(*pStore).value("appStore").toMap().value("advancedGroupControl").toMap().value("value"),
                 QVariant(true));
    }

    // The application-data file read at start-up is refused in the same cases as a session file: the
    // settings keep their defaults, and the next change writes a proper file.
    void foreignOrOverlongApplicationDataKeepsTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("warning");
        QTest::newRow("a session file") << QByteArray("{\"NoteStore\":{},\"channelStore\":{}}")
                                        << "File is not of this kind, it holds none of its stores";
        QTest::newRow("an entry that is no object")
            << QByteArray("{\"appStore\":[1]}") << "File is not of this kind, its entry is no object";
        QTest::newRow("larger than the limit") << QByteArray("too large") << "File is too large to load";
    }
    void foreignOrOverlongApplicationDataKeepsTheDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, warning);
        QDir().mkpath(m_dataHome->OrvoFolder() + "/Sonavik");
        if (content == "too large") {
            // Valid text at the start; resize() then extends the file with zero bytes past the
            // limit. Only the message about the size is accepted, so parsing must not come first.
            QVERIFY(TestSupport::WriteFile(AppDataFile(), "{\"appStore\":{}}"));
            QFile file(AppDataFile());
            QVERIFY(file.resize(AppStore::s_nMaxFileSize + 1));
        } else {
            QVERIFY(TestSupport::WriteFile(AppDataFile(), content));
        }
        MessageCatcher catcher;
        auto pStore = MakeStore();
        QCOMPARE(catcher.Warnings().size(), 1);
        QVERIFY2(catcher.Contains({warning, AppDataFile()}), qPrintable(catcher.Messages().join('\n')));
        QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), 1.4);
        QCOMPARE(pStore->GetSessionFileName(), QString());
        pStore->ToggleAdvancedGroupControl();
        QCOMPARE(AppDataOnDisk(*pStore).value("appStore").toMap().value("advancedGroupControl").toMap().value("value"),
                 QVariant(true));
    }

    // The user loads a file that is no session: the open session, its name and its state stay, so
    // that the next save does not overwrite the foreign file.
    void loadingAForeignFileKeepsTheOpenSession()
    {
        auto pStore = MakeStore();
        const QString sOpen = SessionPath("open.svs");
        SetLabels(*pStore, "open-");
        QVERIFY(pStore->SaveSession(sOpen));
        // Names the file as the active one, which is where the later SaveSession action must go.
        pStore->SetSessionFileName(sOpen);
        SetLabels(*pStore, "edited-");
        QVERIFY(pStore->IsSessionOutOfDate());
        // Makes sure that the application-data file has content: an empty file would count as a
        // loaded session, and the refusal could not be tested.
        pStore->RequestSetConfig(Item::s_szThemeName, "dark");
        const QByteArray appData = AppDataBytes(*pStore);
        QVERIFY(!appData.isEmpty());

        MessageCatcher catcher;
        // The application's own data file is given as the session: good JSON of an allowed size,
        // but without any of the session stores.
        pStore->dispatch(AppActionTypes::LoadSession,
                         Message({{"fileUrlString", QUrl::fromLocalFile(AppDataFile()).toString()}}));
        QVERIFY(catcher.Contains({"File is not of this kind", AppDataFile()}));
        QCOMPARE(pStore->GetSessionFileName(), sOpen);
        QCOMPARE(Labels(*pStore), LabelsWith("edited-"));
        QVERIFY(pStore->IsSessionOutOfDate());
        pStore->dispatch(AppActionTypes::SaveSession, Message());
        // The save went to the open session and not to the file that was refused, whose bytes are
        // the same as before. The next lines confirm it from the other side: after a new session,
        // open.svs brings back the edited labels.
        QCOMPARE(AppDataBytes(*pStore), appData);
        pStore->dispatch(AppActionTypes::NewSession, Message());
        QVERIFY(pStore->LoadSession(sOpen));
        QCOMPARE(Labels(*pStore), LabelsWith("edited-"));
    }

    // Each block makes a store and destroys it at its end, so the next block starts from the disk
    // alone, as a new process would. The blocks build on each other: the first saves and records
    // the name, the second loads it, the third and fourth find the file emptied and then removed.
    void startUpLoadsTheLastSession()
    {
        const QString sPath = SessionPath("last.svs");
        {
            auto pStore = MakeStore();
            SetLabels(*pStore, "last-");
            QJSValue message = Message({{"fileUrlString", QUrl::fromLocalFile(sPath).toString()}});
            pStore->OnDispatched(AppActionTypes::SaveAsSession, message);
            QCOMPARE(pStore->GetSessionFileName(), sPath);
        }
        {
            auto pStore = MakeStore();
            QCOMPARE(pStore->GetSessionFileName(), sPath);
            QCOMPARE(Labels(*pStore), LabelsWith("last-"));
            QVERIFY(!pStore->IsSessionOutOfDate());
        }
        // An empty session file counts as loaded: the name stays.
        QVERIFY(TestSupport::WriteFile(sPath, QByteArray()));
        {
            auto pStore = MakeStore();
            QCOMPARE(pStore->GetSessionFileName(), sPath);
            QCOMPARE(Labels(*pStore), QStringList(6, TestSessionStore::s_szDefaultLabel));
        }
        // A stored session that cannot be read gives a new session without a name.
        QVERIFY(QFile::remove(sPath));
        {
            auto pStore = MakeStore();
            QCOMPARE(pStore->GetSessionFileName(), QString());
            QVERIFY(!pStore->IsSessionOutOfDate());
        }
    }

    void wiringBetweenTheSessionStores()
    {
        auto pStore = MakeStore();
        TestSessionStore *pReceivers = pStore->TestStore(Kind::Receiver);
        TestSessionStore *pTransmitters = pStore->TestStore(Kind::Transmitter);
        // Two entries, which the log shows as the "/2" behind the device id; the number tells that
        // the list came through whole.
        const AttributeItem::ItemViewList_t views{AttributeItem::ItemView_t("a", 1), AttributeItem::ItemView_t("b", 2)};

        emit pReceivers->ReceiverDeviceAdded("rezizeReceiver", "r1");
        emit pReceivers->ReceiverDeviceAttributeUpdated("rezizeReceiver", "r1", views);
        emit pTransmitters->TransmitterDeviceAdded("zeltTransmitter", "t1");
        emit pTransmitters->TransmitterDeviceAttributeUpdated("zeltTransmitter", "t1", views);
        emit pTransmitters->TransmitterDeviceRemoved("zeltTransmitter", "t1");
        QCOMPARE(m_log, (QStringList{"channelStore:OnReceiverDeviceAdded(rezizeReceiver,r1)",
                                     "channelStore:OnReceiverAttributeUpdated(rezizeReceiver,r1/2)",
                                     "channelStore:OnTransmitterDeviceAdded(zeltTransmitter,t1)",
                                     "channelStore:OnTransmitterAttributeUpdated(zeltTransmitter,t1/2)",
                                     "channelStore:OnTransmitterDeviceRemoved(zeltTransmitter,t1)"}));

        // The transmitter store hears of a removed receiver only after the current event.
        m_log.clear();
        // The channel store is called directly while the transmitter store is called through the
        // event loop. The log therefore has one entry right after the emission, and the second
        // appears only when QTRY_COMPARE lets events run.
        emit pReceivers->ReceiverDeviceRemoved("rezizeReceiver", "r1");
        QCOMPARE(m_log, QStringList{"channelStore:OnReceiverDeviceRemoved(rezizeReceiver,r1)"});
        QTRY_COMPARE(m_log.size(), 2);
        QCOMPARE(m_log.last(), QStringLiteral("transmitterStore:OnReceiverDeviceRemoved(rezizeReceiver,r1)"));

        QSignalSpy toReceivers(pReceivers, &TestSessionStore::PayloadToStore);
        QSignalSpy toTransmitters(pTransmitters, &TestSessionStore::PayloadToStore);
        const auto pPayload = DevicePayload::Ptr_t::create();
        // Payloads cross over: what one of the two stores sends out arrives at the other, and it
        // must not come back to the sender. The same shared pointer is passed on, so both ends see
        // one payload.
        emit pTransmitters->PayloadFromStore(pPayload);
        QCOMPARE(toReceivers.count(), 1);
        QCOMPARE(toReceivers.first().first().value<DevicePayload::Ptr_t>(), pPayload);
        QCOMPARE(toTransmitters.count(), 0);
        emit pReceivers->PayloadFromStore(pPayload);
        QCOMPARE(toTransmitters.count(), 1);
        QCOMPARE(toReceivers.count(), 1);
    }

    void aStoreLackingAWiredMethodIsReported()
    {
        SessionStoreCreators creators = TestSupport::TestStoreCreators(&m_log);
        // Replaces the recording channel store by one that keeps the id but has none of the
        // receiving methods. Six connections end there: added, attribute updated and removed, once
        // for receivers and once for transmitters.
        creators.Set(Kind::Channel, [](QObject *pParent) -> Store * {
            return new TestSupport::BareSessionStore("channelStore", pParent);
        });
        MessageCatcher catcher;
        // The wiring is done in the constructor; the warnings are there without
        // InitializeApplication().
        AppStoreUnderTest store(creators);
        QCOMPARE(catcher.Count({"Failed to connect the session stores", "-> channelStore::"}), 6);
        QVERIFY(catcher.Has("receiverStore::ReceiverDeviceAdded -> channelStore::OnReceiverDeviceAdded"));
        QCOMPARE(catcher.Warnings().size(), 6);
    }

    void actionsReachTheSessionStoresInCreationOrderThenTheApplicationStore()
    {
        auto pStore = MakeStore();
        connect(pStore.get(), &QFStore::dispatched, this,
                [this](const QString &type, const QJSValue &) { m_log.append("appStore:" + type); });
        pStore->dispatch(AppActionTypes::NotifyAppUpdateAvailable, Message());
        QCOMPARE(m_log, (QStringList{"transmitterStore:NotifyAppUpdateAvailable",
                                     "channelStore:NotifyAppUpdateAvailable", "frequencyStore:NotifyAppUpdateAvailable",
                                     "receiverStore:NotifyAppUpdateAvailable", "groupStore:NotifyAppUpdateAvailable",
                                     "NoteStore:NotifyAppUpdateAvailable", "appStore:NotifyAppUpdateAvailable"}));
    }

    void closeApplication()
    {
        auto pStore = MakeStore();
        QSignalSpy closing(pStore.get(), &AppStore::closing);
        // The type names are compared with their case, so neither of these spellings closes
        // anything.
        pStore->dispatch("closeApplication", Message());
        pStore->dispatch("CLOSEAPPLICATION", Message());
        QCOMPARE(closing.count(), 0);
        pStore->dispatch(AppActionTypes::CloseApplication, Message());
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closing.first().first().toInt(), 0);
    }

    void actionsWithoutEffect_data()
    {
        QTest::addColumn<QString>("type");
        // The last one differs from SaveSession only in its first letter and therefore names no
        // action.
        for (const char *szType : {"StartAppUpdate", "NotifyAppUpdateAvailable", "AddChannelNote", "EditChannelNote",
                                   "SaveAppData", "saveSession"})
            QTest::newRow(szType) << QString::fromLatin1(szType);
    }

    void actionsWithoutEffect()
    {
        QFETCH(QString, type);
        auto pStore = MakeStore();
        pStore->TestStore(Kind::Group)->SetLabel("changed");
        // Taken before the action is sent. Reading the bytes also finishes the queued writes, so
        // an earlier change cannot show up later as an effect of the action.
        const QByteArray appData = AppDataBytes(*pStore);
        const QVariant attributes = pStore->Dehydrate();
        MessageCatcher catcher;
        pStore->dispatch(type, Message({{"szUuid", "u"}, {"szNote", "n"}}));
        QCOMPARE(catcher.Count(), 0);
        QCOMPARE(pStore->Dehydrate(), attributes);
        QCOMPARE(AppDataBytes(*pStore), appData);
        QVERIFY(pStore->IsSessionOutOfDate());
        QCOMPARE(pStore->TestStore(Kind::Group)->Label(), QStringLiteral("changed"));
    }

    void saveSessionNeedsAnActiveFile()
    {
        auto pStore = MakeStore();
        MessageCatcher catcher;
        pStore->dispatch(AppActionTypes::SaveSession, Message());
        QVERIFY(catcher.Has("No active session file"));

        pStore->SetSessionFileName(SessionPath("active.svs"));
        pStore->TestStore(Kind::Note)->SetLabel("to save");
        pStore->dispatch(AppActionTypes::SaveSession, Message());
        QVERIFY(!pStore->IsSessionOutOfDate());
        QVERIFY(TestSupport::ReadFile(SessionPath("active.svs")).contains("to save"));
    }

    void saveAsSession()
    {
        auto pStore = MakeStore();
        const QString sPath = SessionPath("a.svs");
        MessageCatcher catcher;

        // A plain path is no file URL; a message without the key is ignored.
        pStore->dispatch(AppActionTypes::SaveAsSession, Message({{"fileUrlString", sPath}}));
        QVERIFY(catcher.Has("Unable to save a non-local session file"));
        pStore->dispatch(AppActionTypes::SaveAsSession, Message());
        QVERIFY(!QFileInfo::exists(sPath));
        QCOMPARE(pStore->GetSessionFileName(), QString());

        pStore->dispatch(AppActionTypes::SaveAsSession,
                         Message({{"fileUrlString", QUrl::fromLocalFile(sPath).toString()}}));
        QVERIFY(QFileInfo::exists(sPath));
        QCOMPARE(pStore->GetSessionFileName(), sPath);
        QVERIFY(pStore->HasActiveSessionFile());
        // The name is also in the application data, which is how the next start finds the session.
        QCOMPARE(AppDataOnDisk(*pStore).value("appStore").toMap().value("sessionFileName").toMap().value("value"),
                 QVariant(sPath));
    }

    void loadSession()
    {
        auto pStore = MakeStore();
        const QString sGood = SessionPath("good.svs");
        SetLabels(*pStore, "good-");
        QVERIFY(pStore->SaveSession(sGood));
        QVERIFY(TestSupport::WriteFile(SessionPath("bad.svs"), "{"));
        pStore->NewSession();
        // A name only, the file need not exist. It shows whether a failed load leaves the active
        // file alone.
        pStore->SetSessionFileName(SessionPath("previous.svs"));

        MessageCatcher catcher;
        pStore->dispatch(AppActionTypes::LoadSession,
                         Message({{"fileUrlString", QUrl::fromLocalFile(SessionPath("bad.svs")).toString()}}));
        QCOMPARE(pStore->GetSessionFileName(), SessionPath("previous.svs"));
        // A good file, but given as a plain path: without the file scheme it is no local URL and
        // is refused.
        pStore->dispatch(AppActionTypes::LoadSession, Message({{"fileUrlString", sGood}}));
        QVERIFY(catcher.Has("Unable to load a non-local session file"));
        QCOMPARE(pStore->GetSessionFileName(), SessionPath("previous.svs"));

        pStore->dispatch(AppActionTypes::LoadSession,
                         Message({{"fileUrlString", QUrl::fromLocalFile(sGood).toString()}}));
        QCOMPARE(pStore->GetSessionFileName(), sGood);
        QCOMPARE(Labels(*pStore), LabelsWith("good-"));

        pStore->dispatch(AppActionTypes::NewSession, Message());
        QCOMPARE(pStore->GetSessionFileName(), QString());
        QCOMPARE(Labels(*pStore), QStringList(6, TestSessionStore::s_szDefaultLabel));
        QVERIFY(!pStore->IsSessionOutOfDate());
    }

    void setStoreConfigRequest()
    {
        auto pStore = MakeStore();
        // Dehydrate() gives the store's attributes as one value, so a single comparison shows that
        // none of the three incomplete or foreign requests had an effect.
        const QVariant before = pStore->Dehydrate();
        pStore->dispatch(AppActionTypes::SetStoreConfigRequest,
                         Message({{"szStoreId", "channelStore"}, {"szItem", "themeName"}, {"value", "x"}}));
        pStore->dispatch(AppActionTypes::SetStoreConfigRequest,
                         Message({{"szStoreId", "appStore"}, {"szItem", "themeName"}}));
        pStore->dispatch(AppActionTypes::SetStoreConfigRequest, Message({{"szItem", "themeName"}, {"value", "x"}}));
        QCOMPARE(pStore->Dehydrate(), before);

        pStore->dispatch(AppActionTypes::SetStoreConfigRequest, Message({{"szStoreId", "appStore"},
                                                                         {"nestedItems", QVariantMap()},
                                                                         {"szItem", "scaleFactor"},
                                                                         {"value", 2.0}}));
        QCOMPARE(pStore->GetStoreAttributes()->GetValue(Item::szScaleFactor).toDouble(), 2.0);
        QCOMPARE(pStore->GetAttributeModel()->value("scaleFactor").toMap().value("value").toDouble(), 2.0);
        QCOMPARE(
            AppDataOnDisk(*pStore).value("appStore").toMap().value("scaleFactor").toMap().value("value").toDouble(),
            2.0);
    }

    void toggleAdvancedGroupControl()
    {
        auto pStore = MakeStore();
        pStore->dispatch(AppActionTypes::ToggleAdvancedGroupControl, Message());
        QCOMPARE(pStore->GetStoreAttributes()->GetValue(Item::szAdvancedGroupControl), QVariant(true));
        pStore->dispatch(AppActionTypes::ToggleAdvancedGroupControl, Message());
        QCOMPARE(pStore->GetStoreAttributes()->GetValue(Item::szAdvancedGroupControl), QVariant(false));
        // Two toggles end where they began; the file has to hold the second state and not the
        // first.
        QCOMPARE(AppDataOnDisk(*pStore).value("appStore").toMap().value("advancedGroupControl").toMap().value("value"),
                 QVariant(false));
    }

    // The group control's mode is the user's, kept in the application data: the next start finds it.
    void advancedGroupControlSurvivesARestart()
    {
        {
            auto pStore = MakeStore();
            QCOMPARE(pStore->GetStoreAttributes()->GetValue(Item::szAdvancedGroupControl), QVariant(false));
            // The change is saved without any explicit save action; leaving the block destroys the
            // store, and the next one can learn the mode only from the file.
            pStore->dispatch(AppActionTypes::ToggleAdvancedGroupControl, Message());
        }
        {
            auto pStore = MakeStore();
            QCOMPARE(pStore->GetStoreAttributes()->GetValue(Item::szAdvancedGroupControl), QVariant(true));
            pStore->dispatch(AppActionTypes::ToggleAdvancedGroupControl, Message());
        }
        auto pStore = MakeStore();
        QCOMPARE(pStore->GetStoreAttributes()->GetValue(Item::szAdvancedGroupControl), QVariant(false));
    }

    void scaleFactorSteps()
    {
        // Bounds and step in the order minimum, maximum, step: from 1 to 2 by 0.5.
        SetCommandLine({"--scale-factor=1:2:0.5"});
        // The default 1.4 lies between the steps 1.0 and 1.5 and is nearer to 1.5; one increase
        // then gives 2.0, which is the maximum.
        auto pStore = MakeStore();
        // The first 1.4 lands on the grid of the new step.
        QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), 1.5);
        pStore->dispatch(AppActionTypes::IncreaseScaleFactor, Message());
        QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), 2.0);

        // At the maximum nothing changes, so nothing is written.
        QVERIFY(pStore->FlushAppData());
        // The file is emptied behind the store's back, after its writes are done. Any further save
        // would fill it again, so a size of 0 afterwards proves that the increase at 2.0 saved
        // nothing.
        QVERIFY(TestSupport::WriteFile(AppDataFile(), QByteArray()));
        pStore->dispatch(AppActionTypes::IncreaseScaleFactor, Message());
        QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), 2.0);
        QCOMPARE(AppDataBytes(*pStore).size(), 0);

        pStore->dispatch(AppActionTypes::DecreaseScaleFactor, Message());
        QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), 1.5);
        pStore->dispatch(AppActionTypes::DecreaseScaleFactor, Message());
        QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), 1.0);
        QVERIFY(pStore->FlushAppData());
        // The same trick at the lower end: 2.0 went down to 1.5 and 1.0, and one more decrease
        // must neither change the factor nor write.
        QVERIFY(TestSupport::WriteFile(AppDataFile(), QByteArray()));
        pStore->dispatch(AppActionTypes::DecreaseScaleFactor, Message());
        QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), 1.0);
        QCOMPARE(AppDataBytes(*pStore).size(), 0);
    }

    void scaleFactorOption_data()
    {
        QTest::addColumn<QString>("storedUnder");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("warned");

        // With nothing after the equals sign the option leaves the default bounds 0.2 to 5.0 and
        // step 0.2 in force.
        const QString defaults = QStringLiteral("--scale-factor=");
        // 0.3 is not a multiple of the default step 0.2; this option's step of 0.1 lets it be
        // stored unchanged.
        const QString fine = QStringLiteral("--scale-factor=0.1:5:0.1");
        const QString given = QStringLiteral("--scale-factor=0.5:3:0.25");
        // 4.0 lies above the new maximum and comes down to 3.0; in the next row 0.3 is raised to
        // the new minimum 0.5, while 2.0 fits and stays.
        QTest::newRow("stored above the maximum") << defaults << 4.0 << given << 0.5 << 3.0 << 0.25 << 3.0 << false;
        QTest::newRow("stored below the minimum") << fine << 0.3 << given << 0.5 << 3.0 << 0.25 << 0.5 << false;
        QTest::newRow("stored within") << given << 2.0 << given << 0.5 << 3.0 << 0.25 << 2.0 << false;
        // Fewer than three parts, or one that cannot be read as a number, count as no limits at
        // all: the defaults apply without a warning.
        QTest::newRow("two parts") << defaults << 4.0 << "--scale-factor=0.5:3" << 0.2 << 5.0 << 0.2 << 4.0 << false;
        QTest::newRow("one part no number")
            << defaults << 4.0 << "--scale-factor=0.5:x:0.25" << 0.2 << 5.0 << 0.2 << 4.0 << false;
        QTest::newRow("without value") << defaults << 1.0 << "--scale-factor" << 0.2 << 5.0 << 0.2 << 1.0 << false;
        QTest::newRow("empty value") << defaults << 1.0 << defaults << 0.2 << 5.0 << 0.2 << 1.0 << false;
        // From here on the three parts are numbers but make no usable range, so the defaults apply
        // and a warning says so. "nan" and "inf" belong here as well, because Qt's conversion
        // reads them as numbers.
        QTest::newRow("minimum above maximum")
            << defaults << 4.0 << "--scale-factor=3:0.5:0.25" << 0.2 << 5.0 << 0.2 << 4.0 << true;
        QTest::newRow("minimum equal to maximum")
            << defaults << 4.0 << "--scale-factor=1:1:0.25" << 0.2 << 5.0 << 0.2 << 4.0 << true;
        QTest::newRow("zero step") << defaults << 4.0 << "--scale-factor=0.5:3:0" << 0.2 << 5.0 << 0.2 << 4.0 << true;
        QTest::newRow("negative step") << defaults << 4.0 << "--scale-factor=0.5:3:-0.25" << 0.2 << 5.0 << 0.2 << 4.0
                                       << true;
        QTest::newRow("not a number") << defaults << 4.0 << "--scale-factor=nan:3:0.25" << 0.2 << 5.0 << 0.2 << 4.0
                                      << true;
        QTest::newRow("infinite maximum")
            << defaults << 4.0 << "--scale-factor=0.5:inf:0.25" << 0.2 << 5.0 << 0.2 << 4.0 << true;
    }

    void scaleFactorOption()
    {
        QFETCH(QString, storedUnder);
        QFETCH(double, stored);
        QFETCH(QString, argument);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, step);
        QFETCH(double, factor);
        QFETCH(bool, warned);

        // The stored factor, written in a run with other bounds.
        SetCommandLine({storedUnder});
        {
            auto pStore = MakeStore();
            pStore->RequestSetConfig(Item::szScaleFactor, stored);
            // Checks that the first run really kept the number. If its own bounds had moved it,
            // the second run would start from a different factor than the row says.
            QCOMPARE(ScaleFactor(*pStore).value(SubItem::sValue).toDouble(), stored);
        }

        // Parsed before the next store is made, since the bounds are taken up at start-up.
        SetCommandLine({argument});
        MessageCatcher catcher;
        auto pStore = MakeStore();
        const QVariantMap scaleFactor = ScaleFactor(*pStore);
        QCOMPARE(scaleFactor.value(SubItem::sValueMin).toDouble(), minimum);
        QCOMPARE(scaleFactor.value(SubItem::sValueMax).toDouble(), maximum);
        QCOMPARE(scaleFactor.value(SubItem::sValueStep).toDouble(), step);
        QCOMPARE(scaleFactor.value(SubItem::sValue).toDouble(), factor);
        QCOMPARE(catcher.Has("Invalid scale factor limits, the defaults apply"), warned);
        // Bringing the factor into the bounds at start is no change to save.
        QCOMPARE(
            AppDataOnDisk(*pStore).value("appStore").toMap().value("scaleFactor").toMap().value("value").toDouble(),
            stored);
    }

    void updateCheckWithoutTool()
    {
        auto pStore = MakeStore();
        QSignalSpy available(pStore.get(), &AppStore::isAppUpdateAvailableChanged);
        MessageCatcher catcher;
        pStore->dispatch(AppActionTypes::CheckForAppUpdate, Message());
        // The check ends at once; its completion reaches the store through the event loop.
        QVERIFY(Utils::BackgroundPool().waitForDone(30000));
        // The completion is queued for this thread and runs only when events are processed.
        // Without this call the checks below would pass before the result had been handled.
        QCoreApplication::processEvents();
        QVERIFY(!pStore->IsAppUpdateAvailable());
        QVERIFY(!pStore->property("isAppUpdateAvailble").toBool());
        QVERIFY(!pStore->StartAppUpdate());
        QCOMPARE(available.count(), 0);
        QCOMPARE(catcher.Count(), 0);
    }

    void fixedApplicationInformation()
    {
        auto pStore = MakeStore(false);
        QCOMPARE(AppStore::GetAppName(), QStringLiteral("Sonavik"));
        QCOMPARE(pStore->property("VersionFull").toString(), QStringLiteral("2.11.0.2"));
        QCOMPARE(pStore->property("QtVersion").toString(), QStringLiteral(QT_VERSION_STR));
        const QDateTime buildDate = pStore->property("BuildDate").toDateTime();
        QVERIFY(buildDate.isValid());
        QVERIFY(buildDate <= QDateTime::currentDateTime().addSecs(60));
        QVERIFY(!pStore->property("CopyrightString").toString().isEmpty());
        QVERIFY(pStore->property("OrganizationName").toString().contains('.'));
        // Parsed while the store already exists: the property gives the options in force now, not
        // those at its construction. An option without a value reads as true.
        SetCommandLine({"--no-shadow"});
        QCOMPARE(pStore->property("AppOptions").toMap().value("--no-shadow"), QVariant(true));
    }
};

QTEST_GUILESS_MAIN(TestAppStore)
#include "tst_app_store.moc"
