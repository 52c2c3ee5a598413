/*
 * Checks the receiver device from both ends of its UDP link: reports built by a fake receiver must
 * become attribute values, and attribute requests must become packets with the right bytes.
 * initTestCase() binds the shared socket once, init() gives each test a new fake and device, and
 * cleanup() takes them down after the fake's datagrams are read. Parse() feeds packets to that
 * device and Sent() collects what it writes, both without Init(). Tests of loading, liveness and
 * hand-over build a device of their own and run Init() on it.
 */
#include "devices/em373x/ReceiverDevice.h"
#include "devices/em373x/UdpConnector.h"

#include "core/ThreadHandOff.h"
#include "devices/DeviceController.h"
#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtEndian>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Orvo;
using ConnectorTest::WaitFor;
using TestSupport::FakeEm3732;
using TestSupport::Hex;
using TestSupport::MessageCatcher;
using RxDevice = Em373x::ReceiverDevice;
using Item = Em373x::ReceiverDevice::Attributes::Item;
using ConnectorItem = Em373x::UdpConnector::Attributes::Item;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using Path_t = AttributeItem::NestedItems_t;

// The device against a fake receiver inside the private test network. The shared socket is bound
// to a port of the system's choosing (the fake answers there), so these tests bind no fixed port.
namespace {

// Goes into the header of the device's requests at offset 16, little-endian, so 0x0AD50001 is
// expected there as the bytes 01 00 D5 0A.
constexpr quint32 kRequesterId = 0x0AD50001;
// Packet identifiers, compared with the first four bytes of a datagram read as little-endian. The
// reports and the service reply come from the receiver; the config, stream and service query
// identifiers are what the device writes. The final 1 or 2 in a name is the channel the packet
// belongs to.
constexpr quint32 kConfigReport1 = 0x06120602;
constexpr quint32 kConfigReport2 = 0x06120607;
constexpr quint32 kStreamReport1 = 0x06120605;
constexpr quint32 kStreamReport2 = 0x06120610;
constexpr quint32 kServiceReply = 0xCA1E3774;
constexpr quint32 kConfig1 = 0x06120601;
constexpr quint32 kConfig2 = 0x06120606;
constexpr quint32 kStream1 = 0x07010701;
constexpr quint32 kStream2 = 0x06121001;
constexpr quint32 kServiceQuery = 0xCA1E3A87;
// Length of the header in front of the payload. The payload offsets in the tests below count from
// here, so payload byte 308 is byte 339 of the datagram.
constexpr int kHeader = 31;

Path_t ChannelPath(const QString &channel)
{
    return {{QStringLiteral("channels"), channel}};
}

// Nested items are addressed from the outside in: the channel comes first, then the antenna within
// it. Swapping the two pairs would name a different item.
Path_t AntennaPath(const QString &channel, const QString &antenna)
{
    return {{QStringLiteral("channels"), channel}, {QStringLiteral("antennas"), antenna}};
}

// A datagram shorter than four bytes gives 0, which equals none of the identifiers above, so a
// comparison fails instead of reading past the end.
quint32 PacketId(const QByteArray &packet)
{
    return packet.size() >= 4 ? qFromLittleEndian<quint32>(packet.constData()) : 0;
}

// Call this only after initTestCase() has bound the shared socket: the port was chosen by the
// system, and the fake has to send its replies to the port that was really assigned.
FakeEm3732::Identity_t FakeIdentity()
{
    FakeEm3732::Identity_t identity;
    identity.fListensMdns = false;
    identity.replyPort = Em373x::UdpConnector::GetSharedSocketPort();
    return identity;
}

// Builds a device that listens for datagrams from the same address it writes to, which is how the
// fake's answers find it. The caller decides whether to call Init() and must then also call
// Close(). The connector id always ends in 5353, whatever destination port is passed.
QSharedPointer<RxDevice> MakeDevice(const QString &sDeviceId, const QHostAddress &address, quint16 port)
{
    auto pConnector = QSharedPointer<Em373x::UdpConnector>::create(address.toString() + QStringLiteral("::5353"));
    pConnector->SetValues({{ConnectorItem::sDeviceId, sDeviceId},
                           {ConnectorItem::sMacAddress, QStringLiteral("a0:b1:c2:d3:e4:f5")},
                           {ConnectorItem::sDeviceModel, QStringLiteral("EM3732")},
                           {ConnectorItem::sDestinationIp, address.toString()},
                           {ConnectorItem::sDestinationPort, int(port)},
                           {ConnectorItem::sHasListener, true},
                           {ConnectorItem::sListenIp, address.toString()},
                           {ConnectorItem::sListenPort, 8138}});
    return QSharedPointer<RxDevice>(new RxDevice(pConnector, kRequesterId));
}

// An invalid QVariant means that the attribute has no reported value yet. The tests rely on that
// to tell "never reported" from "reported as empty or zero", because toString() and toInt() would
// hide the difference.
QVariant Value(const QSharedPointer<RxDevice> &pDevice, const Path_t &path, const QString &key)
{
    return pDevice->GetAttributes()->GetValue(path, key);
}

} // namespace

class TestEm373xReceiverDevice : public QObject
{
    Q_OBJECT

private:
    // Both are replaced for every test, so no recorded request or attribute value carries over.
    // The fake has to outlive the device's Close(), since cleanup() still sends through it
    // afterwards.
    std::unique_ptr<FakeEm3732> m_pFake;
    QSharedPointer<RxDevice> m_pDevice;

    // The packets the device wrote while action ran, in order; a copy of one datagram that reached
    // the fake over a second interface is counted once. A version query queued behind the action
    // marks its end.
    QList<QByteArray> Sent(const std::function<void()> &action)
    {
        // Drops what the fake recorded earlier, including a marker from a previous call, which
        // would otherwise end the wait below at once.
        m_pFake->ClearRequests();
        action();
        // Queued rather than called directly, so events the action has already posted to the
        // device run first and their packets are recorded ahead of the marker. The device is the
        // context object: if it is destroyed first, Qt discards the call and the raw pointer is
        // not used.
        QMetaObject::invokeMethod(m_pDevice.data(), Utils::HandOff([pDevice = m_pDevice.data()]() {
                                      pDevice->SendServiceCommandVersionQuery();
                                  }),
                                  Qt::QueuedConnection);
        // On a timeout the result is one entry that is no real packet. A test that expects an
        // empty list therefore fails too, instead of taking a lost marker for "nothing was sent".
        if (!WaitFor([&]() { return m_pFake->Count(kServiceQuery) > 0; }))
            return {QByteArray("no marker")};
        QList<QByteArray> packets;
        for (const FakeEm3732::Request_t &request : m_pFake->Requests()) {
            if (request.packetId == kServiceQuery)
                break;
            // Only neighbouring duplicates are merged. Two deliberate writes with identical bytes,
            // one straight after the other, would also count as one, so a test that needs both
            // must make them differ.
            if (packets.isEmpty() || packets.last() != request.packet)
                packets.append(request.packet);
        }
        return packets;
    }
    // Silences the fake, then sends a marker behind everything it sent before and waits until the
    // shared socket has handed the marker over: the datagrams of one socket to one address arrive in
    // order, so nothing of this fake is left to read.
    bool DrainFake()
    {
        // Without a fake nothing can be in flight, so there is nothing to wait for.
        if (!m_pFake)
            return true;
        m_pFake->SetSilent(true);
        // A second connector that listens to the fake's address. It sees the marker through the
        // same shared socket as the devices do, which is what makes its arrival prove that the
        // earlier datagrams were read.
        Em373x::UdpConnector probe(QStringLiteral("drain"));
        probe.SetValues(
            {{ConnectorItem::sHasListener, true}, {ConnectorItem::sListenIp, m_pFake->Address().toString()}});
        if (!probe.Init())
            return false;
        // The identifier is used nowhere else in these tests, and the whole datagram is compared,
        // so a late report cannot be mistaken for the marker.
        const QByteArray marker = FakeEm3732::Header(0x0D4A1AED) + QByteArray("end of test");
        bool fDrained = false;
        // The flag only ever goes from false to true: a datagram arriving after the marker must
        // not reset it. The lambda holds references to locals, so the probe must not outlive this
        // call.
        connect(&probe, &Em373x::UdpConnector::IncomingSharedData, this,
                [&](const QByteArray &data) { fDrained = fDrained || data == marker; });
        // The fake may speak just for the marker and is silenced again before the wait, so no
        // answer to a late request can follow it into the next test.
        m_pFake->SetSilent(false);
        m_pFake->SendRaw(marker);
        m_pFake->SetSilent(true);
        // A loaded machine can hold the marker back for seconds; it comes all the same.
        const bool fSeen = WaitFor([&]() { return fDrained; }, 20000);
        // Closed whether or not the marker was seen; the timeout is reported through the return
        // value, which cleanup() verifies.
        probe.Close();
        return fSeen;
    }

    QList<QByteArray> SentForConfig(const ItemViewList_t &views)
    {
        return Sent([&]() { m_pDevice->RequestSetConfig(views); });
    }

    // Parses the packet and answers the changes the device reported; no update at all: "none".
    QVariant Parse(const QByteArray &packet)
    {
        // The spy is read as soon as ParsePacket() returns, without running the event loop, so
        // this works only for updates emitted during the call on this thread.
        QSignalSpy updates(m_pDevice.data(), &Orvo::Device::AttributesUpdated);
        m_pDevice->ParsePacket(packet);
        if (updates.isEmpty())
            return QStringLiteral("none");
        // The third signal argument is the list of changed items. An empty list and "none" are
        // different results: the first means the packet was accepted for handling but changed
        // nothing. Calling value<ItemViewList_t>() on "none" gives an empty list as well, so use
        // canConvert() or toString() where the difference matters.
        return QVariant::fromValue(updates.first().at(2).value<ItemViewList_t>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips the whole run, so no test binds sockets or sends datagrams on the
        // host's own network.
        if (!ConnectorTest::InNetworkNamespace())
            QSKIP("needs the private test network (scripts/netns-run)");
        // Port 0 lets the system pick a free port. This must come before the first init(), because
        // FakeIdentity() reads the chosen port.
        Em373x::UdpConnector::InitSharedSocket(thread(), 0);
        QVERIFY(Em373x::UdpConnector::IsSharedSocketBound());
        // The name must match the spelling of the type in the signal's signature. Qt looks it up
        // by that string when a spy records the argument or a queued connection copies it.
        qRegisterMetaType<ItemViewList_t>("AttributeItem::ItemViewList_t");
    }

    void init()
    {
        // The fake has to be running before the device is made, since its address and port become
        // the device's destination.
        m_pFake = std::make_unique<FakeEm3732>(FakeIdentity());
        QVERIFY(m_pFake->Start());
        m_pDevice = MakeDevice(QStringLiteral("a0b1c2d3e4f5"), m_pFake->Address(), m_pFake->Port());
        // Init() is not called on this device, so the channel items are created by hand; the
        // parsing and request tests need them as a target. Tests that run Init() on their own
        // device leave this step out.
        for (const QString &channel : m_pDevice->GetAllChannels())
            m_pDevice->CreateChannelAttributes(channel);
    }

    void cleanup()
    {
        // The device is closed and dropped before the drain, and the fake last: DrainFake() still
        // needs the fake as the sender of the marker.
        if (m_pDevice)
            m_pDevice->Close();
        m_pDevice.reset();
        // The shared socket hands a datagram to every device registered for its sender's address, and
        // every test's fake sends from the same one: whatever this fake sent must be read before the
        // next test's device registers, or it reaches that device (a late configuration report would
        // answer a channel that is meant to stay silent).
        QVERIFY(DrainFake());
        m_pFake.reset();
    }

    // ---- Construction and schema ----

    void displayedDeviceId_data()
    {
        // The displayed id is a fixed prefix plus the last six characters in upper case.
        // "001b66a0b1c2" ends in "a0b1c2" and gives EM373-A0B1C2; a shorter id is used whole, so
        // "abcd" gives EM373-ABCD and an empty one leaves just the prefix.
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("displayed");
        QTest::newRow("twelve characters") << "001b66a0b1c2"
                                           << "EM373-A0B1C2";
        QTest::newRow("four lower-case letters") << "abcd"
                                                 << "EM373-ABCD";
        QTest::newRow("empty") << ""
                               << "EM373-";
    }
    void displayedDeviceId()
    {
        QFETCH(QString, announced);
        QFETCH(QString, displayed);
        const QSharedPointer<RxDevice> pDevice = MakeDevice(announced, QHostAddress(QStringLiteral("10.213.0.2")), 1);
        // GetId() keeps the announced spelling; only the deviceId attribute carries the display
        // form. Code that matches devices must not mix the two.
        QCOMPARE(pDevice->GetId(), announced);
        QCOMPARE(pDevice->GetFamily(), QStringLiteral("em373xReceiver"));
        QCOMPARE(pDevice->GetValue(QStringLiteral("deviceId")).toString(), displayed);
        QCOMPARE(pDevice->GetValue(QStringLiteral("macAddress")).toString(), QStringLiteral("a0:b1:c2:d3:e4:f5"));
        QCOMPARE(pDevice->GetValue(QStringLiteral("deviceModel")).toString(), QStringLiteral("EM3732"));
        // The device has its own copy of the connector.
        QCOMPARE(pDevice->GetConnectorId(), QStringLiteral("10.213.0.2::5353"));
        QVERIFY(!pDevice->IsUpdateable());
    }

    void channelSchema()
    {
        const auto pAttributes = m_pDevice->GetAttributes();
        QCOMPARE(pAttributes->GetIdsList(QStringLiteral("channels")), (QStringList{"1", "2"}));
        QCOMPARE(pAttributes->GetIdsList(ChannelPath("2"), QStringLiteral("antennas")), (QStringList{"A", "B"}));
        QVERIFY(pAttributes->IsConfig(ChannelPath("1"), Item::ChannelItem::s_sUserFreqBank));
        QCOMPARE(pAttributes->GetValueType(ChannelPath("1"), Item::ChannelItem::s_sUserFreqBank),
                 AttributeItem::Variant);
        // Thirteen entries mean indexes 0 to 12. The configuration tests depend on that range:
        // report byte 14 maps to the last index, and byte 15 is already outside it.
        QCOMPARE(Value(m_pDevice, ChannelPath("1"), QStringLiteral("squelchAvailable")).toList().size(), 13);
        QCOMPARE(Value(m_pDevice, ChannelPath("1"), QStringLiteral("squelchAvailable")).toList().at(9).toInt(), 15);
        QCOMPARE(
            pAttributes->GetSubItemValue(ChannelPath("2"), QStringLiteral("channelName"), QStringLiteral("lengthMax"))
                .toULongLong(),
            6ull);
        // These limits fix the scale on the wire, where the byte is the gain plus 10: -10 travels
        // as 0 and 18 as 28. Requests beyond them are clamped when they are sent.
        QCOMPARE(pAttributes->GetSubItemValue(ChannelPath("1"), QStringLiteral("audioGain"), QStringLiteral("valueMin"))
                     .toInt(),
                 -10);
        QCOMPARE(pAttributes->GetSubItemValue(ChannelPath("1"), QStringLiteral("audioGain"), QStringLiteral("valueMax"))
                     .toInt(),
                 18);
        QVERIFY(pAttributes->Contains(AntennaPath("1", "B"), QStringLiteral("rssi")));
    }

    // ---- Packets from the receiver ----

    void configurationReport_data()
    {
        // The squelch index is the report byte less 2, but not below 0: 5 gives index 3, 14 gives
        // index 12, and both 0 and 1 give index 0. The gain is the byte less 10, so 10 gives 0 and
        // 28 gives 18. Question marks are filler and are removed wherever they stand, so "A?B?C?"
        // becomes "ABC".
        QTest::addColumn<int>("squelchByte");
        QTest::addColumn<int>("gainByte");
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QVariant>("squelchIndex");
        QTest::addColumn<QVariant>("squelchValue");
        QTest::addColumn<int>("gain");
        QTest::addColumn<QString>("name");
        QTest::newRow("squelch 5") << 5 << 10 << QByteArray("AB????") << QVariant(3u) << QVariant(5) << 0 << "AB";
        QTest::newRow("squelch 0") << 0 << 0 << QByteArray("LEADVX") << QVariant(0u) << QVariant(0) << -10 << "LEADVX";
        QTest::newRow("squelch 1") << 1 << 28 << QByteArray("??????") << QVariant(0u) << QVariant(0) << 18 << "";
        QTest::newRow("squelch 14") << 14 << 11 << QByteArray("A?B?C?") << QVariant(12u) << QVariant(30) << 1 << "ABC";
    }
    void configurationReport()
    {
        QFETCH(int, squelchByte);
        QFETCH(int, gainByte);
        QFETCH(QByteArray, label);
        QFETCH(QVariant, squelchIndex);
        QFETCH(QVariant, squelchValue);
        QFETCH(int, gain);
        QFETCH(QString, name);
        // Each field gets a value that differs from its neighbours where possible, so that a read
        // at the wrong offset shows up as a wrong value.
        FakeEm3732::Channel_t &channel = m_pFake->Channel(2);
        channel.squelch = quint8(squelchByte);
        channel.audioGain = quint8(gainByte);
        channel.label = label;
        channel.frequency = 520125;
        channel.commandMode = 2;
        channel.lockMode = 1;
        channel.boosterFeed = 1;
        channel.clockIndex = 3;
        channel.bank[0] = 0x42;

        const QVariant changes = Parse(FakeEm3732::Header(kConfigReport2) + m_pFake->ConfigPayload(2));
        QVERIFY(changes.canConvert<ItemViewList_t>());
        const ItemViewList_t views = changes.value<ItemViewList_t>();
        QVERIFY(!views.isEmpty());
        // Every reported change has to carry the path of channel 2: the report's identifier alone
        // decides the channel.
        for (const ItemView_t &view : views)
            QCOMPARE(view.path, ChannelPath("2"));

        const Path_t path = ChannelPath("2");
        QVERIFY(Utils::IsSameValue(Value(m_pDevice, path, "squelchValueIndex"), squelchIndex));
        QVERIFY(Utils::IsSameValue(Value(m_pDevice, path, "squelchValue"), squelchValue));
        QCOMPARE(Value(m_pDevice, path, "audioGain").toInt(), gain);
        QCOMPARE(Value(m_pDevice, path, "channelName").toString(), name);
        // toString() gives an empty string for an invalid value too. In the row with only filler
        // characters, this check is what proves that an empty name was really stored.
        QVERIFY(Value(m_pDevice, path, "channelName").isValid());
        QCOMPARE(Value(m_pDevice, path, "frequency").toUInt(), 520125u);
        QCOMPARE(Value(m_pDevice, path, "commandModeValueIndex").toInt(), 2);
        QCOMPARE(Value(m_pDevice, path, "lockMode").toInt(), 1);
        QCOMPARE(Value(m_pDevice, path, "boosterFeed").toInt(), 1);
        QCOMPARE(Value(m_pDevice, path, "clockValueIndex").toInt(), 3);
        const QByteArray bank = Value(m_pDevice, path, "userFreqBank").toByteArray();
        QCOMPARE(bank.size(), 240);
        QCOMPARE(bank.at(0), char(0x42));
        // Channel 1 is untouched.
        QVERIFY(!Value(m_pDevice, ChannelPath("1"), "channelName").isValid());
    }

    void squelchOutsideTheList()
    {
        // One above the highest usable byte: 15 less 2 is index 13, while the list ends at 12.
        m_pFake->Channel(1).squelch = 15;
        MessageCatcher catcher;
        const QVariant changes = Parse(FakeEm3732::Header(kConfigReport1) + m_pFake->ConfigPayload(1));
        QCOMPARE(changes.value<ItemViewList_t>().size(), 0);
        QVERIFY(catcher.Contains(QtWarningMsg, QStringLiteral("Invalid Sennheiser EM373x squelch item - 13")));
        // One bad field rejects the whole report. The label and frequency in it were readable, yet
        // neither is stored, so a channel is never left half updated by such a report.
        QVERIFY(!Value(m_pDevice, ChannelPath("1"), "channelName").isValid());
        QVERIFY(!Value(m_pDevice, ChannelPath("1"), "frequency").isValid());
    }

    void shortAndForeignPackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("update");
        // Used only to build payloads and never started. Qt Test calls the data function before
        // init(), so m_pFake does not point to a fake at this point.
        FakeEm3732 fake;
        QTest::newRow("empty") << QByteArray() << "" << false;
        // The boundary is the header length: 30 bytes are dropped without an update, while 31
        // bytes reach the payload check and report an empty list of changes. The warning then
        // names the device, the size received and, for a configuration, the 333 bytes required.
        QTest::newRow("30 bytes") << FakeEm3732::Header(kConfigReport1).left(30) << "" << false;
        QTest::newRow("header only, configuration")
            << FakeEm3732::Header(kConfigReport1) << "Invalid packet payload - a0b1c2d3e4f5 - 0 - 333" << true;
        QTest::newRow("configuration of 332 bytes")
            << (FakeEm3732::Header(kConfigReport2) + fake.ConfigPayload(2).left(332))
            << "Invalid packet payload - a0b1c2d3e4f5 - 332 - 333" << true;
        QTest::newRow("configuration of 334 bytes")
            << (FakeEm3732::Header(kConfigReport2) + fake.ConfigPayload(2) + "x")
            << "Invalid packet payload - a0b1c2d3e4f5 - 334 - 333" << true;
        QTest::newRow("stream of 59 bytes") << (FakeEm3732::Header(kStreamReport1) + fake.StreamPayload(1).left(59))
                                            << "Invalid packet payload - a0b1c2d3e4f5" << true;
        // An unknown identifier is no error: it gives an empty update without a warning. The next
        // row shows that the device's own query identifier is treated the same way, even in front
        // of a valid report payload.
        QTest::newRow("foreign identifier") << (FakeEm3732::Header(0x0BADF00D) + fake.ConfigPayload(1)) << "" << true;
        QTest::newRow("a request, not a report")
            << (FakeEm3732::Header(0x06120601) + fake.ConfigPayload(1)) << "" << true;
    }
    void shortAndForeignPackets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, warning);
        QFETCH(bool, update);
        MessageCatcher catcher;
        const QVariant changes = Parse(packet);
        if (!update) {
            QCOMPARE(changes.toString(), QStringLiteral("none"));
        } else {
            QVERIFY(changes.canConvert<ItemViewList_t>());
            QCOMPARE(changes.value<ItemViewList_t>().size(), 0);
        }
        // The rows without an expected text demand that nothing at all is logged, not merely that
        // one particular warning is absent.
        if (warning.isEmpty())
            QCOMPARE(catcher.Warnings().size(), 0);
        else
            QVERIFY2(catcher.Contains(QtWarningMsg, warning), qPrintable(catcher.Warnings().join('\n')));
        QVERIFY(!Value(m_pDevice, ChannelPath("1"), "channelName").isValid());
    }

    // A sender that floods the shared socket with malformed packets: its first is logged, the rest of
    // the minute's are counted, not written (and flushed) to the log one line each; its good packets
    // still count.
    void floodOfMalformedPacketsIsLoggedOnce()
    {
        const QSharedPointer<RxDevice> pDevice = MakeDevice("a0b1c2d3e4f5", m_pFake->Address(), m_pFake->Port());
        QVERIFY(pDevice->Init());
        MessageCatcher catcher;
        // Both kinds of malformed report are mixed, and still a single line is expected below:
        // they share one count instead of having one each.
        const QByteArray shortConfig = FakeEm3732::Header(kConfigReport1) + m_pFake->ConfigPayload(1).left(100);
        const QByteArray shortStream = FakeEm3732::Header(kStreamReport2) + m_pFake->StreamPayload(2).left(10);
        // In bursts that the socket's buffer holds; every packet that arrives reports its (empty) changes.
        QSignalSpy updates(pDevice.data(), &Orvo::Device::AttributesUpdated);
        for (int nBurst = 0; nBurst < 60; ++nBurst) {
            const qsizetype nBefore = updates.count();
            for (int i = 0; i < 50; ++i)
                m_pFake->SendRaw(i % 2 == 0 ? shortConfig : shortStream);
            // Waiting for at least one more update runs the event loop, which empties the socket
            // buffer before the next burst. Not all 50 datagrams need to arrive, because UDP may
            // drop some.
            QVERIFY(WaitFor([&]() { return updates.count() > nBefore; }));
        }
        // Of the 3000 datagrams sent, 100 must have been handled; without this floor, a single log
        // line could simply mean that hardly any packet arrived.
        QVERIFY2(updates.count() >= 100, qPrintable(QString::number(updates.count())));
        m_pFake->Channel(1).label = "FLOOD1";
        // The report is sent again on each poll, since a single one could be lost in a socket
        // buffer that is still full from the flood.
        QVERIFY(WaitFor([&]() {
            m_pFake->SendConfigReport(1);
            return Value(pDevice, ChannelPath("1"), "channelName").toString() == QLatin1String("FLOOD1");
        }));
        QCOMPARE(catcher.Count({QStringLiteral("Invalid packet payload"), QStringLiteral("a0b1c2d3e4f5")}), 1);
        QCOMPARE(catcher.Warnings().size(), 1);
        pDevice->Close();
    }

    void streamReport_data()
    {
        // Any value but zero selects antenna A, so 0x80 counts the same as 1; testing only the
        // lowest bit would give B for it.
        QTest::addColumn<int>("antennaByte");
        QTest::addColumn<QString>("antenna");
        QTest::newRow("byte 17 zero") << 0 << "B";
        QTest::newRow("byte 17 one") << 1 << "A";
        QTest::newRow("byte 17 0x80") << 0x80 << "A";
    }
    void streamReport()
    {
        QFETCH(int, antennaByte);
        QFETCH(QString, antenna);
        FakeEm3732::Channel_t &channel = m_pFake->Channel(1);
        channel.antenna = quint8(antennaByte);
        channel.audioMute = 1;
        channel.rssiA = 812;
        // 40000 and 65535 exceed the signed 16-bit range. Read as signed numbers they would come
        // out as -25536 and -1.
        channel.rssiB = 40000;
        channel.audioLevelRms = 65535;
        channel.peakWarning = 1;
        channel.commandStatusAf = 2;
        channel.commandStatusCom = 3;
        channel.frequencyMin = 470200;
        channel.frequencyMax = 557800;

        const QVariant changes = Parse(FakeEm3732::Header(kStreamReport1) + m_pFake->StreamPayload(1));
        QVERIFY(!changes.value<ItemViewList_t>().isEmpty());
        const Path_t path = ChannelPath("1");
        QCOMPARE(Value(m_pDevice, path, "antennaDiversity").toString(), antenna);
        QCOMPARE(Value(m_pDevice, path, "audioMute").toInt(), 1);
        QCOMPARE(Value(m_pDevice, path, "audioLevelRms").toInt(), 65535);
        QCOMPARE(Value(m_pDevice, path, "peakWarning").toInt(), 1);
        QCOMPARE(Value(m_pDevice, path, "commandStatusAf").toInt(), 2);
        QCOMPARE(Value(m_pDevice, path, "commandStatusCom").toInt(), 3);
        QCOMPARE(Value(m_pDevice, AntennaPath("1", "A"), "rssi").toInt(), 812);
        QCOMPARE(Value(m_pDevice, AntennaPath("1", "B"), "rssi").toInt(), 40000);
        const auto pAttributes = m_pDevice->GetAttributes();
        // The stream report also sets the limits of the frequency item, not its value, which comes
        // with the configuration report.
        QCOMPARE(pAttributes->GetSubItemValue(path, "frequency", "valueMin").toUInt(), 470200u);
        QCOMPARE(pAttributes->GetSubItemValue(path, "frequency", "valueMax").toUInt(), 557800u);
        QVERIFY(!Value(m_pDevice, ChannelPath("2"), "antennaDiversity").isValid());

        // The same report again changes nothing, and says so.
        QCOMPARE(Parse(FakeEm3732::Header(kStreamReport1) + m_pFake->StreamPayload(1)).value<ItemViewList_t>().size(),
                 0);
    }

    void serviceReply_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("version");
        // A version needs three numbers after "Device: "; text around it is ignored. Only the
        // first 80 bytes are searched. In the last row 67 spaces leave 13 bytes, which hold
        // "Device: 1.2.3", so the final digits are cut off without any sign of it in the result.
        QTest::newRow("version line") << QByteArray("[servicecommand]version\r\nDevice: 3.1.4\r\n") << "3.1.4";
        QTest::newRow("numbers only") << QByteArray("xxDevice: 10.20.300yy") << "10.20.300";
        QTest::newRow("two numbers") << QByteArray("Device: 3.1\r\n") << "";
        QTest::newRow("after 80 bytes") << (QByteArray(80, ' ') + "Device: 1.2.3") << "";
        QTest::newRow("cut at 80 bytes") << (QByteArray(67, ' ') + "Device: 1.2.345") << "1.2.3";
    }
    void serviceReply()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, version);
        m_pDevice->ParsePacket(FakeEm3732::Header(kServiceReply) + text);
        QCOMPARE(m_pDevice->GetValue(QStringLiteral("firmwareVersion")).toString(), version);
    }

    // ---- Configuration ----

    void labelAndGainInOneSet()
    {
        const QList<QByteArray> sent = SentForConfig(
            {{ChannelPath("1"), "channelName", QStringLiteral("ab")}, {ChannelPath("1"), "audioGain", -10}});
        // Both keys belong to one channel, so they share one packet. The payload carries the
        // values, and separate flag bytes near its end say which of them the receiver is to take.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(PacketId(sent.at(0)), kConfig1);
        QCOMPARE(sent.at(0).mid(16, 4), Hex("01 00 D5 0A"));
        const QByteArray payload = sent.at(0).mid(kHeader);
        // The label is put in upper case and filled up to six characters with question marks. Its
        // flag is byte 323.
        QCOMPARE(payload.mid(297, 6), QByteArray("AB????"));
        // The gain -10 is sent as 0, the same as an untouched byte. Only the flag at 329 tells the
        // receiver that it was set.
        QCOMPARE(payload.at(308), char(0));
        QCOMPARE(payload.at(315), char(0));
        QCOMPARE(payload.at(323), char(1));
        QCOMPARE(payload.at(329), char(1));
        // Exactly two bytes hold 1, the two flags. A third would make the receiver take over a
        // field that nobody asked to change.
        QCOMPARE(payload.count('\x01'), 2);
        // Recorded as requests until a report carries them.
        QCOMPARE(m_pDevice->GetAttributes()->GetRequestedValue(ChannelPath("1"), "channelName").toString(),
                 QStringLiteral("ab"));
        QVERIFY(!Value(m_pDevice, ChannelPath("1"), "channelName").isValid());
    }

    void setsForBothChannelsChannelOneFirst()
    {
        const QList<QByteArray> sent = SentForConfig({{ChannelPath("2"), "commandModeValueIndex", 3},
                                                      {ChannelPath("1"), "squelchValueIndex", 12},
                                                      {ChannelPath("2"), "audioGain", 25}});
        // Three requests give two packets: those for channel 2 are merged although another
        // channel's request stands between them, and channel 1 goes first although it was named
        // second.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(PacketId(sent.at(0)), kConfig1);
        QCOMPARE(PacketId(sent.at(1)), kConfig2);
        const QByteArray one = sent.at(0).mid(kHeader);
        // The reverse of the parsing rule: index 12 plus 2 is byte 14. The flag for byte 309 is
        // byte 330.
        QCOMPARE(one.at(309), char(14));
        QCOMPARE(one.at(330), char(1));
        const QByteArray two = sent.at(1).mid(kHeader);
        QCOMPARE(two.at(306), char(3));
        QCOMPARE(two.at(327), char(1));
        // A gain beyond the item's limit goes out as the limit.
        QCOMPARE(two.at(308), char(28));
        QCOMPARE(two.at(329), char(1));
    }

    void anOtherChannelKeyStillSendsItsChannelsSet()
    {
        const QList<QByteArray> sent = SentForConfig({{ChannelPath("2"), "lockMode", 1}});
        QCOMPARE(sent.size(), 1);
        QCOMPARE(PacketId(sent.at(0)), kConfig2);
        // Bytes 317 to 332 are the last 16 of the 333-byte payload and contain the flags. With all
        // of them zero, the packet asks for no change.
        QCOMPARE(sent.at(0).mid(kHeader + 317), QByteArray(16, '\0'));
    }

    void frequencyWithItsUserBank()
    {
        // The bank is taken from the last report, so one has to be parsed before the frequency is
        // requested. The uniform fill makes it visible which entry gets replaced.
        m_pFake->Channel(2).bank = QByteArray(240, '\x33');
        m_pDevice->ParsePacket(FakeEm3732::Header(kConfigReport2) + m_pFake->ConfigPayload(2));
        const QList<QByteArray> sent = SentForConfig({{ChannelPath("2"), "frequency", 548250u}});
        QCOMPARE(sent.size(), 2);
        QCOMPARE(PacketId(sent.at(0)), kConfig2);
        QCOMPARE(PacketId(sent.at(1)), kConfig2);
        const QByteArray bank = sent.at(0).mid(kHeader);
        // The bank starts at payload byte 4 and is 240 bytes long. Its first entry is overwritten
        // with the new frequency, 548250 or 0x00085D9A, and the other 236 bytes go out as they
        // were reported.
        QCOMPARE(bank.mid(4, 4), Hex("9A 5D 08 00"));
        QCOMPARE(bank.mid(8, 236), QByteArray(236, '\x33'));
        // The bank is written first, in a packet of its own: flag 320 is set and the frequency
        // flag 319 is not. The second packet has them the other way round and sets 324 and 325 as
        // well.
        QCOMPARE(bank.at(320), char(1));
        QCOMPARE(bank.at(319), char(0));
        const QByteArray frequency = sent.at(1).mid(kHeader);
        QCOMPARE(frequency.left(4), Hex("9A 5D 08 00"));
        QCOMPARE(frequency.at(319), char(1));
        QCOMPARE(frequency.at(324), char(1));
        QCOMPARE(frequency.at(325), char(1));
        QCOMPARE(frequency.at(320), char(0));
    }

    // No bank reported yet: the bank cannot be written, the frequency still goes, no empty datagram.
    void frequencyWithoutAUserBank()
    {
        MessageCatcher catcher;
        const QList<QByteArray> sent = SentForConfig({{ChannelPath("1"), "frequency", 500000u}});
        QCOMPARE(sent.size(), 1);
        QCOMPARE(PacketId(sent.at(0)), kConfig1);
        QCOMPARE(sent.at(0).mid(kHeader + 319, 1), Hex("01"));
        for (const FakeEm3732::Request_t &request : m_pFake->Requests())
            QVERIFY(!request.packet.isEmpty());
        QVERIFY(catcher.Contains(QtWarningMsg, QStringLiteral("Invalid User Frequency Bank array size")));
    }

    void flash()
    {
        QList<QByteArray> sent = SentForConfig({{"flash", true}});
        // Without a channel path the request addresses both channels, which gives one packet for
        // each. With a path, only that channel's packet is sent.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).left(4), Hex("B9 14 65 CD"));
        QCOMPARE(sent.at(1).left(4), Hex("CA 14 65 CD"));
        sent = SentForConfig({{ChannelPath("2"), "flash", true}});
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).left(4), Hex("CA 14 65 CD"));
        // The 31 header bytes and 12 more.
        QCOMPARE(sent.at(0).size(), 43);
    }

    void meterRate()
    {
        QSignalSpy updates(m_pDevice.data(), &Orvo::Device::AttributesUpdated);
        const QList<QByteArray> sent = SentForConfig({{ChannelPath("1"), "meterRate", 50}});
        // Unlike a label or gain, the rate becomes the current value at once, without waiting for
        // a report.
        QCOMPARE(Value(m_pDevice, ChannelPath("1"), "meterRate").toUInt(), 50u);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(PacketId(sent.at(0)), kStream1);
        // The payload starts with the rate as a 16-bit little-endian number, 50 as 32 00, followed
        // by 10000 as 10 27. Comparing hex text makes a failure readable.
        QCOMPARE(sent.at(0).mid(kHeader).toHex(' '), Hex("32 00 10 27 01 00 00 00 00 00 00 01 01").toHex(' '));
        QTRY_VERIFY(!updates.isEmpty());
    }

    void streamConfigurationWithoutAMeterRate()
    {
        const QList<QByteArray> sent = Sent([&]() { QVERIFY(m_pDevice->SendStreamConfigQuery(QStringLiteral("2"))); });
        QCOMPARE(sent.size(), 1);
        QCOMPARE(PacketId(sent.at(0)), kStream2);
        // With no rate set, 100 (64 00) is sent instead; the 10000 behind it stays the same.
        QCOMPARE(sent.at(0).mid(kHeader, 4), Hex("64 00 10 27"));
    }

    void requestsThatSendNothing_data()
    {
        QTest::addColumn<QVariant>("views");
        QTest::addColumn<QString>("debug");
        // The paths are checked at two levels, the item type and then the channel number, and each
        // has its own debug message. An unknown key under a valid channel is ignored without one
        // and does not send an empty set for that channel.
        QTest::newRow("channel 3") << QVariant::fromValue(ItemViewList_t{{ChannelPath("3"), "channelName", "x"}})
                                   << "Invalid Sennheiser EM373x Receiver channel ID - 3";
        QTest::newRow("not under channels")
            << QVariant::fromValue(ItemViewList_t{{{{"slots", "1"}}, "slotInputPad", 1}})
            << "Invalid Sennheiser EM373x Receiver channel item format - slots";
        QTest::newRow("no such attribute")
            << QVariant::fromValue(ItemViewList_t{{ChannelPath("1"), "noSuchKey", 1}, {"rfBand", "x"}}) << "";
    }
    void requestsThatSendNothing()
    {
        QFETCH(QVariant, views);
        QFETCH(QString, debug);
        MessageCatcher catcher;
        // Equality with an empty list also proves that the marker arrived, because a timeout
        // returns one entry.
        QCOMPARE(SentForConfig(views.value<ItemViewList_t>()), QList<QByteArray>());
        if (!debug.isEmpty())
            QVERIFY2(catcher.Contains(QtDebugMsg, debug), qPrintable(catcher.Messages().join('\n')));
    }

    void aFailedWriteIsReported()
    {
        // Port 0 is refused by every interface: nothing goes out whole.
        const QSharedPointer<RxDevice> pDevice =
            MakeDevice(QStringLiteral("feedfeedfeed"), QHostAddress(QStringLiteral("10.213.0.2")), 0);
        MessageCatcher catcher;
        QVERIFY(!pDevice->SendChannelConfigQuery(QStringLiteral("1")));
        QVERIFY(catcher.Contains(QtWarningMsg,
                                 QStringLiteral("Failed to write data to Sennheiser EM373x receiver - feedfeedfeed")));
        // An empty packet counts as a failed write; there is no silent success for "nothing to
        // send".
        QVERIFY(!pDevice->WritePacket(QByteArray()));
    }

    // ---- Loading and liveness (Init on this thread: the waits run its event loop) ----

    void loadsBothChannelsAndTheVersion()
    {
        const QSharedPointer<RxDevice> pDevice = MakeDevice("a0b1c2d3e4f5", m_pFake->Address(), m_pFake->Port());
        // Only filler characters give an empty but valid name. Loading must accept that as an
        // answer; waiting for a non-empty name would time out on a channel without a label.
        m_pFake->Channel(2).label = "??????";
        QVERIFY(pDevice->Init());
        QCOMPARE(pDevice->GetValue("connected").toBool(), true);
        QCOMPARE(pDevice->GetValue("firmwareVersion").toString(), QStringLiteral("3.1.4"));
        QCOMPARE(Value(pDevice, ChannelPath("1"), "channelName").toString(), QStringLiteral("CH1"));
        QCOMPARE(Value(pDevice, ChannelPath("2"), "channelName").toString(), QString());
        QCOMPARE(Value(pDevice, ChannelPath("1"), "active").toBool(), true);
        QCOMPARE(Value(pDevice, ChannelPath("2"), "active").toBool(), true);
        for (const FakeEm3732::Request_t &request : m_pFake->Requests()) {
            // The service query is left out of the check; for the configuration and stream packets
            // the requester id must be the one given to the constructor.
            if (request.packetId != kServiceQuery)
                QCOMPARE(request.requesterId, kRequesterId);
        }

        // The keep-alive: per channel a configuration query and a stream configuration.
        m_pFake->ClearRequests();
        QVERIFY(pDevice->IsConnected());
        QTRY_VERIFY(m_pFake->Count(kConfig1) >= 1 && m_pFake->Count(kConfig2) >= 1 && m_pFake->Count(kStream1) >= 1
                    && m_pFake->Count(kStream2) >= 1);
        QList<quint32> order;
        for (const FakeEm3732::Request_t &request : m_pFake->Requests()) {
            // Copies that arrive over several interfaces follow one another and are merged, which
            // leaves the order in which the device wrote.
            if (order.isEmpty() || order.last() != request.packetId)
                order.append(request.packetId);
        }
        QCOMPARE(order, (QList<quint32>{kConfig1, kStream1, kConfig2, kStream2}));
        pDevice->Close();
    }

    void aChannelThatNeverAnswers()
    {
        m_pFake->SetAnswersConfig(2, false);
        const QSharedPointer<RxDevice> pDevice = MakeDevice("a0b1c2d3e4f5", m_pFake->Address(), m_pFake->Port());
        MessageCatcher catcher;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!pDevice->Init());
        // The lower bound shows that Init() really waited for the silent channel and did not give
        // up after the first query.
        QVERIFY(timer.elapsed() >= 1000);
        QCOMPARE(catcher.Count({QStringLiteral("Sennheiser EM373x Receiver channel attribute failed to load")}), 1);
        // Channel 1 had already loaded and stays active although Init() as a whole fails. The
        // version is queried only after both channels have loaded, so no such query may appear.
        QCOMPARE(Value(pDevice, ChannelPath("1"), "active").toBool(), true);
        QVERIFY(!Value(pDevice, ChannelPath("2"), "active").toBool());
        QCOMPARE(m_pFake->Count(kServiceQuery), 0);
        // Queried at the start and again about every 40th poll of the second; a loaded machine
        // stretches the polls, so there may be no repeat within the second (the repeat itself is
        // checked where the channel answers it).
        QVERIFY2(m_pFake->Count(kConfig2) >= 1 && m_pFake->Count(kConfig2) <= 7,
                 qPrintable(QString::number(m_pFake->Count(kConfig2))));
        // The reports that came meanwhile do not keep it alive.
        QVERIFY(!pDevice->IsConnected());
        pDevice->Close();
    }

    // The first query of a channel goes unanswered, the repeat after 40 polls is answered: the
    // channel loads, whatever the load of the machine.
    void aChannelAnsweredOnlyAfterTheRepeatLoads()
    {
        // Turns off the fake's automatic answer for channel 2 only. The handler below sends the
        // report itself when the second query arrives.
        m_pFake->SetAnswersConfig(2, false);
        // Receiver of the connection below. The fake outlives this function, and the lambda refers
        // to locals of it; when this object is destroyed, the connection goes too and cleanup()
        // cannot trigger a dangling call.
        QObject context;
        QHostAddress firstSender;
        int nQueries = 0;
        connect(m_pFake.get(), &FakeEm3732::RequestReceived, &context, [&](quint32 packetId) {
            if (packetId != kConfig2)
                return;
            // A query is written once per interface: its copies come from the other addresses.
            const QHostAddress sender = m_pFake->Requests().constLast().sender;
            // With copies from addresses X and Y, the first from X sets the sender and counts 1,
            // the one from Y is skipped, and the repeat from X counts 2 and is answered. The
            // sender is compared before the increment, so foreign copies never change the count.
            if (nQueries == 0)
                firstSender = sender;
            if (sender == firstSender && ++nQueries == 2)
                m_pFake->SendConfigReport(2);
        });
        const QSharedPointer<RxDevice> pDevice = MakeDevice("a0b1c2d3e4f5", m_pFake->Address(), m_pFake->Port());
        QVERIFY(pDevice->Init());
        QCOMPARE(nQueries, 2);
        QCOMPARE(Value(pDevice, ChannelPath("2"), "active").toBool(), true);
        QCOMPARE(pDevice->GetValue("firmwareVersion").toString(), QStringLiteral("3.1.4"));
        pDevice->Close();
    }

    void noVersion()
    {
        // The channels still load, so Init() gets as far as the version and fails there. Neither
        // the connected attribute nor IsConnected() may then become true.
        m_pFake->SetAnswersVersion(false);
        const QSharedPointer<RxDevice> pDevice = MakeDevice("a0b1c2d3e4f5", m_pFake->Address(), m_pFake->Port());
        MessageCatcher catcher;
        QVERIFY(!pDevice->Init());
        QVERIFY(catcher.Contains(
            QtWarningMsg, QStringLiteral("Sennheiser EM373x Receiver failed to load firmware version - a0b1c2d3e4f5")));
        // Once before the wait and again on every poll without a version.
        QVERIFY(m_pFake->Count(kServiceQuery) > 2);
        QVERIFY(!pDevice->GetValue("connected").toBool());
        QVERIFY(!pDevice->IsConnected());
        pDevice->Close();
    }

    void initFailsWhenTheConnectorCannotRegister()
    {
        // A connector without a listener registers nothing: the replies never arrive.
        auto pConnector = QSharedPointer<Em373x::UdpConnector>::create(QStringLiteral("x"));
        pConnector->SetValues({{ConnectorItem::sDestinationIp, m_pFake->Address().toString()},
                               {ConnectorItem::sDestinationPort, int(m_pFake->Port())}});
        RxDevice device(pConnector, kRequesterId);
        QVERIFY(!device.Init());
        QVERIFY(!device.IsConnected());
    }

    void packetsKeepItAlive()
    {
        const QSharedPointer<RxDevice> pDevice = MakeDevice("a0b1c2d3e4f5", m_pFake->Address(), m_pFake->Port());
        // Set before Init(), so the deadline started by the loading already uses the short time.
        // The 10-second limits below only bound the waiting on a slow machine.
        pDevice->SetAliveTimeout(300);
        QVERIFY(pDevice->Init());
        QVERIFY(pDevice->IsConnected());
        // Silent: the keep-alive goes unanswered, and the deadline passes.
        m_pFake->SetSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(!pDevice->IsConnected(), 10000);
        // Any packet, even one it does not know, sets the deadline again.
        m_pFake->SetSilent(false);
        m_pFake->SendForeignPacket();
        QTRY_VERIFY_WITH_TIMEOUT(pDevice->IsConnected(), 10000);
        pDevice->Close();
        // Closed: nothing reaches it any more.
        m_pFake->SetSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(!pDevice->IsConnected(), 10000);
        m_pFake->SetSilent(false);
        // The same kind of datagram that would have revived an open device; the short spin gives
        // it time to arrive before the final check.
        m_pFake->SendStreamReport(1);
        ConnectorTest::Spin(200);
        QVERIFY(!pDevice->IsConnected());
    }

    // As the controller does it: loaded on a pool thread, handed over to this thread while the
    // receiver keeps sending, then gone once silent. Nothing of the device may outlive it (a timer
    // started on the pool thread and restarted here before its queued re-registration used to stay
    // registered and fire on the deleted device).
    void handedOverFromAPoolThread()
    {
        // The order of the two threads differs from run to run, so several rounds give a bad
        // interleaving more chances to show.
        for (int round = 0; round < 5; ++round) {
            QSharedPointer<RxDevice> pDevice;
            QThread *pHere = QThread::currentThread();
            QThreadPool pool;
            std::atomic<bool> fLoaded{false};
            pool.start([&]() {
                // Made on the pool thread, so the device and its timers belong to that thread at
                // first. Qt allows an object to be pushed to another thread only from the one it
                // lives in, which is why moveToThread() is also called in this task.
                pDevice = MakeDevice("a0b1c2d3e4f5", m_pFake->Address(), m_pFake->Port());
                pDevice->SetAliveTimeout(100);
                fLoaded = pDevice->Init();
                // A report that arrives between the end of the loading and the hand-over: its
                // delivery is queued on this thread and moves along, to be handled first there.
                const auto pConnector = pDevice->GetConnector().staticCast<Em373x::UdpConnector>();
                QMetaObject::invokeMethod(pConnector.data(), Utils::HandOff([pConnector]() {
                                              // Forty zero bytes are longer than the 31-byte
                                              // header, so the packet passes the length check and
                                              // is then ignored as unknown, but it still renews
                                              // the alive deadline.
                                              emit pConnector->IncomingSharedData(QByteArray(40, '\0'));
                                          }),
                                          Qt::QueuedConnection);
                // Moved under the connector-map lock, as the controller does: the shared socket
                // delivers to the connector under it on this thread meanwhile.
                const Em373x::UdpConnector::ConnectorMapLock_t pLock = Em373x::UdpConnector::GetConnectorMapLock();
                pDevice->moveToThread(pHere);
            });
            // Reports arrive while the hand-over is under way.
            QVERIFY(WaitFor(
                [&]() {
                    m_pFake->SendStreamReport(1);
                    return pool.activeThreadCount() == 0;
                },
                10000));
            // The task writes pDevice through a reference. Only after this call may this thread
            // read it.
            pool.waitForDone();
            QVERIFY(fLoaded);
            QCOMPARE(pDevice->thread(), pHere);
            // Reports handled on the new thread restart the alive timer there, right after the
            // hand-over. That is the moment at which a registration left on the old thread would
            // matter.
            for (int n = 0; n < 5; ++n)
                m_pFake->SendStreamReport(2);
            m_pFake->SetSilent(true);
            QTRY_VERIFY_WITH_TIMEOUT(!pDevice->IsConnected(), 10000);
            pDevice->Close();
            pDevice.reset();
            // Longer than the alive time: a stray timer of the device would fire meanwhile.
            ConnectorTest::Spin(300);
            m_pFake->SetSilent(false);
        }
    }

    void disconnectionClearsTheLiveState()
    {
        const QSharedPointer<RxDevice> pDevice = MakeDevice("a0b1c2d3e4f5", m_pFake->Address(), m_pFake->Port());
        QVERIFY(pDevice->Init());
        QSignalSpy disconnected(pDevice.data(), &Orvo::Device::Disconnected);
        // Emitted on the device's own connector, obtained through the device; the connector passed
        // to the constructor is a different object. The count is checked without running the event
        // loop, so the device has to pass the signal on directly.
        emit pDevice->GetConnector()->Disconnected();
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(pDevice->GetValue("connected").toBool(), false);
        QCOMPARE(Value(pDevice, ChannelPath("1"), "active").toBool(), false);
        QCOMPARE(Value(pDevice, ChannelPath("2"), "active").toBool(), false);
        pDevice->Close();
    }
};

// Starts the tests with a QCoreApplication, which provides the event loop for sockets and timers
// without needing a display. The class with Q_OBJECT is defined in a .cpp file, so its generated
// meta-object code has to be included after it.
QTEST_GUILESS_MAIN(TestEm373xReceiverDevice)
#include "tst_receiver_device.moc"
