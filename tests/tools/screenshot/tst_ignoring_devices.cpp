// A fake ASCII receiver as the device host's control lines make it: one that ignores settings (a
// SET is recorded but neither applied nor answered, while GETs are answered as before; switched
// off, SETs take again), one that takes its settings late, and one taken away (every connection
// closed and refused). The fake answers in order, so the answer to a GET behind a SET shows
// whether the SET got one.

#include "tests/support/ascii/FakeAsciiReceiver.h"

#include <QTcpSocket>
#include <QtTest>

using TestSupport::FakeAsciiReceiver;

namespace {

// Sends the commands and collects what comes back until the last of them is answered.
QString Exchange(QTcpSocket &socket, const QStringList &commands, const QString &sLastAnswer)
{
    for (const QString &sCommand : commands)
        socket.write(sCommand.toLatin1());
    QString sReceived;
    // What came is compared by the caller, also after a time-out.
    [[maybe_unused]] const bool fAnswered = QTest::qWaitFor(
        [&]() {
            sReceived += QString::fromLatin1(socket.readAll());
            return sReceived.contains(sLastAnswer);
        },
        10000);
    return sReceived;
}

} // namespace

class TestIgnoringDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asciiReceiverIgnoresSets()
    {
        FakeAsciiReceiver fake(TestSupport::FakeProfiles::Ad4d());
        QVERIFY(fake.Listen());
        QTcpSocket socket;
        socket.connectToHost(fake.Address(), fake.Port());
        QVERIFY(socket.waitForConnected(10000));

        const QString sGet = QStringLiteral("< GET 1 CHAN_NAME >");
        const QString sLeadReport = FakeAsciiReceiver::ChannelReport("1", "CHAN_NAME", "{Lead}");
        fake.SetIgnoresSets(true);
        QVERIFY(fake.IgnoresSets());
        QString sReceived = Exchange(socket, {"< SET 1 CHAN_NAME {Bass} >", sGet}, sLeadReport);
        QCOMPARE(sReceived, sLeadReport);
        QCOMPARE(fake.ChannelItem("1", "CHAN_NAME"), QStringLiteral("{Lead}"));
        QCOMPARE(fake.CommandCount("< SET 1 CHAN_NAME {Bass} >"), 1);

        fake.SetIgnoresSets(false);
        const QString sBassReport = FakeAsciiReceiver::ChannelReport("1", "CHAN_NAME", "{Bass}");
        sReceived = Exchange(socket, {"< SET 1 CHAN_NAME {Bass} >", sGet}, sBassReport + sBassReport);
        QCOMPARE(sReceived, sBassReport + sBassReport);
        QCOMPARE(fake.ChannelItem("1", "CHAN_NAME"), QStringLiteral("{Bass}"));
    }

    void asciiReceiverTakesSetsLate()
    {
        FakeAsciiReceiver fake(TestSupport::FakeProfiles::Ad4d());
        QVERIFY(fake.Listen());
        QTcpSocket socket;
        socket.connectToHost(fake.Address(), fake.Port());
        QVERIFY(socket.waitForConnected(10000));
        fake.SetSetDelay(300);
        // The GET behind the SET is answered first, with the value before the SET.
        const QString sLeadReport = FakeAsciiReceiver::ChannelReport("1", "CHAN_NAME", "{Lead}");
        const QString sBassReport = FakeAsciiReceiver::ChannelReport("1", "CHAN_NAME", "{Bass}");
        const QString sReceived = Exchange(socket, {"< SET 1 CHAN_NAME {Bass} >", "< GET 1 CHAN_NAME >"}, sBassReport);
        QCOMPARE(sReceived, sLeadReport + sBassReport);
        QCOMPARE(fake.ChannelItem("1", "CHAN_NAME"), QStringLiteral("{Bass}"));
    }

    void asciiReceiverRefusesConnections()
    {
        FakeAsciiReceiver fake(TestSupport::FakeProfiles::Ad4d());
        QVERIFY(fake.Listen());
        QTcpSocket connected;
        connected.connectToHost(fake.Address(), fake.Port());
        QVERIFY(connected.waitForConnected(10000));
        QTRY_COMPARE(fake.ClientCount(), 1);

        fake.SetRefusesConnections(true);
        QTRY_COMPARE(connected.state(), QAbstractSocket::UnconnectedState);
        QTcpSocket refused;
        refused.connectToHost(fake.Address(), fake.Port());
        QTRY_COMPARE(refused.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(fake.ClientCount(), 0);

        fake.SetRefusesConnections(false);
        QTcpSocket again;
        again.connectToHost(fake.Address(), fake.Port());
        QVERIFY(again.waitForConnected(10000));
        const QString sLeadReport = FakeAsciiReceiver::ChannelReport("1", "CHAN_NAME", "{Lead}");
        QCOMPARE(Exchange(again, {"< GET 1 CHAN_NAME >"}, sLeadReport), sLeadReport);
    }
};

QTEST_GUILESS_MAIN(TestIgnoringDevices)
#include "tst_ignoring_devices.moc"
