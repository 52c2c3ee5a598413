#include "RezizeTestSupport.h"

#include "devices/rezize/ReceiverController.h"
#include "devices/rezize/TransmitterController.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The transmitters of Rezize receiver slots end to end: a fake AD4D on loop-back, the Rezize
// receiver controller that loads it, and the Rezize transmitter controller, wired as the stores wire
// them (the payloads of either controller go to the other; the receiver's removal reaches the
// transmitter controller as a gateway removal). The receiver controller's scanner listens on the
// discovery port, so the test holds that port's lock (CMakeLists.txt).

using namespace Orvo;
using namespace RezizeTest;
using TestSupport::FakeAsciiReceiver;

namespace {

constexpr int s_nLoadTimeoutMs = 20000;

int RequestsOf(const QSignalSpy &spy, const QString &sSource, int nType)
{
    int n = 0;
    for (const QList<QVariant> &arguments : spy) {
        const auto pPayload = arguments.first().value<DevicePayload::Ptr_t>();
        n += pPayload->sourceId == sSource && pPayload->type == nType ? 1 : 0;
    }
    return n;
}

} // namespace

class TestSlotTransmitters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void slotTransmittersFollowTheirReceiver();
};

void TestSlotTransmitters::initTestCase()
{
    qRegisterMetaType<DevicePayload::Ptr_t>("DevicePayload::Ptr_t");
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
}

void TestSlotTransmitters::slotTransmittersFollowTheirReceiver()
{
    // Slot 3 of channel 1 holds the transmitter the channel hears, slot 5 one it does not.
    FakeAsciiReceiver fake(TestSupport::FakeProfiles::Ad4d());
    QVERIFY(fake.Listen());
    fake.LinkTransmitter("1", "3", "Vox1", "AD2", true);
    fake.SetSlotItem("1", "3", "SLOT_RF_OUTPUT", "RF_MUTE");
    fake.SetSlotItem("1", "3", "SLOT_OFFSET", "015");
    fake.LinkTransmitter("1", "5", "Vox2", "AD1", false);

    Controller<Rezize::ReceiverController> receivers;
    Controller<Rezize::TransmitterController> transmitters;
    connect(&receivers, &DeviceController::DevicePayloadAvailable, &transmitters,
            &Rezize::TransmitterController::RequestSendDevicePayload);
    connect(&transmitters, &DeviceController::DevicePayloadAvailable, &receivers,
            &Rezize::ReceiverController::RequestSendDevicePayload);
    connect(&receivers, &DeviceController::DeviceRemoved, &transmitters,
            [&](const QString &, const QString &sId) { transmitters.OnGatewayRemoved(sId); });
    QSignalSpy txAdded(&transmitters, &DeviceController::DeviceAdded);
    QSignalSpy txRemoved(&transmitters, &DeviceController::DeviceRemoved);
    QSignalSpy txPayloads(&transmitters, &DeviceController::DevicePayloadAvailable);
    QSignalSpy rxRemoved(&receivers, &DeviceController::DeviceRemoved);

    // The receiver R2, as discovery would hand it over.
    auto pConnector = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("R2"));
    pConnector->SetValues({{"ip", fake.Address().toString()}, {"port", fake.Port()}});
    QVERIFY(
        QMetaObject::invokeMethod(&receivers, "OnConnectorFound", Q_ARG(Orvo::Connector::Ptr_t, pConnector),
                                  Q_ARG(Orvo::ExternalDevicePayload::Ptr_t, ExternalDevicePayload::Ptr_t::create())));

    // Each slot with a known model becomes a device of its own, with its receiver, channel and slot.
    QTRY_COMPARE_WITH_TIMEOUT(txAdded.count(), 2, s_nLoadTimeoutMs);
    QCOMPARE(transmitters.GetDeviceIds(), (QStringList{"R2:1:3", "R2:1:5"}));
    const QSharedPointer<DeviceAttributes> pActive = transmitters.GetAttributes("R2:1:3");
    const QSharedPointer<DeviceAttributes> pInactive = transmitters.GetAttributes("R2:1:5");
    QCOMPARE(pActive->GetValue("family").toString(), QStringLiteral("rezizeTransmitter"));
    QCOMPARE(pActive->GetValue("rezizeGatewayId").toString(), QStringLiteral("R2"));
    QCOMPARE(pActive->GetValue("txChannelNo"), QVariant(1u));
    QCOMPARE(pActive->GetValue("txSlotNo"), QVariant(3u));

    // Their values come from the answers to their own get requests.
    QTRY_COMPARE(pActive->GetValue("name").toString(), QStringLiteral("Vox1"));
    QTRY_COMPARE(pActive->GetValue("activeTransmitter"), QVariant(true));
    QTRY_COMPARE(pActive->GetValue("txModel").toString(), QStringLiteral("AD2"));
    QCOMPARE(pActive->GetValue("inMonitorRange"), QVariant(true));
    QCOMPARE(pActive->GetValue("batteryBars"), QVariant(4u));
    QCOMPARE(pActive->GetValue("audioMicGain"), QVariant(3));
    QCOMPARE(pActive->GetValue("powerMode"), QVariant(0u));
    QTRY_COMPARE(pActive->GetValue("frequency"), QVariant(560375u));
    QTRY_COMPARE(pInactive->GetValue("name").toString(), QStringLiteral("Vox2"));
    QCOMPARE(pInactive->GetValue("activeTransmitter"), QVariant(false));
    // The transmitter its channel does not hear asks once; the one it hears asks again on becoming active.
    ConnectorTest::Spin(200);
    QCOMPARE(RequestsOf(txPayloads, "R2:1:5", 2), 1);
    QCOMPARE(RequestsOf(txPayloads, "R2:1:3", 2), 2);

    // Its values follow the receiver's reports.
    fake.SendReport(FakeAsciiReceiver::IndexReport("1", "SLOT_BATT_BARS", "3", "002"));
    QTRY_COMPARE(pActive->GetValue("batteryBars"), QVariant(2u));
    QCOMPARE(pInactive->GetValue("batteryBars"), QVariant(4u));

    // A setting becomes the receiver's slot command, and the receiver's answer confirms it.
    fake.ClearCommands();
    transmitters.RequestSetConfig(QStringLiteral("R2:1:3"), {}, QStringLiteral("powerMode"), 1u);
    QTRY_COMPARE(fake.Commands(), QStringList{"< SET 1 SLOT_RF_OUTPUT 3 RF_ON >"});
    QTRY_COMPARE(pActive->GetValue("powerMode"), QVariant(1u));
    QVERIFY(!pActive->GetMapAttributeItem({}, "powerMode")->GetRequestedValue(false).isValid());

    // The slot reported empty removes its transmitter.
    fake.SetSlotItem("1", "3", "SLOT_STATUS", "EMPTY");
    fake.SendReport(FakeAsciiReceiver::IndexReport("1", "SLOT_STATUS", "3", "EMPTY"));
    QTRY_COMPARE(txRemoved.count(), 1);
    QCOMPARE(txRemoved.first().at(1).toString(), QStringLiteral("R2:1:3"));
    QCOMPARE(transmitters.GetDeviceIds(), QStringList{"R2:1:5"});

    // The receiver's removal takes its remaining transmitters along.
    fake.DropLink();
    QTRY_COMPARE(rxRemoved.count(), 1);
    QCOMPARE(rxRemoved.first().at(1).toString(), QStringLiteral("R2"));
    QCOMPARE(txRemoved.count(), 2);
    QCOMPARE(txRemoved.at(1).at(1).toString(), QStringLiteral("R2:1:5"));
    QCOMPARE(transmitters.GetDeviceIds(), QStringList());
}

QTEST_GUILESS_MAIN(TestSlotTransmitters)
#include "tst_slot_transmitters.moc"
