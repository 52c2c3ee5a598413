/*
 * Runs a USB connector against one end of a pseudo-terminal while the test reads and writes the
 * other end as the device would. The two meet through the port list: a test installs a provider
 * that lists the terminal under a serial number, and the connector looks that number up when it
 * opens. Line settings are then read back from the terminal itself and compared with what the
 * connector was asked to set. Log capture and signal spies cover what return values do not show.
 * Providers hold references to test locals, so the default provider is put back after each test.
 */
#include "devices/SerialPortList.h"
#include "devices/TcpSocketConnector.h"
#include "devices/UsbConnector.h"

#include "tests/support/ConnectorTestSupport.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace Orvo;
using Item = UsbConnector::Attributes::Item;

namespace {

// A pseudo-terminal pair standing in for a USB serial device: the connector opens the slave, the
// test plays the device on the master. Closing the master is unplugging the device.
class FakeDevice
{
public:
    FakeDevice()
    {
        char name[256] = {};
        // A failed openpty leaves both descriptors at -1 and the path empty, which IsValid()
        // reports, so tests check that before going on. The master is made non-blocking because
        // Receive() reads until nothing is waiting, and a blocking read would stall the test
        // thread there.
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            m_slavePath = QString::fromLocal8Bit(name);
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~FakeDevice()
    {
        // Unplug() sets the master back to -1, so a test that has already unplugged the device
        // does not cause a second close here.
        Unplug();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    // The object owns two descriptors; a copy would close the same numbers again, perhaps after
    // they had been reused.
    FakeDevice(const FakeDevice &) = delete;
    FakeDevice &operator=(const FakeDevice &) = delete;

    bool IsValid() const { return m_master >= 0 && !m_slavePath.isEmpty(); }
    QString SlavePath() const { return m_slavePath; }

    SerialPortEntry_t Entry(const QString &serialNumber) const
    {
        SerialPortEntry_t entry;
        // The port name is the last part of the path: "/dev/pts/5" gives "5", while systemLocation
        // keeps the whole path.
        entry.portName = QFileInfo(m_slavePath).fileName();
        entry.systemLocation = m_slavePath;
        entry.description = QStringLiteral("Test gateway");
        entry.manufacturer = QStringLiteral("Test");
        entry.serialNumber = serialNumber;
        return entry;
    }

    // The master is non-blocking, so write may take fewer bytes than offered. A short write counts
    // as failure, just as -1 does.
    bool Send(const QByteArray &data) const { return ::write(m_master, data.constData(), data.size()) == data.size(); }

    // What the connector has sent, read for at most timeoutMs until expected bytes have come.
    QByteArray Receive(int expected, int timeoutMs = 2000) const
    {
        QByteArray result;
        // The condition does the reading itself: each poll appends what has come since the last
        // one. On a timeout the bytes gathered so far are still returned, so the caller's
        // comparison shows how far the transfer got.
        ConnectorTest::WaitFor(
            [&]() {
                char buffer[4096];
                ssize_t got = 0;
                // Drains the terminal until read gives 0 or -1; with O_NONBLOCK, -1 is also the
                // answer when nothing is waiting.
                while ((got = ::read(m_master, buffer, sizeof buffer)) > 0)
                    result.append(buffer, static_cast<int>(got));
                return result.size() >= expected;
            },
            timeoutMs);
        return result;
    }

    // The line speed currently set on the terminal.
    speed_t Speed() const
    {
        // Settings belong to the terminal and not to a descriptor, so asking through the test's
        // own slave descriptor shows what the connector set through its own.
        termios settings{};
        if (::tcgetattr(m_slave, &settings) != 0)
            return 0;
        return ::cfgetospeed(&settings);
    }
    // The terminal's character format: data bits, parity, stop bits, flow control.
    bool IsEightNoneOne() const
    {
        termios settings{};
        if (::tcgetattr(m_slave, &settings) != 0)
            return false;
        // CS8 is one value of the multi-bit CSIZE field, so the field is masked out and compared
        // whole. The others are flags that must be clear: no parity, one stop bit, and neither
        // hardware nor software flow control.
        return (settings.c_cflag & CSIZE) == CS8 && !(settings.c_cflag & PARENB) && !(settings.c_cflag & CSTOPB)
               && !(settings.c_cflag & CRTSCTS) && !(settings.c_iflag & (IXON | IXOFF));
    }

    void Unplug()
    {
        // May be called repeatedly. Only the master is closed; the test's slave descriptor stays
        // open until the destructor.
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    // Kept open for the object's lifetime, so the line settings can be queried whatever the
    // connector does with its own descriptor.
    int m_slave = -1;
    QString m_slavePath;
};

// Builds an unopened connector with an id such as "Test gateway::SN-1". Its description is
// "anything" while Entry() lists "Test gateway", so a successful open cannot depend on the
// descriptions being equal.
QSharedPointer<UsbConnector> MakeConnector(const QString &serialNumber, uint baudRate)
{
    auto pConnector = QSharedPointer<UsbConnector>::create(QStringLiteral("Test gateway::") + serialNumber);
    pConnector->SetValues({{Item::sSerialNumber, serialNumber},
                           {Item::sDescription, QStringLiteral("anything")},
                           {Item::sBaudRate, baudRate},
                           {Item::sPort, -1}});
    return pConnector;
}

// Termios speed constants need not equal the rates they name, so a rate is translated before it is
// compared with FakeDevice::Speed(). A new rate in the test data needs a case here too.
speed_t SpeedConstant(uint baudRate)
{
    switch (baudRate) {
    case 38400: return B38400;
    case 115200: return B115200;
    default: return 0;
    }
}

} // namespace

class TestUsbConnector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and data row, also when a check failed and
    // returned early. Without it the provider would keep references to locals that no longer
    // exist.
    void cleanup() { SerialPortList::SetProvider({}); }

    void defaultItems()
    {
        UsbConnector connector(QStringLiteral("u"));
        QCOMPARE(connector.GetProtocol(), QStringLiteral("usb"));
        // The items exist from construction, though they hold no value yet: the end of this test
        // finds the baud rate null.
        for (const QString &key : {Item::sSerialNumber, Item::sDescription, Item::sBaudRate, Item::sPort})
            QVERIFY2(connector.GetAttributes()->IsProperty(key), qPrintable(key));
        QCOMPARE(connector.GetAttributes()->GetValueType(Item::sBaudRate), AttributeItem::UnsignedInteger);
        QVERIFY(!connector.IsConnected());

        ConnectorTest::LogCapture log;
        QVERIFY(!connector.Write("x"));
        QByteArray buffer("keep");
        QVERIFY(!connector.Read(buffer));
        // A refused Read() leaves the caller's buffer alone. On an open port with nothing waiting,
        // Read() succeeds and empties it instead, as openTransferAtSpeed() shows.
        QCOMPARE(buffer, QByteArray("keep"));
        // One message comes from the refused Write() and one from the refused Read().
        QCOMPARE(log.Count({QStringLiteral("USB connector is not opened"), QStringLiteral("u")}), 2);

        // Before any Open there is no port whose speed could change.
        connector.SetBaudRate(38400);
        QVERIFY(log.Contains({QStringLiteral("Failed to set USB connector's baud rate"), QStringLiteral("u")}));
        // A rate that could not be applied is not stored either.
        QVERIFY(connector.GetValue(Item::sBaudRate).isNull());
    }

    void wrongProtocolIsRefused()
    {
        ConnectorTest::LogCapture log;
        auto pTcp = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("tcp-source"));
        // The constructor accepts a connector of another protocol; the refusal comes from Init(),
        // and the log names the id of the source.
        UsbConnector connector(pTcp.staticCast<Connector>());
        QVERIFY(!connector.Init());
        QVERIFY(log.Contains({QStringLiteral("Invalid connector type"), QStringLiteral("tcp-source")}));
    }

    void defaultProviderIsTheSystemList()
    {
        // Only the counts are compared, so this also holds on a machine without serial ports,
        // where both are 0.
        QCOMPARE(SerialPortList::AvailablePorts().size(), SerialPortList::SystemPorts().size());
        SerialPortList::SetProvider([]() { return SerialPortList::PortList_t{SerialPortEntry_t{}}; });
        QCOMPARE(SerialPortList::AvailablePorts().size(), 1);
        // An empty provider means going back to the system list, which is what cleanup() relies
        // on.
        SerialPortList::SetProvider({});
        QCOMPARE(SerialPortList::AvailablePorts().size(), SerialPortList::SystemPorts().size());
    }

    void missingSerialNumberFailsAndSearchesAgain()
    {
        FakeDevice device;
        QVERIFY(device.IsValid());
        SerialPortList::PortList_t ports{device.Entry(QStringLiteral("OTHER"))};
        // The list is captured by reference, so the entry appended further down reaches the
        // connector without installing a new provider.
        SerialPortList::SetProvider([&ports]() { return ports; });

        auto pConnector = MakeConnector(QStringLiteral("SN-1"), 115200);
        ConnectorTest::LogCapture log;
        QVERIFY(!pConnector->Init());
        QVERIFY(log.Contains({QStringLiteral("Failed to open USB connector"), pConnector->GetId()}));
        QVERIFY(!pConnector->IsConnected());

        ports.append(device.Entry(QStringLiteral("SN-1")));
        // The same object that failed in Init() now opens: the failure is not remembered and the
        // port list is asked again.
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->IsConnected());
    }

    void openTransferAtSpeed_data()
    {
        // The column name and type must match the QFETCH in the test function, which runs once for
        // each row.
        QTest::addColumn<uint>("baudRate");
        QTest::newRow("application and terminal") << 115200u;
        QTest::newRow("bootloader") << 38400u;
    }
    void openTransferAtSpeed()
    {
        QFETCH(uint, baudRate);
        FakeDevice device;
        QVERIFY(device.IsValid());
        SerialPortList::SetProvider(
            [&device]() { return SerialPortList::PortList_t{device.Entry(QStringLiteral("SN-2"))}; });

        auto pConnector = MakeConnector(QStringLiteral("SN-2"), baudRate);
        QVERIFY(pConnector->Init());
        QVERIFY(pConnector->IsConnected());
        // Compares the terminal's real speed, not the value the connector stores about itself.
        QCOMPARE(device.Speed(), SpeedConstant(baudRate));
        QVERIFY(device.IsEightNoneOne());

        // 8 + 500 = 508 bytes, with a zero as the eighth. Code that treated the data as a C string
        // would send only the first seven.
        const QByteArray packet = QByteArray::fromHex("aa5501020304ff00") + QByteArray(500, 'p');
        QVERIFY(pConnector->Write(packet));
        // An empty write succeeds and adds nothing; the exact comparison below covers both writes
        // together.
        QVERIFY(pConnector->Write(QByteArray()));
        QCOMPARE(device.Receive(packet.size()), packet);

        QByteArray buffer("keep");
        // Nothing has been sent to the connector yet, so this is a successful read of no data, and
        // "keep" must be gone.
        QVERIFY(pConnector->Read(buffer));
        QVERIFY(buffer.isEmpty());

        QSignalSpy incoming(pConnector.data(), &Connector::IncomingData);
        const QByteArray reply = QByteArray::fromHex("55aa00ff") + QByteArray(300, 'r');
        QVERIFY(device.Send(reply));
        QByteArray received;
        // The 304 bytes may arrive in several pieces, so chunks are collected until all are there.
        // For the same reason IncomingData is only required at least once.
        QVERIFY(ConnectorTest::ReadAtLeast([&](QByteArray &chunk) { return pConnector->Read(chunk); }, reply.size(),
                                           received));
        QCOMPARE(received, reply);
        QVERIFY(incoming.count() >= 1);

        ConnectorTest::LogCapture log;
        // Opening an open connector succeeds, logs a message and leaves the connection up.
        QVERIFY(pConnector->Open());
        QVERIFY(log.Contains({QStringLiteral("USB device is open already"), pConnector->GetId()}));
        QVERIFY(pConnector->IsConnected());

        pConnector->Close();
        QVERIFY(!pConnector->IsConnected());
        QVERIFY(!pConnector->Write("x"));
        QVERIFY(log.Contains({QStringLiteral("USB connector is not opened")}));
    }

    void setBaudRate()
    {
        FakeDevice device;
        QVERIFY(device.IsValid());
        SerialPortList::SetProvider(
            [&device]() { return SerialPortList::PortList_t{device.Entry(QStringLiteral("SN-3"))}; });
        auto pConnector = MakeConnector(QStringLiteral("SN-3"), 115200);
        QVERIFY(pConnector->Open());

        QSignalSpy updates(pConnector->GetAttributes().data(), &Attributes::AttributesUpdated);
        ConnectorTest::LogCapture log;
        // Setting the rate already in use changes nothing, so no update may be announced. The
        // pause gives a late signal time to arrive before the count is compared with 0.
        pConnector->SetBaudRate(115200);
        ConnectorTest::Spin(50);
        QCOMPARE(updates.count(), 0);
        QCOMPARE(device.Speed(), speed_t(B115200));

        pConnector->SetBaudRate(38400);
        QCOMPARE(device.Speed(), speed_t(B38400));
        QCOMPARE(pConnector->GetValue(Item::sBaudRate).toUInt(), 38400u);
        // Speed and stored value are right as soon as SetBaudRate() returns, but the update signal
        // may come later, so it is waited for.
        QVERIFY(ConnectorTest::WaitFor([&]() { return updates.count() >= 1; }, 1000));
        // The same log is searched again after Close(). Finding no failure here means that a later
        // match was logged after this point.
        QVERIFY(!log.Contains({QStringLiteral("Failed to set USB connector's baud rate")}));

        // Bytes still flow at the new speed.
        QVERIFY(pConnector->Write("boot"));
        QCOMPARE(device.Receive(4), QByteArray("boot"));

        pConnector->SetBaudRate(115200);
        QCOMPARE(device.Speed(), speed_t(B115200));

        pConnector->Close();
        pConnector->SetBaudRate(38400);
        QVERIFY(log.Contains({QStringLiteral("Failed to set USB connector's baud rate")}));
        // The refused change to 38400 leaves the last applied rate in place.
        QCOMPARE(pConnector->GetValue(Item::sBaudRate).toUInt(), 115200u);
    }

    void unplugIsNoticedOnce()
    {
        FakeDevice device;
        QVERIFY(device.IsValid());
        SerialPortList::SetProvider(
            [&device]() { return SerialPortList::PortList_t{device.Entry(QStringLiteral("SN-4"))}; });
        auto pConnector = MakeConnector(QStringLiteral("SN-4"), 115200);
        QVERIFY(pConnector->Open());
        QSignalSpy disconnected(pConnector.data(), &Connector::Disconnected);

        ConnectorTest::LogCapture log;
        device.Unplug();
        // The test makes no read or write here, so the connector has to notice the hang-up by
        // itself.
        QVERIFY(ConnectorTest::WaitFor([&]() { return !pConnector->IsConnected(); }));
        // Give a spinning error loop every chance to show itself.
        ConnectorTest::Spin(300);
        QCOMPARE(log.Count({QStringLiteral("USB connector lost its device"), pConnector->GetId()}), 1);
        // Losing the device shows in the log and in IsConnected(), but the Disconnected signal is
        // not emitted for it.
        QCOMPARE(disconnected.count(), 0);

        QByteArray buffer("keep");
        QVERIFY(!pConnector->Read(buffer));
        QCOMPARE(buffer, QByteArray("keep"));
        QVERIFY(log.Contains({QStringLiteral("USB connector is not opened"), pConnector->GetId()}));

        // A new device with the same serial number is opened afresh.
        FakeDevice replugged;
        QVERIFY(replugged.IsValid());
        SerialPortList::SetProvider(
            [&replugged]() { return SerialPortList::PortList_t{replugged.Entry(QStringLiteral("SN-4"))}; });
        // Open() on the same connector must take the new terminal's location from the new
        // provider.
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->IsConnected());
        QVERIFY(pConnector->Write("again"));
        QCOMPARE(replugged.Receive(5), QByteArray("again"));
        // The second device was declared after the connector and is destroyed before it, so the
        // connection is closed while its terminal still exists.
        pConnector->Close();
    }

    void conversionFromOpenedWarns()
    {
        FakeDevice device;
        QVERIFY(device.IsValid());
        SerialPortList::SetProvider(
            [&device]() { return SerialPortList::PortList_t{device.Entry(QStringLiteral("SN-5"))}; });
        auto pConnector = MakeConnector(QStringLiteral("SN-5"), 115200);
        QVERIFY(pConnector->Open());

        ConnectorTest::LogCapture log;
        // Building from an open connector takes over its id and values but not its connection. The
        // source stays the one holding the port, and the log warns that it is in use.
        UsbConnector copy(pConnector.staticCast<Connector>());
        QVERIFY(log.Contains(
            {QStringLiteral("Creating a Device with a Connector that is already in use"), pConnector->GetId()}));
        QCOMPARE(copy.GetId(), pConnector->GetId());
        QCOMPARE(copy.GetValue(Item::sSerialNumber).toString(), QStringLiteral("SN-5"));
        QCOMPARE(copy.GetValue(Item::sBaudRate).toUInt(), 115200u);
        QVERIFY(!copy.IsConnected());
    }
};

// Supplies a main() with a core application, so events and signals work without a display. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUsbConnector)
#include "tst_usb_connector.moc"
