// The simulated Zelt transmitter and its controller: heartbeat timing and frames, the drifting
// temperature, the battery cycle, and what a relay addressed to it changes.

#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/simulation/SimulatedTransmitterController.h"
#include "devices/zelt/simulation/SimulatedTransmitterDevice.h"
#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/zelt/TransmitterPacketParser.h"

#include "devices/WireCodec.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orvo;
using SimTransmitter = Zelt::SimulatedTransmitterDevice;
using Item = Zelt::SimulatedTransmitterDevice::Attributes::Item;
using FrameCommand = Zelt::TransmitterDevicePayload::CommandId_e;

namespace {

// The id goes in twice, as constructor argument and as the deviceId setting; inserting it last
// replaces one the caller put into the settings. The device comes back without Init, so the caller
// decides whether it starts.
QSharedPointer<SimTransmitter> MakeTransmitter(const QString &sId, const QVariantMap &settings = {})
{
    QVariantMap all = settings;
    all.insert(QStringLiteral("deviceId"), sId);
    return QSharedPointer<SimTransmitter>::create(sId, all);
}

// The heartbeat a frame carries, read as the application reads it.
struct ReadHeartbeat
{
    ZeltTest::SentFrame frame;
    uint16_t sourceId = 0;
    Zelt::TransmitterDevicePayload::Packet::Payload::Heartbeat_t heartbeat;
    // False covers three cases: the frame did not parse, it carries another command, or its
    // payload is no heartbeat record. The heartbeat fields count just when this is true.
    bool fParsed = false;
};

// ReadFrame takes the frame apart, then the application's own parser reads the payload. The source
// id is taken straight from the raw bytes and does not depend on either succeeding.
ReadHeartbeat Read(const QByteArray &frame)
{
    ReadHeartbeat read;
    read.frame = ZeltTest::ReadFrame(frame);
    // The source id lies in bytes 6 and 7, high byte first, so 8 bytes are the least needed; a
    // shorter frame leaves it at 0.
    if (frame.size() >= 8)
        read.sourceId = Wire::Be16At(frame, 6);
    read.fParsed = read.frame.fParsed && read.frame.command == FrameCommand::Heartbeat
                   && Zelt::TransmitterPacketParser::ParseHeartbeatPayload(read.frame.payload, read.heartbeat);
    return read;
}

QByteArray FrameOf(const QList<QVariant> &signalArguments)
{
    return signalArguments.at(0).value<DevicePayload::Ptr_t>()->data;
}

// A relay as a simulated gateway makes it of a transmitter load message carrying the frame.
DevicePayload::Ptr_t RelayOf(const QByteArray &frame, const QString &sTransmitterId)
{
    auto pPayload = QSharedPointer<Zelt::DevicePayload>::create();
    pPayload->type = Zelt::DevicePayload::Relay;
    pPayload->sourceId = QStringLiteral("7001");
    pPayload->targetId = sTransmitterId;
    pPayload->destinationIds = {sTransmitterId};
    // The load is two leading bytes and then the frame, which therefore starts at offset 2. With
    // an empty frame the two bytes are the whole load, which obeysRelaysWhenAskedTo uses as the
    // one that is too short.
    pPayload->data = QByteArray("\x01\x1e", 2) + frame;
    return pPayload;
}

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data fills the table for the slot
// it is named after, which then runs once per row. Tests of single steps call the device directly,
// those of the running timer go through the controller and the event loop.
class TestSimulatedTransmitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controllerMakesDevicesOnlyWithAnId()
    {
        Zelt::SimulatedTransmitterController controller;
        QCOMPARE(controller.GetFamily(), QStringLiteral("zeltSimulatedTransmitter"));
        QVERIFY(!controller.CreateDevice({}));
        QVERIFY(!controller.CreateDevice({{QStringLiteral("deviceId"), QString()}}));
        QVERIFY(!controller.CreateDevice({{QStringLiteral("deviceId"), QVariant()}}));
        const SimulatedDevice::Ptr_t pDevice = controller.CreateDevice({{QStringLiteral("deviceId"), "4660"}});
        QVERIFY(pDevice);
        QCOMPARE(pDevice->GetId(), QStringLiteral("4660"));
        QCOMPARE(pDevice->GetFamily(), QStringLiteral("zeltSimulatedTransmitter"));
    }

    // Follows one device from its defaults through Init, two heartbeats sent by hand and Close.
    // Drawing a period moves the counter, so Init brings it to 1 and the two frames carry 2 and 3.
    // The battery steps with each heartbeat, from 97 to 96 and 95.
    void defaultsAndFirstHeartbeats()
    {
        const auto pDevice = MakeTransmitter(QStringLiteral("4660"));
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(Item::sProductId), 98));
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(Item::sName), QStringLiteral("SIMORVO")));
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(Item::sIsSecured), true));
        QVERIFY(!pDevice->IsConnected());

        QVERIFY(pDevice->Init());
        QVERIFY(pDevice->IsConnected());
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(Item::sHeartbeatCounter), 1));
        const int firstPeriod = pDevice->GetHeartbeatTimer()->interval();
        QVERIFY2(firstPeriod >= 1000 && firstPeriod <= 2000, qPrintable(QString::number(firstPeriod)));

        // No event loop runs between here and the size check, so the timer cannot add a heartbeat
        // of its own and exactly the two calls are counted.
        QSignalSpy payloads(pDevice.data(), &Device::DevicePayloadAvailable);
        pDevice->SendHeartbeat();
        pDevice->SendHeartbeat();
        QCOMPARE(payloads.size(), 2);

        const auto pFirst = payloads.at(0).at(0).value<DevicePayload::Ptr_t>();
        QCOMPARE(pFirst->type, int(Zelt::DevicePayload::Unicast));
        QCOMPARE(pFirst->sourceId, QStringLiteral("4660"));
        QVERIFY(pFirst->targetId.isEmpty());
        QVERIFY(pFirst->destinationIds.isEmpty());
        QVERIFY(pFirst->settings.isEmpty());
        // Secured, link id 0: 12 header bytes, the 84-byte record of product 98, 2 check bytes.
        QCOMPARE(pFirst->data.size(), 98);

        const ReadHeartbeat first = Read(FrameOf(payloads.at(0)));
        const ReadHeartbeat second = Read(FrameOf(payloads.at(1)));
        QVERIFY(first.fParsed && second.fParsed);
        QVERIFY(first.frame.fSecured);
        QCOMPARE(first.frame.linkId, uint16_t(0));
        QCOMPARE(first.sourceId, uint16_t(0x1234));
        QCOMPARE(first.frame.destinationId, uint16_t(1));
        QCOMPARE(first.heartbeat.productId, uint8_t(98));
        QCOMPARE(first.heartbeat.heartbeatCounter, uint16_t(2));
        QCOMPARE(second.heartbeat.heartbeatCounter, uint16_t(3));
        QCOMPARE(first.heartbeat.name, QStringLiteral("SIMORVO"));
        QCOMPARE(first.heartbeat.batteryStateOfCharge, uint8_t(96));
        QCOMPARE(second.heartbeat.batteryStateOfCharge, uint8_t(95));
        // The shared counter numbers the frames one after the other.
        QCOMPARE(uint16_t(second.frame.transactionId - first.frame.transactionId), uint16_t(1));

        pDevice->Close();
        QVERIFY(!pDevice->IsConnected());
    }

    // A numeric id keeps its low 16 bits: 70000 - 65536 = 4464. Text, and 4294967296, which is one
    // above the largest 32-bit value, give 0 instead of a failure.
    void sourceIdFromTheDeviceId_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<int>("sourceId");
        QTest::newRow("decimal") << "4660" << 0x1234;
        QTest::newRow("cut to 16 bits") << "70000" << 4464;
        QTest::newRow("not a number") << "tx-one" << 0;
        QTest::newRow("above 32 bits") << "4294967296" << 0;
    }

    void sourceIdFromTheDeviceId()
    {
        QFETCH(QString, deviceId);
        QFETCH(int, sourceId);
        const auto pDevice = MakeTransmitter(deviceId);
        QCOMPARE(int(Read(pDevice->BuildHeartbeatFramePacket()).sourceId), sourceId);
    }

    void aHeartbeatWithoutUiTypeLogsNothing()
    {
        // The default UI type 0 is a transmitter without UI settings: nothing unknown to report at
        // every heartbeat.
        const auto pDevice = MakeTransmitter(QStringLiteral("1"));
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(Item::sUiType), 0));
        TestSupport::MessageCatcher catcher;
        QVERIFY(!pDevice->BuildHeartbeatFramePacket().isEmpty());
        QCOMPARE(catcher.Count({QStringLiteral("Unknown UI Type")}), 0);
    }

    // The bounds are the interval less and plus its third in whole numbers: 500 / 3 = 166 gives
    // 334 to 666. The longest period, 65535 + 21845 = 87380, does not fit in 16 bits, so a period
    // needs a wider type than the counter.
    void heartbeatPeriodWithinTheJitter_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        // The jitter is a third of the interval, so that the heartbeats keep their interval on average.
        QTest::newRow("default") << 1500 << 1000 << 2000;
        QTest::newRow("500 ms") << 500 << 334 << 666;
        // Five heartbeats a second, as in a show.
        QTest::newRow("200 ms") << 200 << 134 << 266;
        QTest::newRow("too short for a jitter") << 2 << 2 << 2;
        // An interval of 0 gives 1 ms, not 0: a QTimer at 0 would fire on every pass of the event
        // loop.
        QTest::newRow("zero") << 0 << 1 << 1;
        QTest::newRow("largest") << 65535 << 43690 << 87380;
    }

    void heartbeatPeriodWithinTheJitter()
    {
        QFETCH(int, interval);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        const auto pDevice = MakeTransmitter(QStringLiteral("1"), {{QStringLiteral("sleepWakeInterval"), interval}});
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(Item::sSleepWakeInterval), interval));
        // The mean is checked for intervals from 100 up. At 0 the period is 1 while the allowed
        // deviation is 0 / 20 = 0, so the rule could not hold. At 1500 the mean may be off by 75;
        // 400 evenly spread draws would put it off by about 14.
        qint64 nSum = 0;
        for (int i = 0; i < 400; ++i) {
            const int period = pDevice->GenerateHeartbeatPeriod();
            QVERIFY2(period >= lowest && period <= highest, qPrintable(QString::number(period)));
            nSum += period;
        }
        // On average the interval (within a twentieth of it, far beyond the spread of 400 draws).
        if (interval >= 100)
            QVERIFY2(qAbs(nSum / 400 - interval) <= interval / 20, qPrintable(QString::number(nSum / 400)));
        // The counter went round 400 times and wraps in 16 bits.
        pDevice->GetAttributes()->SetValue(Item::sHeartbeatCounter, 65535);
        pDevice->GenerateHeartbeatPeriod();
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(Item::sHeartbeatCounter), 0));
    }

    // The test calls neither Init nor SendHeartbeat, so the three payloads must come from the
    // timer that adding the device starts. An interval of 100 has a jitter of 33, giving periods
    // of 67 to 133 ms; the 15 seconds leave room for a slow machine.
    void timerRunsAtTheShortInterval()
    {
        // An interval below the jitter still gives a running timer with short periods.
        Zelt::SimulatedTransmitterController controller;
        QSignalSpy payloads(&controller, &SimulatedDeviceController::DevicePayloadAvailable);
        QSignalSpy responses(&controller, &SimulatedDeviceController::OperationCompleted);
        controller.RequestAddDevice({{QStringLiteral("deviceId"), "9"}, {QStringLiteral("sleepWakeInterval"), 100}});
        QVERIFY(ConnectorTest::WaitFor([&]() { return payloads.size() >= 3; }, 15000));
        QCOMPARE(responses.size(), 1);
        QCOMPARE(responses.first().first().value<SimulatedDeviceController::Response_t>().first,
                 SimulatedDeviceController::ResponseOk);
    }

    // The charge moves by 1 per call and turns at 5 and at 95. The charging flag changes in the
    // very call that reaches a limit, so the next call already goes the other way: 5 with the flag
    // on, then 6; 95 with the flag off, then 94. The start at 97 lies above the upper turning
    // point.
    void batteryRunsDownAndChargesBack()
    {
        const auto pDevice = MakeTransmitter(QStringLiteral("1"));
        const auto charge = [&]() { return Wire::ToU8(pDevice->GetValue(Item::sBatteryStateOfCharge)); };
        const auto charging = [&]() { return pDevice->GetValue(Item::sChargeState).toBool(); };
        QCOMPARE(charge(), uint8_t(97));
        for (int expected = 96; expected >= 5; --expected) {
            pDevice->UpdateBatteryStateOfCharge();
            QCOMPARE(int(charge()), expected);
            QCOMPARE(charging(), expected == 5);
        }
        for (int expected = 6; expected <= 95; ++expected) {
            pDevice->UpdateBatteryStateOfCharge();
            QCOMPARE(int(charge()), expected);
            QCOMPARE(charging(), expected != 95);
        }
        pDevice->UpdateBatteryStateOfCharge();
        QCOMPARE(charge(), uint8_t(94));
        QVERIFY(!charging());
    }

    // Apart from the default, the starts lie at most 2 from an end of the signed 8-bit range,
    // where a step of up to 5 can go past it: 125 + 5 = 130 would wrap to -126.
    void temperatureDriftsWithinItsStep_data()
    {
        QTest::addColumn<int>("start");
        QTest::newRow("default") << 25;
        QTest::newRow("near the top") << 125;
        QTest::newRow("at the top") << 127;
        QTest::newRow("near the bottom") << -126;
        QTest::newRow("at the bottom") << -128;
    }

    void temperatureDriftsWithinItsStep()
    {
        QFETCH(int, start);
        const auto pDevice = MakeTransmitter(QStringLiteral("1"), {{QStringLiteral("mcuTemperature"), start}});
        int previous = Wire::ToS8(pDevice->GetValue(Item::sMcuTemperature));
        QCOMPARE(previous, start);
        for (int i = 0; i < 500; ++i) {
            pDevice->UpdateMcuTemperature();
            // Read as a full int and not narrowed to 8 bits, so that a stored 130 would show up as
            // out of range instead of passing as a valid temperature.
            const QVariant value = pDevice->GetValue(Item::sMcuTemperature);
            const int now = value.toInt();
            // Stored as a signed 8-bit value: never wrapped round to the other end.
            QVERIFY2(now >= -128 && now <= 127, qPrintable(value.toString()));
            QVERIFY2(qAbs(now - previous) <= 5, qPrintable(QStringLiteral("%1 -> %2").arg(previous).arg(now)));
            // The limit of 5 holds from one step to the next; over the 500 steps the temperature
            // may wander much further from its start.
            previous = now;
        }
        // The heartbeat carries it as it is.
        QCOMPARE(int(Read(pDevice->BuildHeartbeatFramePacket()).heartbeat.mcuTemperature), previous);
    }

    // The frame is the one that sets the mic gain in obeysRelaysWhenAskedTo; here
    // applyConfiguration is not given, and it has no effect. The whole attribute map is compared,
    // so a side effect on another key would also fail the test.
    void relayChangesNothingByDefault()
    {
        const auto pDevice = MakeTransmitter(QStringLiteral("4660"));
        const QVariantMap before = pDevice->GetAttributes()->GetMap();
        const QByteArray frame = Zelt::TransmitterPacketBuilder::BuildConfigSetFramePacket(
            Item::sAudioMicGain, 3, Zelt::TransmitterDevicePayload::ProductId_e(98), 1, 0x1234, 5, 0, true);
        QVERIFY(!frame.isEmpty());
        pDevice->RequestSendDevicePayload(RelayOf(frame, QStringLiteral("4660")));
        pDevice->RequestSetConfig({{Item::sName, QStringLiteral("other")}});
        pDevice->RequestSendCommand({{Item::sPowerMode, 1}});
        // Lets queued work run before the comparison, so that a late change would be seen. The
        // test sends no heartbeat in between, as that would move the counter and the battery in
        // the map.
        QCoreApplication::processEvents();
        QVERIFY(Utils::IsSameValue(pDevice->GetAttributes()->GetMap(), before));
    }

    // Each row holds a ready frame for 0x1234, the key it changes and the value expected. A new
    // row needs a value other than the device's default, which the test checks first.
    void obeysRelaysWhenAskedTo_data()
    {
        using Builder = Zelt::TransmitterPacketBuilder;
        const auto product = Zelt::TransmitterDevicePayload::ProductId_e(98);
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("mic gain") << Builder::BuildConfigSetFramePacket(Item::sAudioMicGain, 3, product, 1, 0x1234, 5,
                                                                        0, true)
                                  << Item::sAudioMicGain << QVariant(3);
        QTest::newRow("frequency") << Builder::BuildConfigSetFramePacket(Item::sFrequency, 550000, product, 1, 0x1234,
                                                                         6, 0, true)
                                   << Item::sFrequency << QVariant(550000);
        QTest::newRow("power mode") << Builder::BuildPowerModeSetFramePacket(2, 1, 0x1234, 8, 0, true)
                                    << Item::sPowerMode << QVariant(2);
        QTest::newRow("mute mode") << Builder::BuildMuteModeSetFramePacket(1, 1, 0x1234, 9, 0, true) << Item::sMuteMode
                                   << QVariant(1);
    }

    void obeysRelaysWhenAskedTo()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QVERIFY(!frame.isEmpty());
        const auto pDevice = MakeTransmitter(QStringLiteral("4660"), {{QStringLiteral("applyConfiguration"), true}});
        // If the attribute already had the value, the comparison after the relay would prove
        // nothing.
        QVERIFY(!Utils::IsSameValue(pDevice->GetValue(key), value));
        pDevice->RequestSendDevicePayload(RelayOf(frame, QStringLiteral("4660")));
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(key), value));

        // A frame for another transmitter, and a load too short to hold a frame, change nothing.
        const auto pOther = MakeTransmitter(QStringLiteral("4661"), {{QStringLiteral("applyConfiguration"), true}});
        const QVariantMap before = pOther->GetAttributes()->GetMap();
        pOther->RequestSendDevicePayload(RelayOf(frame, QStringLiteral("4661")));
        auto pShort = RelayOf(QByteArray(), QStringLiteral("4661"));
        pOther->RequestSendDevicePayload(pShort);
        QVERIFY(Utils::IsSameValue(pOther->GetAttributes()->GetMap(), before));
    }

    // Mask 0x0005 has bits 0 and 2 set, which are groups 1 and 3, and group 3 is 0xFF02. Mask
    // 0x0004 is group 3 alone and does not match 0xFF00. 0xFFFF is obeyed even with an empty mask.
    // 0xFF10 would be a group 17, for which a 16-bit mask has no bit.
    void obeysTheFramesOfItsGroupsAndOfTheBroadcastId_data()
    {
        QTest::addColumn<uint>("groupMask");
        QTest::addColumn<uint>("destination");
        QTest::addColumn<bool>("obeyed");
        // Group g has the id 0xFF00 + g - 1 and bit g - 1 of the mask.
        QTest::newRow("its group 1") << 0x0001u << 0xFF00u << true;
        QTest::newRow("its group 3 of two") << 0x0005u << 0xFF02u << true;
        QTest::newRow("its group 16") << 0x8000u << 0xFF0Fu << true;
        QTest::newRow("another group") << 0x0004u << 0xFF00u << false;
        QTest::newRow("no group at all") << 0x0000u << 0xFF00u << false;
        QTest::newRow("every transmitter") << 0x0000u << 0xFFFFu << true;
        // Beyond the group ids: an ordinary transmitter id, not its own.
        QTest::newRow("past the group ids") << 0xFFFFu << 0xFF10u << false;
    }

    void obeysTheFramesOfItsGroupsAndOfTheBroadcastId()
    {
        QFETCH(uint, groupMask);
        QFETCH(uint, destination);
        QFETCH(bool, obeyed);
        const auto pDevice = MakeTransmitter(
            QStringLiteral("4660"), {{QStringLiteral("applyConfiguration"), true}, {Item::sGroupMask, groupMask}});
        // The mute mode has to start at 0, or the rows that expect no change could not tell an
        // ignored frame from an obeyed one.
        QVERIFY(Utils::IsSameValue(pDevice->GetValue(Item::sMuteMode), 0u));
        // As the application broadcasts: secured, the group id as destination and transaction id.
        const auto id = static_cast<uint16_t>(destination);
        const QByteArray frame =
            Zelt::TransmitterPacketBuilder::BuildMuteModeSetFramePacket(1, 0, id, id, 0x0202, true);
        QVERIFY(!frame.isEmpty());
        auto pRelay = RelayOf(frame, QString::number(destination));
        // The relay now lists no receivers, so the device has to decide by the destination in the
        // frame and its own group mask.
        pRelay->destinationIds.clear();
        pDevice->RequestSendDevicePayload(pRelay);
        QCOMPARE(Utils::IsSameValue(pDevice->GetValue(Item::sMuteMode), 1u), obeyed);
    }

    void removalStopsTheHeartbeat()
    {
        Zelt::SimulatedTransmitterController controller;
        QSignalSpy responses(&controller, &SimulatedDeviceController::OperationCompleted);
        QSignalSpy payloads(&controller, &SimulatedDeviceController::DevicePayloadAvailable);
        // A third of 50 is 16, so the periods are 34 to 66 ms and the 1500 ms of silence at the
        // end span more than 20 of them.
        controller.RequestAddDevice({{QStringLiteral("deviceId"), "5"}, {QStringLiteral("sleepWakeInterval"), 50}});
        // Two heartbeats first, to show that the timer runs; otherwise the silence after the
        // removal would prove nothing.
        QVERIFY(ConnectorTest::WaitFor([&]() { return payloads.size() >= 2; }, 15000));
        controller.RequestRemoveDevice(QStringLiteral("5"));
        // Response 0 belongs to the adding, response 1 to the removal. Waiting for it before
        // counting keeps heartbeats sent up to the removal out of the comparison.
        QVERIFY(ConnectorTest::WaitFor([&]() { return responses.size() == 2; }));
        QCOMPARE(responses.at(1).at(0).value<SimulatedDeviceController::Response_t>().second,
                 QStringList{SimulatedDeviceController::sDeviceRemoved});
        QVERIFY(!controller.HasDevice(QStringLiteral("5")));
        // Its periods are at most 550 ms: a removed transmitter stays silent well beyond that.
        const qsizetype sent = payloads.size();
        ConnectorTest::Spin(1500);
        QCOMPARE(payloads.size(), sent);
    }
};

QTEST_GUILESS_MAIN(TestSimulatedTransmitter)
#include "tst_simulated_transmitter.moc"
