// The about-to-quit flag is process-wide and never cleared, so it gets a process of its own.
#include "core/Utils.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace Orvo;

class TestUtilsQuit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitsGiveUpOnceTheFlagIsSet()
    {
        QVERIFY(!Utils::GetAboutToQuitFlag());

        // A wait in progress gives up at its next poll once the flag is set.
        QTimer::singleShot(30, [] { Utils::SetAboutToQuitFlag(); });
        QElapsedTimer timer;
        timer.start();
        int calls = 0;
        QVERIFY(!Utils::WaitForCondition(10, 10000, [&] {
            ++calls;
            return false;
        }));
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(calls >= 1);
        QVERIFY(Utils::GetAboutToQuitFlag());

        timer.restart();
        QVERIFY(!Utils::QSleep(5000));
        QVERIFY(!Utils::WaitForCondition(1000, 10000, [] { return false; }));
        QVERIFY(timer.elapsed() < 1000);

        // The flag stays set.
        QVERIFY(Utils::GetAboutToQuitFlag());
    }
};

QTEST_GUILESS_MAIN(TestUtilsQuit)
#include "tst_utils_quit.moc"
