/*
 * The tests feed messages to a logger store, either straight through its handler or through Qt's
 * message functions, and look at the two places where they end up: the rows of the UI model and
 * the lines of a log file. Rows show up once the event loop runs and lines are written by another
 * thread, so many checks wait with QTRY macros instead of comparing at once. The program has two
 * roles: with the child variable in its environment it logs and ends, otherwise it runs the tests,
 * two of which start the same executable again as that child. Tests in the parent share one
 * temporary data home, so those that depend on an empty log folder clear it first.
 */
#include "StoreTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include "core/LoggerHub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <utime.h>

using namespace Orvo;
using TestSupport::LoggerStoreUnderTest;

namespace {

// Set in the environment of a child process: "fatal" or "exit", the way the child ends.
const char *const szChildMode = "SONAVIK_TEST_LOGGER_CHILD";
// Shared by both processes: the child passes it to qFatal and the parent looks for the same text
// in the log file.
const char *const szFatalMarker = "the last words before the abort";
// The child's loop and the parent's count both use this number; the records run from 0 to 1999.
constexpr int nExitRecords = 2000;

// The fixed source, line, function and category come back in the expected log line and in the
// row's category, so a change here must be made there too.
LogData Record(QtMsgType type, const QString &message)
{
    // The context stores bare pointers to its strings; literals keep them valid for as long as the
    // program runs.
    const QMessageLogContext context("source.cpp", 42, "function", "orvo.test");
    return LogData(type, context, message);
}

// Keeps the order of the rows, so comparing the list with an expected one checks order as well as
// content.
QStringList Messages(const QSListModel &model)
{
    QStringList messages;
    for (int i = 0; i < model.count(); ++i)
        messages.append(model.get(i).value(LoggerStore::Row::s_szMsg).toString());
    return messages;
}

// Gives the file or folder that modification time.
bool SetModified(const QString &sPath, const QDateTime &time)
{
    // utime works in whole seconds, so a fraction of a second in the given time is dropped.
    const time_t seconds = static_cast<time_t>(time.toSecsSinceEpoch());
    const utimbuf times{seconds, seconds};
    return utime(QFile::encodeName(sPath).constData(), &times) == 0;
}

// Gives bare names without the folder; callers put the folder in front before they read a file.
QStringList LogFilesIn(const QString &sFolder)
{
    return QDir(sFolder).entryList({"*.log"}, QDir::Files);
}

// The child: a logger store installed as the message handler, then either a long queue of records
// for its writer and a fatal message, which must not wait behind them ("fatal"), or records and the
// ordinary end of the process with the process-wide store going last ("exit").
int RunChild(int argc, char **argv)
{
    if (qgetenv(szChildMode) == "exit") {
        {
            // The inner block destroys the application object before the return, so records still
            // queued at that moment are part of what the parent later counts.
            QCoreApplication app(argc, argv);
            // Has to come before the loop: qInfo reaches the store only once it is the installed
            // handler.
            LoggerHub::Initialize(LoggerStore::GetInstance());
            for (int i = 0; i < nExitRecords; ++i)
                qInfo("record %d of the run", i);
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    LoggerStoreUnderTest store;
    LoggerHub::Initialize(&store);
    // Handed over faster than the writer can write them and flush each.
    LogData record = Record(QtInfoMsg, QStringLiteral("queued record"));
    // Passing the same record again and again spares the loop the building of messages, which
    // helps the queue grow long before the fatal one arrives.
    for (int i = 0; i < 100000; ++i)
        store.LogHandler(record);
    // Qt hands the message to the installed handler and then aborts, so the return below is not
    // reached and the parent sees a crash exit.
    qFatal("%s", szFatalMarker);
    return 0;
}

// Runs this program as the child; the content of the one log file it wrote.
QByteArray RunChildProcess(const char *szMode, QProcess::ExitStatus expectedStatus)
{
    // The folder is deleted when this function returns, so the log file has to be read before
    // that.
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(szChildMode), QString::fromLatin1(szMode));
    // Sends the child's data to a folder of its own, away from the log files of the parent's
    // tests; that is what makes the demand for exactly one file possible.
    environment.insert("XDG_DATA_HOME", home.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this very executable; main finds the variable set and takes the child's path.
    child.start(QCoreApplication::applicationFilePath(), {});
    // A time-out after a minute, or the wrong kind of end, gives an empty array, which the checks
    // of both callers reject.
    if (!child.waitForFinished(60000) || child.exitStatus() != expectedStatus)
        return QByteArray();
    // An exit code has a meaning only after a normal exit, so a crash that was expected is not
    // judged by it.
    if (expectedStatus == QProcess::NormalExit && child.exitCode() != 0)
        return QByteArray();
    const QString sFolder = home.filePath("Orvo/Sonavik/Logs");
    const QStringList files = LogFilesIn(sFolder);
    // No file and two files are both failures and give the same empty result.
    return files.size() == 1 ? TestSupport::ReadFile(sFolder + "/" + files.first()) : QByteArray();
}

} // namespace

// The logger store: the UI model and its limit, the log file and its folder, the clean-up of old
// log files, and a fatal message that must reach the file before the process aborts.
class TestLoggerStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::TemporaryDataHome> m_dataHome;

    QString LogFolder() const { return m_dataHome->OrvoFolder() + QStringLiteral("/Sonavik/Logs"); }

private Q_SLOTS:
    void initTestCase() { m_dataHome = std::make_unique<TestSupport::TemporaryDataHome>(); }

    void logFolderAndFileName()
    {
        // With the folder gone, the check below that it exists proves that GetLogDirectory creates
        // it.
        m_dataHome->RemoveOrvoFolder();
        QCOMPARE(LoggerStore::GetLogDirectory(), LogFolder());
        QVERIFY(QFileInfo(LogFolder()).isDir());

        const QString sName = LoggerStore::GetNewLogFilename();
        // The folder is escaped because a path may hold characters with a meaning in a pattern,
        // such as a dot. The one group captures the time, for instance 2024-06-01_12_00_00.
        const QRegularExpression pattern(QRegularExpression::escape(LogFolder())
                                         + R"(/SVLogFile_(\d{4}-\d\d-\d\d_\d\d_\d\d_\d\d)\.log$)");
        const QRegularExpressionMatch match = pattern.match(sName);
        QVERIFY2(match.hasMatch(), qPrintable(sName));
        const QDateTime named = QDateTime::fromString(match.captured(1), "yyyy-MM-dd_hh_mm_ss");
        // Leaves room for a slow run, yet a name built from another time zone's clock would be
        // hours away and fail.
        QVERIFY(qAbs(named.secsTo(QDateTime::currentDateTime())) < 60);
    }

    void writesEveryMessageToTheRunsLogFile()
    {
        m_dataHome->RemoveOrvoFolder();
        auto pStore = std::make_unique<LoggerStoreUnderTest>();
        const QStringList files = LogFilesIn(LogFolder());
        // Compared without waiting: the file must exist by the time the constructor returns.
        QCOMPARE(files.size(), 1);
        const QString sFile = LogFolder() + "/" + files.first();

        LogData warning = Record(QtWarningMsg, "written by the logger thread");
        pStore->LogHandler(warning);
        QTRY_VERIFY(TestSupport::ReadFile(sFile).contains("written by the logger thread"));
        const QByteArray content = TestSupport::ReadFile(sFile);
        // Type 1 is the numeric value of QtWarningMsg; the other fields are those set in Record.
        QVERIFY2(content.contains("{file: source.cpp}, {function: function}, {line: 42}, {type: 1}, "
                                  "{category: orvo.test}, {msg: written by the logger thread}\n"),
                 content.constData());

        // Queued records are all written before the store has gone.
        for (int i = 0; i < 500; ++i) {
            LogData record = Record(QtDebugMsg, QStringLiteral("record %1").arg(i));
            pStore->LogHandler(record);
        }
        // The destructor is the point of synchronisation here, which is why the count below is
        // taken at once and not polled.
        pStore.reset();
        // The earlier warning does not start with "record", so the 500 queued messages alone are
        // counted.
        QCOMPARE(TestSupport::ReadFile(sFile).count("{msg: record "), 500);
    }

    void keepsTheNewestFiftyOfSixty()
    {
        LoggerStoreUnderTest store;
        QCOMPARE(store.GetUiMessageLimit(), 50u);
        QCOMPARE(store.property("uiMessageLimit").toUInt(), 50u);
        // Sixty records against a limit of 50 push out messages 0 to 9 and leave 10 to 59.
        for (int i = 0; i < 60; ++i) {
            LogData record = Record(i % 2 ? QtInfoMsg : QtCriticalMsg, QStringLiteral("message %1").arg(i));
            store.LogHandler(record);
        }
        QSListModel *pModel = store.GetUiMessageModel();
        QCOMPARE(store.property("logModel").value<QSListModel *>(), pModel);
        QTRY_COMPARE(pModel->count(), 50);
        // One more pass of the event loop shows that 50 is the final count and not a value passed
        // on the way.
        QCoreApplication::processEvents();
        QCOMPARE(pModel->count(), 50);
        QStringList expected;
        for (int i = 10; i < 60; ++i)
            expected.append(QStringLiteral("message %1").arg(i));
        QCOMPARE(Messages(*pModel), expected);

        const QVariantMap row = pModel->get(49);
        QCOMPARE(row.keys(), (QStringList{"category", "msg", "time", "type"}));
        // Row 49 holds message 59, an odd number and so an info message; row 48 holds message 58,
        // which is even and critical.
        QCOMPARE(row.value("type"), QVariant(static_cast<int>(QtInfoMsg)));
        QCOMPARE(pModel->get(48).value("type"), QVariant(static_cast<int>(QtCriticalMsg)));
        QCOMPARE(row.value("category").toString(), QStringLiteral("orvo.test"));
        QVERIFY(row.value("time").toDateTime().isValid());
    }

    void aNewLimitTrimsAfterTheCurrentEvent()
    {
        LoggerStoreUnderTest store;
        // Installed as the handler so that qDebug, and the message the store itself logs about its
        // new limit, land in the model.
        LoggerHub::Initialize(&store);
        for (int i = 0; i < 50; ++i)
            qDebug("row %d", i);
        QTRY_COMPARE(store.GetUiMessageModel()->count(), 50);

        QSignalSpy changed(&store, &LoggerStore::uiMessageLimitChanged);
        store.SetUiMessageLimit(10);
        // The signal is out as soon as the setter returns, while the rows are still untouched;
        // trimming waits for the event loop.
        QCOMPARE(store.GetUiMessageModel()->count(), 50);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toUInt(), 10u);
        // Both conditions are needed, because the count can reach 10 at a different moment from
        // the arrival of the limit message.
        QTRY_VERIFY(store.GetUiMessageModel()->count() == 10
                    && Messages(*store.GetUiMessageModel()).last().contains("limit changed to 10"));
        // Rows 0 to 49 and the limit message make 51; the newest ten are rows 41 to 49 and that
        // message.
        QCOMPARE(Messages(*store.GetUiMessageModel()).first(), QStringLiteral("row 41"));

        // The same limit again: no message, no signal.
        store.SetUiMessageLimit(10);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        // The inner quotation marks belong to the message: QDebug puts them around a QString.
        QCOMPARE(Messages(*store.GetUiMessageModel()).last(),
                 QStringLiteral("\"Log message history limit changed to 10\""));
        // Takes the store out of the hub before it goes out of scope, so that later messages are
        // not sent to a destroyed object.
        LoggerHub::Reset();
    }

    void limitZeroKeepsNoRow()
    {
        LoggerStoreUnderTest store;
        {
            TestSupport::MessageCatcher catcher;
            store.SetUiMessageLimit(0);
        }
        LogData record = Record(QtInfoMsg, "gone at once");
        store.LogHandler(record);
        // Attaching the spy after LogHandler is early enough, since the row comes and goes in the
        // event loop. The removal proves that the row was there; a count of 0 alone would not.
        QSignalSpy removed(store.GetUiMessageModel(), &QAbstractItemModel::rowsRemoved);
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(store.GetUiMessageModel()->count(), 0);
    }

    void removesLogFilesOlderThanThirtyDays()
    {
        QTemporaryDir dir;
        // A fixed time is handed to the clean-up, so the thirty-day edge can be tested to the
        // second: files from 2 May 12:00:00 stay, those from 11:59:59 go.
        const QDateTime now = QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0));
        // The mixed spellings show that the case of the extension does not matter.
        const QStringList old{"31.log", "45.LOG", "thirty-and-a-second.Log"};
        const QStringList recent{"10.log", "29.log", "exactly-30.log"};
        QVERIFY(QDir(dir.path()).mkdir("old.log"));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        const QList<QPair<QString, QDateTime>> entries{
            {"10.log", now.addDays(-10)},         {"29.log", now.addDays(-29)},
            {"exactly-30.log", now.addDays(-30)}, {"thirty-and-a-second.Log", now.addDays(-30).addSecs(-1)},
            {"31.log", now.addDays(-31)},         {"45.LOG", now.addDays(-45)},
            {"old.log", now.addDays(-45)},        {".hidden.log", now.addDays(-45)},
            {"notes.txt", now.addDays(-45)},      {"sub/inner.log", now.addDays(-45)},
        };
        for (const auto &entry : entries) {
            const QString sPath = dir.filePath(entry.first);
            // The folder old.log exists already and just gets its time set. Files are stamped
            // after writing, because writing would renew their time.
            if (!QFileInfo(sPath).isDir())
                QVERIFY(TestSupport::WriteFile(sPath, "line\n"));
            QVERIFY(SetModified(sPath, entry.second));
        }

        LoggerStore::RemoveOutOfDateFiles(dir.path(), now);

        for (const QString &sName : old)
            QVERIFY2(!QFileInfo::exists(dir.filePath(sName)), qPrintable(sName));
        // Age alone is not enough: a folder named like a log, a hidden file, another extension and
        // a file in a subfolder all stay.
        for (const QString &sName : recent + QStringList{"old.log", ".hidden.log", "notes.txt", "sub/inner.log"})
            QVERIFY2(QFileInfo::exists(dir.filePath(sName)), qPrintable(sName));
        QVERIFY(QFileInfo(dir.filePath("old.log")).isDir());

        // An empty or missing folder is no error.
        LoggerStore::RemoveOutOfDateFiles(dir.filePath("none"), now);
        LoggerStore::RemoveOutOfDateFiles(QString(), now);
    }

    void cleansTheLogFolderAtStart()
    {
        const QString sOld = LoggerStore::GetLogDirectory() + "/SVLogFile_2000-01-01_00_00_00.log";
        const QString sRecent = LoggerStore::GetLogDirectory() + "/SVLogFile_recent.log";
        QVERIFY(TestSupport::WriteFile(sOld, "old\n"));
        QVERIFY(TestSupport::WriteFile(sRecent, "recent\n"));
        // The constructor takes no time, so real ages are used, far enough from thirty days that
        // the seconds a run takes make no difference.
        QVERIFY(SetModified(sOld, QDateTime::currentDateTime().addDays(-40)));
        QVERIFY(SetModified(sRecent, QDateTime::currentDateTime().addDays(-2)));
        LoggerStoreUnderTest store;
        // Checked right after construction, so the clean-up has to be finished when the
        // constructor returns.
        QVERIFY(!QFileInfo::exists(sOld));
        QVERIFY(QFileInfo::exists(sRecent));
    }

    void aLogFolderThatCannotBeMadeLeavesTheModel()
    {
        m_dataHome->RemoveOrvoFolder();
        QVERIFY(QDir().mkpath(m_dataHome->OrvoFolder() + "/Sonavik"));
        // A plain file at the folder's path keeps the folder from being created, whatever rights
        // the user has.
        QVERIFY(TestSupport::WriteFile(LogFolder(), "a file where the folder belongs"));
        std::unique_ptr<LoggerStoreUnderTest> pStore;
        {
            // In place before the store is made, because the message comes from its constructor.
            TestSupport::MessageCatcher catcher;
            pStore = std::make_unique<LoggerStoreUnderTest>();
            const QStringList messages = catcher.Messages();
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith("\"Failed to open log file: \" \"" + LogFolder() + "/SVLogFile_"),
                     qPrintable(messages.first()));
        }
        LogData record = Record(QtInfoMsg, "still shown");
        pStore->LogHandler(record);
        QTRY_COMPARE(pStore->GetUiMessageModel()->count(), 1);
        // Clears the path again, so the shared data home can hold a log folder for whatever runs
        // next.
        QVERIFY(QFile::remove(LogFolder()));
    }

    void fatalMessageReachesTheFileBeforeTheAbort()
    {
        const QByteArray content = RunChildProcess("fatal", QProcess::CrashExit);
        QVERIFY(!content.isEmpty());
        // Type 3 is QtFatalMsg, and the category is "default" because the child calls qFatal
        // without one. The queued records are not counted, as the fatal message may overtake them.
        QVERIFY(content.contains(QByteArray("{type: 3}, {category: default}, {msg: ") + szFatalMarker + "}\n"));
    }

    void theProcessWideStoreWritesEverythingBeforeTheProcessEnds()
    {
        const QByteArray content = RunChildProcess("exit", QProcess::NormalExit);
        QCOMPARE(content.count(" of the run}\n"), nExitRecords);
        // The count shows that no record was lost, the ending that record 1999 was written last.
        QVERIFY(
            content.endsWith(QByteArray("{msg: record ") + QByteArray::number(nExitRecords - 1) + " of the run}\n"));
    }
};

int main(int argc, char **argv)
{
    // Decided before any application object exists, because RunChild makes its own and a process
    // may hold just one at a time.
    if (qEnvironmentVariableIsSet(szChildMode))
        return RunChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestLoggerStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logger_store.moc"
