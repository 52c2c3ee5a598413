#include "devices/SerialPortList.h"
#include "devices/UsbConnector.h"
#include "devices/UsbScanner.h"

#include <QtTest>

using namespace Orvo;

namespace {

SerialPortEntry_t Port(const QString &sName, const QString &sDescription, const QString &sSerialNumber)
{
    SerialPortEntry_t entry;
    entry.portName = sName;
    entry.systemLocation = QStringLiteral("/dev/") + sName;
    entry.description = sDescription;
    entry.serialNumber = sSerialNumber;
    return entry;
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
};

void TestUsbScanner::init()
{
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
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
    scanner.Stop();
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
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
    QTRY_VERIFY(validate.count() >= 2);
    scanner.Stop();
    QCOMPARE(found.count(), 2 * validate.count());
    // Each report is a new connector object.
    QVERIFY(found.at(0).at(0).value<Connector::Ptr_t>() != found.at(2).at(0).value<Connector::Ptr_t>());
    QCOMPARE(found.at(2).at(0).value<Connector::Ptr_t>()->GetId(), QStringLiteral("Gateway Port::GW0012"));
}

void TestUsbScanner::nothingWithoutPorts()
{
    SerialPortList::SetProvider([]() { return SerialPortList::PortList_t{}; });
    UsbScanner scanner;
    scanner.Stop();
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
    QCOMPARE(found.count(), 0);
}

QTEST_GUILESS_MAIN(TestUsbScanner)
#include "tst_usb_scanner.moc"
