#include "devices/Scanner.h"

#include <QtTest>

using namespace Orvo;

namespace {

// Records the order of scans and keep-alive signals and when the first scan came.
class CountingScanner : public Scanner
{
    Q_OBJECT

public:
    explicit CountingScanner(QObject *parent = nullptr) : Scanner(parent)
    {
        connect(this, &Scanner::ValidateConnectors, this, [this]() { events << QStringLiteral("validate"); });
        clock.start();
    }

    QStringList events;
    QElapsedTimer clock;
    qint64 nFirstScanMs = -1;

protected:
    void Scan() override
    {
        if (nFirstScanMs < 0)
            nFirstScanMs = clock.elapsed();
        events << QStringLiteral("scan");
    }
};

} // namespace

class TestScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithDefaultPeriod();
    void noScanBeforeOneFullPeriod();
    void scanComesBeforeValidate();
    void stopAndStart();
    void setPeriodOfStoppedScanner();
};

void TestScanner::startsWithDefaultPeriod()
{
    QObject owner;
    auto *pScanner = new CountingScanner(&owner);
    QCOMPARE(pScanner->parent(), &owner);
    QCOMPARE(pScanner->GetPeriod(), 5000u);
    QCOMPARE(Scanner::s_nDefaultPeriodMs, 5000u);
    QVERIFY(pScanner->IsActive());
}

void TestScanner::noScanBeforeOneFullPeriod()
{
    CountingScanner scanner;
    // Started before the timer, so that the clock never shows less than the timer's wait (a clock
    // started after it showed 379 ms for a scan 5 % early).
    scanner.clock.restart();
    scanner.SetPeriod(400);
    QCoreApplication::processEvents();
    QVERIFY(scanner.events.isEmpty());
    QTest::qWait(150);
    // A loaded machine can stretch the wait past the period; the first scan's time below holds then.
    if (scanner.clock.elapsed() < 380)
        QVERIFY(scanner.events.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.events.isEmpty(), 5000);
    // Coarse timers may fire up to 5 % early, and Qt places that instant on its own whole
    // milliseconds, which need not be this clock's: one more millisecond either way.
    QVERIFY2(scanner.nFirstScanMs >= 379, qPrintable(QString::number(scanner.nFirstScanMs)));
}

void TestScanner::scanComesBeforeValidate()
{
    CountingScanner scanner;
    scanner.SetPeriod(20);
    QTRY_VERIFY(scanner.events.size() >= 4);
    scanner.Stop();
    for (int i = 0; i + 1 < scanner.events.size(); i += 2) {
        QCOMPARE(scanner.events.at(i), QStringLiteral("scan"));
        QCOMPARE(scanner.events.at(i + 1), QStringLiteral("validate"));
    }
}

void TestScanner::stopAndStart()
{
    CountingScanner scanner;
    scanner.SetPeriod(20);
    scanner.Stop();
    QVERIFY(!scanner.IsActive());
    QTest::qWait(80);
    QVERIFY(scanner.events.isEmpty());
    scanner.Start();
    QVERIFY(scanner.IsActive());
    QTRY_VERIFY(scanner.events.size() >= 2);
}

void TestScanner::setPeriodOfStoppedScanner()
{
    CountingScanner scanner;
    scanner.Stop();
    scanner.SetPeriod(30);
    QCOMPARE(scanner.GetPeriod(), 30u);
    QVERIFY(!scanner.IsActive());
    QTest::qWait(90);
    QVERIFY(scanner.events.isEmpty());
}

QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"
