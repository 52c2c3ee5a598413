/*
 * Checks the receiver in two ways. One shared receiver loads once over TCP from a fake in
 * initTestCase, and later slots reuse it, reading the commands it sent from the fake's log and the
 * reported values from its attribute tree. Other slots build receivers of their own, either loaded
 * from a fake with a changed profile or never connected and fed protocol text straight into the
 * parser. Because the shared receiver and the fake's log carry over from slot to slot, a slot that
 * compares commands clears the log first, and the slot that drops the link comes last.
 */
#include "devices/kv70slxd/ReceiverDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The Kv70 receiver against the fake receiver with the Kv70 profile, over loop-back TCP.

using namespace Orvo;
using TestSupport::FakeAsciiReceiver;
using Views = AttributeItem::ItemViewList_t;
using Path = AttributeItem::NestedItems_t;
using Kv70Device = Kv70Slxd::ReceiverDevice;

namespace {

// Addresses one channel in the tree: ChannelPath("3") leads to entry "3" of the "channels" list.
// An empty path, written {} in the tests, addresses the device itself.
Path ChannelPath(const QString &sChannel)
{
    return {{QStringLiteral("channels"), sChannel}};
}
// Goes one level deeper than ChannelPath, since each channel has antennas of its own: antenna "1"
// of channel "1" and antenna "1" of channel "2" are different entries.
Path AntennaPath(const QString &sChannel, const QString &sAntenna)
{
    return {{QStringLiteral("channels"), sChannel}, {QStringLiteral("antennas"), sAntenna}};
}

// A Kv70 whose protected members the tests reach.
class TestKv70 : public Kv70Device
{
public:
    // Takes a connector that already knows where the fake listens; the tests then call Init to
    // connect and load.
    explicit TestKv70(const Connector::Ptr_t &pConnector) : Kv70Device(pConnector) {}
    // The connector gets an id but no address or port. Tests that use this constructor never call
    // Init: reports come in through Feed, and settings are checked by the request recorded in the
    // tree.
    explicit TestKv70(const QString &sId = QStringLiteral("K7"))
        : Kv70Device(QSharedPointer<TcpSocketConnector>::create(sId))
    {}

    int Model() const { return m_nModel; }
    // Enters at the same parser as received data, so the text may hold several reports or only
    // part of one. An unfinished report waits for the next call.
    void Feed(const QString &sText) { ParseIncomingData(sText.toLatin1()); }
    // The receiver names its model and gets its channel elements, as loading gives them.
    void Build(const QString &sModel = QStringLiteral("Orvo KV70"))
    {
        // The model has to come first: until a known model is reported, GetAllChannels returns an
        // empty list and the loop below would create nothing.
        Feed(QStringLiteral("< REP MODEL {%1} >").arg(sModel));
        const QStringList channels = GetAllChannels();
        for (const QString &sChannel : channels)
            CreateChannelAttributes(sChannel);
    }
    void Configure(const Views &views) { SetConfig(views); }
    void Command(const Views &views) { SendCommand(views); }
    void Deliver(const DevicePayload::Ptr_t &pPayload) { ReadDevicePayload(pPayload); }
    QVariant Value(const Path &path, const QString &sKey) const { return GetAttributes()->GetValue(path, sKey); }
    // Reads the value that was asked for and is not yet confirmed, as opposed to Value, which
    // reads what the receiver reported. The result is an invalid QVariant when no request is
    // pending. The item is dereferenced directly, so path and key must name one that the tree
    // holds.
    QVariant Requested(const Path &path, const QString &sKey) const
    {
        return GetAttributes()->GetMapAttributeItem(path, sKey)->GetRequestedValue(false);
    }
};

// The address and port are read once, during this call, so callers have the fake listening before
// they ask for a connector.
QSharedPointer<TcpSocketConnector> ConnectorTo(const FakeAsciiReceiver &fake, const QString &sId)
{
    auto pConnector = QSharedPointer<TcpSocketConnector>::create(sId);
    pConnector->SetValues({{QStringLiteral("ip"), fake.Address().toString()}, {QStringLiteral("port"), fake.Port()}});
    return pConnector;
}

// The channels a known Kv70 model gives, in the order in which they are loaded.
const QStringList s_channels{"1", "2", "3", "4"};

AttributeItem::ItemView_t View(const Path &path, const QString &sKey, const QVariant &value)
{
    return AttributeItem::ItemView_t(path, sKey, value);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase before the
// rest. A slot whose name ends in _data supplies the rows for the slot of the same name and is not
// run as a test by itself.
class TestKv70Receiver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tablesAndLimits();
    void loadsDeviceItemsThenSixItemsForEachChannel();
    void treeAfterLoading();
    void otherModelLoadsNoChannels();
    void modelReportsFollowTheModelRule();
    void deviceIdReachesEveryChannel();
    void gainReportAndSettings();
    void channelNameSettingAndInactiveChannels();
    void valueThatCouldEndTheCommandIsRefused();
    void reportsThatAreRefusedOrDropped();
    void samplesGiveThreeLevels_data();
    void samplesGiveThreeLevels();
    void samplesWithoutThreeFieldsAreRefused_data();
    void samplesWithoutThreeFieldsAreRefused();
    void reportSplitAcrossReadsIsCompleted();
    void silentItemIsAskedAgainAndFailsTheLoad();
    void receiversAsTheyAnswerInTheFieldLoad_data();
    void receiversAsTheyAnswerInTheFieldLoad();
    void keepAliveCommandsAndPayloads();
    // Has to stay the last slot: it breaks the link of the shared receiver and closes it, and the
    // slots above need that link.
    void linkLostClearsTheLiveState();

private:
    // Declared before the receiver, so it is destroyed after it: members go in reverse order, and
    // the fake outlives the device connected to it.
    std::unique_ptr<FakeAsciiReceiver> m_pFake;
    std::unique_ptr<TestKv70> m_pKv70;
    // The commands of the first load, copied before the fake's log is cleared for the later slots.
    QStringList m_load;
};

void TestKv70Receiver::initTestCase()
{
    // Signal spies and queued connections look up argument types by name, so the alias is
    // registered under its written name before any slot spies on a signal.
    qRegisterMetaType<Views>("AttributeItem::ItemViewList_t");
    m_pFake = std::make_unique<FakeAsciiReceiver>(TestSupport::FakeProfiles::Kv70());
    QVERIFY(m_pFake->Listen());
    m_pKv70 = std::make_unique<TestKv70>(ConnectorTo(*m_pFake, QStringLiteral("K7")));
    QVERIFY(m_pKv70->Init());
    // Copy first, then clear: loadsDeviceItemsThenSixItemsForEachChannel compares this copy, while
    // later slots start from an empty log.
    m_load = m_pFake->Commands();
    m_pFake->ClearCommands();
}

void TestKv70Receiver::tablesAndLimits()
{
    // The keys are compared in alphabetical order. The load asks for its items in this same order,
    // so a new entry in either table can also change the command list expected in the next slot.
    QCOMPARE(Kv70Device::s_deviceItemMap.keys(),
             (QStringList{"DEVICE_ID", "FLASH", "FW_VER", "LOCK_STATUS", "MODEL", "RF_BAND"}));
    QCOMPARE(Kv70Device::s_channelItemMap.keys(),
             (QStringList{"AUDIO_GAIN", "AUDIO_LEVEL_PEAK", "AUDIO_LEVEL_RMS", "AUDIO_OUT_LVL_SWITCH", "CHAN_NAME",
                          "FLASH", "FREQUENCY", "GROUP_CHAN", "GROUP_CHANNEL", "METER_RATE"}));
    // The lookup goes from the tree's key to the protocol's name. A key that the given table does
    // not hold, such as "transmissionMode", gives an empty string.
    QCOMPARE(Kv70Slxd::FindProtocolItem(Kv70Device::s_channelItemMap, "audioGain"), QStringLiteral("AUDIO_GAIN"));
    QCOMPARE(Kv70Slxd::FindProtocolItem(Kv70Device::s_deviceItemMap, "deviceModel"), QStringLiteral("MODEL"));
    QCOMPARE(Kv70Slxd::FindProtocolItem(Kv70Device::s_deviceItemMap, "transmissionMode"), QString());

    const QSharedPointer<DeviceAttributes> pTree = m_pKv70->GetAttributes();
    QCOMPARE(pTree->GetSubItemValue("deviceId", "lengthMax"), QVariant(8u));
    QCOMPARE(pTree->GetSubItemValue(ChannelPath("3"), "channelName", "lengthMax"), QVariant(8u));
    // The range is 60 steps wide. The protocol counts it from 0, so a gain goes out with 18 added:
    // -18 becomes 0 and 42 becomes 60.
    QCOMPARE(pTree->GetSubItemValue(ChannelPath("3"), "audioGain", "valueMax"), QVariant(42));
    QCOMPARE(pTree->GetSubItemValue(ChannelPath("3"), "audioGain", "valueMin"), QVariant(-18));
    QCOMPARE(pTree->GetSubItemValue(ChannelPath("3"), "audioGain", "valueStep"), QVariant(1));
    QVERIFY(!m_pKv70->IsUpdateable());
    QVERIFY(!m_pKv70->UpdateFirmware({}));
    QCOMPARE(m_pKv70->GetAllSlots(), QStringList());
    // Each channel has antennas "1" and "2" in the tree, but only "1" is active, and
    // IsValidAntenna accepts only the active one.
    QCOMPARE(m_pKv70->GetActiveAntennas(), QStringList{"1"});
    QVERIFY(m_pKv70->IsValidAntenna("1"));
    QVERIFY(!m_pKv70->IsValidAntenna("2"));
    QCOMPARE(Kv70Device::GetUdpListenerMulticastIp(), QStringLiteral("239.255.254.253"));
    // The cast is needed because QCOMPARE takes two values of the same type.
    QCOMPARE(Kv70Device::GetUdpListenerMulticastPort(), quint16(8427));
}

// The order is part of the check: 5 device items, then 6 items for each of 4 channels, 29 commands
// in all. Channels can only follow the device items, because the answer to MODEL decides which
// channels exist.
void TestKv70Receiver::loadsDeviceItemsThenSixItemsForEachChannel()
{
    QStringList expected{"< GET DEVICE_ID >", "< GET FW_VER >", "< GET LOCK_STATUS >", "< GET MODEL >",
                         "< GET RF_BAND >"};
    for (const QString &sChannel : s_channels) {
        // Six of the ten entries in the channel table are asked for. FLASH, the two audio levels
        // and the GROUP_CHAN spelling are known to the parser but are not part of the load.
        for (const QString &sItem :
             QStringList{"AUDIO_GAIN", "AUDIO_OUT_LVL_SWITCH", "CHAN_NAME", "FREQUENCY", "GROUP_CHANNEL", "METER_RATE"})
            expected.append(QStringLiteral("< GET %1 %2 >").arg(sChannel, sItem));
    }
    QCOMPARE(m_load, expected);
}

// Relies on running before the slots that change values on the shared receiver, since it compares
// what the load alone left in the tree.
void TestKv70Receiver::treeAfterLoading()
{
    TestKv70 &kv70 = *m_pKv70;
    QCOMPARE(kv70.GetFamily(), QStringLiteral("kv70SlxdReceiver"));
    QCOMPARE(kv70.GetId(), QStringLiteral("K7"));
    QCOMPARE(kv70.Value({}, "deviceModel").toString(), QStringLiteral("HN-KV70-4"));
    QCOMPARE(kv70.Value({}, "deviceId").toString(), QStringLiteral("Stage-K"));
    QCOMPARE(kv70.Value({}, "firmwareVersion").toString(), QStringLiteral("1.6.2"));
    QCOMPARE(kv70.Value({}, "rfBand").toString(), QStringLiteral("G58"));
    QCOMPARE(kv70.Value({}, "lockStatus").toString(), QStringLiteral("OFF"));
    QCOMPARE(kv70.Value({}, "connected"), QVariant(true));
    QCOMPARE(kv70.GetAttributes()->GetIdsList("channels"), (QStringList{"1", "2", "3", "4"}));
    for (const QString &sChannel : s_channels) {
        QCOMPARE(kv70.Value(ChannelPath(sChannel), "active"), QVariant(true));
        QCOMPARE(kv70.Value(ChannelPath(sChannel), "family").toString(), QStringLiteral("kv70SlxdReceiver"));
        QCOMPARE(kv70.Value(ChannelPath(sChannel), "deviceUuid").toString(), QStringLiteral("K7"));
        // The device id is held once on the device and again on each channel, so both places are
        // checked.
        QCOMPARE(kv70.Value(ChannelPath(sChannel), "deviceId").toString(), QStringLiteral("Stage-K"));
        QCOMPARE(kv70.GetAttributes()->GetIdsList(ChannelPath(sChannel), "antennas"), (QStringList{"1", "2"}));
        QCOMPARE(kv70.GetAttributes()->GetIdsList(ChannelPath(sChannel), "slots"), QStringList());
    }
    // The tree holds the gain with the offset removed: a raw 030 is 30 - 18 = 12.
    QCOMPARE(kv70.Value(ChannelPath("2"), "audioGain"), QVariant(12));
    QCOMPARE(kv70.Value(ChannelPath("2"), "channelName").toString(), QStringLiteral("Vox"));
    QCOMPARE(kv70.Value(ChannelPath("2"), "frequency"), QVariant(584125u));
    QCOMPARE(kv70.Value(ChannelPath("2"), "groupChannel").toString(), QStringLiteral("--,--"));
    QCOMPARE(kv70.Value(ChannelPath("2"), "audioOutLvlSwitch").toString(), QStringLiteral("MIC"));
    QCOMPARE(kv70.Value(ChannelPath("2"), "meterRate"), QVariant(0u));
    // Items the Kv70 does not use stay null.
    QVERIFY(kv70.Value(ChannelPath("2"), "squelchValue").isNull());
    QVERIFY(kv70.Value(ChannelPath("2"), "frequency2").isNull());
}

// An unknown model is not a failed load. Init still succeeds, the reported name is kept as it
// came, and the receiver simply has no channels.
void TestKv70Receiver::otherModelLoadsNoChannels()
{
    TestSupport::FakeReceiverProfile profile = TestSupport::FakeProfiles::Kv70();
    profile.deviceItems.insert("MODEL", "{XYZ}");
    FakeAsciiReceiver fake(profile);
    QVERIFY(fake.Listen());
    TestKv70 kv70(ConnectorTo(fake, QStringLiteral("X1")));
    QVERIFY(kv70.Init());
    // Just the five device items: with no channels there is nothing further to ask for.
    QCOMPARE(fake.Commands().size(), 5);
    QCOMPARE(kv70.Value({}, "deviceModel").toString(), QStringLiteral("XYZ"));
    QCOMPARE(kv70.Model(), 0);
    QCOMPARE(kv70.GetAllChannels(), QStringList());
    QCOMPARE(kv70.GetAllAntennas(), QStringList());
    QCOMPARE(kv70.GetAttributes()->GetIdsList("channels"), QStringList());
}

// The channel and antenna lists follow the latest model report in both directions, without a new
// connection. A name that is accepted is replaced in the tree by a fixed one, while an unknown
// name is stored as reported.
void TestKv70Receiver::modelReportsFollowTheModelRule()
{
    TestKv70 kv70;
    // Lower case is accepted here, unlike in the heartbeat marker that the controller tests check.
    kv70.Feed("< REP MODEL {orvo kv70-4} >");
    QCOMPARE(kv70.Model(), 1);
    QCOMPARE(kv70.Value({}, "deviceModel").toString(), QStringLiteral("HN-KV70-4"));
    QCOMPARE(kv70.GetAllChannels(), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(kv70.GetAllAntennas(), (QStringList{"1", "2"}));
    kv70.Feed("< REP MODEL {XYZ} >");
    QCOMPARE(kv70.Model(), 0);
    QCOMPARE(kv70.Value({}, "deviceModel").toString(), QStringLiteral("XYZ"));
    QCOMPARE(kv70.GetAllChannels(), QStringList());
    QCOMPARE(kv70.GetAllAntennas(), QStringList());
    // The brand alone is enough to bring the four channels back after the unknown model took them
    // away.
    kv70.Feed("< REP MODEL {ORVO} >");
    QCOMPARE(kv70.GetAllChannels().size(), 4);
}

void TestKv70Receiver::deviceIdReachesEveryChannel()
{
    // Before any channel exists only the device takes it; channels made later start from it.
    TestKv70 kv70;
    kv70.Feed("< REP DEVICE_ID {Rack-1} >");
    QCOMPARE(kv70.Value({}, "deviceId").toString(), QStringLiteral("Rack-1"));
    kv70.Build();
    QCOMPARE(kv70.Value(ChannelPath("3"), "deviceId").toString(), QStringLiteral("Rack-1"));

    // Created after Build, so the updates made while the channels were set up are not counted.
    QSignalSpy updated(kv70.GetAttributes().data(), &Attributes::AttributesUpdated);
    kv70.Feed("< REP DEVICE_ID {Rack-2} >");
    // One report changes five values, the device's and those of four channels, yet listeners get a
    // single signal for all of them.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(kv70.Value({}, "deviceId").toString(), QStringLiteral("Rack-2"));
    for (const QString &sChannel : s_channels)
        QCOMPARE(kv70.Value(ChannelPath(sChannel), "deviceId").toString(), QStringLiteral("Rack-2"));
}

void TestKv70Receiver::gainReportAndSettings()
{
    TestKv70 &kv70 = *m_pKv70;
    m_pFake->ClearCommands();
    // Puts the gain at a known value before the requests below: 30 - 18 = 12.
    m_pFake->SendReport(FakeAsciiReceiver::ChannelReport("2", "AUDIO_GAIN", "030"));
    QTRY_COMPARE(kv70.Value(ChannelPath("2"), "audioGain"), QVariant(12));

    // The gain goes out with its offset; a second request while the first is pending still goes out
    // with its own value, and the first stays the recorded request.
    m_pFake->SetReplyDelay(60000);
    // The answers are held back, so this request stays pending: 10 goes out as 10 + 18 = 28, and
    // the tree keeps 10 as the request.
    kv70.Configure({View(ChannelPath("2"), "audioGain", 10)});
    QTRY_COMPARE(m_pFake->Commands(), QStringList{"< SET 2 AUDIO_GAIN 28 >"});
    QCOMPARE(kv70.Requested(ChannelPath("2"), "audioGain"), QVariant(10));
    // Sent as 5 + 18 = 23 even though 10 is still waiting for its answer. The recorded request
    // does not move to 5.
    kv70.Configure({View(ChannelPath("2"), "audioGain", 5)});
    QTRY_COMPARE(m_pFake->Commands(), (QStringList{"< SET 2 AUDIO_GAIN 28 >", "< SET 2 AUDIO_GAIN 23 >"}));
    QCOMPARE(kv70.Requested(ChannelPath("2"), "audioGain"), QVariant(10));
    // The fake is shared, and later slots wait for its answers, so the delay must not stay in
    // force.
    m_pFake->SetReplyDelay(0);

    // The ends of the range go out as 0 and 60; the tree keeps a request in range.
    TestKv70 local;
    local.Build();
    // 50 lies above the maximum of 42, so the recorded request is cut to 42 instead of being
    // dropped.
    local.Configure({View(ChannelPath("1"), "audioGain", 50)});
    QCOMPARE(local.Requested(ChannelPath("1"), "audioGain"), QVariant(42));
    local.Configure({View(ChannelPath("3"), "audioGain", -18), View(ChannelPath("4"), "audioGain", 42)});
    QCOMPARE(local.Requested(ChannelPath("3"), "audioGain"), QVariant(-18));
}

void TestKv70Receiver::channelNameSettingAndInactiveChannels()
{
    TestKv70 &kv70 = *m_pKv70;
    m_pFake->ClearCommands();
    // Text goes out in braces. The flash command below has an empty path, so it carries no channel
    // number, and its value has no braces.
    kv70.Configure({View(ChannelPath("1"), "channelName", QStringLiteral("Lead"))});
    kv70.Configure({View({}, "flash", QStringLiteral("ON"))});
    QTRY_COMPARE(m_pFake->Commands(), (QStringList{"< SET 1 CHAN_NAME {Lead} >", "< SET FLASH ON >"}));
    // The request alone does not change the value; the tree shows the name once the fake has
    // reported it back.
    QTRY_COMPARE(kv70.Value(ChannelPath("1"), "channelName").toString(), QStringLiteral("Lead"));

    // A name of twelve characters is recorded with its first eight.
    TestKv70 local;
    local.Build();
    // The cut follows the item's lengthMax of 8: "Lead-Vocal-1" becomes "Lead-Voc".
    local.Configure({View(ChannelPath("1"), "channelName", QStringLiteral("Lead-Vocal-1"))});
    QCOMPARE(local.Requested(ChannelPath("1"), "channelName").toString(), QStringLiteral("Lead-Voc"));

    // Once the receiver names another model, its channels are inactive; a channel it never had is
    // not in the tree at all.
    TestSupport::MessageCatcher catcher;
    local.Feed("< REP MODEL {XYZ} >");
    // The channels made by Build are still in the tree after the model change, so the path is
    // found and the setting is turned down for being inactive, with one message.
    local.Configure({View(ChannelPath("1"), "channelName", QStringLiteral("Bass"))});
    QCOMPARE(catcher.Count({QStringLiteral("kv70SlxdReceiver"), QStringLiteral("The channel of interest is inactive")}),
             1);
    local.Configure({View(ChannelPath("5"), "channelName", QStringLiteral("Bass"))});
    // The count stays at 1 because a path that is not in the tree is passed over without a
    // message.
    QCOMPARE(catcher.Count(), 1);
}

// Inside a command ">" ends it and braces enclose text, so a name that holds such characters could
// be read as the end of its own command and the start of another. The whole setting is refused
// rather than having the characters removed.
void TestKv70Receiver::valueThatCouldEndTheCommandIsRefused()
{
    TestKv70 &kv70 = *m_pKv70;
    m_pFake->ClearCommands();
    TestSupport::MessageCatcher catcher;
    kv70.Configure({View(ChannelPath("1"), "channelName", QStringLiteral("A> < SET FLASH ON"))});
    kv70.Configure({View(ChannelPath("1"), "channelName", QStringLiteral("{x}"))});
    QCOMPARE(catcher.Count({QStringLiteral("Refused a value that holds a protocol character")}), 2);
    // An absence can only be checked after a wait: a command sent by mistake would need this time
    // to reach the fake.
    ConnectorTest::Spin(100);
    QCOMPARE(m_pFake->Commands(), QStringList());
    // The refusal comes before the request is recorded. The name set in the earlier slot was
    // already confirmed, so a pending request here could only come from one of the two refused
    // names.
    QVERIFY(!kv70.Requested(ChannelPath("1"), "channelName").isValid());
}

void TestKv70Receiver::reportsThatAreRefusedOrDropped()
{
    TestKv70 kv70;
    kv70.Build();
    TestSupport::MessageCatcher catcher;
    // Two values where the item takes one. The report is refused as a whole, so neither 2 nor 30
    // reaches the tree.
    kv70.Feed("< REP 1 AUDIO_GAIN 2 30 >");
    QCOMPARE(catcher.Count({QStringLiteral("Item is invalid to get/set from")}), 1);
    QVERIFY(kv70.Value(ChannelPath("1"), "audioGain").isNull());
    // Items in no table: dropped without a message on a channel, refused on the device.
    kv70.Feed("< REP 1 SQUELCH 5 >< REP 1 RSSI -80 >< REP 1 FREQUENCY2 0560000 >");
    // Still the one message from the gain report: the three channel reports above added none.
    QCOMPARE(catcher.Count(), 1);
    QVERIFY(kv70.Value(AntennaPath("1", "1"), "rssi").isNull());
    kv70.Feed("< REP TRANSMISSION_MODE STANDARD >");
    QCOMPARE(catcher.Count({QStringLiteral("kv70SlxdReceiver"), QStringLiteral("Invalid KV70 SLXD device item.")}), 1);
    // The error report does not say which item it is about, so the logged message can name only
    // the device.
    kv70.Feed("< REP ERR >");
    QCOMPARE(catcher.Count({QStringLiteral("Error feedback from"), QStringLiteral("K7")}), 1);
    kv70.Feed("< nonsense >");
    QCOMPARE(catcher.Count({QStringLiteral("Received invalid packet")}), 1);
    // A channel the receiver does not have names nothing in the tree.
    kv70.Feed("< REP 7 CHAN_NAME {Ghost} >");
    QVERIFY(!kv70.GetAttributes()->GetIdsList("channels").contains("7"));
    // Report levels go to the tree as reported; only samples subtract 120.
    kv70.Feed("< REP 1 AUDIO_LEVEL_PEAK 086 >");
    // "086" is stored as 86. The same number in a sample would be stored as 86 - 120 = -34.
    QCOMPARE(kv70.Value(ChannelPath("1"), "audioLevelPeak"), QVariant(86));
}

void TestKv70Receiver::samplesGiveThreeLevels_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("peak");
    QTest::addColumn<int>("rms");
    QTest::addColumn<int>("rssi");
    // The fields are peak, RMS and RSSI in that order, and each has 120 subtracted: 102 gives -18,
    // 086 gives -34 and 095 gives -25.
    QTest::newRow("102 086 095") << "1"
                                 << "102 086 095" << -18 << -34 << -25;
    QTest::newRow("full scale and silence") << "2"
                                            << "120 120 0" << 0 << 0 << -120;
    // A field that is not a number counts as 0 and so gives -120; the two good fields beside it
    // are still used.
    QTest::newRow("no number") << "3"
                               << "abc 100 100" << -120 << -20 << -20;
    // Receivers in the field send two blanks before ">".
    QTest::newRow("two blanks before the end") << "4"
                                               << "102 086 095 " << -18 << -34 << -25;
}

void TestKv70Receiver::samplesGiveThreeLevels()
{
    QFETCH(QString, channel);
    QFETCH(QString, fields);
    QFETCH(int, peak);
    QFETCH(int, rms);
    QFETCH(int, rssi);
    // A new receiver for each row, so no level from an earlier row can satisfy the checks, and
    // antenna "2" can be expected to be empty.
    TestKv70 kv70;
    kv70.Build();
    QSignalSpy updated(kv70.GetAttributes().data(), &Attributes::AttributesUpdated);
    kv70.Feed(QStringLiteral("< SAMPLE %1 ALL %2 >").arg(channel, fields));
    // The three levels arrive as one update, although two belong to the channel and one to its
    // antenna.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(kv70.Value(ChannelPath(channel), "audioLevelPeak"), QVariant(peak));
    QCOMPARE(kv70.Value(ChannelPath(channel), "audioLevelRms"), QVariant(rms));
    QCOMPARE(kv70.Value(AntennaPath(channel, "1"), "rssi"), QVariant(rssi));
    // A sample carries one RSSI, which goes to antenna "1"; antenna "2" stays null.
    QVERIFY(kv70.Value(AntennaPath(channel, "2"), "rssi").isNull());
}

void TestKv70Receiver::samplesWithoutThreeFieldsAreRefused_data()
{
    QTest::addColumn<QString>("fields");
    QTest::newRow("two fields") << "102 086";
    // The second blank makes an empty field between the numbers, so there are four fields, not
    // three. Only blanks at the end are forgiven, as the samples above show.
    QTest::newRow("two blanks between two fields") << "102  086 095";
    // Nine fields: the sample of the other family is refused, not read by its first three numbers.
    QTest::newRow("the Rezize layout") << "005 024 100 090 BB 060 080 060 081";
}

void TestKv70Receiver::samplesWithoutThreeFieldsAreRefused()
{
    QFETCH(QString, fields);
    TestKv70 kv70;
    kv70.Build();
    TestSupport::MessageCatcher catcher;
    kv70.Feed(QStringLiteral("< SAMPLE 1 ALL %1 >").arg(fields));
    QCOMPARE(catcher.Count({QStringLiteral("kv70SlxdReceiver"), QStringLiteral("Invalid sample payload")}), 1);
    // Nothing is stored in part: even the two good numbers of the "two fields" row do not reach
    // the tree.
    QVERIFY(kv70.Value(ChannelPath("1"), "audioLevelPeak").isNull());
    QVERIFY(kv70.Value(AntennaPath("1", "1"), "rssi").isNull());
}

void TestKv70Receiver::reportSplitAcrossReadsIsCompleted()
{
    // TCP is a byte stream: the second report, cut by the read, is completed by the next one.
    TestKv70 kv70;
    kv70.Build();
    TestSupport::MessageCatcher catcher;
    // The first report is complete and takes effect at once. The cut text after it is kept,
    // without a warning, until more arrives.
    kv70.Feed("< REP 1 CHAN_NAME {Lead} >< REP 2 CHAN_NA");
    QCOMPARE(kv70.Value(ChannelPath("1"), "channelName").toString(), QStringLiteral("Lead"));
    QVERIFY(kv70.Value(ChannelPath("2"), "channelName").isNull());
    // The line end after the report belongs to no report. It must neither raise a warning nor
    // spoil the start of the next one, which the following lines check.
    kv70.Feed("ME {Bass} >\r\n");
    QCOMPARE(kv70.Value(ChannelPath("2"), "channelName").toString(), QStringLiteral("Bass"));
    kv70.Feed("< REP 3 CHAN_NAME {Keys} >");
    QCOMPARE(kv70.Value(ChannelPath("3"), "channelName").toString(), QStringLiteral("Keys"));
    QCOMPARE(catcher.Warnings(), QStringList());

    // And from the fake, which splits one report across two writes.
    m_pFake->SplitNextReport(50);
    m_pFake->SendReport(FakeAsciiReceiver::ChannelReport("4", "CHAN_NAME", "{Split}"));
    QTRY_COMPARE(m_pKv70->Value(ChannelPath("4"), "channelName").toString(), QStringLiteral("Split"));
}

void TestKv70Receiver::silentItemIsAskedAgainAndFailsTheLoad()
{
    // Answered only once it was asked again (after 40 polls), however slow the machine: it loads.
    FakeAsciiReceiver lateFake(TestSupport::FakeProfiles::Kv70());
    lateFake.HoldAnswers("FW_VER");
    // The lambda holds references to local objects. The connection ends when lateFake, its sender,
    // is destroyed, so it cannot run after this slot.
    connect(&lateFake, &FakeAsciiReceiver::CommandReceived, this, [&](const QString &sCommand) {
        // The count already includes the command being announced, so 2 means the item has just
        // been asked for a second time.
        if (sCommand == QLatin1String("< GET FW_VER >") && lateFake.CommandCount(sCommand) == 2)
            lateFake.ReleaseHeldAnswers();
    });
    QVERIFY(lateFake.Listen());
    TestKv70 lateKv70(ConnectorTo(lateFake, QStringLiteral("S0")));
    QVERIFY(lateKv70.Init());
    // Exactly two: once the answer arrives, the item is not asked for again and the load moves on.
    QCOMPARE(lateFake.CommandCount("< GET FW_VER >"), 2);
    lateKv70.Close();

    // Never answered: asked again every 40 polls (none within the second where a loaded machine
    // stretches the polls), and the load fails at that item.
    FakeAsciiReceiver fake(TestSupport::FakeProfiles::Kv70());
    fake.SetSilentItem("FW_VER");
    QVERIFY(fake.Listen());
    TestKv70 kv70(ConnectorTo(fake, QStringLiteral("S1")));
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QVERIFY(!kv70.Init());
    // How often the item is repeated depends on the speed of the machine, so only the first
    // request is certain.
    QVERIFY(fake.CommandCount("< GET FW_VER >") >= 1);
    // LOCK_STATUS comes right after FW_VER in the load, so no request for it shows that the load
    // stopped at the silent item.
    QCOMPARE(fake.CommandCount("< GET LOCK_STATUS >"), 0);
    QCOMPARE(catcher.Count({QStringLiteral("KV70 SLXD Receiver device attribute failed to load"), QStringLiteral("S1"),
                            QStringLiteral("FW_VER")}),
             1);

    FakeAsciiReceiver channelFake(TestSupport::FakeProfiles::Kv70());
    channelFake.SetSilentItem("FREQUENCY");
    QVERIFY(channelFake.Listen());
    TestKv70 channelKv70(ConnectorTo(channelFake, QStringLiteral("S2")));
    QVERIFY(!channelKv70.Init());
    // The catcher from the previous part is still at work, so the id "S2" tells this failure from
    // that of "S1".
    QCOMPARE(catcher.Count({QStringLiteral("KV70 SLXD Receiver channel attribute failed to load"), QStringLiteral("S2"),
                            QStringLiteral("FREQUENCY")}),
             1);
    // METER_RATE is the last item of a channel. The load fails at FREQUENCY of channel 1 and does
    // not go on to the rest.
    QCOMPARE(channelFake.CommandCount("< GET 1 METER_RATE >"), 0);
}

void TestKv70Receiver::receiversAsTheyAnswerInTheFieldLoad_data()
{
    // The profile rows of a Kv70 that answers as receivers in the field do.
    QTest::addColumn<QVariantMap>("deviceItems"); // raw texts the receiver reports
    QTest::addColumn<QVariantMap>("channelItems");
    QTest::addColumn<QVariantMap>("reportedAs"); // item asked for -> the name of its report
    QTest::addColumn<QStringList>("refused");    // items it answers with "< REP ERR >"
    QTest::addColumn<QString>("silent");         // an item it never answers
    // What the loaded tree then holds.
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    // The answer carries another name than the question. It still has to count as the answer, or
    // the load would wait for GROUP_CHANNEL. The braces are removed before the value is stored.
    QTest::newRow("GROUP_CHANNEL answered as GROUP_CHAN")
        << QVariantMap() << QVariantMap{{"GROUP_CHANNEL", "{01,12}"}} << QVariantMap{{"GROUP_CHANNEL", "GROUP_CHAN"}}
        << QStringList() << QString() << ChannelPath("3") << "groupChannel" << QVariant("01,12");
    // A refusal completes the item too: the load goes on, and the value stays null.
    QTest::newRow("GROUP_CHANNEL refused")
        << QVariantMap() << QVariantMap() << QVariantMap() << QStringList{"GROUP_CHANNEL"} << QString()
        << ChannelPath("3") << "groupChannel" << QVariant();
    // GROUP_CHANNEL may stay unanswered without failing the load, unlike FW_VER and FREQUENCY in
    // the slot before. The row checks "active" to show that the last channel was still brought up.
    QTest::newRow("GROUP_CHANNEL not answered") << QVariantMap() << QVariantMap() << QVariantMap() << QStringList()
                                                << "GROUP_CHANNEL" << ChannelPath("4") << "active" << QVariant(true);
    // A ">" between braces is part of the text and does not end the report.
    QTest::newRow("a name holding >") << QVariantMap() << QVariantMap{{"CHAN_NAME", "{Mic >1}"}} << QVariantMap()
                                      << QStringList() << QString() << ChannelPath("1") << "channelName"
                                      << QVariant("Mic >1");
    // Reported ids are cut to lengthMax just as requested names are: the first eight characters of
    // "Stage Left 1" are "Stage Le".
    QTest::newRow("a device id of 12 characters keeps 8")
        << QVariantMap{{"DEVICE_ID", "{Stage Left 1}"}} << QVariantMap() << QVariantMap() << QStringList() << QString()
        << Path() << "deviceId" << QVariant("Stage Le");
}

void TestKv70Receiver::receiversAsTheyAnswerInTheFieldLoad()
{
    QFETCH(QVariantMap, deviceItems);
    QFETCH(QVariantMap, channelItems);
    QFETCH(QVariantMap, reportedAs);
    QFETCH(QStringList, refused);
    QFETCH(QString, silent);
    QFETCH(Path, path);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    TestSupport::FakeReceiverProfile profile = TestSupport::FakeProfiles::Kv70();
    // Only the items named in the row are replaced; the rest of the Kv70 profile answers as usual.
    for (auto it = deviceItems.cbegin(); it != deviceItems.cend(); ++it)
        profile.deviceItems.insert(it.key(), it.value().toString());
    for (auto it = channelItems.cbegin(); it != channelItems.cend(); ++it)
        profile.channelItems.insert(it.key(), it.value().toString());
    for (auto it = reportedAs.cbegin(); it != reportedAs.cend(); ++it)
        profile.reportedAs.insert(it.key(), it.value().toString());
    for (const QString &sItem : refused)
        profile.channelItems.remove(sItem);
    FakeAsciiReceiver fake(profile);
    fake.SetSilentItem(silent);
    QVERIFY(fake.Listen());
    TestKv70 kv70(ConnectorTo(fake, QStringLiteral("F1")));
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QVERIFY(kv70.Init());
    QCOMPARE(kv70.Value({}, "connected"), QVariant(true));
    for (const QString &sChannel : s_channels)
        QCOMPARE(kv70.Value(ChannelPath(sChannel), "active"), QVariant(true));
    // The message shows the value actually found, which QVERIFY would not print by itself.
    QVERIFY2(Utils::IsSameValue(kv70.Value(path, key), value), qPrintable(kv70.Value(path, key).toString()));
    // This is the very last request of a load, so one occurrence shows that the load ran to its
    // end, in the rows with a missing answer as well.
    QCOMPARE(fake.CommandCount("< GET 4 METER_RATE >"), 1);

    // Reports of either spelling reach the group and channel.
    kv70.Feed("< REP 2 GROUP_CHAN {03,04} >");
    QCOMPARE(kv70.Value(ChannelPath("2"), "groupChannel").toString(), QStringLiteral("03,04"));
    kv70.Feed("< REP 2 GROUP_CHANNEL {05,06} >");
    QCOMPARE(kv70.Value(ChannelPath("2"), "groupChannel").toString(), QStringLiteral("05,06"));
    kv70.Close();
}

// Asking whether the receiver is connected also sends GET MODEL, so each call adds a command to
// the log.
void TestKv70Receiver::keepAliveCommandsAndPayloads()
{
    TestKv70 &kv70 = *m_pKv70;
    m_pFake->ClearCommands();
    QVERIFY(kv70.IsConnected());
    QVERIFY(kv70.IsConnected());
    QTRY_COMPARE(m_pFake->CommandCount("< GET MODEL >"), 2);
    // The answer passes through the model rule again and must leave the same name in the tree.
    QTRY_COMPARE(kv70.Value({}, "deviceModel").toString(), QStringLiteral("HN-KV70-4"));

    TestSupport::MessageCatcher catcher;
    // Unknown commands and unsupported or null payloads are logged and otherwise ignored.
    kv70.Command({View({}, "identifyMe", true)});
    QCOMPARE(catcher.Count({QStringLiteral("Unknown KV70 SLXD Receiver command")}), 1);
    auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = 2;
    kv70.Deliver(pPayload);
    kv70.Deliver(nullptr);
    QCOMPARE(
        catcher.Count({QStringLiteral("Cannot handle device payload type"), QStringLiteral("2"), QStringLiteral("K7")}),
        1);
    QCOMPARE(catcher.Count({QStringLiteral("Cannot handle empty device payload")}), 1);
    ConnectorTest::Spin(50);
    // Still the two model requests: after the wait, nothing that was turned down has been sent.
    QCOMPARE(m_pFake->Commands().size(), 2);
}

// A lost link marks the device as not connected and each of its channels as inactive. The signal's
// first argument is the id of the device.
void TestKv70Receiver::linkLostClearsTheLiveState()
{
    TestKv70 &kv70 = *m_pKv70;
    QSignalSpy disconnected(&kv70, &Device::Disconnected);
    m_pFake->DropLink();
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.first().first().toString(), QStringLiteral("K7"));
    QCOMPARE(kv70.Value({}, "connected"), QVariant(false));
    for (const QString &sChannel : s_channels)
        QCOMPARE(kv70.Value(ChannelPath(sChannel), "active"), QVariant(false));
    QVERIFY(!kv70.IsConnected());
    kv70.Close();
}

// Runs on a QCoreApplication, which gives the sockets and timers an event loop without needing a
// display. The include below brings in the moc code for the Q_OBJECT class defined in this source
// file.
QTEST_GUILESS_MAIN(TestKv70Receiver)
#include "tst_receiver.moc"
