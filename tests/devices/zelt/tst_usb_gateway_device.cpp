/*
 * Runs the USB gateway device against a fake gateway on a serial port and checks both what the
 * device reports and what the fake received. Before each test a new fake is plugged in and becomes
 * the one entry of the serial port list, carrying the same serial number as the connector given to
 * the device. Some tests run the whole Init(); others open only the connector and call single
 * steps, so the device has no operation mode until a probe or ForceMode() gives it one. The fake's
 * request list, mode and line speed then show what really went over the line.
 */
#include "devices/SerialPortList.h"
#include "devices/zelt/UsbGatewayDevice.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/zelt/FakeZeltGateway.h"

#include <QtTest>

using namespace Orvo;
using namespace Orvo::Zelt::GatewayDevicePayload;
using TestSupport::FakeZeltGateway;
using TestSupport::MessageCatcher;
using Item = Zelt::GatewayDevice::Attributes::Item;
using UsbItem = UsbConnector::Attributes::Item;
using Mode = Zelt::GatewayDevice::OperationMode_e;
using FakeMode = FakeZeltGateway::Mode;

namespace {

// Shared by the port list entry and the connector. It also serves as the device id in bootloader
// mode, whereas a gateway that answered in application mode has the id 4660.
const QString kSerial = QStringLiteral("A1B2");

// Overrides nothing, so the behaviour seen through it is that of UsbGatewayDevice itself.
class TestableUsbGateway : public Zelt::UsbGatewayDevice
{
public:
    using Zelt::UsbGatewayDevice::UsbGatewayDevice;
    void ForceMode(Mode mode) { SetOperationMode(mode); }
    // WritePacket() brings the line to the speed of the current mode before the bytes go out,
    // which baudRateFollowsTheMode() relies on.
    void Write(const QByteArray &bytes) { WritePacket(bytes); }
    unsigned int BaudRate() const { return GetConnectorValue(UsbItem::sBaudRate).toUInt(); }
};

// The connector the USB scanner reports for the fake's port, at the given line speed.
QSharedPointer<Zelt::UsbConnector> ScannedConnector(unsigned int baudRate = 115200)
{
    // The connector id becomes Gateway::A1B2, the name that a failure message carries as long as
    // the gateway's own id is unknown.
    auto pConnector = QSharedPointer<Zelt::UsbConnector>::create(QStringLiteral("Gateway::") + kSerial);
    pConnector->SetValues({{UsbItem::sDescription, QStringLiteral("Gateway")},
                           {UsbItem::sSerialNumber, kSerial},
                           {UsbItem::sBaudRate, baudRate},
                           {UsbItem::sPort, -1}});
    return pConnector;
}

// The requests of one kind, in order.
QList<FakeZeltGateway::Request> Only(const FakeZeltGateway &fake, FakeZeltGateway::Kind kind)
{
    QList<FakeZeltGateway::Request> result;
    for (const FakeZeltGateway::Request &request : fake.GetRequests()) {
        if (request.kind == kind)
            result.append(request);
    }
    return result;
}

} // namespace

class TestUsbGatewayDevice : public QObject
{
    Q_OBJECT

    FakeZeltGateway *m_pFake = nullptr;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no mode, request or
    // dropped link carries over from one to the next.
    void init()
    {
        m_pFake = new FakeZeltGateway;
        QVERIFY(m_pFake->PlugSerial());
        // The provider captures this local copy by value and so holds the fake itself, not the
        // test object.
        FakeZeltGateway *pFake = m_pFake;
        SerialPortList::SetProvider(
            [pFake]() { return SerialPortList::PortList_t{pFake->SerialPort(QStringLiteral("Gateway"), kSerial)}; });
    }
    void cleanup()
    {
        // The provider holds a plain pointer to the fake, so it has to go before the fake is
        // deleted.
        SerialPortList::SetProvider({});
        delete m_pFake;
        m_pFake = nullptr;
    }

    void terminalGatewayIsSwitchedToApplicationMode()
    {
        FakeZeltGateway &fake = *m_pFake;
        fake.SetMode(FakeMode::Terminal);
        fake.SetFirmwareVersion(1, 9, 0);
        TestableUsbGateway gateway(ScannedConnector());
        // True before anything was read from the gateway, so it does not depend on the firmware.
        // The attribute sHasTerminalMode does, and is false below for 1.9.
        QVERIFY(gateway.HasTerminalCapability());
        QVERIFY(gateway.Init());
        QCOMPARE(fake.GetMode(), FakeMode::Application);

        // Three application probes unheard in terminal mode, then the terminal probe, the switch and
        // the confirming query in application mode.
        const QList<FakeZeltGateway::Request> requests = fake.GetRequests();
        // Guards the at() calls below, which must not go past the end. More requests may follow
        // the sixth, so the exact number is left open.
        QVERIFY(requests.size() >= 6);
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(requests.at(n).command, uint16_t(ApplicationMode::ConfigQuery));
            QCOMPARE(requests.at(n).mode, FakeMode::Terminal);
        }
        QCOMPARE(requests.at(3).kind, FakeZeltGateway::Kind::TerminalLine);
        QCOMPARE(requests.at(3).command, uint16_t(TerminalMode::ReadRegister));
        QCOMPARE(requests.at(3).registerId, uint16_t(TerminalMode::OperatingMode));
        QCOMPARE(requests.at(4).command, uint16_t(TerminalMode::WriteRegister));
        // The register value travels as text: the character 0, not a zero byte.
        QCOMPARE(requests.at(4).payload, QByteArray("0"));
        QCOMPARE(requests.at(5).command, uint16_t(ApplicationMode::ConfigQuery));
        QCOMPARE(requests.at(5).mode, FakeMode::Application);

        // Firmware 1.9: no terminal mode, so no register reads.
        QCOMPARE(gateway.GetValue(Item::sHasTerminalMode).toBool(), false);
        for (uint16_t registerId : {5, 14, 15, 16})
            QCOMPARE(fake.CountTerminal(TerminalMode::ReadRegister, registerId), 0);
        QCOMPARE(gateway.GetId(), QStringLiteral("4660"));
        QCOMPARE(gateway.GetOperationMode(), Mode::Application);
        QCOMPARE(gateway.GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("usb"));
        QCOMPARE(gateway.GetValue(Item::sBroadcastStopSupport).toBool(), false);
        gateway.Close();
    }

    void firmwareWithTerminalModeReadsRegisters()
    {
        FakeZeltGateway &fake = *m_pFake;
        fake.SetFirmwareVersion(1, 10, 4);
        fake.SetBootloaderVersion(QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("2"));
        TestableUsbGateway gateway(ScannedConnector());
        QVERIFY(gateway.Init());
        QCOMPARE(gateway.GetValue(Item::sHasTerminalMode).toBool(), true);
        // Exactly one read each: a repeated read would fail here as much as a skipped one.
        for (uint16_t registerId : {5, 14, 15, 16})
            QCOMPARE(fake.CountTerminal(TerminalMode::ReadRegister, registerId), 1);
        QCOMPARE(gateway.GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.4"));
        QCOMPARE(gateway.GetValue(Item::sBootloaderVersion).toString(), QStringLiteral("1.11.2"));
        QCOMPARE(gateway.GetValue(Item::sBroadcastStopSupport).toBool(), true);
        QVERIFY(gateway.IsUpdateable());
        // Back in application mode, on both sides.
        QCOMPARE(gateway.GetOperationMode(), Mode::Application);
        QCOMPARE(fake.GetMode(), FakeMode::Application);
        QCOMPARE(gateway.GetId(), QStringLiteral("4660"));
        gateway.Close();
    }

    // The two rows stand on either side of the limit and differ in the revision alone.
    void revisionDecidesBroadcastStop_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<bool>("supported");
        QTest::newRow("1.10.3") << 3 << false;
        QTest::newRow("1.10.4") << 4 << true;
    }
    void revisionDecidesBroadcastStop()
    {
        QFETCH(int, revision);
        QFETCH(bool, supported);
        m_pFake->SetFirmwareVersion(1, 10, static_cast<uint8_t>(revision));
        TestableUsbGateway gateway(ScannedConnector());
        QVERIFY(gateway.Init());
        QCOMPARE(gateway.GetValue(Item::sBroadcastStopSupport).toBool(), supported);
        gateway.Close();
    }

    void baudRateFollowsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<unsigned int>("baudRate");
        QTest::newRow("terminal") << int(Mode::Terminal) << 115200u;
        QTest::newRow("application") << int(Mode::Application) << 115200u;
        QTest::newRow("bootloader") << int(Mode::Bootloader) << 38400u;
        // A probe runs at the speed of the mode it looks for, hence 38400 for the bootloader and
        // 115200 for the other two.
        QTest::newRow("probing application") << int(Mode::ProbingApplication) << 115200u;
        QTest::newRow("probing terminal") << int(Mode::ProbingTerminal) << 115200u;
        QTest::newRow("probing bootloader") << int(Mode::ProbingBootloader) << 38400u;
        QTest::newRow("no mode: unchanged") << int(Mode::Undetermined) << 57600u;
    }
    void baudRateFollowsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(unsigned int, baudRate);
        m_pFake->SetSilent(true);
        // No mode uses 57600. A row expecting 115200 or 38400 therefore passes only if the write
        // changed the speed, and the row without a mode only if the write left it alone.
        TestableUsbGateway gateway(ScannedConnector(57600));
        // Opens the connector alone, because Init() would probe the gateway and choose a mode by
        // itself.
        QVERIFY(gateway.GetConnector()->Init());
        QCOMPARE(m_pFake->GetLineSpeed(), 57600u);
        gateway.ForceMode(static_cast<Mode>(mode));
        // Created after the mode is forced, so a message it catches comes from the write below.
        MessageCatcher log;
        gateway.Write("x");
        QCOMPARE(gateway.BaudRate(), baudRate);
        QCOMPARE(m_pFake->GetLineSpeed(), baudRate);
        // Works in both directions: the warning must appear in the row without a mode and must be
        // absent in the others.
        QCOMPARE(log.Contains(QtWarningMsg, QStringLiteral("Failed to set baud rate - unknown operation mode")),
                 mode == Mode::Undetermined);
        gateway.Close();
    }

    void applicationProbeFromASlowLine()
    {
        // The line is at 38400; the fake hears only at 115200 in application mode.
        TestableUsbGateway gateway(ScannedConnector(38400));
        QVERIFY(gateway.GetConnector()->Init());
        QVERIFY(gateway.IsApplicationMode());
        const QList<FakeZeltGateway::Request> requests = m_pFake->GetRequests();
        // A single request means the first try was heard, so the speed was raised from 38400
        // before the probe was sent and not after a failed try.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().lineSpeed, 115200u);
        gateway.Close();
    }

    void bootloaderModeAtItsOwnSpeed()
    {
        FakeZeltGateway &fake = *m_pFake;
        TestableUsbGateway gateway(ScannedConnector());
        QVERIFY(gateway.GetConnector()->Init());
        QVERIFY(gateway.IsApplicationMode());
        QVERIFY(gateway.SetBootloaderMode());
        QCOMPARE(fake.GetMode(), FakeMode::Bootloader);
        // Taken before IsBootloaderMode() is called below, so the one poke belongs to
        // SetBootloaderMode().
        const QList<FakeZeltGateway::Request> pokes = Only(fake, FakeZeltGateway::Kind::BootloaderPoke);
        QCOMPARE(pokes.size(), 1);
        QCOMPARE(pokes.first().lineSpeed, 38400u);
        QCOMPARE(gateway.GetLastBootloaderAckCode(), uint8_t(0x06));
        QVERIFY(gateway.IsUpdateable());
        QVERIFY(gateway.IsBootloaderMode());

        // A gateway found in bootloader mode is known by its USB serial number.
        QVERIFY(gateway.LoadAttributes());
        QCOMPARE(gateway.GetId(), kSerial);
        QCOMPARE(gateway.GetValue(Item::sSerialNumber).toString(), kSerial);
        QCOMPARE(gateway.GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("usb"));
        gateway.Close();
    }

    void dataBeforeAnyMode()
    {
        TestableUsbGateway gateway(ScannedConnector());
        QVERIFY(gateway.GetConnector()->Init());
        // The warnings are expected here, so they are caught without being passed on.
        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        const QByteArray reply = m_pFake->BuildConfigReply(1);
        m_pFake->Send(reply);
        // Serial data can arrive in pieces, so the wait is for the full length and the content is
        // compared afterwards.
        QVERIFY(ConnectorTest::WaitFor([&]() { return gateway.GetIncomingData().size() == reply.size(); }));
        // Bytes that cannot be parsed for want of a mode stay in the incoming buffer, complete and
        // in order.
        QCOMPARE(gateway.GetIncomingData(), reply);
        QVERIFY(log.Contains(QtWarningMsg, QStringLiteral("Failed to set baud rate - unknown operation mode")));
        QVERIFY(log.Contains(QtWarningMsg, QStringLiteral("Failed to parse incoming packet - unknown operation mode")));
        QVERIFY(gateway.GetValue(Item::sName).toString().isEmpty());
        gateway.Close();
    }

    // Three entries in one request give one warning, not three, and none of them reaches the line.
    void commandsAreRefusedOnce()
    {
        TestableUsbGateway gateway(ScannedConnector());
        QVERIFY(gateway.GetConnector()->Init());
        MessageCatcher log;
        gateway.RequestSendCommand({{Item::sCmdReboot, QVariant()},
                                    {Item::sCmdNetworkSettings, QVariantMap()},
                                    {Item::sName, QStringLiteral("x")}});
        // That nothing more happens cannot be waited for, so the event loop runs for a fixed time
        // before the counts are checked.
        ConnectorTest::Spin(200);
        QCOMPARE(log.Count({QStringLiteral("Unknown USB Gateway command")}), 1);
        // Checks the raw bytes, so even output that forms no complete request would be noticed.
        QVERIFY(m_pFake->GetReceivedBytes().isEmpty());
        gateway.Close();
    }

    // The link goes down after each answer of the initialisation in turn.
    void linkLossDuringInit_data()
    {
        // Each failure names the step that needed the next reply. With dropAfter 1 the
        // configuration arrives but the metrics do not, so the application attributes fail and the
        // message still carries the connector id; from 2 on it carries 4660.
        QTest::addColumn<int>("dropAfter");
        QTest::addColumn<QString>("failure");
        QTest::newRow("after the configuration reply")
            << 1 << QStringLiteral("Failed to read ZELT Gateway Application mode attributes - Gateway::A1B2");
        QTest::newRow("after the metrics reply")
            << 2 << QStringLiteral("Failed to put ZELT Gateway in Terminal mode - 4660");
        QTest::newRow("after the terminal switch")
            << 3 << QStringLiteral("Failed to read ZELT Gateway Terminal mode attributes - 4660");
        QTest::newRow("after the first register")
            << 4 << QStringLiteral("Failed to read ZELT Gateway Terminal mode attributes - 4660");
        // The four register reads are replies 4 to 7, which makes the switch back number 8. One
        // more reply is needed before the mode counts as reached.
        QTest::newRow("after the switch back")
            << 8 << QStringLiteral("Failed to put ZELT Gateway in Application mode - 4660");
        QTest::newRow("after the last reply") << 9 << QString();
    }
    void linkLossDuringInit()
    {
        QFETCH(int, dropAfter);
        QFETCH(QString, failure);
        FakeZeltGateway &fake = *m_pFake;
        fake.DropLinkAfterReply(dropAfter);
        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        {
            // Lives in its own block so that it is destroyed before the second device opens the
            // port.
            TestableUsbGateway gateway(ScannedConnector());
            QCOMPARE(gateway.Init(), failure.isEmpty());
            if (!failure.isEmpty())
                QVERIFY2(log.Contains({failure}), qPrintable(log.Warnings().join(QLatin1Char('\n'))));
            // Init() can return before the loss is noticed, above all in the last row where it
            // succeeds, so both ends are waited for.
            QVERIFY(ConnectorTest::WaitFor([&]() { return !fake.IsPlugged(); }));
            QVERIFY(ConnectorTest::WaitFor([&]() { return !gateway.IsConnected(); }));
            gateway.Close();
        }
        // Plugged in again, the gateway connects.
        fake.ClearRequests();
        // With dropAfter 3 or 4 the link was lost while the fake was in terminal mode, so its mode
        // is set back before it is plugged in.
        fake.SetMode(FakeMode::Application);
        QVERIFY(fake.PlugSerial());
        TestableUsbGateway again(ScannedConnector());
        QVERIFY(again.Init());
        QCOMPARE(again.GetId(), QStringLiteral("4660"));
        again.Close();
    }
};

// Provides a main() with an event loop but no GUI, which the serial port and the waits need. The
// moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestUsbGatewayDevice)
#include "tst_usb_gateway_device.moc"
