// The device host as the step runner drives it: the child process and its question-and-answer
// order (against a small shell stand-in, so that a late answer can be made on purpose), and the
// real sonavik_test_device_host's control lines, its refusals and its end when its input closes.

#include "tools/screenshot/DeviceHostProcess.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orvo::Screenshot;

namespace {

// "ready", then one answer a line; "slow" is answered a second late, "quit" ends it.
const char *const s_szStandIn = R"(echo ready
while read line; do
  case "$line" in
    slow) sleep 1; echo late ;;
    quit) exit 0 ;;
    *) echo "got $line" ;;
  esac
done
)";

// The stand-in as a script file, and the command line that runs it.
QString StandIn(const QTemporaryDir &dir)
{
    const QString sFile = dir.filePath(QStringLiteral("standin.sh"));
    QFile file(sFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(s_szStandIn) < 0)
        return QString();
    return QStringLiteral("sh \"%1\"").arg(sFile);
}

// Asks and waits for the answer.
QString AskAndWait(DeviceHostProcess &host, const QString &sLine, int nTimeoutMs = 10000)
{
    QString sAnswer;
    bool fAnswered = false;
    host.Ask(sLine, nTimeoutMs, [&](const QString &sGot) {
        sAnswer = sGot;
        fAnswered = true;
    });
    if (!QTest::qWaitFor([&]() { return fAnswered; }, nTimeoutMs + 5000))
        return QStringLiteral("(no answer at all)");
    return sAnswer;
}

bool StartAndWait(DeviceHostProcess &host, int nTimeoutMs)
{
    QSignalSpy ready(&host, &DeviceHostProcess::Ready);
    QString sError;
    return host.Start(sError) && ready.wait(nTimeoutMs);
}

} // namespace

class TestDeviceHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(!StandIn(m_dir).isEmpty()); }

    void answersInOrder()
    {
        DeviceHostProcess host(StandIn(m_dir), nullptr);
        QVERIFY(StartAndWait(host, 10000));
        QVERIFY(host.IsReady());
        QCOMPARE(AskAndWait(host, QStringLiteral("one")), QStringLiteral("got one"));
        // A question that times out is answered with an error; its late answer is dropped, so the
        // next question gets its own.
        QVERIFY(AskAndWait(host, QStringLiteral("slow"), 200).startsWith(QLatin1String("error")));
        QCOMPARE(AskAndWait(host, QStringLiteral("two")), QStringLiteral("got two"));
        // Line breaks would split one question into two.
        QVERIFY(AskAndWait(host, QStringLiteral("a\nb")).startsWith(QLatin1String("error")));
        QCOMPARE(AskAndWait(host, QStringLiteral("three")), QStringLiteral("got three"));
    }

    void killAndStartAgain()
    {
        DeviceHostProcess host(StandIn(m_dir), nullptr);
        QVERIFY(StartAndWait(host, 10000));
        // An open question is answered when the host goes.
        QString sOpen;
        host.Ask(QStringLiteral("slow"), 10000, [&](const QString &sAnswer) { sOpen = sAnswer; });
        host.Kill();
        QVERIFY(!host.IsRunning());
        QTRY_VERIFY(sOpen.startsWith(QLatin1String("error")));
        QVERIFY(AskAndWait(host, QStringLiteral("one")).startsWith(QLatin1String("error")));
        QVERIFY(StartAndWait(host, 10000));
        QCOMPARE(AskAndWait(host, QStringLiteral("one")), QStringLiteral("got one"));
    }

    void reportsAHostThatEndsOrNeverStarts()
    {
        DeviceHostProcess early(QStringLiteral("sh -c 'exit 1'"), nullptr);
        QSignalSpy earlyFailed(&early, &DeviceHostProcess::Failed);
        QString sError;
        QVERIFY(early.Start(sError));
        QVERIFY(earlyFailed.wait(10000));

        DeviceHostProcess missing(QStringLiteral("/nonexistent/device-host"), nullptr);
        QSignalSpy missingFailed(&missing, &DeviceHostProcess::Failed);
        QVERIFY(missing.Start(sError));
        QVERIFY(missingFailed.wait(10000));

        DeviceHostProcess empty(QStringLiteral("  "), nullptr);
        QVERIFY(!empty.Start(sError));
    }

    void controlsTheSimulatedDevices()
    {
        auto pHost = std::make_unique<DeviceHostProcess>(
            QStringLiteral("\"%1\" --gateways 1 --transmitters-per-gateway 2 --ad4d 1 --ad4q 0 --kv70 1 --em3732 1")
                .arg(QStringLiteral(SONAVIK_DEVICE_HOST_PATH)),
            nullptr);
        QVERIFY(StartAndWait(*pHost, 60000));
        const QList<QPair<QString, QString>> exchanges = {
            {"ready", "ready"},
            {"zelt ids", "1001 1002"},
            {"zelt gateways", "7001"},
            {"zelt value 1001 name", "SIMORVO"},
            {"ascii ids", "ad4d-1 kv70-2"},
            {"ascii value ad4d-1 1 CHAN_NAME", "Lead"},
            {"ascii raw ad4d-1 1 CHAN_NAME", "{Lead}"},
            {"ascii device ad4d-1 DEVICE_ID", "Stage-D1"},
            {"em ids", "EM373-D3E001"},
            {"em value EM373-D3E001 1 squelch", "2"},
            {"em value a0b1c2d3e001 2 audioGain", "10"},
            {"ignore zelt 1002 on", "ok"},
            {"ignore ascii kv70-2 on", "ok"},
            {"ignore em EM373-D3E001 off", "ok"},
            {"ascii announce ad4d-1 off", "ok"},
            {"em reporting EM373-D3E001 off", "ok"},
            {"em silent EM373-D3E001 on", "ok"},
            {"zelt gateway stop 7001", "ok"},
            {"zelt gateway start 7001", "ok"},
        };
        for (const auto &exchange : exchanges)
            QCOMPARE(AskAndWait(*pHost, exchange.first), exchange.second);
        for (const char *szLine : {"",
                                   "hello",
                                   "zelt value 9999 name",
                                   "zelt value 1001 noSuchKey",
                                   "zelt gateway stop 1",
                                   "ascii value x 1 A",
                                   "ascii value ad4d-1 9 CHAN_NAME",
                                   "ascii value ad4d-1 1 NO_ITEM",
                                   "em value EM373-000000 1 squelch",
                                   "em value EM373-D3E001 3 squelch",
                                   "em value EM373-D3E001 1 colour",
                                   "ignore zelt 1001 maybe",
                                   "ignore nobody 1 on",
                                   "ignore em nobody on",
                                   "delay zelt 1001 -1",
                                   "delay zelt 1001 soon",
                                   "delay ascii nobody 10",
                                   "delay nobody 1 10",
                                   "ascii silent ad4d-1 maybe",
                                   "ascii silent nobody on"}) {
            const QString sAnswer = AskAndWait(*pHost, QString::fromLatin1(szLine));
            QVERIFY2(sAnswer.startsWith(QLatin1String("error ")), qPrintable(sAnswer));
        }
        // The count of what a receiver was asked: nothing has spoken to it.
        QCOMPARE(AskAndWait(*pHost, QStringLiteral("ascii count ad4d-1 SET")), QStringLiteral("0"));

        // Its input closing ends it (the runner's own end): the destructor waits no 5 s for it.
        QElapsedTimer clock;
        clock.start();
        pHost.reset();
        QVERIFY(clock.elapsed() < 4000);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestDeviceHost)
#include "tst_device_host.moc"
