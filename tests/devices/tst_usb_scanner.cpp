/*
 * Tests the scanner that turns serial port listings into connector reports. A scan, started by the
 * timer or called directly, runs the port provider on a worker thread; the scanner then emits one
 * ConnectorFound for each port with a serial number, followed by ListingDone. Tests that need
 * exact counts stop the timer first, start one scan and wait for ListingDone. Others use a gated
 * provider, which holds a listing on the worker while the test checks or changes things around it.
 */
#include "core/BackgroundPool.h"
#include "devices/SerialPortList.h"
#include "devices/UsbConnector.h"
#include "devices/UsbScanner.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Orvo;

namespace {

// The manufacturer stays empty. An empty serial number makes a port that the scanner passes over.
SerialPortEntry_t Port(const QString &sName, const QString &sDescription, const QString &sSerialNumber)
{
    SerialPortEntry_t entry;
    entry.portName = sName;
    entry.systemLocation = QStringLiteral("/dev/") + sName;
    entry.description = sDescription;
    entry.serialNumber = sSerialNumber;
    return entry;
}

// A provider that holds each call until the test opens the gate. Shared with the worker, so it
// outlives the scanner and the test function.
struct Gate_t
{
    // Gains one permit as each call begins; acquiring it tells the test that the worker is inside
    // the provider.
    QSemaphore entered;
    // One permit lets one call finish, so permits released in advance let later calls straight
    // through.
    QSemaphore open;
    std::atomic<int> calls{0};
    // False from the start of a call until its list is built, so true means the provider has
    // nothing left to do but return.
    std::atomic<bool> fReturned{false};
};

// The n-th call (from 1) lists "S<n>" and then "T<n>", both with serial numbers, after the gate opens
// (or after ten seconds, so that a broken scanner fails instead of hanging).
SerialPortList::Provider_t GatedProvider(const std::shared_ptr<Gate_t> &pGate)
{
    // The lambda holds its own shared pointer, so the gate lives as long as any copy of the
    // provider.
    return [pGate]() {
        // The count is raised before "entered" is released, so a test that has acquired the permit
        // already sees this call in it. The first call gets n = 1 and lists "S1" and "T1".
        const int n = ++pGate->calls;
        pGate->fReturned = false;
        pGate->entered.release();
        pGate->open.tryAcquire(1, 10000);
        const QString sN = QString::number(n);
        SerialPortList::PortList_t ports{Port("ttyACM0", "Port", "S" + sN), Port("ttyACM1", "Port", "T" + sN)};
        pGate->fReturned = true;
        return ports;
    };
}

// Connector ids in the order they were reported. The connector is the signal's first argument,
// read back through the type registered in init().
QStringList Ids(const QSignalSpy &found)
{
    QStringList ids;
    for (const QList<QVariant> &args : found)
        ids.append(args.at(0).value<Connector::Ptr_t>()->GetId());
    return ids;
}

} // namespace

class TestUsbScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void reportsPortsWithSerialNumber();
    void reportsEveryPortAtEveryTick();
    void nothingWithoutPorts();
    void listsOffTheEventLoopOneAtATime();
    void reportsListingsInOrder();
    void destroyedWhileListing();
    void providerReplacedOnlyAfterItsCall();
};

void TestUsbScanner::init()
{
    // Signal spies store arguments as QVariant and need these types registered under the names
    // used in the signals.
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
    // Three ports but only two with a serial number, so each listing gives two reports; "ttyS0" is
    // the one left out.
    SerialPortList::SetProvider([]() {
        return SerialPortList::PortList_t{Port("ttyACM0", "Gateway Port", "GW0012"),
                                          Port("ttyS0", "Built-in", QString()), Port("ttyACM1", "Other Port", "X-9")};
    });
}

void TestUsbScanner::cleanup()
{
    SerialPortList::SetProvider({});
}

void TestUsbScanner::reportsPortsWithSerialNumber()
{
    UsbScanner scanner;
    // A new scanner is already ticking; another listing from its timer would upset the exact
    // counts below.
    scanner.Stop();
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QSignalSpy done(&scanner, &UsbScanner::ListingDone);
    // Called by name through the meta-object, so Scan must stay invokable; if it cannot be found,
    // the call returns false and the check fails.
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
    QTRY_COMPARE(done.count(), 1);
    // Checked right after ListingDone with no further wait, since the reports come before it.
    QCOMPARE(found.count(), 2);

    const auto pConnector = found.at(0).at(0).value<Connector::Ptr_t>();
    QVERIFY(pConnector);
    QVERIFY(pConnector.dynamicCast<UsbConnector>());
    QCOMPARE(pConnector->GetId(), QStringLiteral("Gateway Port::GW0012"));
    QCOMPARE(pConnector->GetProtocol(), QStringLiteral("usb"));
    QCOMPARE(pConnector->GetValue(QStringLiteral("description")).toString(), QStringLiteral("Gateway Port"));
    QCOMPARE(pConnector->GetValue(QStringLiteral("serialNumber")).toString(), QStringLiteral("GW0012"));
    QCOMPARE(pConnector->GetValue(QStringLiteral("baudRate")).toUInt(), 115200u);
    // -1 as the scanner writes it, held in the connector's unsigned "port" item.
    QCOMPARE(pConnector->GetValue(QStringLiteral("port")).toInt(), -1);
    QVERIFY(!pConnector->IsConnected());

    const auto pPayload = found.at(0).at(1).value<ExternalDevicePayload::Ptr_t>();
    // The payload object is present but empty: a port listing says nothing about the device behind
    // the port.
    QVERIFY(pPayload);
    QVERIFY(pPayload->GetPayload().isEmpty());
    QVERIFY(pPayload->GetSettings().isEmpty());

    QCOMPARE(found.at(1).at(0).value<Connector::Ptr_t>()->GetId(), QStringLiteral("Other Port::X-9"));
}

void TestUsbScanner::reportsEveryPortAtEveryTick()
{
    UsbScanner scanner;
    scanner.SetPeriod(50);
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QSignalSpy validate(&scanner, &Scanner::ValidateConnectors);
    QSignalSpy done(&scanner, &UsbScanner::ListingDone);
    QTRY_VERIFY(done.count() >= 2);
    scanner.Stop();
    // A listing still out when the timer stopped still reports.
    QTRY_VERIFY(!scanner.IsListing());
    // A tick that comes while a listing is still out starts no new one, so there may be more
    // validations than listings.
    QVERIFY(validate.count() >= done.count());
    QCOMPARE(found.count(), 2 * done.count());
    // Each report is a new connector object.
    QVERIFY(found.at(0).at(0).value<Connector::Ptr_t>() != found.at(2).at(0).value<Connector::Ptr_t>());
    // With two reports per listing, index 2 is the first port again, from the second listing: the
    // same id in a different object.
    QCOMPARE(found.at(2).at(0).value<Connector::Ptr_t>()->GetId(), QStringLiteral("Gateway Port::GW0012"));
}

void TestUsbScanner::nothingWithoutPorts()
{
    SerialPortList::SetProvider([]() { return SerialPortList::PortList_t{}; });
    UsbScanner scanner;
    scanner.Stop();
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QSignalSpy done(&scanner, &UsbScanner::ListingDone);
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
    // ListingDone is emitted for an empty list too, so waiting for it works when nothing is found.
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(found.count(), 0);
}

void TestUsbScanner::listsOffTheEventLoopOneAtATime()
{
    const auto pGate = std::make_shared<Gate_t>();
    SerialPortList::SetProvider(GatedProvider(pGate));
    UsbScanner scanner;
    scanner.Stop();
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QSignalSpy done(&scanner, &UsbScanner::ListingDone);

    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
    QVERIFY(pGate->entered.tryAcquire(1, 5000));
    // The listing is held on the worker, yet the event loop runs and a tick starts no second one.
    bool fTimerRan = false;
    // A zero timer fires only from the event loop, so its running shows that the held listing does
    // not block this thread.
    QTimer::singleShot(0, &scanner, [&fTimerRan]() { fTimerRan = true; });
    QTRY_VERIFY(fTimerRan);
    QVERIFY(scanner.IsListing());
    // The call itself succeeds, but the scan is dropped and not queued: the total is still 2 after
    // the later scan.
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
    QCoreApplication::processEvents();
    QCOMPARE(pGate->calls.load(), 1);
    QCOMPARE(found.count(), 0);

    pGate->open.release();
    QTRY_COMPARE(done.count(), 1);
    QVERIFY(!scanner.IsListing());
    QCOMPARE(Ids(found), QStringList({"Port::S1", "Port::T1"}));

    // Once back, the next tick lists again.
    pGate->open.release();
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(pGate->calls.load(), 2);
}

void TestUsbScanner::reportsListingsInOrder()
{
    const auto pGate = std::make_shared<Gate_t>();
    // Permits for 1000 calls, so listings run without waiting while the timer ticks every
    // millisecond.
    pGate->open.release(1000);
    SerialPortList::SetProvider(GatedProvider(pGate));
    UsbScanner scanner;
    scanner.SetPeriod(1);
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QSignalSpy done(&scanner, &UsbScanner::ListingDone);
    QTRY_VERIFY(done.count() >= 5);
    scanner.Stop();
    QTRY_VERIFY(!scanner.IsListing());

    // Every listing reported once, whole, in the order they ran.
    QCOMPARE(pGate->calls.load(), done.count());
    QStringList expected;
    // For n = 1 this adds "Port::S1" and "Port::T1". Exact equality also rules out listings that
    // are mixed or swapped.
    for (int n = 1; n <= done.count(); ++n)
        expected << QStringLiteral("Port::S%1").arg(n) << QStringLiteral("Port::T%1").arg(n);
    QCOMPARE(Ids(found), expected);
}

void TestUsbScanner::destroyedWhileListing()
{
    const auto pGate = std::make_shared<Gate_t>();
    SerialPortList::SetProvider(GatedProvider(pGate));
    int nReports = 0;
    // A receiver apart from the scanner, so the connections do not depend on an object that is
    // about to be deleted. The counter is declared first and so outlives them.
    QObject receiver;
    auto *pScanner = new UsbScanner;
    pScanner->Stop();
    connect(pScanner, &Scanner::ConnectorFound, &receiver, [&nReports]() { ++nReports; });
    connect(pScanner, &UsbScanner::ListingDone, &receiver, [&nReports]() { ++nReports; });
    QVERIFY(QMetaObject::invokeMethod(pScanner, "Scan"));
    QVERIFY(pGate->entered.tryAcquire(1, 5000));

    // Deleted while the worker is held in the provider, so the listing ends with no scanner left
    // to report to.
    delete pScanner;
    pGate->open.release();
    // The worker must have finished before posted events are delivered; otherwise a late report
    // could arrive after the count was checked.
    Utils::BackgroundPool().waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(pGate->fReturned);
    QCOMPARE(nReports, 0);
}

void TestUsbScanner::providerReplacedOnlyAfterItsCall()
{
    const auto pGate = std::make_shared<Gate_t>();
    SerialPortList::SetProvider(GatedProvider(pGate));
    UsbScanner scanner;
    scanner.Stop();
    QSignalSpy done(&scanner, &UsbScanner::ListingDone);
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
    QVERIFY(pGate->entered.tryAcquire(1, 5000));

    // Whatever the old provider uses may go away once SetProvider returns.
    std::atomic<bool> fReturnedFirst{false};
    // Replacing the provider has to wait for the call in progress. On the test thread that wait
    // would come before the release that ends it, so the replacement runs on a thread of its own.
    std::unique_ptr<QThread> pReplacer(QThread::create([&fReturnedFirst, pGate]() {
        SerialPortList::SetProvider([]() { return SerialPortList::PortList_t{}; });
        // Read directly after SetProvider() returns: true only if the old call had already built
        // its list.
        fReturnedFirst = pGate->fReturned.load();
    }));
    pReplacer->start();
    pGate->open.release();
    QVERIFY(pReplacer->wait(10000));
    QVERIFY(fReturnedFirst);
    // The listing that was under way still reports, although its provider has been replaced.
    QTRY_COMPARE(done.count(), 1);
}

QTEST_GUILESS_MAIN(TestUsbScanner)
#include "tst_usb_scanner.moc"
