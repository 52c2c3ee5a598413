/*
 * Exercises the gateway's protocol engine without a transport: a test subclass records the packets
 * the device writes and feeds it bytes as if they had been read. Most tests force an operation
 * mode first, since the mode picks the parser, then feed replies built by the packet builder or
 * the fake gateway and look at attributes, signals, log lines and the bytes left in the receive
 * buffer. Parsing works in time slices: Feed runs the first one, and the rest follows from the
 * event loop, so tests with several packets wait with the QTRY macros. The transaction counter is
 * static and shared by the gateways, so tests compare ids relative to each other.
 */
#include "devices/DummyConnector.h"
#include "devices/zelt/GatewayDevice.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"
#include "tests/support/zelt/FakeZeltGateway.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Orvo;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;
using TestSupport::FakeZeltGateway;
using TestSupport::Hex;
using TestSupport::MessageCatcher;
using Item = Zelt::GatewayDevice::Attributes::Item;
using SubItem = Item::SubItem;
using Mode = Zelt::GatewayDevice::OperationMode_e;

namespace {

// The protocol engine without a transport: what it writes is recorded, and the test feeds what the
// transport would have read.
class ScriptedGateway : public Zelt::GatewayDevice
{
public:
    // Gateway and connector share one id, so the log lines that end in gw-1 can be matched by the
    // tests.
    explicit ScriptedGateway(const QString &sId = QStringLiteral("gw-1"))
        : Zelt::GatewayDevice(sId), m_pConnector(QSharedPointer<DummyConnector>::create(sId))
    {}

    // Parses at once as far as the first slice reaches. A single small packet can be checked right
    // after the call; several packets in one read may need the event loop.
    void Feed(const QByteArray &bytes) { AppendIncomingData(bytes); }
    // Skips the probing dialogue that would otherwise set the mode, so a test can start in the
    // state it is about.
    void ForceMode(Mode mode) { SetOperationMode(mode); }
    void SetCapable(bool fCapable) { SetTerminalCapability(fCapable); }

    // Reports a link at all times, so the device's behaviour here depends on its mode and its
    // input, not on a connection.
    bool IsConnected() override { return true; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return m_pConnector; }

    // One entry for each packet, in the order written; tests use the position to check that a kill
    // goes out before its load.
    QList<QByteArray> written;

protected:
    // These hooks do nothing, so attributes change only through fed bytes or through values a test
    // sets itself.
    void SendCommand(const AttributeItem::ItemViewList_t &) override {}
    void WritePacket(const QByteArray &packet) override { written.append(packet); }
    void LoadBootloaderModeAttributes() override {}
    void LoadAttributesFromConnector() override {}

private:
    const QSharedPointer<DummyConnector> m_pConnector;
};

struct Packet_t
{
    uint16_t command = 0;
    uint16_t transactionId = 0;
    QByteArray payload;
};

// Unpacks a packet in application mode framing with the production parser, so what the tests
// compare has also passed its framing checks.
Packet_t Decode(const QByteArray &packet)
{
    Packet_t result;
    OperationMode_e mode{};
    ApplicationMode::CommandId_e commandId{};
    // A packet that does not parse comes back with command 0xFFFF. The default of 0 could be
    // mistaken for a real command, while 0xFFFF makes the comparison in the test fail.
    if (!Zelt::GatewayPacketParser::ParseApplicationModePacket(packet, mode, commandId, result.transactionId,
                                                               result.payload))
        return Packet_t{0xFFFF, 0, {}};
    result.command = commandId;
    return result;
}

// The firmware word has the major version in its high byte and the minor in its low byte: 0x010A
// is 1.10. The 7 is just a transaction id; the tests that use this reply do not look at it.
QByteArray MetricsReply(uint16_t serialNumber, uint16_t firmwareVersion)
{
    Metrics_t metrics;
    metrics.serialNumber = serialNumber;
    metrics.firmwareVersion = firmwareVersion;
    return Zelt::GatewayPacketBuilder::BuildMetricsReplyPacket(metrics, 7);
}

// A transmitter frame of that type whose source id is sourceId (frame bytes 6 and 7).
QByteArray Frame(uint8_t type, uint16_t sourceId)
{
    QByteArray frame(14, '\0');
    frame[0] = static_cast<char>(type);
    frame[2] = 14;
    frame[3] = 2;
    // The source id is written high byte first: 0x1234 puts 0x12 in byte 6 and 0x34 in byte 7, and
    // the relay tests then expect transmitter 4660.
    frame[6] = static_cast<char>(sourceId >> 8);
    frame[7] = static_cast<char>(sourceId & 0xFF);
    frame[12] = static_cast<char>(0xFF);
    frame[13] = static_cast<char>(0xFF);
    return frame;
}

// The type is a plain int so that a test can also pass a value the device does not handle, such as
// 9.
DevicePayload::Ptr_t Payload(int type, const QByteArray &data = Hex("AA BB CC"), const QVariantMap &settings = {})
{
    auto pPayload = QSharedPointer<Zelt::DevicePayload>::create();
    pPayload->type = type;
    pPayload->data = data;
    pPayload->settings = settings;
    return pPayload;
}

} // namespace

class TestGatewayDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialState()
    {
        ScriptedGateway gateway;
        QCOMPARE(gateway.GetFamily(), QStringLiteral("zeltGateway"));
        QCOMPARE(gateway.GetId(), QStringLiteral("gw-1"));
        QCOMPARE(gateway.GetOperationMode(), Mode::Undetermined);
        // The letter X stands until an acknowledgement arrives;
        // bootloaderAcknowledgementKeepsItsCode shows a received code taking its place.
        QCOMPARE(gateway.GetLastBootloaderAckCode(), uint8_t('X'));
        QCOMPARE(Zelt::GatewayDevice::GetExpectedUsbDescription(), QStringLiteral("Gateway"));
        // An update without firmware data is refused by the return value.
        QVERIFY(!gateway.UpdateFirmware({}));
    }

    // ---- Replies and what they fill ----

    void configReplyFillsTheNineValues()
    {
        ScriptedGateway gateway;
        // Starting from the probing mode shows the transition as well: a valid configuration reply
        // is what turns ProbingApplication into Application.
        gateway.ForceMode(Mode::ProbingApplication);
        FakeZeltGateway fake;
        gateway.Feed(fake.BuildConfigReply(3));
        QCOMPARE(gateway.GetOperationMode(), Mode::Application);
        QCOMPARE(gateway.GetValue(Item::sName).toString(), QStringLiteral("Fake gateway"));
        QCOMPARE(gateway.GetValue(Item::sRfChannel).toUInt(), 11u);
        QCOMPARE(gateway.GetValue(Item::sRfPower).toUInt(), 3u);
        QCOMPARE(gateway.GetValue(Item::sRetryCount).toUInt(), 4u);
        QCOMPARE(gateway.GetValue(Item::sRetryInterval).toUInt(), 250u);
        QCOMPARE(gateway.GetValue(Item::sEthDisconnectOnIdle).toUInt(), 1u);
        QCOMPARE(gateway.GetValue(Item::sEthIdleDisconnectTime).toUInt(), 600u);
        QCOMPARE(gateway.GetValue(Item::sVisibleTxrExpireTime).toUInt(), 30u);
        QCOMPARE(gateway.GetValue(Item::sBacklightEnable).toBool(), true);
        // The packet has been taken out whole; a leftover byte would stand in front of the next
        // packet.
        QVERIFY(gateway.GetIncomingData().isEmpty());
    }

    void metricsReply_data()
    {
        QTest::addColumn<bool>("terminalCapable");
        QTest::addColumn<int>("firmwareWord");
        QTest::addColumn<bool>("hasTerminalMode");
        QTest::addColumn<QString>("firmwareText");
        // The rows sit on both sides of the limit: terminal mode needs a capable transport and
        // firmware 1.10 or later. The parts are compared as numbers, so 1.10 is newer than 1.9
        // although it would be smaller as a decimal fraction. The Ethernet row has new enough
        // firmware and still gets none.
        QTest::newRow("usb 1.9") << true << 0x0109 << false << QStringLiteral("1.9");
        QTest::newRow("usb 1.10") << true << 0x010A << true << QStringLiteral("1.10");
        QTest::newRow("usb 2.0") << true << 0x0200 << true << QStringLiteral("2.0");
        QTest::newRow("ethernet 1.10") << false << 0x010A << false << QStringLiteral("1.10");
    }
    void metricsReply()
    {
        QFETCH(bool, terminalCapable);
        QFETCH(int, firmwareWord);
        QFETCH(bool, hasTerminalMode);
        QFETCH(QString, firmwareText);
        ScriptedGateway gateway;
        gateway.SetCapable(terminalCapable);
        gateway.ForceMode(Mode::Application);
        gateway.Feed(MetricsReply(4660, static_cast<uint16_t>(firmwareWord)));
        QCOMPARE(gateway.GetValue(Item::sSerialNumber).toString(), QStringLiteral("4660"));
        QCOMPARE(gateway.GetValue(Item::sHasTerminalMode).toBool(), hasTerminalMode);
        QCOMPARE(gateway.GetValue(Item::sFirmwareVersion).toString(), firmwareText);
        // The id changes only when the attributes are loaded.
        QCOMPARE(gateway.GetId(), QStringLiteral("gw-1"));
    }

    void registerReplies_data()
    {
        QTest::addColumn<int>("registerId");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("subItem");
        QTest::addColumn<QVariant>("expected");
        // An empty subItem means that the attribute itself is compared; otherwise the register
        // fills one part of a version. Registers 3, 4 and 5 are the firmware's major, minor and
        // revision, and 14, 15 and 16 the bootloader's.
        QTest::newRow("serial number") << 2 << QStringLiteral("4660") << Item::sSerialNumber << QString()
                                       << QVariant(QStringLiteral("4660"));
        QTest::newRow("firmware major") << 3 << QStringLiteral("1") << Item::sFirmwareVersion << SubItem::sMajor
                                        << QVariant(1u);
        QTest::newRow("firmware revision")
            << 5 << QStringLiteral("4") << Item::sFirmwareVersion << SubItem::sRevision << QVariant(4u);
        QTest::newRow("bootloader minor")
            << 15 << QStringLiteral("11") << Item::sBootloaderVersion << SubItem::sMinor << QVariant(11u);
        // 4294967296 is 2^32, one more than an unsigned 32-bit value can hold. It is expected to
        // become 0, as is the empty text in the next row, so a value that cannot be read does not
        // stop the parsing.
        QTest::newRow("beyond 32 bits") << 14 << QStringLiteral("4294967296") << Item::sBootloaderVersion
                                        << SubItem::sMajor << QVariant(0u);
        QTest::newRow("empty value") << 4 << QString() << Item::sFirmwareVersion << SubItem::sMinor << QVariant(0u);
    }
    void registerReplies()
    {
        QFETCH(int, registerId);
        QFETCH(QString, value);
        QFETCH(QString, item);
        QFETCH(QString, subItem);
        QFETCH(QVariant, expected);
        ScriptedGateway gateway;
        // One valid register line is enough to turn ProbingTerminal into Terminal.
        gateway.ForceMode(Mode::ProbingTerminal);
        gateway.Feed(FakeZeltGateway::BuildRegisterValueLine(static_cast<uint16_t>(registerId), value));
        QCOMPARE(gateway.GetOperationMode(), Mode::Terminal);
        const QVariant actual =
            subItem.isEmpty() ? gateway.GetValue(item) : gateway.GetAttributes()->GetSubItemValue(item, subItem);
        QVERIFY2(Utils::IsSameValue(actual, expected), qPrintable(actual.toString()));
    }

    // The lines of one read are taken in the first parse run or in the runs after it: on a slow
    // machine (a sanitizer's build) the first run's slice can end before the last line.
    void versionTexts()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Terminal);
        gateway.Feed(FakeZeltGateway::BuildRegisterValueLine(3, QStringLiteral("1"))
                     + FakeZeltGateway::BuildRegisterValueLine(4, QStringLiteral("10")));
        // The text is put together from the parts known so far. With major 1 and minor 10 it reads
        // 1.10, without a made-up zero for the missing revision.
        QTRY_COMPARE(gateway.GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10"));
        gateway.Feed(FakeZeltGateway::BuildRegisterValueLine(5, QStringLiteral("4")));
        // A single short line is done within Feed, so this one needs no waiting, unlike the
        // multi-line reads before and after it.
        QCOMPARE(gateway.GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.4"));
        gateway.Feed(FakeZeltGateway::BuildRegisterValueLine(14, QStringLiteral("1"))
                     + FakeZeltGateway::BuildRegisterValueLine(15, QStringLiteral("11"))
                     + FakeZeltGateway::BuildRegisterValueLine(16, QStringLiteral("2")));
        QTRY_COMPARE(gateway.GetValue(Item::sBootloaderVersion).toString(), QStringLiteral("1.11.2"));
    }

    void broadcastStopSupport_data()
    {
        QTest::addColumn<QVariant>("major");
        QTest::addColumn<QVariant>("minor");
        QTest::addColumn<QVariant>("revision");
        QTest::addColumn<bool>("supported");
        // The limit is 1.10.4, compared part by part from the major version down. 1.10.3 fails on
        // the revision; 1.11 passes on the minor, so its unknown revision no longer matters; 1.9.9
        // fails on the minor, whatever its revision.
        QTest::newRow("1.10.3") << QVariant(1) << QVariant(10) << QVariant(3) << false;
        QTest::newRow("1.10.4") << QVariant(1) << QVariant(10) << QVariant(4) << true;
        QTest::newRow("1.11 without revision") << QVariant(1) << QVariant(11) << QVariant() << true;
        QTest::newRow("2.0") << QVariant(2) << QVariant(0) << QVariant() << true;
        QTest::newRow("1.9.9") << QVariant(1) << QVariant(9) << QVariant(9) << false;
        QTest::newRow("nothing known") << QVariant() << QVariant() << QVariant() << false;
    }
    void broadcastStopSupport()
    {
        QFETCH(QVariant, major);
        QFETCH(QVariant, minor);
        QFETCH(QVariant, revision);
        QFETCH(bool, supported);
        QCOMPARE(Zelt::GatewayDevice::IsBroadcastStopSupported(major, minor, revision), supported);
    }

    void updateable_data()
    {
        QTest::addColumn<QString>("bootloaderVersion");
        QTest::addColumn<bool>("bootloaderMode");
        QTest::addColumn<bool>("updateable");
        // Bootloader 1.11 is the first version that counts as updateable, and an unknown version
        // does not. In bootloader mode the version is not needed: the last row leaves it empty and
        // still expects true.
        QTest::newRow("1.10") << QStringLiteral("1.10") << false << false;
        QTest::newRow("1.11") << QStringLiteral("1.11") << false << true;
        QTest::newRow("unknown") << QString() << false << false;
        QTest::newRow("bootloader mode") << QString() << true << true;
    }
    void updateable()
    {
        QFETCH(QString, bootloaderVersion);
        QFETCH(bool, bootloaderMode);
        QFETCH(bool, updateable);
        ScriptedGateway gateway;
        gateway.GetAttributes()->SetValue(Item::sBootloaderVersion, bootloaderVersion);
        if (bootloaderMode)
            gateway.ForceMode(Mode::Bootloader);
        QCOMPARE(gateway.IsUpdateable(), updateable);
    }

    void bootloaderAcknowledgementKeepsItsCode()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::ProbingBootloader);
        // The two zero bytes in front are not part of the acknowledgement; the parser has to step
        // over them to find it. The received code 7 is kept, and the mode moves on from
        // ProbingBootloader.
        gateway.Feed(Hex("00 00") + FakeZeltGateway::BuildBootloaderAck(7));
        QCOMPARE(gateway.GetOperationMode(), Mode::Bootloader);
        QCOMPARE(gateway.GetLastBootloaderAckCode(), uint8_t(7));
    }

    void unknownAndIgnoredItems()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        MessageCatcher log;
        gateway.Feed(FakeZeltGateway::BuildApplicationPacket(99, Hex("01")));
        QVERIFY(log.Contains({QStringLiteral("Failed to parse Application mode packet - unknown command - 99")}));
        log.Clear();
        // Command 44 is known but has no effect, so it must pass without a log line, in contrast
        // to 99 above.
        gateway.Feed(FakeZeltGateway::BuildApplicationPacket(44, QByteArray()));
        QCOMPARE(log.Count(), 0);

        // The gateway's echoes of terminal commands.
        gateway.ForceMode(Mode::Terminal);
        // The echo is logged as an unknown command but still consumed. If it stayed in the buffer,
        // it would be parsed again with the next read.
        gateway.Feed(Zelt::GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::OperatingMode));
        QVERIFY(log.Contains({QStringLiteral("Failed to parse Terminal mode packet - unknown command - 0")}));
        QVERIFY(gateway.GetIncomingData().isEmpty());
    }

    // Records shorter than their wire form are dropped with a debug line; nothing is read past them.
    void shortRecordsAreDropped_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("message");
        // The numbers in the message are the size received and the size required, here 42 of 43
        // bytes; the metrics row has 9 of 10.
        QTest::newRow("config reply") << int(ApplicationMode::ConfigReply)
                                      << QStringLiteral("Invalid ZELT Gateway config payload size - 42 - 43");
        QTest::newRow("metrics reply") << int(ApplicationMode::MetricsReply)
                                       << QStringLiteral("Invalid ZELT Gateway metrics payload size - 9 - 10");
    }
    void shortRecordsAreDropped()
    {
        QFETCH(int, command);
        QFETCH(QString, message);
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        const qsizetype wireSize = command == ApplicationMode::ConfigReply ? 43 : 10;
        MessageCatcher log;
        // The packet itself is well formed and only its record is one byte short, so the size
        // check of the record is what rejects it. The filler is not zero, so a field that was read
        // all the same would show up as a non-empty attribute below.
        gateway.Feed(
            FakeZeltGateway::BuildApplicationPacket(static_cast<uint16_t>(command), QByteArray(wireSize - 1, '\x05')));
        QVERIFY2(log.Contains({message}), qPrintable(log.Messages().join(QLatin1Char('\n'))));
        for (const QString &key : {Item::sName, Item::sRfChannel, Item::sSerialNumber, Item::sFirmwareVersion})
            QVERIFY2(gateway.GetValue(key).toString().isEmpty(), qPrintable(key));
    }

    // ---- The receive buffer ----

    void halfPacketWaitsForTheRest()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        const QByteArray first = MetricsReply(4660, 0x010A);
        FakeZeltGateway fake;
        const QByteArray second = fake.BuildConfigReply(8);
        // The first packet is complete and the second is cut after 20 bytes. The serial number has
        // to appear at once, while exactly those 20 bytes stay in the buffer until the rest is
        // fed.
        gateway.Feed(first + second.left(20));
        QCOMPARE(gateway.GetValue(Item::sSerialNumber).toString(), QStringLiteral("4660"));
        QCOMPARE(gateway.GetIncomingData(), second.left(20));
        QVERIFY(gateway.GetValue(Item::sName).toString().isEmpty());
        gateway.Feed(second.mid(20));
        QCOMPARE(gateway.GetValue(Item::sName).toString(), QStringLiteral("Fake gateway"));
        QVERIFY(gateway.GetIncomingData().isEmpty());
    }

    // Both packets are taken, in the first parse run or in the runs after it: on a slow machine (a
    // sanitizer's build) the first run's slice can end before the last packet, which then waits for
    // the device's next run.
    void twoPacketsInOneRead()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::ProbingApplication);
        FakeZeltGateway fake;
        // Four things in one read: two stray bytes, a good reply, a damaged one and another good
        // one. The parser has to find the next packet start after the noise and after the damage
        // without losing what follows.
        gateway.Feed(Hex("11 22") + fake.BuildConfigReply(1) + FakeZeltGateway::Corrupt(MetricsReply(1, 0x0101))
                     + MetricsReply(4660, 0x010A));
        QTRY_COMPARE(gateway.GetValue(Item::sName).toString(), QStringLiteral("Fake gateway"));
        // The corrupted copy is skipped, the intact one after it is taken.
        QTRY_COMPARE(gateway.GetValue(Item::sSerialNumber).toString(), QStringLiteral("4660"));
        QTRY_VERIFY(gateway.GetIncomingData().isEmpty());
    }

    // A gateway loaded on a pool thread while a burst is still being parsed (its parse timer
    // running) is moved, as its controller hands a device over, and fed again on its new thread
    // before that thread ran any event: the whole burst comes out there, and once it is through no
    // timer of the device stays registered (Qt's queued registration of the moved timer used to come
    // after the restart and stay behind, to fire on the timer after the device's deletion).
    void movedWhileParsingABurstLeavesNoTimerBehind()
    {
        // Large enough that one slice should not get through it. Should a machine manage it all
        // the same, fBacklog fails the test instead of letting it pass without testing the move.
        constexpr int nRelays = 30000;
        QByteArray stream;
        for (int n = 0; n < nRelays; ++n)
            stream += Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(
                Frame(2, static_cast<uint16_t>(1 + n % 60000)), static_cast<uint8_t>(n), -40);
        const QByteArray last = Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(Frame(2, 4242), 1, -50);
        QThread *pHere = QThread::currentThread();
        std::unique_ptr<ScriptedGateway> pGateway;
        // The handler adds to it on the pool thread before the move and on this thread after it.
        std::atomic<int> nRelayed{0};
        bool fBacklog = false;
        QThreadPool pool;
        // The gateway is built inside the task so that it belongs to the pool thread. Qt lets an
        // object be pushed to another thread only from the thread it lives in, so the move has to
        // happen here too.
        pool.start([&]() {
            pGateway = std::make_unique<ScriptedGateway>();
            pGateway->ForceMode(Mode::Application);
            // The direct connection counts during Feed itself. A queued one would need an event
            // loop, which the pool thread does not run here.
            QObject::connect(
                pGateway.get(), &Device::DevicePayloadAvailable, pGateway.get(), [&nRelayed]() { ++nRelayed; },
                Qt::DirectConnection);
            pGateway->Feed(stream);
            // Has to be read before the move; afterwards the count could grow on the other thread.
            fBacklog = nRelayed < nRelays;
            pGateway->moveToThread(pHere);
            pGateway->GetConnector()->moveToThread(pHere);
        });
        // Waiting for the pool is also what makes pGateway and fBacklog, both plain variables,
        // readable here.
        pool.waitForDone();
        QVERIFY2(fBacklog, "the burst was parsed in one slice");
        QCOMPARE(pGateway->thread(), pHere);
        // Fed before the posted events run: this restarts the parsing on the new thread ahead of
        // whatever the move has queued. Swapping the two steps would no longer cover the case.
        pGateway->Feed(last);
        // What the move queued for this thread runs now.
        QCoreApplication::sendPostedEvents();
        // The 30000 relays of the burst and the one fed after the move make 30001, so nothing was
        // lost or repeated in the handover.
        QTRY_COMPARE_WITH_TIMEOUT(nRelayed.load(), nRelays + 1, 30000);
        QVERIFY(pGateway->GetIncomingData().isEmpty());

        QAbstractEventDispatcher *pDispatcher = QAbstractEventDispatcher::instance();
        // The timer may belong to the device or to one of its children, so both are checked.
        // findChildren descends through the whole tree but leaves out the object it is called on,
        // hence the prepend.
        QList<QObject *> objects = pGateway->findChildren<QObject *>();
        objects.prepend(pGateway.get());
        for (QObject *pObject : std::as_const(objects))
            QVERIFY2(pDispatcher->registeredTimers(pObject).isEmpty(), pObject->metaObject()->className());
    }

    // However the transport cuts a stream into reads, the same relays come out in the same order and
    // the buffer keeps exactly the unfinished message at the end.
    void streamCutIntoReads_data()
    {
        // One byte a read makes the parser start over with every possible partial packet; 100000
        // is more than the whole stream, which then arrives in one read.
        QTest::addColumn<int>("chunk");
        for (const int chunk : {1, 2, 5, 13, 24, 31, 64, 100000})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes a read").arg(chunk))) << chunk;
    }
    void streamCutIntoReads()
    {
        QFETCH(int, chunk);
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        QByteArray stream;
        QStringList expected;
        for (int n = 0; n < 40; ++n) {
            // The ids run 1001, 1008, 1015 up to 1274 without a repeat, so a lost, doubled or
            // swapped relay changes the list that is compared.
            const uint16_t transmitterId = static_cast<uint16_t>(1001 + n * 7);
            stream += Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(
                Frame(n % 2 ? 3 : 2, transmitterId), static_cast<uint8_t>(n), -40 - n);
            expected.append(QString::number(transmitterId));
            // Puts three bytes of noise after packets 4, 13, 22 and 31, so the parser also has to
            // find its place again within the stream.
            if (n % 9 == 4)
                stream += Hex("55 55 55");
        }
        // The first 11 bytes of a real packet: a valid beginning that must be neither relayed nor
        // thrown away as noise.
        const QByteArray unfinished =
            Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(Frame(2, 4242), 1, -50).left(11);
        stream += unfinished;
        QSignalSpy spy(&gateway, &Device::DevicePayloadAvailable);
        for (qsizetype position = 0; position < stream.size(); position += chunk)
            gateway.Feed(stream.mid(position, chunk));
        // A slow build may leave part of a large read to the next parse run.
        QTRY_COMPARE(spy.count(), expected.size());
        QStringList heard;
        for (const QList<QVariant> &arguments : std::as_const(spy))
            heard.append(arguments.first().value<DevicePayload::Ptr_t>()->targetId);
        QCOMPARE(heard, expected);
        // Checked after the last relay came out: the noise is gone and the begun packet is kept to
        // the byte.
        QCOMPARE(gateway.GetIncomingData(), unfinished);
    }

    // A read that holds a long burst of relays (far more than the receive buffer's bound) is parsed
    // a slice at a time, each a pass of the event loop of its own: every relay comes out, in order,
    // and a timer started meanwhile runs before the burst is through.
    void aBurstIsParsedInSlicesInOrder()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        constexpr int nRelays = 30000;
        QByteArray stream;
        for (int n = 0; n < nRelays; ++n)
            stream += Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(
                Frame(2, static_cast<uint16_t>(1 + n % 60000)), static_cast<uint8_t>(n), -40);
        // The stream has to lie between the two limits. Above the normal bound it shows that a
        // backlog may exceed that bound for a time; below the backlog bound no byte may be
        // dropped, which the missing overflow warning confirms at the end.
        QVERIFY(stream.size() > 4 * Zelt::GatewayDevice::nMaxIncomingBufferSize);
        QVERIFY(stream.size() < Zelt::GatewayDevice::nMaxBacklogBufferSize);
        const QByteArray unfinished =
            Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(Frame(2, 4242), 1, -50).left(11);
        QSignalSpy spy(&gateway, &Device::DevicePayloadAvailable);
        MessageCatcher log;
        gateway.Feed(stream + unfinished);
        // Feed runs the first slice itself, so some relays are out already, but not the whole
        // burst.
        QVERIFY(spy.count() > 0);
        QVERIFY2(spy.count() < nRelays, qPrintable(QString::number(spy.count())));
        // Stays at -1 if the timer never fires, and the check for a count above 0 then fails too.
        qsizetype nAtTimer = -1;
        // A zero timer competes with the parser's next slices for the event loop. A count between
        // the two ends shows that other work gets its turn while the burst is being parsed.
        QTimer::singleShot(0, this, [&nAtTimer, &spy]() { nAtTimer = spy.count(); });
        // The 30 seconds replace the macro's default of five, which a slow build might exceed for
        // this many relays.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), nRelays, 30000);
        QVERIFY2(nAtTimer > 0 && nAtTimer < nRelays, qPrintable(QString::number(nAtTimer)));
        // Relay n came from transmitter n + 1, as 30000 stays below the 60000 where the ids would
        // start again, so comparing position by position proves the order.
        for (int n = 0; n < nRelays; ++n)
            QCOMPARE(spy.at(n).first().value<DevicePayload::Ptr_t>()->targetId, QString::number(1 + n % 60000));
        QCOMPARE(gateway.GetIncomingData(), unfinished);
        QVERIFY(!log.Contains({QStringLiteral("ZELT Gateway receive buffer overflow - oldest bytes dropped")}));
    }

    // Noise goes, in one parse run or in the runs after it: the warning that the terminal parser
    // logs for the garbage can take the first run's whole slice on a slow machine, and the rest then
    // waits for the device's next run.
    void noiseIsDropped()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        gateway.Feed(QByteArray(300, '\x55'));
        QTRY_VERIFY(gateway.GetIncomingData().isEmpty());
        gateway.ForceMode(Mode::Terminal);
        // Text stands both before and after the line that starts with a dollar sign. In terminal
        // mode neither side may stay behind, or it would pile up from read to read.
        gateway.Feed(QByteArrayLiteral("garbage before $RR 13\r and after"));
        QTRY_VERIFY(gateway.GetIncomingData().isEmpty());
    }

    void bytesWithoutModeStay()
    {
        ScriptedGateway gateway;
        FakeZeltGateway fake;
        const QByteArray reply = fake.BuildConfigReply(1);
        MessageCatcher log;
        gateway.Feed(reply);
        QVERIFY(log.Contains(QtWarningMsg, QStringLiteral("Failed to parse incoming packet - unknown operation mode")));
        // Without a mode there is no parser to choose, so the bytes are kept as they came and not
        // judged to be noise.
        QCOMPARE(gateway.GetIncomingData(), reply);
        QVERIFY(gateway.GetValue(Item::sName).toString().isEmpty());
        // Once a mode is set, the kept bytes are parsed with the next ones: in this run or, when a
        // slow machine ends the run's slice first, in the device's next ones.
        gateway.ForceMode(Mode::ProbingApplication);
        gateway.Feed(MetricsReply(4660, 0x0109));
        QTRY_COMPARE(gateway.GetValue(Item::sName).toString(), QStringLiteral("Fake gateway"));
        QTRY_COMPARE(gateway.GetValue(Item::sSerialNumber).toString(), QStringLiteral("4660"));
    }

    void bufferIsBounded_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("no mode") << int(Mode::Undetermined) << QByteArray();
        // Looks like the start of a register line, so the parser has reason to wait for an end
        // that does not come.
        QTest::newRow("terminal line that never ends") << int(Mode::Terminal) << QByteArrayLiteral("$REG,");
    }
    void bufferIsBounded()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, start);
        ScriptedGateway gateway;
        gateway.ForceMode(static_cast<Mode>(mode));
        MessageCatcher log;
        gateway.Feed(start);
        // Feeds 40 * 4096 = 163840 bytes in pieces, so the bound has to hold over many reads.
        for (int n = 0; n < 40; ++n)
            gateway.Feed(QByteArray(4096, 'a'));
        QVERIFY(gateway.GetIncomingData().size() <= Zelt::GatewayDevice::nMaxIncomingBufferSize);
        // One overflow is reported once (a parser that gives up on an endless line itself need not
        // overflow at all).
        const int nWarnings =
            log.Count({QStringLiteral("ZELT Gateway receive buffer overflow - oldest bytes dropped")});
        // Without a mode nothing is consumed, so the buffer must overflow, and the repeated
        // overflows share one warning. In terminal mode the parser may discard the endless line
        // first, which is why zero is accepted there.
        if (mode == Mode::Undetermined)
            QCOMPARE(nWarnings, 1);
        else
            QVERIFY(nWarnings <= 1);
        // The newest bytes are the ones kept.
        gateway.Feed(QByteArrayLiteral("tail"));
        // An empty buffer is also right, since the terminal parser may have dropped the whole text
        // as garbage.
        QVERIFY(gateway.GetIncomingData().isEmpty() || gateway.GetIncomingData().endsWith("tail"));
    }

    // ---- Configuration ----

    void setConfigSendsTheWholeConfiguration()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        FakeZeltGateway fake;
        // The packet carries the complete configuration, so the device has to know the other
        // values before one of them can be changed. They are taken from this reply, which says 3
        // for the power.
        gateway.Feed(fake.BuildConfigReply(1));
        // Other tests in the same process have moved the static counter, so only the step from
        // here can be predicted.
        const uint16_t before = Zelt::GatewayDevice::GetTransactionId();
        gateway.SetConfig({}, Item::sRfPower, 5);
        QCOMPARE(gateway.written.size(), 1);
        const Packet_t packet = Decode(gateway.written.first());
        QCOMPARE(packet.command, uint16_t(ApplicationMode::ConfigSet));
        // The cast brings the sum, computed as int, back to 16 bits, so that 65535 + 1 compares as
        // 0 like the counter itself.
        QCOMPARE(packet.transactionId, uint16_t(before + 1));
        Config_t sent;
        QVERIFY(Config_t::FromByteArray(packet.payload, sent));
        QCOMPARE(sent.rfPower, uint8_t(5));
        QCOMPARE(sent.name, QStringLiteral("Fake gateway"));
        QCOMPARE(sent.rfChannel, uint8_t(11));
        QCOMPARE(sent.retryCount, uint8_t(4));
        QCOMPARE(sent.retryInterval, uint16_t(250));
        QCOMPARE(sent.ethernetDisconnectOnIdle, uint8_t(1));
        QCOMPARE(sent.ethernetIdleDisconnectTime, uint16_t(600));
        QCOMPARE(sent.visibleTransmitterExpireTime, uint16_t(30));
        QCOMPARE(sent.backlightEnable, uint8_t(1));
        // The 5 is only requested at this point; it becomes the attribute's value when the gateway
        // reports it.
        QCOMPARE(gateway.GetAttributes()->GetRequestedValue(Item::sRfPower).toUInt(), 5u);

        // Refused while that request is pending.
        gateway.SetConfig({}, Item::sRfPower, 6);
        // The count is still 1: a second change is not queued behind the pending one but dropped,
        // and a caller has to ask again after the answer.
        QCOMPARE(gateway.written.size(), 1);

        // The gateway's answer settles it.
        Config_t answered = sent;
        // Sends back exactly what was written, as a gateway that accepted the change would. The
        // value then moves from the 3 of the first reply to 5.
        gateway.Feed(Zelt::GatewayPacketBuilder::BuildConfigReplyPacket(&answered, 2));
        QCOMPARE(gateway.GetValue(Item::sRfPower).toUInt(), 5u);
    }

    void setConfigOfAnotherKeySendsNothing()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        // Adds a configuration attribute that the map accepts but that has no place in the
        // configuration packet, so the refusal has to come from SetConfig.
        QVERIFY(gateway.GetAttributes()->AddConfig(QStringLiteral("extra"), AttributeItem::UnsignedInteger));
        MessageCatcher log;
        gateway.SetConfig({}, QStringLiteral("extra"), 3);
        QVERIFY(log.Contains(
            {QStringLiteral("The attribute item for the given identifier cannot be updated - extra - gw-1")}));
        // The serial number is an attribute of the gateway but not one of its settings, and it is
        // turned down without a packet as well.
        gateway.SetConfig({}, Item::sSerialNumber, QStringLiteral("1"));
        QVERIFY(gateway.written.isEmpty());
    }

    // ---- Relay ----

    void relayFromTransmitter_data()
    {
        // The tests take the first frame byte as the type: 2, 3, 6 and 7 are relayed, 4 is not.
        // The target id is the source id in decimal, so 0x0102 becomes 258, and 65535 covers the
        // top of the range. An empty transmitterId marks the rows that expect a log line in place
        // of a relay.
        QTest::addColumn<QByteArray>("relay");
        QTest::addColumn<QString>("transmitterId");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain frame") << Frame(2, 0x1234) << QStringLiteral("4660") << QString();
        QTest::newRow("secured frame") << Frame(3, 0x0102) << QStringLiteral("258") << QString();
        QTest::newRow("frame type 6") << Frame(6, 0x1234) << QStringLiteral("4660") << QString();
        QTest::newRow("frame type 7") << Frame(7, 65535) << QStringLiteral("65535") << QString();
        QTest::newRow("frame type 4") << Frame(4, 0x1234) << QString()
                                      << QStringLiteral("Invalid transmitter frame type - 4 - gw-1");
        // Eight bytes still contain the source id at 6 and 7, yet the frame has to be refused: the
        // size is checked against the whole header, not just against the part that is read.
        QTest::newRow("frame shorter than its header")
            << Frame(2, 0x1234).left(8) << QString() << QStringLiteral("Invalid ZELT Gateway relay payload size");
    }
    void relayFromTransmitter()
    {
        QFETCH(QByteArray, relay);
        QFETCH(QString, transmitterId);
        QFETCH(QString, message);
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        gateway.GetAttributes()->SetValue(Item::sRfChannel, 15);
        QSignalSpy spy(&gateway, &Device::DevicePayloadAvailable);
        MessageCatcher log;
        const QByteArray packet = Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(relay, 9, -60);
        gateway.Feed(packet);
        if (transmitterId.isEmpty()) {
            QCOMPARE(spy.count(), 0);
            QVERIFY2(log.Contains({message}), qPrintable(log.Messages().join(QLatin1Char('\n'))));
            return;
        }
        QCOMPARE(spy.count(), 1);
        const auto pPayload = spy.first().first().value<DevicePayload::Ptr_t>();
        QVERIFY(pPayload);
        QCOMPARE(pPayload->type, int32_t(Zelt::DevicePayload::Relay));
        QCOMPARE(pPayload->sourceId, QStringLiteral("gw-1"));
        QCOMPARE(pPayload->targetId, transmitterId);
        QCOMPARE(pPayload->destinationIds, QStringList{transmitterId});
        // The relay hands on the full payload of the packet, not the bare frame. The frame begins
        // at offset 2, so a receiver has to skip the two bytes in front of it.
        QCOMPARE(pPayload->data, Decode(packet).payload);
        QCOMPARE(pPayload->data.mid(2, relay.size()), relay);
        QCOMPARE(pPayload->settings.value(Zelt::DevicePayload::Settings::sRfChannel).toUInt(), 15u);

        // The relays that follow carry the gateway's channel as it is then; one sent earlier keeps its
        // own.
        gateway.Feed(packet);
        // Changed between the second and the third relay, so the second must still say 15 and the
        // third 21.
        gateway.GetAttributes()->SetValue(Item::sRfChannel, 21);
        gateway.Feed(packet);
        QCOMPARE(spy.count(), 3);
        const auto channelOf = [&spy](int n) {
            return spy.at(n).first().value<DevicePayload::Ptr_t>()->settings.value(
                Zelt::DevicePayload::Settings::sRfChannel);
        };
        QCOMPARE(channelOf(1).toUInt(), 15u);
        QCOMPARE(channelOf(2).toUInt(), 21u);
        // Looks at the first relay again after the change: its settings must not alter once it has
        // been sent, even if relays share data internally.
        QCOMPARE(channelOf(0).toUInt(), 15u);
        QCOMPARE(pPayload->settings.size(), 1);
    }

    // A peer that sends bad relays as fast as the link carries them gets one line per kind of fault.
    void aFloodOfBadRelaysLogsOnceAKind()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        QSignalSpy spy(&gateway, &Device::DevicePayloadAvailable);
        MessageCatcher log;
        // The two faults alternate, so suppressing only a repeat of the last message would not be
        // enough; each kind has to be remembered for itself to end at one line out of 300.
        for (int i = 0; i < 300; ++i) {
            gateway.Feed(Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(Frame(4, 0x1234), 9, -60));
            gateway.Feed(
                Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(Frame(2, 0x1234).left(8), 9, -60));
        }
        QCOMPARE(log.Count({QStringLiteral("Invalid transmitter frame type")}), 1);
        QCOMPARE(log.Count({QStringLiteral("Invalid ZELT Gateway relay payload size")}), 1);
        // The good relay after the flood still goes through.
        gateway.Feed(Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(Frame(2, 0x1234), 9, -60));
        QCOMPARE(spy.count(), 1);
    }

    void relayNeedsAGatewayId()
    {
        // A relay names its gateway in sourceId, so a gateway that has no id yet must not send
        // one. SendToTransmitter is called directly here, without going through the receive
        // buffer.
        ScriptedGateway gateway{QString()};
        gateway.ForceMode(Mode::Application);
        QSignalSpy spy(&gateway, &Device::DevicePayloadAvailable);
        gateway.SendToTransmitter(Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(Frame(2, 1), 1, 0));
        QCOMPARE(spy.count(), 0);
    }

    // ---- Frames to transmitters ----

    void payloadsOnlyInApplicationMode_data()
    {
        QTest::addColumn<int>("mode");
        // The probing modes are listed too: a gateway that is still being asked whether it runs
        // the application must not be sent messages. Such requests are dropped, not kept until the
        // mode changes.
        for (Mode mode : {Mode::Undetermined, Mode::Terminal, Mode::Bootloader, Mode::ProbingApplication,
                          Mode::ProbingTerminal, Mode::ProbingBootloader})
            QTest::addRow("mode %d", int(mode)) << int(mode);
    }
    void payloadsOnlyInApplicationMode()
    {
        QFETCH(int, mode);
        ScriptedGateway gateway;
        gateway.ForceMode(static_cast<Mode>(mode));
        for (int type : {2, 3, 4})
            gateway.RequestSendDevicePayload(Payload(type));
        QVERIFY(gateway.written.isEmpty());
    }

    void payloadsToTransmitters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("settings");
        // The commands written, and the expiry of the load when there is one.
        QTest::addColumn<QList<int>>("commands");
        QTest::addColumn<int>("expire");
        // The order matters: the kill clears the running message before the new one is loaded. The
        // other way round it would remove the message just sent.
        const QList<int> killThenLoad{ApplicationMode::TransmitterMessageKill, ApplicationMode::TransmitterLoadMessage};
        // Without a setting the broadcast gets an expiry of 10.
        QTest::newRow("broadcast without expiry")
            << int(Zelt::DevicePayload::Broadcast) << QVariantMap() << killThenLoad << 10;
        // The expiry takes one byte in the packet, so 300 goes out as 300 - 256 = 44.
        QTest::newRow("broadcast of 300 s")
            << int(Zelt::DevicePayload::Broadcast)
            << QVariantMap{{Zelt::DevicePayload::Settings::sBroadcastExpireTime, 300}} << killThenLoad << 44;
        QTest::newRow("broadcast of 20 s as text")
            << int(Zelt::DevicePayload::Broadcast)
            << QVariantMap{{Zelt::DevicePayload::Settings::sBroadcastExpireTime, QStringLiteral("20")}} << killThenLoad
            << 20;
        // A unicast is loaded without a kill before it, so a running broadcast is left alone. Its
        // expiry goes out as 30 although the setting says 5.
        QTest::newRow("unicast") << int(Zelt::DevicePayload::Unicast)
                                 << QVariantMap{{Zelt::DevicePayload::Settings::sUnicastExpireTime, 5}}
                                 << QList<int>{ApplicationMode::TransmitterLoadMessage} << 30;
        // No load is written for a stop, so there is no expiry to compare and -1 is merely a
        // filler.
        QTest::newRow("stop broadcast") << int(Zelt::DevicePayload::StopBroadcast) << QVariantMap()
                                        << QList<int>{ApplicationMode::TransmitterMessageKill} << -1;
    }
    void payloadsToTransmitters()
    {
        QFETCH(int, type);
        QFETCH(QVariantMap, settings);
        QFETCH(QList<int>, commands);
        QFETCH(int, expire);
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        const QByteArray frame = Hex("02 00 0E 02 00 01 FF 00 12 34 00 41 FF FF");
        gateway.RequestSendDevicePayload(Payload(type, frame, settings));
        QCOMPARE(gateway.written.size(), commands.size());
        uint16_t previousTransaction = 0;
        for (int n = 0; n < commands.size(); ++n) {
            const Packet_t packet = Decode(gateway.written.at(n));
            QCOMPARE(int(packet.command), commands.at(n));
            // Each packet takes a transaction number of its own, and the load's follows directly
            // on the kill's.
            if (n > 0)
                QCOMPARE(packet.transactionId, uint16_t(previousTransaction + 1));
            previousTransaction = packet.transactionId;
            if (packet.command == ApplicationMode::TransmitterMessageKill) {
                MessageKill_t kill;
                QVERIFY(MessageKill_t::FromByteArray(packet.payload, kill));
                QCOMPARE(kill.address, uint16_t(0xFFFF));
            } else {
                // The load puts two bytes in front of the frame, 0x01 and the expiry, and passes
                // the frame on unchanged.
                QCOMPARE(packet.payload, Hex("01") + QByteArray(1, char(expire)) + frame);
            }
        }
    }

    void unknownPayloadType()
    {
        ScriptedGateway gateway;
        gateway.ForceMode(Mode::Application);
        MessageCatcher log;
        // Relay is the type the device itself emits for received frames, number 1 in the log line;
        // handed back for sending, it is refused like the unknown 9.
        gateway.RequestSendDevicePayload(Payload(Zelt::DevicePayload::Relay));
        gateway.RequestSendDevicePayload(Payload(9));
        QVERIFY(log.Contains({QStringLiteral("Cannot handle ZELT Gateway payload type - 1 - gw-1")}));
        QVERIFY(log.Contains({QStringLiteral("Cannot handle ZELT Gateway payload type - 9 - gw-1")}));
        QVERIFY(gateway.written.isEmpty());
        // A null payload is ignored without a packet, so callers need not check for it first.
        gateway.RequestSendDevicePayload(DevicePayload::Ptr_t());
        QVERIFY(gateway.written.isEmpty());
    }

    // ---- The shared transaction counter ----

    void gatewaysShareOneCounter()
    {
        ScriptedGateway first(QStringLiteral("a"));
        ScriptedGateway second(QStringLiteral("b"));
        // Each call writes one kill packet, here without a mode having been set. Taking turns
        // gives the order a, b, a, b, in which a counter kept per gateway would show repeated ids
        // instead of consecutive ones.
        for (ScriptedGateway *pGateway : {&first, &second, &first, &second})
            pGateway->StopCurrentBroadcast();
        const QList<uint16_t> ids{Decode(first.written.at(0)).transactionId, Decode(second.written.at(0)).transactionId,
                                  Decode(first.written.at(1)).transactionId,
                                  Decode(second.written.at(1)).transactionId};
        for (int n = 1; n < ids.size(); ++n)
            QCOMPARE(ids.at(n), uint16_t(ids.at(n - 1) + 1));
    }

    void counterWraps()
    {
        // Winds the counter up to its last value from wherever earlier tests left it, in at most
        // 65535 steps.
        while (Zelt::GatewayDevice::GetTransactionId() != 0xFFFF)
            Zelt::GatewayDevice::NextTransactionId();
        // After 65535 comes 0 and then 1, so zero is an ordinary transaction id and cannot serve
        // as a mark for none.
        QCOMPARE(Zelt::GatewayDevice::NextTransactionId(), uint16_t(0));
        QCOMPARE(Zelt::GatewayDevice::NextTransactionId(), uint16_t(1));
    }
};

// A core application is enough here, but its event loop is needed for the parse runs that follow
// the first slice.
QTEST_GUILESS_MAIN(TestGatewayDevice)
#include "tst_gateway_device.moc"
