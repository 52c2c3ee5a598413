// The pool's work at the end of the application object: the program makes its application object
// itself, inside the test.
#include "core/BackgroundPool.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Orvo;

class TestBackgroundPool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workEndsBeforeTheApplicationObject()
    {
        int argc = 1;
        char szName[] = "core_background_pool";
        char *argv[] = {szName, nullptr};
        auto pApplication = std::make_unique<QCoreApplication>(argc, argv);
        const QString sDir = QCoreApplication::applicationDirPath();

        // One thread: the first task runs while the application object goes, the second still
        // waits for the thread then. Both read the application object, as the update check does.
        struct Seen_t
        {
            QSemaphore started;
            QMutex mutex;
            QStringList dirs;
            std::atomic<int> nEnded{0};
        };
        const auto pSeen = std::make_shared<Seen_t>();
        QThreadPool &pool = Utils::BackgroundPool();
        pool.setMaxThreadCount(1);
        const int nTasks = 2;
        for (int n = 0; n < nTasks; ++n) {
            pool.start([pSeen]() {
                pSeen->started.release();
                QThread::msleep(300);
                const QString sDir = QCoreApplication::applicationDirPath();
                {
                    const QMutexLocker locker(&pSeen->mutex);
                    pSeen->dirs.append(sDir);
                }
                pSeen->nEnded.fetch_add(1);
            });
        }
        QVERIFY(pSeen->started.tryAcquire(1, 10000));

        pApplication.reset();
        QCOMPARE(pSeen->nEnded.load(), nTasks);
        const QMutexLocker locker(&pSeen->mutex);
        QCOMPARE(pSeen->dirs, QStringList(nTasks, sDir));
    }
};

QTEST_APPLESS_MAIN(TestBackgroundPool)
#include "tst_background_pool.moc"
