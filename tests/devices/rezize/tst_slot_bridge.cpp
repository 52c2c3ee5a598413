/*
 * Checks how a Rezize receiver exchanges values with the transmitters in its slots. Text reports
 * fed to a TestReceiver change its attributes and leave as payloads addressed to ids such as
 * R2:1:3. In the other direction, a delivered payload is either a get request, answered with
 * payloads, or a set request, turned into SET commands. Most tests call Populate first and create
 * the PayloadRecorder afterwards, so that they record just the traffic they cause themselves. The
 * last test connects to a fake receiver over TCP to see the commands as sent.
 */
#include "RezizeTestSupport.h"

#include "devices/rezize/TransmitterDevice.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/MessageCatcher.h"

#include <QtTest>

using namespace Orvo;
using namespace RezizeTest;
using TxDevice = Rezize::TransmitterDevice;
using TestSupport::FakeAsciiReceiver;

namespace {

// An AD4D "R2" whose channel 1 holds transmitters in slots 3 (the one the channel hears) and 5, and
// whose channel 2 holds one in slot 1; loading is over.
void Populate(TestReceiver &receiver, bool fQuadversity = false, const QString &sModel = QStringLiteral("AD4D"))
{
    receiver.Build(sModel, fQuadversity);
    // Slot 3 becomes active because its device id equals the one channel 1 reports, Vox1. Its
    // battery reads 4 in the slot row and 3 in the channel row, which lets tests tell which of the
    // two answered. Slot 6 has the model UNKNOWN and so does not count as holding a transmitter.
    receiver.Feed(QStringLiteral("< REP 1 SLOT_TX_MODEL 3 AD2 >< REP 1 SLOT_TX_DEVICE_ID 3 {Vox1} >"
                                 "< REP 1 SLOT_STATUS 3 LINKED.ACTIVE >< REP 1 SLOT_BATT_BARS 3 004 >"
                                 "< REP 1 SLOT_TX_MODEL 5 AD1 >< REP 1 SLOT_TX_DEVICE_ID 5 {Vox2} >"
                                 "< REP 1 SLOT_STATUS 5 LINKED.INACTIVE >< REP 1 SLOT_TX_MODEL 6 UNKNOWN >"
                                 "< REP 1 TX_DEVICE_ID {Vox1} >< REP 1 FREQUENCY 0560375 >< REP 1 TX_BATT_BARS 003 >"
                                 "< REP 2 SLOT_TX_MODEL 1 AD2 >< REP 2 SLOT_TX_DEVICE_ID 1 {Bass} >"
                                 "< REP 2 SLOT_STATUS 1 LINKED.ACTIVE >< REP 2 TX_DEVICE_ID {Bass} >"
                                 "< REP 3 SLOT_TX_MODEL 2 AD2 >"));
    // Relaying is held back until this flag is set, so it comes after the reports above.
    receiver.SetLoaded(true);
}

QByteArray Items(const QList<QString> &items)
{
    // An empty list is a request for everything, not for nothing.
    return Rezize::BuildItemRequestPayload(items);
}

} // namespace

class TestSlotBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildId_data();
    void buildId();
    void parseId_data();
    void parseId();
    void transmitterSlotsAreThoseWithAKnownModel();
    void activeSlotKeepsItsPlaceAmongEqualIds();
    void channelWithoutTransmitterMakesEverySlotInactive();
    void nothingIsRelayedWhileLoading();
    void channelReportReachesTheActiveTransmitterTwice();
    void frequencyReachesOnlyActivelyLinkedSlots();
    void receiverNameReachesEveryTransmitter();
    void transmissionModeIsNotRelayed();
    void slotReportsReachTheirTransmitter();
    void inactiveChannelOfAQuadversityReceiverIsNotRelayed();
    void modelsAreAnnouncedForEveryTransmitterSlot();
    void emptyGetRequestOfAnInactiveSlot();
    void emptyGetRequestOfTheActiveSlot();
    void getRequestForItems();
    void requestsFromElsewhereAreRefused_data();
    void requestsFromElsewhereAreRefused();
    void requestOfAnUnknownTypeIsRefused();
    void receiverIdWithAColonRefusesItsOwnTransmitters();
    void setRequestsBecomeSetCommands();
};

void TestSlotBridge::buildId_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("id");
    QTest::newRow("slot 3 of channel 1") << "R2"
                                         << "1"
                                         << "3"
                                         << "R2:1:3";
    // One empty part empties the whole id. A result like "R2::3" would be an id that ParseId
    // rejects.
    QTest::newRow("empty channel") << "R2"
                                   << ""
                                   << "3"
                                   << "";
    QTest::newRow("empty receiver") << ""
                                    << "1"
                                    << "3"
                                    << "";
    QTest::newRow("empty slot") << "R2"
                                << "1"
                                << ""
                                << "";
}

void TestSlotBridge::buildId()
{
    QFETCH(QString, receiver);
    QFETCH(QString, channel);
    QFETCH(QString, slot);
    QFETCH(QString, id);
    QCOMPARE(TxDevice::BuildId(receiver, channel, slot), id);
}

void TestSlotBridge::parseId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("fParsed");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("three parts") << "R2:1:3" << true << QStringList{"R2", "1", "3"};
    // Parts after the third are dropped without failing, which matters for receiver ids that
    // contain a colon themselves.
    QTest::newRow("four parts") << "R2:1:3:x" << true << QStringList{"R2", "1", "3"};
    QTest::newRow("two parts") << "R2:1" << false << QStringList();
    QTest::newRow("empty middle part") << "R2::3" << false << QStringList();
    QTest::newRow("empty last part") << "R2:1:" << false << QStringList();
    QTest::newRow("empty") << "" << false << QStringList();
}

void TestSlotBridge::parseId()
{
    QFETCH(QString, id);
    QFETCH(bool, fParsed);
    QFETCH(QStringList, parts);
    // The outputs start with marker values so that a failed parse that had already written one of
    // them would show.
    QString sReceiver = QStringLiteral("r");
    QString sChannel = QStringLiteral("c");
    QString sSlot = QStringLiteral("s");
    QCOMPARE(TxDevice::ParseId(id, sReceiver, sChannel, sSlot), fParsed);
    const QStringList untouched{"r", "c", "s"};
    QCOMPARE((QStringList{sReceiver, sChannel, sSlot}), fParsed ? parts : untouched);
}

void TestSlotBridge::transmitterSlotsAreThoseWithAKnownModel()
{
    TestReceiver receiver;
    Populate(receiver);
    // The model decides, not the link status: slot 5 is LINKED.INACTIVE and still listed, while
    // slot 6 is left out.
    QCOMPARE(receiver.GetAllTransmitterSlots(QStringLiteral("1")), (QStringList{"3", "5"}));
    QCOMPARE(receiver.GetAllTransmitterSlots(QStringLiteral("2")), QStringList{"1"});
    QCOMPARE(receiver.GetActiveTransmitterSlot(QStringLiteral("1")), QStringLiteral("3"));
    QCOMPARE(receiver.GetTxId(QStringLiteral("1"), QStringLiteral("3")), QStringLiteral("R2:1:3"));
}

void TestSlotBridge::activeSlotKeepsItsPlaceAmongEqualIds()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    receiver.Feed(QStringLiteral("< REP 1 SLOT_TX_DEVICE_ID 2 {Vox} >< REP 1 SLOT_TX_DEVICE_ID 5 {Vox} >"));
    receiver.Feed(QStringLiteral("< REP 1 TX_DEVICE_ID {Vox} >"));
    // Slots 2 and 5 both hold Vox; with no active slot chosen before, the lower one is taken.
    QCOMPARE(receiver.GetActiveTransmitterSlot(QStringLiteral("1")), QStringLiteral("2"));
    // Slot 5 is made active by hand. As its id still matches the channel's, the update keeps it
    // instead of going back to slot 2, the first match.
    receiver.GetAttributes()->SetValue(ChannelPath("1"), QStringLiteral("activeSlot"), QStringLiteral("5"));
    QVERIFY(receiver.UpdateActiveTransmitterSlot(QStringLiteral("1")));
    QCOMPARE(receiver.GetActiveTransmitterSlot(QStringLiteral("1")), QStringLiteral("5"));
    // A transmitter that no slot holds: no active slot.
    receiver.Feed(QStringLiteral("< REP 1 TX_DEVICE_ID {Other} >"));
    QCOMPARE(receiver.GetActiveTransmitterSlot(QStringLiteral("1")), QString());
}

void TestSlotBridge::channelWithoutTransmitterMakesEverySlotInactive()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    // Empty braces mean that the channel hears no transmitter, so no slot id can match.
    receiver.Feed(QStringLiteral("< REP 1 TX_DEVICE_ID {} >"));
    QCOMPARE(receiver.GetActiveTransmitterSlot(QStringLiteral("1")), QString());
    // Two in total, one for each transmitter of channel 1; the one on channel 2 is not told. Slot
    // 5 gets its false although it was not active before.
    QCOMPARE(recorder.Payloads().size(), 2);
    for (const QString &sId : {QStringLiteral("R2:1:3"), QStringLiteral("R2:1:5")}) {
        const QList<Payload_t> payloads = recorder.For(sId);
        QCOMPARE(payloads.size(), 1);
        QCOMPARE(payloads.first().map, (QMap<QString, QVariant>{{"activeTransmitter", false}}));
        QCOMPARE(payloads.first().nType, 0);
        QCOMPARE(payloads.first().sSource, QStringLiteral("R2"));
        QCOMPARE(payloads.first().destinations, QStringList{sId});
    }
}

void TestSlotBridge::nothingIsRelayedWhileLoading()
{
    TestReceiver receiver;
    Populate(receiver);
    // Returns to the loading state after Populate, so the attributes are filled and the flag alone
    // stops the relay. One report belongs to a channel, the other to the receiver.
    receiver.SetLoaded(false);
    PayloadRecorder recorder(&receiver);
    receiver.Feed(QStringLiteral("< REP 1 TX_BATT_BARS 002 >< REP DEVICE_ID {X} >"));
    QVERIFY(recorder.Payloads().isEmpty());
}

void TestSlotBridge::channelReportReachesTheActiveTransmitterTwice()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    receiver.Feed(QStringLiteral("< REP 1 TX_BATT_BARS 002 >"));
    const QList<Payload_t> payloads = recorder.For(QStringLiteral("R2:1:3"));
    // The total equals the count for R2:1:3, which proves that slot 5 and channel 2 received
    // nothing. The value is passed on as the report's text, "002", with its leading zeros.
    QCOMPARE(recorder.Payloads().size(), 2);
    QCOMPARE(payloads.size(), 2);
    for (const Payload_t &payload : payloads)
        QCOMPARE(payload.map, (QMap<QString, QVariant>{{"batteryBars", QStringLiteral("002")}}));
}

void TestSlotBridge::frequencyReachesOnlyActivelyLinkedSlots()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    receiver.Feed(QStringLiteral("< REP 1 FREQUENCY 0570000 >"));
    // Slot 3 is LINKED.ACTIVE and slot 5 LINKED.INACTIVE, so one payload leaves where channel 1
    // has two transmitters. Unlike the battery report, it is sent once.
    QCOMPARE(recorder.Payloads().size(), 1);
    QCOMPARE(recorder.Payloads().first().sTarget, QStringLiteral("R2:1:3"));
    QCOMPARE(recorder.Payloads().first().map, (QMap<QString, QVariant>{{"frequency", QStringLiteral("0570000")}}));
}

void TestSlotBridge::receiverNameReachesEveryTransmitter()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    // A report without a channel number concerns the receiver itself. Its DEVICE_ID reaches the
    // transmitters under another key, because "name" is already the transmitter's own name.
    receiver.Feed(QStringLiteral("< REP DEVICE_ID {FOH} >"));
    QStringList targets;
    for (const Payload_t &payload : recorder.Payloads()) {
        targets.append(payload.sTarget);
        QCOMPARE(payload.map, (QMap<QString, QVariant>{{"rezizeGatewayName", QStringLiteral("FOH")}}));
    }
    // The order is by channel, then by slot, and inactive slot 5 is included. The transmitter that
    // Populate reports for channel 3 is not expected with this model; it appears in the AD4Q test
    // of the models.
    QCOMPARE(targets, (QStringList{"R2:1:3", "R2:1:5", "R2:2:1"}));
}

void TestSlotBridge::transmissionModeIsNotRelayed()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    receiver.Feed(QStringLiteral("< REP TRANSMISSION_MODE HIGH_DENSITY >"));
    QVERIFY(recorder.Payloads().isEmpty());
    // The report is still stored on the receiver, so the missing payload does not come from a
    // report that was ignored.
    QCOMPARE(receiver.GetValue(QStringLiteral("transmissionMode")).toString(), QStringLiteral("HIGH_DENSITY"));
}

void TestSlotBridge::slotReportsReachTheirTransmitter()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    // Slot reports are addressed by the slot number they carry, so they reach slot 5 although the
    // channel does not hear it.
    receiver.Feed(QStringLiteral("< REP 1 SLOT_BATT_BARS 5 001 >< REP 1 SLOT_RF_OUTPUT 5 RF_MUTE >"));
    QCOMPARE(recorder.Payloads().size(), 2);
    // The slot row's battery bars also has a channel row, so it goes into both collections.
    QCOMPARE(recorder.Payloads().at(0).map, (QMap<QString, QVariant>{{"batteryBars", QStringLiteral("001")}}));
    // The payloads do not match the reports one to one. SLOT_RF_OUTPUT adds powerMode to the slot
    // collection alone, while the battery appears in both maps.
    QCOMPARE(recorder.Payloads().at(1).map, (QMap<QString, QVariant>{{"batteryBars", QStringLiteral("001")},
                                                                     {"powerMode", QStringLiteral("RF_MUTE")}}));
    for (const Payload_t &payload : recorder.Payloads())
        QCOMPARE(payload.sTarget, QStringLiteral("R2:1:5"));
}

void TestSlotBridge::inactiveChannelOfAQuadversityReceiverIsNotRelayed()
{
    TestReceiver receiver;
    // With quadversity on, channel 2 is inactive although Populate has given it a transmitter with
    // a known model.
    Populate(receiver, true, QStringLiteral("AD4Q"));
    PayloadRecorder recorder(&receiver);
    TestSupport::MessageCatcher catcher;
    receiver.Feed(QStringLiteral("< REP 2 TX_BATT_BARS 002 >"));
    QVERIFY(recorder.Payloads().isEmpty());
    QCOMPARE(catcher.Count({QStringLiteral("Invalid Transmitter ItemView")}), 1);
    // The id is well formed and names an occupied slot, yet it is refused like a foreign sender
    // because its channel is inactive.
    receiver.Deliver(Request(2, QStringLiteral("R2:2:1"), QStringLiteral("R2"), Items({})));
    QVERIFY(recorder.Payloads().isEmpty());
    QVERIFY(catcher.Has(QStringLiteral("Cannot handle device payload sender Id")));
}

void TestSlotBridge::modelsAreAnnouncedForEveryTransmitterSlot()
{
    TestReceiver receiver;
    Populate(receiver, true, QStringLiteral("AD4Q"));
    PayloadRecorder recorder(&receiver);
    // Sends one payload per transmitter slot, holding nothing but the model, whether the slot is
    // active or not.
    receiver.LoadTxsModels();
    // Channels 1 and 3 are active in quadversity mode; channel 2's transmitter is not announced.
    QCOMPARE(recorder.Payloads().size(), 3);
    QCOMPARE(recorder.Payloads().at(0).sTarget, QStringLiteral("R2:1:3"));
    QCOMPARE(recorder.Payloads().at(0).map, (QMap<QString, QVariant>{{"txModel", QStringLiteral("AD2")}}));
    QCOMPARE(recorder.Payloads().at(1).sTarget, QStringLiteral("R2:1:5"));
    QCOMPARE(recorder.Payloads().at(1).map, (QMap<QString, QVariant>{{"txModel", QStringLiteral("AD1")}}));
    QCOMPARE(recorder.Payloads().at(2).sTarget, QStringLiteral("R2:3:2"));

    // Without any slot reports there is no known model, hence nobody to announce.
    TestReceiver lonely(QStringLiteral("R7"));
    lonely.Build(QStringLiteral("AD4D"));
    PayloadRecorder none(&lonely);
    lonely.LoadTxsModels();
    QVERIFY(none.Payloads().isEmpty());
}

void TestSlotBridge::emptyGetRequestOfAnInactiveSlot()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    // One request yields two payloads in a fixed order, first from the slot's rows and then from
    // the channel's.
    receiver.Deliver(Request(2, QStringLiteral("R2:1:5"), QStringLiteral("R2"), Items({})));
    const QList<Payload_t> payloads = recorder.Payloads();
    QCOMPARE(payloads.size(), 2);
    // The slot answer first: every slot row with a transmitter key.
    const QMap<QString, QVariant> slotAnswer = payloads.at(0).map;
    // Populate reports three values for slot 5, so rows without a report are part of the answer
    // too. The number has to change along with the set of slot rows that have a transmitter key.
    QCOMPARE(slotAnswer.size(), 16);
    QCOMPARE(slotAnswer.value("name").toString(), QStringLiteral("Vox2"));
    QCOMPARE(slotAnswer.value("slotStatus").toString(), QStringLiteral("LINKED.INACTIVE"));
    // Then the channel answer: the channel keeps everything to itself but its frequency.
    const QMap<QString, QVariant> channelAnswer = payloads.at(1).map;
    QCOMPARE(channelAnswer.value("activeTransmitter"), QVariant(false));
    // The report's text 0560375 read as a decimal number; the leading zero does not make it octal.
    QCOMPARE(channelAnswer.value("frequency").toUInt(), 560375u);
    QVERIFY(channelAnswer.contains("rezizeGatewayName"));
    QVERIFY(channelAnswer.contains("txTransmissionMode"));
    // The channel's other values describe Vox1 in slot 3, not the asking transmitter. They are
    // sent as invalid values under their keys instead of being left out, which relies on the
    // payload format keeping invalid entries.
    for (auto it = channelAnswer.cbegin(); it != channelAnswer.cend(); ++it) {
        if (it.key() == "frequency" || it.key() == "activeTransmitter" || it.key() == "rezizeGatewayName"
            || it.key() == "txTransmissionMode")
            continue;
        QVERIFY2(!it.value().isValid(), qPrintable(it.key()));
    }
    QVERIFY(channelAnswer.contains("batteryBars"));
    for (const Payload_t &payload : payloads) {
        QCOMPARE(payload.sTarget, QStringLiteral("R2:1:5"));
        // Answers have type 0, the same as unasked updates, so the type does not tell a
        // transmitter whether it had asked.
        QCOMPARE(payload.nType, 0);
    }
}

void TestSlotBridge::emptyGetRequestOfTheActiveSlot()
{
    TestReceiver receiver;
    Populate(receiver);
    // Fed before the recorder exists, so the payloads that relay this name do not add to the count
    // below.
    receiver.Feed(QStringLiteral("< REP DEVICE_ID {FOH} >"));
    PayloadRecorder recorder(&receiver);
    receiver.Deliver(Request(2, QStringLiteral("R2:1:3"), QStringLiteral("R2"), Items({})));
    QCOMPARE(recorder.Payloads().size(), 2);
    const QMap<QString, QVariant> channelAnswer = recorder.Payloads().at(1).map;
    QCOMPARE(channelAnswer.value("activeTransmitter"), QVariant(true));
    // 3 is the channel's TX_BATT_BARS; the slot's own row would have given 4.
    QCOMPARE(channelAnswer.value("batteryBars").toUInt(), 3u);
    QCOMPARE(channelAnswer.value("name").toString(), QStringLiteral("Vox1"));
    QCOMPARE(channelAnswer.value("rezizeGatewayName").toString(), QStringLiteral("FOH"));
}

void TestSlotBridge::getRequestForItems()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    // From the inactive slot: the slot's battery, the channel's frequency (no slot row), no channel battery.
    receiver.Deliver(Request(2, QStringLiteral("R2:1:5"), QStringLiteral("R2"), Items({"batteryBars", "frequency"})));
    QCOMPARE(recorder.Payloads().size(), 2);
    QCOMPARE(recorder.Payloads().at(0).map.keys(), QStringList{"batteryBars"});
    // With items named, a channel value that an inactive slot may not have is left out of the map.
    // The empty request above sends such a key with an invalid value instead.
    QCOMPARE(recorder.Payloads().at(1).map.keys(), QStringList{"frequency"});
    // Clearing lets the indexes below start at 0 again.
    recorder.Clear();
    // From the active slot the channel answers for both.
    receiver.Deliver(Request(2, QStringLiteral("R2:1:3"), QStringLiteral("R2"), Items({"batteryBars", "frequency"})));
    QCOMPARE(recorder.Payloads().size(), 2);
    // The same key comes back with two values: 4 from slot row SLOT_BATT_BARS, then 3 from channel
    // row TX_BATT_BARS.
    QCOMPARE(recorder.Payloads().at(0).map.value("batteryBars").toUInt(), 4u);
    QCOMPARE(recorder.Payloads().at(1).map.value("batteryBars").toUInt(), 3u);
    recorder.Clear();
    // Keys that no row carries give nothing.
    receiver.Deliver(Request(2, QStringLiteral("R2:1:3"), QStringLiteral("R2"), Items({"noSuchKey"})));
    // No payload at all, rather than one with an empty map.
    QVERIFY(recorder.Payloads().isEmpty());
}

void TestSlotBridge::requestsFromElsewhereAreRefused_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("another receiver") << "R3:1:3";
    // "R" is a prefix of "R2", so the receiver part has to be compared whole.
    QTest::newRow("receiver whose id begins alike") << "R:1:3";
    QTest::newRow("no such channel") << "R2:5:3";
    QTest::newRow("no such slot") << "R2:1:9";
    // Has no channel or slot part, so it already fails in parsing, whereas the rows above parse
    // and fail on what they name.
    QTest::newRow("not a transmitter id") << "R2";
    QTest::newRow("empty") << "";
}

void TestSlotBridge::requestsFromElsewhereAreRefused()
{
    QFETCH(QString, source);
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    TestSupport::MessageCatcher catcher;
    receiver.Deliver(Request(2, source, QStringLiteral("R2"), Items({})));
    QVERIFY(recorder.Payloads().isEmpty());
    // The refusal is logged exactly once and nothing is sent back, so the sender gets no answer to
    // its request.
    QCOMPARE(catcher.Count({QStringLiteral("Cannot handle device payload sender Id"), QStringLiteral("R2")}), 1);
}

void TestSlotBridge::requestOfAnUnknownTypeIsRefused()
{
    TestReceiver receiver;
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    TestSupport::MessageCatcher catcher;
    // The sender is a valid one, which leaves the type as the reason for refusal: 0 is the update
    // that a receiver sends, not a request.
    receiver.Deliver(Request(0, QStringLiteral("R2:1:3"), QStringLiteral("R2"), Items({})));
    // A null payload is reported and dropped before its type or sender is read.
    receiver.Deliver(nullptr);
    QVERIFY(recorder.Payloads().isEmpty());
    QVERIFY(catcher.Has(QStringLiteral("Cannot handle device payload type - 0 - R2")));
    QVERIFY(catcher.Has(QStringLiteral("Cannot handle empty device payload")));
}

void TestSlotBridge::receiverIdWithAColonRefusesItsOwnTransmitters()
{
    TestReceiver receiver(QStringLiteral("R:2"));
    Populate(receiver);
    PayloadRecorder recorder(&receiver);
    TestSupport::MessageCatcher catcher;
    // The id R:2:1:3 splits into receiver "R", channel "2" and slot "1", and the fourth part is
    // dropped. "R" is not "R:2", so the receiver refuses an id that it built itself.
    const QString sTransmitter = receiver.GetTxId(QStringLiteral("1"), QStringLiteral("3"));
    QCOMPARE(sTransmitter, QStringLiteral("R:2:1:3"));
    receiver.Deliver(Request(2, sTransmitter, QStringLiteral("R:2"), Items({})));
    QVERIFY(recorder.Payloads().isEmpty());
    QVERIFY(catcher.Has(QStringLiteral("Cannot handle device payload sender Id")));
}

void TestSlotBridge::setRequestsBecomeSetCommands()
{
    FakeAsciiReceiver fake(TestSupport::FakeProfiles::Ad4d());
    QVERIFY(fake.Listen());
    auto pConnector = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("R2"));
    pConnector->SetValues({{QStringLiteral("ip"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), fake.Port()}});
    TestReceiver receiver(pConnector);
    // The connection comes first because the SET commands travel through it. The first check below
    // expects a single command, so neither connecting nor Populate may have sent one.
    QVERIFY(receiver.Connect());
    Populate(receiver);

    // Type 1 marks a set request, whose settings are an attribute map and not an item list.
    const auto set = [&](const QString &sSource, const QMap<QString, QVariant> &map) {
        receiver.Deliver(Request(1, sSource, QStringLiteral("R2"), Rezize::BuildAttributePayload(map)));
    };
    set(QStringLiteral("R2:1:3"), {{"powerMode", QStringLiteral("RF_ON")}});
    // The command crosses a real socket and arrives later, hence the wait. The list is not cleared
    // between steps, so the expected size grows from 1 to 2 to 4.
    QVERIFY(ConnectorTest::WaitFor([&]() { return fake.Commands().size() == 1; }));
    // Channel and slot come from the sender's id: R2:1:3 gives "SET 1" and slot 3.
    QCOMPARE(fake.Commands().last(), QStringLiteral("< SET 1 SLOT_RF_OUTPUT 3 RF_ON >"));

    // A transmitter sets its channel's frequency whether its slot is active or not.
    set(QStringLiteral("R2:1:5"), {{"frequency", 570125u}});
    QVERIFY(ConnectorTest::WaitFor([&]() { return fake.Commands().size() == 2; }));
    // Frequency has no slot row, so the command names the channel alone. The number is sent as it
    // is, without the zero that pads it in reports.
    QCOMPARE(fake.Commands().last(), QStringLiteral("< SET 1 FREQUENCY 570125 >"));

    // Keys in ascending order; a text value goes in braces; "activeTransmitter" has no row.
    set(QStringLiteral("R2:1:5"), {{"name", QStringLiteral("Gtr")}, {"activeTransmitter", true}, {"inputPad", -12}});
    // Three keys add two commands, from 2 to 4, as one key has no row to write to.
    QVERIFY(ConnectorTest::WaitFor([&]() { return fake.Commands().size() == 4; }));
    QCOMPARE(fake.Commands().mid(2),
             (QStringList{"< SET 1 SLOT_INPUT_PAD 5 -12 >", "< SET 1 SLOT_TX_DEVICE_ID 5 {Gtr} >"}));
    // The value sent is also kept on the slot as the requested one, without the braces that the
    // command puts around it.
    QCOMPARE(receiver.GetAttributes()->GetRequestedValue(SlotPath("1", "5"), QStringLiteral("slotTxDeviceId")),
             QVariant(QStringLiteral("Gtr")));

    set(QStringLiteral("R2:1:3"), {{"activeTransmitter", false}});
    // A command that must not come cannot be waited for, so events run for 100 ms and the count
    // has to stay at 4.
    ConnectorTest::Spin(100);
    QCOMPARE(fake.Commands().size(), 4);
}

QTEST_GUILESS_MAIN(TestSlotBridge)
#include "tst_slot_bridge.moc"
