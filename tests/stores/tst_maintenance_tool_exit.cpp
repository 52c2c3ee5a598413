// The update check when the program ends while the maintenance tool still runs: the test makes its
// application object itself and quits it, as the program does.
#include "StoreTestSupport.h"

#include "core/BackgroundPool.h"
#include "stores/AppActionTypes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJSEngine>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <signal.h>
#include <sys/types.h>

using namespace Orvo;

class TestMaintenanceToolExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quittingDoesNotWaitForTheTool()
    {
        int argc = 1;
        char szName[] = "stores_maintenance_tool_exit";
        char *argv[] = {szName, nullptr};
        auto pApplication = std::make_unique<QCoreApplication>(argc, argv);
        const TestSupport::TemporaryDataHome dataHome;
        QTemporaryDir tools;
        QVERIFY(tools.isValid());

        // A tool that would answer only long after the check's time-out.
        const QString sTool = tools.filePath(QStringLiteral("hanging"));
        const QString sPidFile = sTool + ".pid";
        const QString sScript =
            QStringLiteral("#!/bin/sh\n[ \"$1\" = --updater ] && exit 0\necho $$ > '%1.part'; mv '%1.part' '%1'\n"
                           "exec sleep 120\n")
                .arg(sPidFile);
        QVERIFY(TestSupport::WriteFile(sTool, sScript.toUtf8()));
        QFile::setPermissions(sTool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QStringList log;
        auto pStore = std::make_unique<TestSupport::AppStoreUnderTest>(TestSupport::TestStoreCreators(&log),
                                                                       MaintenanceTool(sTool));
        QObject::connect(pStore.get(), &AppStore::closing, pApplication.get(), &QCoreApplication::exit,
                         Qt::QueuedConnection);
        pStore->InitializeApplication();
        QJSEngine engine;
        pStore->dispatch(AppActionTypes::CheckForAppUpdate, engine.newObject());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sPidFile), 30000);
        bool fNumber = false;
        const pid_t nPid = TestSupport::ReadFile(sPidFile).trimmed().toInt(&fNumber);
        QVERIFY(fNumber && nPid > 0);
        QCOMPARE(::kill(nPid, 0), 0);

        // The user quits; the event loop ends and the application object goes (the program's
        // application store outlives it).
        QElapsedTimer quitting;
        QTimer::singleShot(0, pStore.get(), [&]() {
            quitting.start();
            pStore->dispatch(AppActionTypes::CloseApplication, engine.newObject());
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        pApplication.reset();
        const qint64 nQuitMs = quitting.elapsed();

        // The check gave up on the stop flag rather than waiting out its time-out, ended the tool
        // and was done before the application object was gone.
        QVERIFY2(nQuitMs < MaintenanceTool::s_nCheckTimeoutMs / 3, qPrintable(QString::number(nQuitMs)));
        QCOMPARE(Utils::BackgroundPool().activeThreadCount(), 0);
        QCOMPARE(::kill(nPid, 0), -1);
        QCOMPARE(errno, ESRCH);
        QVERIFY(!pStore->IsAppUpdateAvailable());
        pStore.reset();
    }
};

QTEST_APPLESS_MAIN(TestMaintenanceToolExit)
#include "tst_maintenance_tool_exit.moc"
