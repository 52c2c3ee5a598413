/*
 * Small shell scripts stand in for the tool. Each script made by Tool first writes its arguments
 * to a file beside itself and then plays one behaviour: it answers, fails, crashes, hangs or waits
 * for a file. The first tests call the blocking check directly and compare its result, its
 * messages and the arguments the script received, with a time-out or a stop flag ending the wait
 * where the script does not. The last two run the same check through the application store on the
 * background pool and follow the script through the marker files it leaves. The scripts share one
 * folder for the whole run, so tests give them different names.
 */
#include "StoreTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include "core/BackgroundPool.h"
#include "stores/AppActionTypes.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJSEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include <signal.h>
#include <sys/types.h>

using namespace Orvo;
using TestSupport::MessageCatcher;

// The maintenance tool as the update check and the installer start it, with shell scripts in its
// place, and the update check of the application store.
class TestMaintenanceTool : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::TemporaryDataHome> m_dataHome;
    QTemporaryDir m_tools;

    // A tool that runs the shell commands; "$ARGS" names the file that receives its arguments.
    QString Tool(const QString &szName, const QString &szCommands)
    {
        const QString sPath = m_tools.filePath(szName);
        // The arguments are written before the commands run, so the ".args" file also proves that
        // the tool was started, even if it then hangs. Both places are filled by one arg call, so
        // a percent sign inside the commands is not replaced in turn.
        const QString sScript =
            QStringLiteral("#!/bin/sh\nARGS='%1.args'\nprintf '%s\\n' \"$@\" > \"$ARGS\"\n%2\n").arg(sPath, szCommands);
        if (!TestSupport::WriteFile(sPath, sScript.toUtf8()))
            return QString();
        // The script is started directly through its first line, which needs the execute
        // permission.
        QFile::setPermissions(sPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return sPath;
    }

    static QStringList ArgumentsOf(const QString &sTool)
    {
        // One argument stands on each line; skipping empty parts drops the piece after the last
        // line break, and would drop an empty argument too.
        return QString::fromUtf8(TestSupport::ReadFile(sTool + ".args")).split('\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_dataHome = std::make_unique<TestSupport::TemporaryDataHome>();
        QVERIFY(m_tools.isValid());
    }

    void thisBuildHasNoTool()
    {
        const MaintenanceTool tool;
        QCOMPARE(tool.GetFileName(), QString());
        QCOMPARE(tool.GetPath(), QString());
        MessageCatcher catcher;
        QVERIFY(!tool.CheckForUpdates(QString()));
        QVERIFY(!tool.CheckForUpdates(QStringLiteral("repo")));
        QVERIFY(!tool.StartUpdater());
        // Having no tool at all is a normal state and stays silent, unlike a named tool that is
        // missing from the disk.
        QCOMPARE(catcher.Count(), 0);
    }

    void aRelativeNameIsLookedUpBesideTheExecutable()
    {
        const MaintenanceTool tool(QStringLiteral("maintenancetool"));
        QCOMPARE(tool.GetPath(), QCoreApplication::applicationDirPath() + "/maintenancetool");
    }

    void aMissingToolIsReported()
    {
        const MaintenanceTool tool(m_tools.filePath("absent"));
        MessageCatcher catcher;
        QVERIFY(!tool.CheckForUpdates(QString()));
        QVERIFY(!tool.StartUpdater());
        // One message from the check and one from the updater make two.
        QCOMPARE(catcher.Count({m_tools.filePath("absent") + " does not exist."}), 2);
    }

    void updateCheck_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("repository");
        QTest::addColumn<bool>("available");
        // An empty text means that the row makes no demand on the messages.
        QTest::addColumn<QString>("message");

        QTest::newRow("an update") << "echo 'update 2.12 found'" << QString() << true << "update 2.12 found";
        // Success without output means no update: what the tool prints decides, not its exit code
        // alone.
        QTest::newRow("nothing printed") << "exit 0" << QString() << false << QString();
        // Output before a failure does not count as an update; it appears just in the message.
        // Exit status 0 is a normal exit, here with code 3.
        QTest::newRow("exit code")
            << "echo partial; exit 3" << QString() << false
            << "Maintenance tool failed to update: exit status '0'; exit code '3'; output: 'partial";
        // The shell kills itself, which QProcess reports as exit status 1, a crash.
        QTest::newRow("crash") << "kill -SEGV $$" << QString() << false
                               << "Maintenance tool failed to update: exit status '1'";
        QTest::newRow("temporary repository")
            << "echo found"
            << "file:///srv/repo" << true << "Looking for updates at 'file:///srv/repo'...";
    }

    void updateCheck()
    {
        QFETCH(QString, commands);
        QFETCH(QString, repository);
        QFETCH(bool, available);
        QFETCH(QString, message);

        // The row's name becomes the script's name, so rows do not read one another's arguments.
        const QString sTool = Tool(QTest::currentDataTag(), commands);
        MessageCatcher catcher;
        QCOMPARE(MaintenanceTool(sTool).CheckForUpdates(repository), available);
        if (!message.isEmpty())
            QVERIFY2(catcher.Has(message), qPrintable(catcher.Messages().join('\n')));
        QStringList expected{"--checkupdates"};
        if (!repository.isEmpty())
            expected.append("--set-temp-repository=\"" + repository + "\"");
        QCOMPARE(ArgumentsOf(sTool), expected);
    }

    void aToolThatDoesNotFinishHasFoundNothing()
    {
        // With exec the sleep takes over the shell's process, so ending the tool leaves no
        // sleeping child behind.
        const QString sTool = Tool("hangs", "echo 'half an answer'; exec sleep 30");
        MessageCatcher catcher;
        // The limit of 300 ms passes long before the 30 seconds of sleep, and the text already
        // printed must not count as an answer.
        QVERIFY(!MaintenanceTool(sTool).CheckForUpdates(QString(), 300));
        QVERIFY(catcher.Has("Maintenance tool did not finish the update check"));
    }

    void aRaisedStopFlagEndsTheCheck_data()
    {
        QTest::addColumn<bool>("raisedBeforeTheStart");
        QTest::newRow("while the tool runs") << false;
        QTest::newRow("before the start") << true;
    }

    void aRaisedStopFlagEndsTheCheck()
    {
        // The tool would answer only after the check's whole time-out; the flag alone ends the wait.
        QFETCH(bool, raisedBeforeTheStart);
        const QString sPidFile = m_tools.filePath(QStringLiteral("stopped %1.pid").arg(QTest::currentDataTag()));
        // The number is written to a second file and then moved, so the awaited file is complete
        // as soon as it exists. Because exec keeps the process number, it is also that of the
        // sleep.
        const QString sTool =
            Tool(QStringLiteral("stopped %1").arg(QTest::currentDataTag()),
                 QStringLiteral("echo $$ > '%1.part'; mv '%1.part' '%1'; exec sleep 60").arg(sPidFile));
        std::atomic<bool> fStop{raisedBeforeTheStart};
        // Raised from a second thread, because CheckForUpdates blocks this one until it ends.
        std::thread stopper([&fStop, sPidFile, raisedBeforeTheStart]() {
            if (raisedBeforeTheStart)
                return;
            // Bounds the wait so that the thread ends, and join returns, even if the tool never
            // starts.
            QDeadlineTimer bound(MaintenanceTool::s_nCheckTimeoutMs);
            while (!QFileInfo::exists(sPidFile) && !bound.hasExpired())
                QThread::msleep(10);
            fStop.store(true);
        });
        MessageCatcher catcher;
        const bool fAvailable =
            MaintenanceTool(sTool).CheckForUpdates(QString(), MaintenanceTool::s_nCheckTimeoutMs, fStop);
        // Comes before the first check: a failing QVERIFY returns from the function, and
        // destroying a thread that was not joined terminates the program.
        stopper.join();
        QVERIFY(!fAvailable);
        QVERIFY2(catcher.Warnings().isEmpty(), qPrintable(catcher.Messages().join('\n')));
        if (raisedBeforeTheStart) {
            // Without an arguments file the script did not run at all, so a flag raised beforehand
            // prevents the start.
            QVERIFY(!QFileInfo::exists(sTool + ".args"));
            QCOMPARE(catcher.Count(), 0);
            return;
        }
        QVERIFY(catcher.Has("Maintenance tool's update check stopped: the program is ending"));
        // The tool was ended and its end waited for: no process of that number is left.
        bool fNumber = false;
        const pid_t nPid = TestSupport::ReadFile(sPidFile).trimmed().toInt(&fNumber);
        QVERIFY(fNumber && nPid > 0);
        // Signal 0 sends nothing and just asks whether the process exists. An ended process that
        // nobody waited for would still be found, so ESRCH proves that it was collected too.
        QCOMPARE(::kill(nPid, 0), -1);
        QCOMPARE(errno, ESRCH);
    }

    void startUpdaterStartsTheToolDetached()
    {
        const QString sTool = Tool("updater", "exit 0");
        QVERIFY(MaintenanceTool(sTool).StartUpdater());
        // StartUpdater does not wait for the tool, so the arguments are polled until they appear.
        QTRY_COMPARE(ArgumentsOf(sTool), QStringList{"--updater"});
    }

    void theApplicationStoreChecksOnceAtATime()
    {
        // A check adds one line to the ".runs" file, and the second of sleep keeps it busy while
        // the next request comes in. The updater call leaves before that and is not counted.
        const QString sTool = Tool(
            "slow", QStringLiteral("[ \"$1\" = --updater ] && exit 0; echo run >> '%1.runs'; sleep 1; echo 'version 3'")
                        .arg(m_tools.filePath("slow")));
        QStringList log;
        TestSupport::AppStoreUnderTest store(TestSupport::TestStoreCreators(&log), MaintenanceTool(sTool));
        store.InitializeApplication();
        QSignalSpy available(&store, &AppStore::isAppUpdateAvailableChanged);
        QJSEngine engine;
        store.dispatch(AppActionTypes::CheckForAppUpdate, engine.newObject());
        store.dispatch(AppActionTypes::CheckForAppUpdate, engine.newObject());
        QTRY_COMPARE_WITH_TIMEOUT(available.count(), 1, 30000);
        QVERIFY(store.IsAppUpdateAvailable());
        QVERIFY(store.property("isAppUpdateAvailble").toBool());
        // Two requests but a single line: the second was dropped, not queued for later.
        QCOMPARE(TestSupport::ReadFile(m_tools.filePath("slow") + ".runs"), QByteArray("run\n"));

        // A second check with the same result changes nothing.
        store.CheckForAppUpdate();
        // The pool has to be empty and the events handled before the count means anything, since a
        // result still on its way could change it.
        QVERIFY(Utils::BackgroundPool().waitForDone(30000));
        QCoreApplication::processEvents();
        QCOMPARE(available.count(), 1);
        QVERIFY(store.StartAppUpdate());
    }

    void theApplicationStoreGoesWhileItsCheckRuns()
    {
        // The check works on copies of what it reads: the store may go while the tool still runs,
        // and the check then ends with nothing of the store to reach.
        const QString sGate = m_tools.filePath("gate");
        // Touched by the script's last command, so it exists only if the tool ran to its end.
        const QString sDone = m_tools.filePath("done");
        const QString sTool = Tool(
            "outlived", QStringLiteral("[ \"$1\" = --updater ] && exit 0; while [ ! -e '%1' ]; do sleep 0.05; done; "
                                       "echo 'version 4'; touch '%2'")
                            .arg(sGate, sDone));
        QStringList log;
        auto pStore = std::make_unique<TestSupport::AppStoreUnderTest>(TestSupport::TestStoreCreators(&log),
                                                                       MaintenanceTool(sTool));
        pStore->InitializeApplication();
        pStore->CheckForAppUpdate();
        // The tool writes its arguments first: it runs.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sTool + ".args"), 30000);
        pStore.reset();

        QVERIFY(TestSupport::WriteFile(sGate, "open"));
        QVERIFY(Utils::BackgroundPool().waitForDone(30000));
        // Delivers what the finished check may have posted, so that any reach for the destroyed
        // store happens within this test.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Destroying the store did not end the tool: it passed the gate, opened only afterwards,
        // and finished.
        QVERIFY(QFileInfo::exists(sDone));
    }
};

// Provides an application object without a user interface, which the event loop and the
// executable's folder need.
QTEST_GUILESS_MAIN(TestMaintenanceTool)
#include "tst_maintenance_tool.moc"
