/*
 * Checks how one transmitter device turns receiver updates into attribute values, and settings
 * into requests to its receiver. TestTransmitter opens the device's protected slots, so updates,
 * settings and commands run directly on the test thread and their effects can be compared at once,
 * without waiting. A PayloadRecorder collects what the device sends and has to be attached before
 * the call whose payloads are counted. Several results depend on earlier updates, such as the slot
 * status or the range items, so the order of the calls within a test matters.
 */
#include "RezizeTestSupport.h"

#include "devices/rezize/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/MessageCatcher.h"

#include <QtTest>

#include <memory>

using namespace Orvo;
using namespace RezizeTest;
using TxDevice = Rezize::TransmitterDevice;

namespace {

// A transmitter whose protected slots the tests call directly, on the test thread.
class TestTransmitter : public TxDevice
{
public:
    // The device takes its id from the connector. The default stands for receiver R2, channel 1
    // and slot 3.
    explicit TestTransmitter(const QString &sId = QStringLiteral("R2:1:3"))
        : TxDevice(QSharedPointer<DummyConnector>::create(sId))
    {}

    // One receiver update holding the map.
    void Receive(const QMap<QString, QVariant> &map)
    {
        // The values go through the real payload encoding, so the device sees them as they look
        // after that round trip. The source is fixed to R2, which fits the default id; a device
        // with another receiver would need a payload of its own through Deliver().
        auto pPayload = QSharedPointer<Rezize::DevicePayload>::create();
        pPayload->type = Rezize::DevicePayload::ReceiverUpdate;
        pPayload->sourceId = QStringLiteral("R2");
        pPayload->targetId = GetId();
        pPayload->destinationIds = QStringList{GetId()};
        pPayload->data = Rezize::BuildAttributePayload(map);
        ReadDevicePayload(pPayload);
    }
    // Passes the payload on untouched, so that a null pointer or a wrong type can reach the
    // device.
    void Deliver(const DevicePayload::Ptr_t &pPayload) { ReadDevicePayload(pPayload); }
    void Configure(const Views &views) { SetConfig(views); }
    void Command(const Views &views) { SendCommand(views); }
    QVariant Value(const QString &sKey) const { return GetAttributes()->GetValue(sKey); }
    // The value that was asked for and that the receiver has not yet confirmed, as opposed to the
    // current value from Value(). The item is used without a check, so the key has to exist in the
    // device's attributes.
    QVariant Requested(const QString &sKey) const
    {
        return GetAttributes()->GetMapAttributeItem({}, sKey)->GetRequestedValue(false);
    }
};

AttributeItem::ItemView_t View(const QString &sKey, const QVariant &value)
{
    // The empty path makes this a top-level item. Nested items need their list and entry in the
    // path and are built by hand where a test wants one.
    return AttributeItem::ItemView_t({}, sKey, value);
}

} // namespace

class TestTransmitterDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void idPartsAndSchemaBeforeAnyPayload();
    void idThatDoesNotParseLeavesTheIdItemsUnset();
    void isTransmitterOf_data();
    void isTransmitterOf();
    void receivedValuesAreConverted_data();
    void receivedValuesAreConverted();
    void noReadingLeavesTheValue_data();
    void noReadingLeavesTheValue();
    void typelessValuesAreSkipped();
    void frequencyIsTakenOnlyInRange();
    void becomingActiveAsksForEverythingOnce();
    void showLinkStatusSetsTheRanges();
    void showLinkStatusWithoutLinkedSlotLeavesTheRanges();
    void settingsBecomeOneSetRequest();
    void settingsAlreadyPendingSendAnEmptyRequest();
    void nestedSettingsAndCommandsAreRefused();
    void payloadsOfAnotherTypeAreIgnored();
};

void TestTransmitterDevice::initTestCase()
{
    qRegisterMetaType<DevicePayload::Ptr_t>("DevicePayload::Ptr_t");
}

void TestTransmitterDevice::idPartsAndSchemaBeforeAnyPayload()
{
    TestTransmitter device;
    QCOMPARE(device.GetFamily(), QStringLiteral("rezizeTransmitter"));
    QCOMPARE(device.GetId(), QStringLiteral("R2:1:3"));
    // Receiver, channel and slot are split from the id in the constructor, so they are known
    // before the receiver has sent anything.
    QCOMPARE(device.Value("rezizeGatewayId"), QVariant(QStringLiteral("R2")));
    QCOMPARE(device.Value("txChannelNo"), QVariant(1u));
    QCOMPARE(device.Value("txSlotNo"), QVariant(3u));
    // Starts as false and not as unset. That is why a first report of false is no change and
    // triggers no request, while a first report of true does.
    QCOMPARE(device.Value("activeTransmitter"), QVariant(false));
    QVERIFY(device.GetAttributes()->IsStatus("activeTransmitter"));
    QCOMPARE(device.GetAttributes()->GetValueType("activeTransmitter"), AttributeItem::Boolean);
    const QSharedPointer<DeviceAttributes> pTree = device.GetAttributes();
    // The receiver takes SLOT_OFFSET 0 to 32, the gain plus 12.
    QCOMPARE(pTree->GetSubItemValue("audioMicGain", "valueMax"), QVariant(20));
    QCOMPARE(pTree->GetSubItemValue("audioMicGain", "valueMin"), QVariant(-12));
    QCOMPARE(pTree->GetSubItemValue("audioMicGain", "valueStep"), QVariant(1));
    // The dummy connector needs no real link, so initialising succeeds and the device counts as
    // connected straight away.
    QVERIFY(device.Init());
    QVERIFY(device.IsConnected());
    QVERIFY(!device.IsUpdateable());
    QVERIFY(!device.UpdateFirmware({}));
    QCOMPARE(device.GetConnector()->GetId(), QStringLiteral("R2:1:3"));
    QCOMPARE(device.GetConnector()->GetProtocol(), QStringLiteral("dummy"));

    // The limits hold for requests: 30 dB is recorded as 20.
    device.Configure({View("audioMicGain", 30)});
    QCOMPARE(device.Requested("audioMicGain"), QVariant(20));
}

void TestTransmitterDevice::idThatDoesNotParseLeavesTheIdItemsUnset()
{
    // Has to exist before the device, because the message is logged while the device is being
    // constructed.
    TestSupport::MessageCatcher catcher;
    TestTransmitter device(QStringLiteral("R2:1"));
    QCOMPARE(catcher.Count({QStringLiteral("Failed to parse ID"), QStringLiteral("R2:1")}), 1);
    // The parse gives its parts together or not at all: receiver and channel could be read from
    // "R2:1", but without a slot they stay unset too.
    QVERIFY(device.Value("rezizeGatewayId").isNull());
    QVERIFY(device.Value("txChannelNo").isNull());
    QVERIFY(device.Value("txSlotNo").isNull());

    // Its requests name no receiver.
    PayloadRecorder recorder(&device);
    device.LoadTxAttributes();
    QCOMPARE(recorder.Payloads().size(), 1);
    // The request is still sent. Its list holds one empty text and is not itself empty.
    QCOMPARE(recorder.Payloads().first().destinations, QStringList{QString()});
}

void TestTransmitterDevice::isTransmitterOf_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<bool>("fBelongs");
    QTest::newRow("own slot") << "R2:1:3"
                              << "R2" << true;
    // As text "R20:1:3" begins with "R2", so the comparison has to cover the whole receiver part.
    QTest::newRow("receiver whose id begins the same") << "R20:1:3"
                                                       << "R2" << false;
    QTest::newRow("shorter receiver id") << "R2:1:3"
                                         << "R20" << false;
    // The id is read from its end: the last part is the slot, the one before it the channel, and
    // what remains is the receiver, here "R2:x".
    QTest::newRow("receiver id with a colon") << "R2:x:1:3"
                                              << "R2:x" << true;
    QTest::newRow("not the receiver without its colon part") << "R2:x:1:3"
                                                             << "R2" << false;
    QTest::newRow("no slot") << "R2:1"
                             << "R2" << false;
    // The closing colon gives the id three parts, but the last one has no text and so names no
    // slot.
    QTest::newRow("empty slot") << "R2:1:"
                                << "R2" << false;
    // The receiver parts are equal here, both empty, and still the answer is no.
    QTest::newRow("empty receiver") << ":1:3"
                                    << "" << false;
}

void TestTransmitterDevice::isTransmitterOf()
{
    QFETCH(QString, id);
    QFETCH(QString, receiver);
    QFETCH(bool, fBelongs);
    // Static, so a caller can sort ids by receiver without having a device.
    QCOMPARE(TxDevice::IsTransmitterOf(id, receiver), fBelongs);
}

void TestTransmitterDevice::receivedValuesAreConverted_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("received");
    QTest::addColumn<QVariant>("stored");
    // The receiver counts the gain from 0 and the device from -12, so "015" becomes 15 - 12 = 3.
    // Leading zeros do not matter.
    QTest::newRow("mic gain 15") << "audioMicGain" << QVariant(QStringLiteral("015")) << QVariant(3);
    QTest::newRow("mic gain 0") << "audioMicGain" << QVariant(0) << QVariant(-12);
    // The input pad is shifted by the same 12, so 12 becomes 0.
    QTest::newRow("input pad 12") << "inputPad" << QVariant(QStringLiteral("12")) << QVariant(0);
    QTest::newRow("RF on") << "powerMode" << QVariant(QStringLiteral("RF_ON")) << QVariant(1u);
    QTest::newRow("RF mute") << "powerMode" << QVariant(QStringLiteral("RF_MUTE")) << QVariant(0u);
    // The three power names map to 1, 2 and 3; 0 is not used for them, unlike for the RF state
    // above, where muted is 0.
    QTest::newRow("power low") << "paPowerSelected" << QVariant(QStringLiteral("LOW")) << QVariant(1u);
    QTest::newRow("power normal") << "paPowerSelected" << QVariant(QStringLiteral("NORMAL")) << QVariant(2u);
    QTest::newRow("power high") << "paPowerSelected" << QVariant(QStringLiteral("HIGH")) << QVariant(3u);
    QTest::newRow("battery bars as text") << "batteryBars" << QVariant(QStringLiteral("004")) << QVariant(4u);
    QTest::newRow("name") << "name" << QVariant(QStringLiteral("Vox1")) << QVariant(QStringLiteral("Vox1"));
    QTest::newRow("slot status") << "slotStatus" << QVariant(QStringLiteral("LINKED.ACTIVE"))
                                 << QVariant(QStringLiteral("LINKED.ACTIVE"));
    // The highest value that is still a reading: 65533, 65534 and 65535 are codes for having none.
    QTest::newRow("battery minutes 65532") << "batteryMinutes" << QVariant(QStringLiteral("65532")) << QVariant(65532u);
    // The codes of the battery minutes are no codes of other numbers.
    QTest::newRow("battery cycle count 65534")
        << "batteryCycleCount" << QVariant(QStringLiteral("65534")) << QVariant(65534u);
}

void TestTransmitterDevice::receivedValuesAreConverted()
{
    QFETCH(QString, key);
    QFETCH(QVariant, received);
    QFETCH(QVariant, stored);
    TestTransmitter device;
    device.Receive({{key, received}});
    // The stored value is printed on failure, since QVERIFY2 would otherwise not show what the
    // conversion gave.
    QVERIFY2(Utils::IsSameValue(device.Value(key), stored), qPrintable(device.Value(key).toString()));
}

void TestTransmitterDevice::noReadingLeavesTheValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("received");
    // The code for no reading is tested as a number and as text, because the receiver's values can
    // arrive in either form and both have to be recognised.
    QTest::newRow("battery bars 255") << "batteryBars" << QVariant(QStringLiteral("3")) << QVariant(255);
    QTest::newRow("battery bars 255 as text")
        << "batteryBars" << QVariant(QStringLiteral("3")) << QVariant(QStringLiteral("255"));
    QTest::newRow("battery minutes 65535") << "batteryMinutes" << QVariant(QStringLiteral("120")) << QVariant(65535);
    QTest::newRow("battery minutes 65535 as text")
        << "batteryMinutes" << QVariant(QStringLiteral("120")) << QVariant(QStringLiteral("065535"));
    // Receivers in the field report these while the transmitter still calculates its runtime.
    QTest::newRow("battery minutes 65534") << "batteryMinutes" << QVariant(QStringLiteral("120")) << QVariant(65534);
    QTest::newRow("battery minutes 65534 as text")
        << "batteryMinutes" << QVariant(QStringLiteral("120")) << QVariant(QStringLiteral("65534"));
    // The leading zero keeps this from matching a comparison with the text "65533", so the code
    // has to be recognised by its number.
    QTest::newRow("battery minutes 65533 as text")
        << "batteryMinutes" << QVariant(QStringLiteral("120")) << QVariant(QStringLiteral("065533"));
    QTest::newRow("battery minutes 65533 unsigned")
        << "batteryMinutes" << QVariant(QStringLiteral("120")) << QVariant(65533u);
    QTest::newRow("model UNKN") << "txModel" << QVariant(QStringLiteral("AD2")) << QVariant(QStringLiteral("UNKN"));
    QTest::newRow("model UNKNOWN") << "txModel" << QVariant(QStringLiteral("AD2"))
                                   << QVariant(QStringLiteral("UNKNOWN"));
    // An empty name does not erase the known one.
    QTest::newRow("empty name") << "name" << QVariant(QStringLiteral("Vox1")) << QVariant(QString());
    // Has to be caught before the shift by 12, or it would count as a gain of 255 - 12 = 243. The
    // earlier "15" stays stored as 3.
    QTest::newRow("mic gain 255") << "audioMicGain" << QVariant(QStringLiteral("15"))
                                  << QVariant(QStringLiteral("255"));
}

void TestTransmitterDevice::noReadingLeavesTheValue()
{
    QFETCH(QString, key);
    QFETCH(QVariant, before);
    QFETCH(QVariant, received);
    TestTransmitter device;
    device.Receive({{key, before}});
    // Read back from the device and not taken from the row, because the stored form can differ
    // from the received one: "15" is held as 3.
    const QVariant stored = device.Value(key);
    // Without this the test could pass for nothing: if the first payload were not stored, two
    // unset values would be compared and found equal.
    QVERIFY(!stored.isNull());
    device.Receive({{key, received}});
    QVERIFY(Utils::IsSameValue(device.Value(key), stored));
}

void TestTransmitterDevice::typelessValuesAreSkipped()
{
    TestTransmitter device;
    device.Receive({{"batteryBars", QStringLiteral("004")}, {"name", QStringLiteral("Vox1")}});
    // One number, one text and one boolean item, since they are converted in different ways and
    // each has to skip a value without a type.
    device.Receive({{"batteryBars", QVariant()}, {"name", QVariant()}, {"activeTransmitter", QVariant()}});
    QCOMPARE(device.Value("batteryBars"), QVariant(4u));
    QCOMPARE(device.Value("name"), QVariant(QStringLiteral("Vox1")));
    QCOMPARE(device.Value("activeTransmitter"), QVariant(false));
    // A missing value is not read as false. A real false for activeTransmitter would have set this
    // item to false.
    QVERIFY(device.Value("inMonitorRange").isNull());
}

void TestTransmitterDevice::frequencyIsTakenOnlyInRange()
{
    TestTransmitter device;
    PayloadRecorder recorder(&device);
    device.Receive({{"frequency", QStringLiteral("0560375")}});
    // No range item has been set yet, and unset counts as out of range, so the frequency is
    // dropped.
    QVERIFY(device.Value("frequency").isNull());

    // In one payload, the frequency is judged by the range items as they were before it.
    device.Receive({{"frequency", QStringLiteral("0560375")}, {"activeTransmitter", true}});
    // The same payload brings the transmitter into range, but that helps only the payloads after
    // it. A receiver therefore has to report the frequency again.
    QVERIFY(device.Value("frequency").isNull());
    QCOMPARE(device.Value("inMonitorRange"), QVariant(true));
    device.Receive({{"frequency", QStringLiteral("0560375")}});
    // The text is read as decimal despite its leading zero, and the zero is lost in the number.
    QCOMPARE(device.Value("frequency"), QVariant(560375u));
}

void TestTransmitterDevice::becomingActiveAsksForEverythingOnce()
{
    TestTransmitter device;
    PayloadRecorder recorder(&device);
    // Equal to the starting value, so nothing is asked. The monitor range is written nevertheless
    // and goes from unset to false.
    device.Receive({{"activeTransmitter", false}});
    QCOMPARE(device.Value("inMonitorRange"), QVariant(false));
    QCOMPARE(recorder.Payloads().size(), 0);

    device.Receive({{"activeTransmitter", true}});
    QCOMPARE(device.Value("activeTransmitter"), QVariant(true));
    QCOMPARE(device.Value("inMonitorRange"), QVariant(true));
    // The request follows from the change from false to true and is addressed to the receiver in
    // the device id.
    QCOMPARE(recorder.Payloads().size(), 1);
    const Payload_t request = recorder.Payloads().first();
    QCOMPARE(request.nType, 2);
    QCOMPARE(request.sSource, QStringLiteral("R2:1:3"));
    QCOMPARE(request.sTarget, QStringLiteral("R2"));
    QCOMPARE(request.destinations, QStringList{"R2"});

    // The same value again sets the monitor range again and asks nothing.
    device.GetAttributes()->SetValue("inMonitorRange", false);
    device.Receive({{"activeTransmitter", true}});
    QCOMPARE(device.Value("inMonitorRange"), QVariant(true));
    QCOMPARE(recorder.Payloads().size(), 1);

    // Losing the channel asks again.
    device.Receive({{"activeTransmitter", false}});
    QCOMPARE(device.Value("activeTransmitter"), QVariant(false));
    QCOMPARE(device.Value("inMonitorRange"), QVariant(false));
    // One request for each change, two in total. The repeated true in between added none.
    QCOMPARE(recorder.Payloads().size(), 2);
}

void TestTransmitterDevice::showLinkStatusSetsTheRanges()
{
    TestTransmitter device;
    // The slot counts as linked although it is inactive. Together with the status 3 this puts the
    // transmitter in control range and in monitor range.
    device.Receive({{"slotStatus", QStringLiteral("LINKED.INACTIVE")}, {"showlinkStatus", QStringLiteral("3")}});
    QCOMPARE(device.Value("showlinkStatus"), QVariant(3));
    QCOMPARE(device.Value("inControlRange"), QVariant(true));
    QCOMPARE(device.Value("inMonitorRange"), QVariant(true));

    // An empty status is no reading: out of control range, and the stored status stays.
    device.Receive({{"showlinkStatus", QString()}});
    // The two items part here: the range follows the missing reading at once, while the status
    // keeps the last valid value.
    QCOMPARE(device.Value("inControlRange"), QVariant(false));
    QCOMPARE(device.Value("showlinkStatus"), QVariant(3));

    // With both values in one payload, a valid show-link status wins over an inactive channel.
    device.Receive({{"activeTransmitter", false}, {"showlinkStatus", QStringLiteral("2")}});
    QCOMPARE(device.Value("inMonitorRange"), QVariant(true));
    QCOMPARE(device.Value("inControlRange"), QVariant(true));
}

void TestTransmitterDevice::showLinkStatusWithoutLinkedSlotLeavesTheRanges()
{
    TestTransmitter device;
    device.Receive({{"slotStatus", QStringLiteral("RECONNECTING")}, {"showlinkStatus", QStringLiteral("4")}});
    QCOMPARE(device.Value("showlinkStatus"), QVariant(4));
    // Unset and not false: without a linked slot the ranges are not written, though the status
    // itself is stored.
    QVERIFY(device.Value("inControlRange").isNull());
    QVERIFY(device.Value("inMonitorRange").isNull());
}

void TestTransmitterDevice::settingsBecomeOneSetRequest()
{
    TestTransmitter device;
    PayloadRecorder recorder(&device);
    // Five settings in one call have to leave as one request. Gain and pad are shifted back for
    // the receiver, so -12 becomes -12 + 12 = 0.
    device.Configure({View("audioMicGain", -12), View("inputPad", -12), View("powerMode", 1u),
                      View("paPowerSelected", 3u), View("name", QStringLiteral("Lead"))});
    QCOMPARE(recorder.Payloads().size(), 1);
    Payload_t request = recorder.Payloads().first();
    // Type 1 is the set request, as opposed to the get request with type 2 that the device sends
    // when it wants values.
    QCOMPARE(request.nType, 1);
    QCOMPARE(request.sTarget, QStringLiteral("R2"));
    QCOMPARE(request.map, (QMap<QString, QVariant>{{"audioMicGain", 0},
                                                   {"inputPad", 0},
                                                   {"powerMode", QStringLiteral("RF_ON")},
                                                   {"paPowerSelected", QStringLiteral("HIGH")},
                                                   {"name", QStringLiteral("Lead")}}));
    // The requests stay pending until the receiver reports them.
    QCOMPARE(device.Requested("powerMode"), QVariant(1u));

    // Values without a receiver form are sent as they are.
    TestTransmitter other(QStringLiteral("R2:2:1"));
    PayloadRecorder otherRecorder(&other);
    // A mic gain beyond what the receiver takes goes out as its limit, 20 dB as SLOT_OFFSET 32.
    other.Configure({View("powerMode", 2u), View("paPowerSelected", 7u), View("audioMicGain", 21)});
    QCOMPARE(otherRecorder.Payloads().first().map,
             (QMap<QString, QVariant>{{"powerMode", 2u}, {"paPowerSelected", 7u}, {"audioMicGain", 32}}));
    // A fresh device, because powerMode and paPowerSelected are still pending on the one before,
    // and a pending setting is left out of the next request.
    TestTransmitter third(QStringLiteral("R2:2:2"));
    PayloadRecorder thirdRecorder(&third);
    third.Configure({View("powerMode", 0u), View("paPowerSelected", 1u)});
    QCOMPARE(thirdRecorder.Payloads().first().map,
             (QMap<QString, QVariant>{{"powerMode", QStringLiteral("RF_MUTE")}, {"paPowerSelected", "LOW"}}));
}

void TestTransmitterDevice::settingsAlreadyPendingSendAnEmptyRequest()
{
    TestTransmitter device;
    // Gives the name a current value, so that the later setting to the same text has nothing to
    // change.
    device.Receive({{"name", QStringLiteral("Vox1")}});
    PayloadRecorder recorder(&device);
    device.Configure({View("powerMode", 1u)});
    // Pending already, and equal to the current value: a set request with an empty map.
    device.Configure({View("powerMode", 0u), View("name", QStringLiteral("Vox1"))});
    // The second call sends a payload even though neither setting is left to ask for, so a
    // receiver has to cope with a set request without items.
    QCOMPARE(recorder.Payloads().size(), 2);
    QCOMPARE(recorder.Payloads().at(1).nType, 1);
    QCOMPARE(recorder.Payloads().at(1).map, (QMap<QString, QVariant>()));
    // The later 0 does not replace the pending 1: a new value can be requested once the receiver
    // has answered the first.
    QCOMPARE(device.Requested("powerMode"), QVariant(1u));
}

void TestTransmitterDevice::nestedSettingsAndCommandsAreRefused()
{
    TestTransmitter device;
    PayloadRecorder recorder(&device);
    TestSupport::MessageCatcher catcher;
    // The nested item comes first on purpose of the check: refusing it must not stop the settings
    // behind it, so the name still goes out.
    device.Configure(
        {AttributeItem::ItemView_t({{"rssiList", "R2"}}, "rssi", -40), View("name", QStringLiteral("Bass"))});
    QCOMPARE(catcher.Count({QStringLiteral("Cannot update the value of Rezize Transmitter nested config attributes"),
                            QStringLiteral("R2:1:3")}),
             1);
    QCOMPARE(recorder.Payloads().size(), 1);
    QCOMPARE(recorder.Payloads().first().map, (QMap<QString, QVariant>{{"name", QStringLiteral("Bass")}}));

    // The device knows no commands. This one is logged, and the recorder still holds just the
    // earlier set request.
    device.Command({View("identifyMe", true)});
    QCOMPARE(catcher.Count({QStringLiteral("Unknown Rezize Transmitter command")}), 1);
    QCOMPARE(recorder.Payloads().size(), 1);
}

void TestTransmitterDevice::payloadsOfAnotherTypeAreIgnored()
{
    TestTransmitter device;
    TestSupport::MessageCatcher catcher;
    // A well-formed set request, addressed to the device and holding a name it would store from a
    // receiver update. The type alone makes the device refuse it.
    auto pPayload = Request(1, QStringLiteral("R2"), QStringLiteral("R2:1:3"),
                            Rezize::BuildAttributePayload({{"name", QStringLiteral("Vox9")}}));
    device.Deliver(pPayload);
    // A null payload gets a message of its own, separate from the one for a wrong type, and is not
    // dereferenced.
    device.Deliver(nullptr);
    QCOMPARE(catcher.Count(
                 {QStringLiteral("Cannot handle device payload type"), QStringLiteral("1"), QStringLiteral("R2:1:3")}),
             1);
    QCOMPARE(catcher.Count({QStringLiteral("Cannot handle empty device payload")}), 1);
    // Refused before its data is applied, so "Vox9" leaves no trace in the attributes.
    QVERIFY(device.Value("name").isNull());
}

// A core application without a GUI is enough, as the device is called directly.
QTEST_GUILESS_MAIN(TestTransmitterDevice)
#include "tst_transmitter_device.moc"
