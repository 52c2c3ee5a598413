#include "core/LogRateLimiter.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <vector>

using namespace Orvo;
using Utils::LogRateLimiter;
using namespace std::chrono_literals;

class TestLogRateLimiter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One key through a flood: the first complaint goes out, the rest of its minute is counted, and
    // the first after the minute goes out with that count.
    void floodOfOneKeyGivesOneLinePerInterval_data()
    {
        QTest::addColumn<QList<int>>("atMs");     // times of the complaints
        QTest::addColumn<QList<int>>("admitted"); // -1: dropped, else the dropped count it reports
        QTest::newRow("a single complaint") << QList<int>{0} << QList<int>{0};
        QTest::newRow("a flood within the minute") << QList<int>{0, 1, 2, 59999} << QList<int>{0, -1, -1, -1};
        QTest::newRow("the minute's last and the next one")
            << QList<int>{0, 100, 59999, 60000, 60001} << QList<int>{0, -1, -1, 2, -1};
        QTest::newRow("quiet for a minute: no count") << QList<int>{0, 60000, 125000} << QList<int>{0, 0, 0};
        QTest::newRow("the interval counts from the last admitted")
            << QList<int>{0, 30000, 60000, 90000, 119999, 120000} << QList<int>{0, -1, 1, -1, -1, 2};
    }
    void floodOfOneKeyGivesOneLinePerInterval()
    {
        QFETCH(QList<int>, atMs);
        QFETCH(QList<int>, admitted);
        LogRateLimiter limiter;
        const LogRateLimiter::Clock::time_point start{1h};
        for (qsizetype i = 0; i < atMs.size(); ++i) {
            quint64 nDropped = 12345;
            const bool fAdmitted = limiter.Admit(QStringLiteral("10.213.0.2"), start + atMs.at(i) * 1ms, nDropped);
            QCOMPARE(fAdmitted, admitted.at(i) >= 0);
            if (fAdmitted)
                QCOMPARE(nDropped, quint64(admitted.at(i)));
        }
    }

    void keysAreLimitedEachOnTheirOwn()
    {
        LogRateLimiter limiter(10s);
        const LogRateLimiter::Clock::time_point start{1h};
        quint64 nDropped = 0;
        QVERIFY(limiter.Admit(QStringLiteral("A"), start, nDropped));
        QVERIFY(!limiter.Admit(QStringLiteral("A"), start + 1s, nDropped));
        // Another sender's first complaint is not held back by the first sender's flood.
        QVERIFY(limiter.Admit(QStringLiteral("B"), start + 1s, nDropped));
        QCOMPARE(nDropped, 0u);
        QVERIFY(!limiter.Admit(QStringLiteral("B"), start + 2s, nDropped));
        QVERIFY(limiter.Admit(QStringLiteral("A"), start + 10s, nDropped));
        QCOMPARE(nDropped, 1u);
        QVERIFY(!limiter.Admit(QStringLiteral("B"), start + 10s, nDropped));
        QVERIFY(limiter.Admit(QStringLiteral("B"), start + 11s, nDropped));
        QCOMPARE(nDropped, 2u);
    }

    // A peer that invents a new sender for every datagram gets its first lines through, but the
    // table stays bounded: a full table forgets what it can.
    void inventedSendersKeepTheTableBounded()
    {
        LogRateLimiter limiter;
        const LogRateLimiter::Clock::time_point start{1h};
        quint64 nDropped = 0;
        for (int i = 0; i < 10 * LogRateLimiter::s_nMaxKeys; ++i)
            QVERIFY(limiter.Admit(QString::number(i), start, nDropped));
        // The keys of the last table are still limited...
        QVERIFY(!limiter.Admit(QString::number(10 * LogRateLimiter::s_nMaxKeys - 1), start + 1s, nDropped));
        // ...and once their interval has run out a new key makes room by forgetting them only.
        QVERIFY(limiter.Admit(QStringLiteral("new"), start + 61s, nDropped));
        QVERIFY(!limiter.Admit(QStringLiteral("new"), start + 62s, nDropped));
    }

    void droppedNote()
    {
        QCOMPARE(LogRateLimiter::DroppedNote(0), QString());
        QCOMPARE(LogRateLimiter::DroppedNote(1), QStringLiteral("1 more like it not logged"));
        QCOMPARE(LogRateLimiter::DroppedNote(999999), QStringLiteral("999999 more like it not logged"));
    }

    // Many threads complaining of one key at once: exactly one is admitted.
    void oneAdmittedAcrossThreads()
    {
        LogRateLimiter limiter;
        std::atomic<int> nAdmitted{0};
        std::vector<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads.push_back(QThread::create([&]() {
                for (int i = 0; i < 1000; ++i) {
                    quint64 nDropped = 0;
                    if (limiter.Admit(QStringLiteral("flood"), nDropped))
                        ++nAdmitted;
                }
            }));
            threads.back()->start();
        }
        for (QThread *pThread : threads) {
            pThread->wait();
            delete pThread;
        }
        QCOMPARE(nAdmitted.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogRateLimiter)
#include "tst_log_rate_limiter.moc"
