// The pool's work at the end of the application object: the program makes its application object
// itself, inside the test.
#include "core/BackgroundPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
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

        // Two threads. On one, the first task runs while the application object goes and the second
        // still waits for the thread then; both read the application object, as the update check
        // does. On the other, a task waits for the stop flag as the update check waits for its tool,
        // with a bound far beyond the test's: only the flag ends it.
        struct Seen_t
        {
            QSemaphore started;
            QMutex mutex;
            QStringList dirs;
            std::atomic<int> nEnded{0};
            std::atomic<bool> fStoppedByFlag{false};
        };
        const auto pSeen = std::make_shared<Seen_t>();
        QThreadPool &pool = Utils::BackgroundPool();
        pool.setMaxThreadCount(2);
        const std::atomic<bool> &fStop = Utils::BackgroundStopRequested();
        pool.start([pSeen, &fStop]() {
            pSeen->started.release();
            QDeadlineTimer bound(std::chrono::seconds(60));
            while (!fStop.load() && !bound.hasExpired())
                QThread::msleep(10);
            pSeen->fStoppedByFlag.store(fStop.load());
            pSeen->nEnded.fetch_add(1);
        });
        const int nReaders = 2;
        for (int n = 0; n < nReaders; ++n) {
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
        QVERIFY(pSeen->started.tryAcquire(2, 10000));
        QVERIFY(!fStop.load());

        pApplication.reset();
        QVERIFY(fStop.load());
        QCOMPARE(pSeen->nEnded.load(), nReaders + 1);
        QVERIFY(pSeen->fStoppedByFlag.load());
        const QMutexLocker locker(&pSeen->mutex);
        QCOMPARE(pSeen->dirs, QStringList(nReaders, sDir));
    }
};

QTEST_APPLESS_MAIN(TestBackgroundPool)
#include "tst_background_pool.moc"
