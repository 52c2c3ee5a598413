/*
 * Checks how a receiver device turns text reports into id lists, an attribute tree and protocol
 * lookups. Most cases create a fresh TestReceiver, push reports in through Feed or set up the tree
 * through Build, then read the result back through getters or the tree. The table cases instead
 * walk the static item maps, which tie a protocol item name to an attribute key, an optional
 * transmitter key and load flags. No receiver is shared between cases, so they do not depend on
 * each other's order. Within a case the order matters: the model has to be known before elements
 * are created from it.
 */
#include "RezizeTestSupport.h"

#include "devices/UdpConnector.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace Orvo;
using namespace RezizeTest;
using Rezize::FindAttributeKey;
using Rezize::FindProtocolItem;
using RxDevice = Rezize::ReceiverDevice;

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test itself:
// it fills the rows, and the slot of the same name then runs once per row, so column names and
// types have to agree with the QFETCH calls.
class TestReceiverSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idListsFollowModelAndQuadversity_data();
    void idListsFollowModelAndQuadversity();
    void modelAndQuadversityAreReadFromReports_data();
    void modelAndQuadversityAreReadFromReports();
    void treeOfAQuadversityReceiverHoldsEveryChannel();
    void channelElementCarriesTheRezizeItemsAndLimits();
    void validationCutsNamesAndClampsGains();
    void tablesHoldTheirRows();
    void tablesLoadAllButFlashAndSkipSecondFrequency();
    void transmitterKeysAreUniqueWithinATable();
    void reverseLookups_data();
    void reverseLookups();
    void nonProtocolItemsHaveNoRow();
    void constructionAndConnectorFaults();
    void waitForInitWaitsForAChange();
};

// The expected lists separate what the model has from what is in use. The two differ for AD4Q,
// where quadversity trades channels for antennas.
void TestReceiverSchema::idListsFollowModelAndQuadversity_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("fQuadversity");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<QStringList>("antennas");
    QTest::addColumn<QStringList>("activeAntennas");
    const QStringList two{"1", "2"};
    const QStringList four{"1", "2", "3", "4"};
    QTest::newRow("AD4D") << "AD4D" << false << two << two << two << two;
    // Quadversity has no effect on this model: the lists equal those of the row before.
    QTest::newRow("AD4D, quadversity on") << "AD4D" << true << two << two << two << two;
    QTest::newRow("AD4Q") << "AD4Q" << false << four << four << four << two;
    // With quadversity on, active channels shrink from four to 1 and 3, while active antennas grow
    // from two to four. The full lists stay as they were.
    QTest::newRow("AD4Q, quadversity on") << "AD4Q" << true << four << QStringList{"1", "3"} << four << four;
    // An unrecognised model has no channels and an empty full antenna list, yet antennas 1 and 2
    // still count as active. So the active antennas are not in every case a subset of the full
    // list.
    QTest::newRow("other model") << "ULXD4Q" << true << QStringList() << QStringList() << QStringList() << two;
}

void TestReceiverSchema::idListsFollowModelAndQuadversity()
{
    QFETCH(QString, model);
    QFETCH(bool, fQuadversity);
    QFETCH(QStringList, channels);
    QFETCH(QStringList, active);
    QFETCH(QStringList, antennas);
    QFETCH(QStringList, activeAntennas);
    TestReceiver receiver;
    // Both reports arrive in one Feed call, so this also covers splitting a buffer that holds two
    // messages. The two-argument arg() fills %1 and %2 in a single pass.
    receiver.Feed(QStringLiteral("< REP MODEL {%1} >< REP QUADVERSITY_MODE %2 >")
                      .arg(model, fQuadversity ? QStringLiteral("ON") : QStringLiteral("OFF")));
    QCOMPARE(receiver.GetAllChannels(), channels);
    QCOMPARE(receiver.GetActiveChannels(), active);
    QCOMPARE(receiver.GetAllAntennas(), antennas);
    QCOMPARE(receiver.GetActiveAntennas(), activeAntennas);
    // Slots depend on neither model nor quadversity: even the unrecognised model reports eight.
    const QStringList slotIds{"1", "2", "3", "4", "5", "6", "7", "8"};
    QCOMPARE(receiver.GetAllSlots(), slotIds);
    QCOMPARE(receiver.GetActiveSlots(), slotIds);
    QCOMPARE(receiver.IsValidAntenna(QString()), false);
    // Validity follows the active list, not the full one. On AD4Q without quadversity, antenna 3
    // exists but is refused; with quadversity on it is accepted.
    QCOMPARE(receiver.IsValidAntenna(QStringLiteral("3")), activeAntennas.contains("3"));
    // The same rule for channels: AD4Q with quadversity lists channel 2 but refuses it, because
    // just 1 and 3 are active.
    QCOMPARE(receiver.IsValidChannel(QStringLiteral("2")), active.contains("2"));
    QCOMPARE(receiver.IsValidSlot(QStringLiteral("8")), true);
    QCOMPARE(receiver.IsValidSlot(QStringLiteral("9")), false);
}

// nModel is the number the receiver derives from the model text: 1 for AD4D, 2 for AD4Q and 0 for
// a model it does not recognise.
void TestReceiverSchema::modelAndQuadversityAreReadFromReports_data()
{
    QTest::addColumn<QString>("reports");
    QTest::addColumn<int>("nModel");
    QTest::addColumn<bool>("fQuadversity");
    QTest::addColumn<QString>("storedModel");
    QTest::newRow("AD4Q in braces") << "< REP MODEL {AD4Q} >" << 2 << false << "AD4Q";
    // Recognition ignores case and tolerates extra text, so "ad4d-x" yields 1. The stored
    // attribute keeps the reported spelling and loses just the braces.
    QTest::newRow("ad4d in lower case") << "< REP MODEL {ad4d-x} >" << 1 << false << "ad4d-x";
    QTest::newRow("ad4q in lower case") << "< REP MODEL ad4q >" << 2 << false << "ad4q";
    QTest::newRow("another model") << "< REP MODEL {SLXD4} >" << 0 << false << "SLXD4";
    QTest::newRow("quadversity on") << "< REP MODEL {AD4Q} >< REP QUADVERSITY_MODE ON >" << 2 << true << "AD4Q";
    // Unlike the model, the mode value is case-sensitive: "on" does not switch quadversity on.
    QTest::newRow("quadversity in lower case")
        << "< REP MODEL {AD4Q} >< REP QUADVERSITY_MODE on >" << 2 << false << "AD4Q";
}

void TestReceiverSchema::modelAndQuadversityAreReadFromReports()
{
    QFETCH(QString, reports);
    QFETCH(int, nModel);
    QFETCH(bool, fQuadversity);
    QFETCH(QString, storedModel);
    TestReceiver receiver;
    receiver.Feed(reports);
    QCOMPARE(receiver.Model(), nModel);
    QCOMPARE(receiver.Quadversity(), fQuadversity);
    QCOMPARE(receiver.GetValue(QStringLiteral("deviceModel")).toString(), storedModel);
}

void TestReceiverSchema::treeOfAQuadversityReceiverHoldsEveryChannel()
{
    TestReceiver receiver;
    // Quadversity leaves just channels 1 and 3 active here, but the tree is built from the full
    // lists, so channels 2 and 4 get elements with antennas and slots too.
    receiver.Build(QStringLiteral("AD4Q"), true);
    const QSharedPointer<DeviceAttributes> pTree = receiver.GetAttributes();
    QCOMPARE(pTree->GetIdsList(QStringLiteral("channels")), (QStringList{"1", "2", "3", "4"}));
    for (const char *sChannel : {"1", "2", "3", "4"}) {
        QCOMPARE(pTree->GetIdsList(ChannelPath(sChannel), QStringLiteral("antennas")),
                 (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(pTree->GetIdsList(ChannelPath(sChannel), QStringLiteral("slots")).size(), 8);
    }
    // A later model report creates or removes no element.
    receiver.Feed(QStringLiteral("< REP MODEL {AD4D} >"));
    // AD4D alone would list two channels; the four elements built for AD4Q remain.
    QCOMPARE(pTree->GetIdsList(QStringLiteral("channels")).size(), 4);
}

void TestReceiverSchema::channelElementCarriesTheRezizeItemsAndLimits()
{
    TestReceiver receiver(QStringLiteral("cid-7"));
    // The reports come before the channel is created because its antenna elements follow the model
    // known at that moment. AD4D gives the two antennas checked below.
    receiver.Feed(QStringLiteral("< REP DEVICE_ID {Stage-L} >< REP MODEL {AD4D} >"));
    receiver.CreateChannelAttributes(QStringLiteral("1"));
    const QSharedPointer<DeviceAttributes> pTree = receiver.GetAttributes();
    const Path channel = ChannelPath("1");
    QCOMPARE(pTree->GetValueType(channel, QStringLiteral("activeSlot")), AttributeItem::String);
    QVERIFY(pTree->IsStatus(channel, QStringLiteral("activeSlot")));
    // Limits are stored as sub-items beside the value, so a reader of the tree can query them. The
    // validation case below shows the same limits being applied.
    QCOMPARE(pTree->GetSubItemValue(channel, QStringLiteral("channelName"), QStringLiteral("lengthMax")).toUInt(), 8u);
    QCOMPARE(pTree->GetSubItemValue(channel, QStringLiteral("audioGain"), QStringLiteral("valueMin")).toInt(), -18);
    QCOMPARE(pTree->GetSubItemValue(channel, QStringLiteral("audioGain"), QStringLiteral("valueMax")).toInt(), 42);
    QCOMPARE(pTree->GetSubItemValue(channel, QStringLiteral("audioGain"), QStringLiteral("valueStep")).toInt(), 1);
    // The receiver's DEVICE_ID holds 31 characters (the Kv70's 8).
    QCOMPARE(pTree->GetSubItemValue(QStringLiteral("deviceId"), QStringLiteral("lengthMax")).toUInt(), 31u);
    // The channel element repeats the identity of its receiver: the reported name, the id passed
    // to the constructor and the family.
    QCOMPARE(pTree->GetValue(channel, QStringLiteral("deviceId")).toString(), QStringLiteral("Stage-L"));
    QCOMPARE(pTree->GetValue(channel, QStringLiteral("deviceUuid")).toString(), QStringLiteral("cid-7"));
    QCOMPARE(pTree->GetValue(channel, QStringLiteral("family")).toString(), QStringLiteral("rezizeReceiver"));
    QCOMPARE(pTree->GetIdsList(channel, QStringLiteral("antennas")), (QStringList{"1", "2"}));
    // Slot 8 and antenna 2 are the last of their lists, so a loop that stops one short would show
    // up here.
    QVERIFY(pTree->Contains(SlotPath("1", "8"), QStringLiteral("slotTxModel")));
    QVERIFY(pTree->Contains(AntennaPath("1", "2"), QStringLiteral("rssiLedBitmapF2")));
    QCOMPARE(receiver.GetValue(QStringLiteral("family")).toString(), QStringLiteral("rezizeReceiver"));
    QCOMPARE(receiver.GetId(), QStringLiteral("cid-7"));
}

void TestReceiverSchema::validationCutsNamesAndClampsGains()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    const QSharedPointer<DeviceAttributes> pTree = receiver.GetAttributes();
    const Path channel = ChannelPath("1");
    // SetValue returns the value after validation. "Lead vocal" has ten characters and the limit
    // is eight, so the text is cut to "Lead voc" rather than rejected.
    QCOMPARE(pTree->SetValue(channel, QStringLiteral("channelName"), QStringLiteral("Lead vocal")).toString(),
             QStringLiteral("Lead voc"));
    // Gains outside -18 to 42 are moved to the nearest limit: -30 becomes -18 and 50 becomes 42.
    QCOMPARE(pTree->SetValue(channel, QStringLiteral("audioGain"), -30).toInt(), -18);
    QCOMPARE(pTree->SetValue(channel, QStringLiteral("audioGain"), 50).toInt(), 42);
    // A requested value passes through the same limits as a reported one, so 60 becomes 42.
    QCOMPARE(pTree->SetRequestedValue(channel, QStringLiteral("audioGain"), 60).toInt(), 42);
}

void TestReceiverSchema::tablesHoldTheirRows()
{
    // The row counts are pinned, so adding or removing a protocol item means updating the number
    // here as well.
    QCOMPARE(RxDevice::s_deviceItemMap.size(), 8);
    QCOMPARE(RxDevice::s_channelItemMap.size(), 36);
    QCOMPARE(RxDevice::s_antennaItemMap.size(), 4);
    QCOMPARE(RxDevice::s_slotItemMap.size(), 16);
    // Every row names an attribute the schema has, at its level.
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    const QSharedPointer<DeviceAttributes> pTree = receiver.GetAttributes();
    // A failing QVERIFY2 returns from the lambda, not from the test. The first missing attribute
    // therefore ends the walk of its own table, and the remaining tables are still checked.
    const auto check = [&](const RxDevice::ItemMap_t &table, const Path &path) {
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            QVERIFY2(pTree->Contains(path, it.value().sAttributeKey), qPrintable(it.key()));
    };
    // The empty path addresses the device level. The other tables are checked against one element
    // of their level.
    check(RxDevice::s_deviceItemMap, {});
    check(RxDevice::s_channelItemMap, ChannelPath("1"));
    check(RxDevice::s_antennaItemMap, AntennaPath("1", "1"));
    check(RxDevice::s_slotItemMap, SlotPath("1", "1"));
    // Rows are iterated in code-unit order of the item name.
    QCOMPARE(RxDevice::s_antennaItemMap.keys(),
             (QStringList{"RSSI", "RSSIF2", "RSSI_LED_BITMAP", "RSSI_LED_BITMAPF2"}));
}

void TestReceiverSchema::tablesLoadAllButFlashAndSkipSecondFrequency()
{
    QStringList notLoaded;
    QStringList second;
    for (const RxDevice::ItemMap_t *pTable : {&RxDevice::s_deviceItemMap, &RxDevice::s_channelItemMap,
                                              &RxDevice::s_antennaItemMap, &RxDevice::s_slotItemMap}) {
        for (auto it = pTable->cbegin(); it != pTable->cend(); ++it) {
            if (!it.value().fLoadOnInit)
                notLoaded.append(it.key());
            if (it.value().fSecondFrequency) {
                second.append(it.key());
                // Second-frequency rows keep fLoadOnInit set, so that flag alone does not tell
                // them apart; code that wants to leave them out has to look at fSecondFrequency
                // too.
                QVERIFY(it.value().fLoadOnInit);
            }
        }
    }
    // Names are collected table by table in the order of the loop, and by item name within a
    // table. FLASH appears twice because two tables have a row of that name.
    QCOMPARE(notLoaded, (QStringList{"FLASH", "FLASH"}));
    QCOMPARE(second, (QStringList{"ANTENNA_STATUSF2", "FREQUENCY2", "GROUP_CHANNEL2", "INTERFERENCE_STATUS2", "RSSIF2",
                                  "RSSI_LED_BITMAPF2"}));
}

// The reverse lookups return a single row for a key, so a duplicate within a table would leave one
// of its rows unreachable.
void TestReceiverSchema::transmitterKeysAreUniqueWithinATable()
{
    for (const RxDevice::ItemMap_t *pTable : {&RxDevice::s_deviceItemMap, &RxDevice::s_channelItemMap,
                                              &RxDevice::s_antennaItemMap, &RxDevice::s_slotItemMap}) {
        // The lists start empty for each table: the same key may appear in two tables, because a
        // lookup is given the table to search.
        QStringList attributeKeys;
        QStringList transmitterKeys;
        for (const RxDevice::ItemMapping_t &row : *pTable) {
            QVERIFY2(!attributeKeys.contains(row.sAttributeKey), qPrintable(row.sAttributeKey));
            attributeKeys.append(row.sAttributeKey);
            // An empty transmitter key means the row has none. Such rows may repeat, so they are
            // left out of the uniqueness check.
            if (row.sTransmitterKey.isEmpty())
                continue;
            QVERIFY2(!transmitterKeys.contains(row.sTransmitterKey), qPrintable(row.sTransmitterKey));
            transmitterKeys.append(row.sTransmitterKey);
        }
    }
    for (const RxDevice::ItemMapping_t &row : RxDevice::s_antennaItemMap)
        QVERIFY(row.sTransmitterKey.isEmpty());
}

// nTable is an index into the array in reverseLookups: 0 device, 1 channel, 2 antenna, 3 slot.
// fByTransmitterKey selects which of the two keys of a row is searched.
void TestReceiverSchema::reverseLookups_data()
{
    QTest::addColumn<int>("nTable");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("fByTransmitterKey");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("attributeKey");
    // The attributeKey column stays empty here because it is compared just for searches by
    // transmitter key.
    QTest::newRow("model by attribute key") << 0 << "deviceModel" << false << "MODEL"
                                            << "";
    QTest::newRow("device id by transmitter key") << 0 << "rezizeGatewayName" << true << "DEVICE_ID"
                                                  << "deviceId";
    // The two keys of a row can differ: "powerMode" leads to the item SLOT_RF_OUTPUT, whose
    // attribute key is "slotRfOutput".
    QTest::newRow("power mode by transmitter key") << 3 << "powerMode" << true << "SLOT_RF_OUTPUT"
                                                   << "slotRfOutput";
    QTest::newRow("frequency") << 1 << "frequency" << true << "FREQUENCY"
                               << "frequency";
    QTest::newRow("battery bars of a slot") << 3 << "batteryBars" << true << "SLOT_BATT_BARS"
                                            << "slotBatteryBars";
    QTest::newRow("unknown key") << 1 << "noSuchKey" << false << ""
                                 << "";
    // An empty key has to find nothing; a plain comparison would match any row that has no
    // transmitter key.
    QTest::newRow("empty transmitter key") << 1 << "" << true << ""
                                           << "";
}

void TestReceiverSchema::reverseLookups()
{
    QFETCH(int, nTable);
    QFETCH(QString, key);
    QFETCH(bool, fByTransmitterKey);
    QFETCH(QString, item);
    QFETCH(QString, attributeKey);
    // The order has to match the nTable numbers used in the data rows.
    const RxDevice::ItemMap_t *tables[] = {&RxDevice::s_deviceItemMap, &RxDevice::s_channelItemMap,
                                           &RxDevice::s_antennaItemMap, &RxDevice::s_slotItemMap};
    QCOMPARE(FindProtocolItem(*tables[nTable], key, fByTransmitterKey), item);
    // FindAttributeKey takes a transmitter key, so it has no meaning for rows that search by
    // attribute key.
    if (fByTransmitterKey)
        QCOMPARE(FindAttributeKey(*tables[nTable], key), attributeKey);
}

void TestReceiverSchema::nonProtocolItemsHaveNoRow()
{
    // These keys have no protocol item in the channel table, so the lookup yields an empty name.
    for (const char *sKey : {"unregisteredTxStatus", "active", "activeSlot", "squelchValue", "squelchValueIndex",
                             "commandModeValueIndex", "clockValueIndex", "lockMode", "boosterFeed"})
        QCOMPARE(FindProtocolItem(RxDevice::s_channelItemMap, QString::fromLatin1(sKey), false), QString());
    // The item name exists as a constant but has no row, so code that walks the table does not
    // come across it.
    QCOMPARE(RxDevice::RezizeRxItems::ChannelItem::s_sUnregisteredTxStatus, QStringLiteral("UNREGISTERED_TX_STATUS"));
    QVERIFY(!RxDevice::s_channelItemMap.contains(QStringLiteral("UNREGISTERED_TX_STATUS")));
}

void TestReceiverSchema::constructionAndConnectorFaults()
{
    // The capture has to exist before the receivers, since the messages checked below are logged
    // during their construction.
    ConnectorTest::LogCapture log;
    // Without a connector: logged, and every operation that needs one fails instead of crashing.
    TestReceiver none{Connector::Ptr_t()};
    QVERIFY(log.Has(QStringLiteral("Rezize Receiver created without connector")));
    QVERIFY(!none.GetConnector());
    QVERIFY(!none.Init());
    QVERIFY(!none.IsConnected());
    QVERIFY(!none.SendDeviceRequest(QStringLiteral("MODEL")));
    // Close and OnIncomingData give no result to compare; the check is that they return without a
    // connector. The second is invoked by name through the meta-object system.
    none.Close();
    QMetaObject::invokeMethod(&none, "OnIncomingData");

    // On a connector of another kind: logged; it keeps the id, and its Init fails.
    TestReceiver udp{QSharedPointer<UdpConnector>::create(QStringLiteral("10.0.0.1::8427"))};
    QVERIFY(log.Has(QStringLiteral("Rezize Receiver needs a TCP socket connector")));
    // The id is taken from the connector even though its kind is refused.
    QCOMPARE(udp.GetId(), QStringLiteral("10.0.0.1::8427"));
    QVERIFY(!udp.Init());

    TestReceiver receiver;
    QVERIFY(!receiver.IsUpdateable());
    QVERIFY(!receiver.UpdateFirmware({}));
    // A closed connector: no keep-alive is written and the device says it is gone.
    QVERIFY(!receiver.IsConnected());
}

void TestReceiverSchema::waitForInitWaitsForAChange()
{
    TestReceiver receiver;
    // WaitForInit gets an attribute item and an old value, and succeeds once the item's value
    // differs from the old one.
    const MapAttributeItem::Ptr_t pModel = receiver.GetAttributes()->GetMapItem(QStringLiteral("deviceModel"));
    // The report is fed from a timer, so it can arrive just if WaitForInit keeps the event loop
    // running while it waits. The receiver is the context object, which ties the timer to its
    // lifetime.
    QTimer::singleShot(100, &receiver, [&receiver]() { receiver.Feed(QStringLiteral("< REP MODEL {AD4D} >")); });
    QVERIFY(receiver.WaitForInit(pModel, QVariant()));
    QElapsedTimer timer;
    timer.start();
    // The model already equals the old value and no further report is due, so this call runs into
    // its timeout and fails.
    QVERIFY(!receiver.WaitForInit(pModel, QStringLiteral("AD4D")));
    // The lower bound shows that the call really waited for at least a second instead of failing
    // at once.
    QVERIFY(timer.elapsed() >= 1000);
    // A null item is refused rather than dereferenced.
    QVERIFY(!receiver.WaitForInit(nullptr, QVariant()));
}

// This main creates a QCoreApplication, which the timers and waits need, without requiring a
// display. The moc output is included afterwards because the Q_OBJECT class is declared in this
// source file.
QTEST_GUILESS_MAIN(TestReceiverSchema)
#include "tst_receiver_schema.moc"
