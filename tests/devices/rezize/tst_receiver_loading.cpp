/*
 * Loads receivers from a fake over a real socket and compares both sides: the commands the fake
 * was sent and the attribute tree the receiver built from the answers. Cases about loading make a
 * rig of their own, while most of the later ones work on the AD4D that initTestCase has loaded.
 * Those share its tree and its command log, so the ones that compare commands clear the log first,
 * and values changed by one case stay for the next. The case that drops the shared link has to
 * remain the last.
 */
#include "RezizeTestSupport.h"

#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/MessageCatcher.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Orvo;
using namespace RezizeTest;
using RxDevice = Rezize::ReceiverDevice;
using TestSupport::FakeAsciiReceiver;
using TestSupport::FakeReceiverProfile;

namespace {

// The fake must be listening already, because its port is read here. Nothing connects yet: the
// link opens with Init or Connect of the receiver that gets the connector.
QSharedPointer<TcpSocketConnector> ConnectorTo(const FakeAsciiReceiver &fake, const QString &sId)
{
    auto pConnector = QSharedPointer<TcpSocketConnector>::create(sId);
    pConnector->SetValues({{QStringLiteral("ip"), fake.Address().toString()}, {QStringLiteral("port"), fake.Port()}});
    return pConnector;
}

// The requests a load sends, in order: the device rows, then for each active channel its rows, its
// active antennas' rows and its slots' rows.
QStringList ExpectedLoad(const QStringList &channels, const QStringList &antennas)
{
    // The list is built from the receiver's own tables and follows their iteration order, so a new
    // row needs no change here. For the same reason it cannot notice a wrong table; the fixed
    // numbers and names in the AD4D case do that.
    QStringList commands;
    for (auto it = RxDevice::s_deviceItemMap.cbegin(); it != RxDevice::s_deviceItemMap.cend(); ++it) {
        if (it.value().fLoadOnInit)
            commands.append(QStringLiteral("< GET %1 >").arg(it.key()));
    }
    for (const QString &sChannel : channels) {
        for (auto it = RxDevice::s_channelItemMap.cbegin(); it != RxDevice::s_channelItemMap.cend(); ++it) {
            // Second-frequency rows are left out even where they are marked for loading, so both
            // flags have to be looked at.
            if (it.value().fLoadOnInit && !it.value().fSecondFrequency)
                commands.append(QStringLiteral("< GET %1 %2 >").arg(sChannel, it.key()));
        }
        for (const QString &sAntenna : antennas) {
            for (auto it = RxDevice::s_antennaItemMap.cbegin(); it != RxDevice::s_antennaItemMap.cend(); ++it) {
                // The channel comes before the item and the antenna after it, as in "< GET 2
                // RSSI_LED_BITMAP 2 >" for antenna 2 of channel 2. Slot requests have the same
                // form with the slot number at the end.
                if (it.value().fLoadOnInit && !it.value().fSecondFrequency)
                    commands.append(QStringLiteral("< GET %1 %2 %3 >").arg(sChannel, it.key(), sAntenna));
            }
        }
        // Slots differ from the other levels: all eight are asked for on each active channel, and
        // their rows are taken without looking at a load flag.
        for (int nSlot = 1; nSlot <= 8; ++nSlot) {
            for (auto it = RxDevice::s_slotItemMap.cbegin(); it != RxDevice::s_slotItemMap.cend(); ++it)
                commands.append(QStringLiteral("< GET %1 %2 %3 >").arg(sChannel, it.key(), QString::number(nSlot)));
        }
    }
    return commands;
}

// The order of the members matters: the receiver is declared last and so destroyed first, while
// the fake at the other end of its link still exists.
struct Rig_t
{
    std::unique_ptr<FakeAsciiReceiver> pFake;
    std::unique_ptr<TestReceiver> pReceiver;
};

Rig_t MakeRig(const FakeReceiverProfile &profile, const QString &sId = QStringLiteral("R2"))
{
    Rig_t rig;
    rig.pFake = std::make_unique<FakeAsciiReceiver>(profile);
    // QVERIFY cannot be used here, since it leaves with a plain return and this function returns a
    // value. Ending the run is acceptable because no case can work without the fake. Listening has
    // to come before ConnectorTo, which needs the port.
    if (!rig.pFake->Listen())
        qFatal("the fake receiver cannot listen");
    rig.pReceiver = std::make_unique<TestReceiver>(ConnectorTo(*rig.pFake, sId));
    return rig;
}

} // namespace

// The slots run in the order of declaration, and many use the receiver that initTestCase loads. A
// case that leaves it changed, for example with a new channel name, must not break what a later
// one expects.
class TestReceiverLoading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ad4dLoadsItemByItemInTableOrder();
    void ad4dTreeAfterLoading();
    void ad4qLoadsFourChannelsWithTwoAntennasEach();
    void ad4qInQuadversityLoadsChannelsOneAndThree();
    void itemAnsweredLateLoadsWithOneRepeat();
    void lateAnswersStillLoad_data();
    void lateAnswersStillLoad();
    void silentDeviceItemEndsTheLoadAfterOneSecond();
    void silentChannelItemFailsTheLoad();
    void linkLostDuringLoadFailsItAtOnce();
    void receiversAsTheyAnswerInTheFieldLoad_data();
    void receiversAsTheyAnswerInTheFieldLoad();
    void settingsBecomeSetCommands_data();
    void settingsBecomeSetCommands();
    void settingsThatSendNothing_data();
    void settingsThatSendNothing();
    void valueThatCouldEndTheCommandIsRefused_data();
    void valueThatCouldEndTheCommandIsRefused();
    void secondRequestWhileOneIsPendingStillGoesOut();
    void inactiveChannelOfAQuadversityReceiverRefusesSettings();
    void commandsAreNotSupported();
    void keepAliveAsksForTheModelEveryTime();
    void samplesAndSplitReportsReachTheTree();
    void everySampleLayoutArrivesOverTheLink_data();
    void everySampleLayoutArrivesOverTheLink();
    void garbageFromTheReceiverIsSurvived();
    void linkLostAfterLoading();

private:
    // Loaded once and then shared, which spares the later cases a load of 333 requests each. It
    // stays connected until linkLostAfterLoading.
    Rig_t m_ad4d;
    // A copy of the requests of that load, kept because the fake's own log is cleared again and
    // again by the cases that follow.
    QStringList m_ad4dLoad;
};

void TestReceiverLoading::initTestCase()
{
    qRegisterMetaType<Views>("AttributeItem::ItemViewList_t");
    FakeReceiverProfile profile = TestSupport::FakeProfiles::Ad4d();
    m_ad4d = MakeRig(profile);
    // Linked before Init, so that slot 3 of channel 1 is answered as taken during the load and the
    // tree can be checked for it.
    m_ad4d.pFake->LinkTransmitter(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("Vox1"),
                                  QStringLiteral("AD2"), true);
    QElapsedTimer timer;
    timer.start();
    // If this fails, Qt Test runs none of the test functions, so they need not check that the
    // shared receiver exists.
    QVERIFY(m_ad4d.pReceiver->Init());
    qInfo("AD4D loaded against the fake on loop-back in %lld ms (%lld requests)",
          static_cast<long long>(timer.elapsed()), static_cast<long long>(m_ad4d.pFake->Commands().size()));
    m_ad4dLoad = m_ad4d.pFake->Commands();
    m_ad4d.pFake->ClearCommands();
}

void TestReceiverLoading::ad4dLoadsItemByItemInTableOrder()
{
    const QStringList expected = ExpectedLoad({"1", "2"}, {"1", "2"});
    // Seven device rows, then for each of two channels 31 channel rows, 2 rows for each of 2
    // antennas and 16 rows for each of 8 slots: 31 + 4 + 128 = 163 per channel, 7 + 326 = 333 in
    // total.
    QCOMPARE(m_ad4dLoad.size(), 7 + 2 * (31 + 2 * 2 + 8 * 16));
    QCOMPARE(m_ad4dLoad, expected);
    QCOMPARE(m_ad4dLoad.mid(0, 7),
             (QStringList{"< GET DEVICE_ID >", "< GET ENCRYPTION_MODE >", "< GET FW_VER >", "< GET MODEL >",
                          "< GET QUADVERSITY_MODE >", "< GET RF_BAND >", "< GET TRANSMISSION_MODE >"}));
    // FLASH and the second-frequency items are never asked for.
    for (const QString &sCommand : m_ad4dLoad) {
        // Finds the item by the number of spaces. "< GET MODEL >" has three, and its item is part
        // 2 after the split; "< GET 1 CHAN_NAME >" has four and an antenna or slot request five,
        // and there the item is part 3 because the channel comes first.
        const QString sItem = sCommand.split(' ').value(sCommand.count(' ') == 3 ? 2 : 3);
        QVERIFY2(!QStringList({"FLASH", "FREQUENCY2", "GROUP_CHANNEL2", "INTERFERENCE_STATUS2", "ANTENNA_STATUSF2",
                               "RSSIF2", "RSSI_LED_BITMAPF2"})
                      .contains(sItem),
                 qPrintable(sCommand));
    }
    // One sample for each level, among them the last slot of the last channel. A count of one also
    // shows that nothing was asked twice when the answers come promptly.
    QCOMPARE(m_ad4dLoad.count("< GET 1 CHAN_NAME >"), 1);
    QCOMPARE(m_ad4dLoad.count("< GET 2 RSSI_LED_BITMAP 2 >"), 1);
    QCOMPARE(m_ad4dLoad.count("< GET 2 SLOT_TX_MODEL 8 >"), 1);
}

void TestReceiverLoading::ad4dTreeAfterLoading()
{
    TestReceiver &receiver = *m_ad4d.pReceiver;
    QVERIFY(receiver.IsLoaded());
    QCOMPARE(receiver.GetValue(QStringLiteral("connected")), QVariant(true));
    QCOMPARE(receiver.GetValue(QStringLiteral("deviceModel")).toString(), QStringLiteral("AD4D"));
    QCOMPARE(receiver.GetValue(QStringLiteral("deviceId")).toString(), QStringLiteral("Stage-L"));
    // The device id is held by the channels as well as by the device, so both places have to agree
    // after a load.
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("deviceId")).toString(), QStringLiteral("Stage-L"));
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("active")), QVariant(true));
    QCOMPARE(receiver.Value(ChannelPath("2"), QStringLiteral("active")), QVariant(true));
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("channelName")).toString(), QStringLiteral("Lead"));
    // The gain is held in decibels, 18 below the number on the wire: the 12 here corresponds to a
    // 30 in the protocol, as the SET commands further down show.
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("audioGain")).toInt(), 12);
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("frequency")).toUInt(), 560375u);
    QCOMPARE(receiver.Value(AntennaPath("2", "2"), QStringLiteral("rssi")).toInt(), 80);
    QCOMPARE(receiver.Value(SlotPath("1", "3"), QStringLiteral("slotTxDeviceId")).toString(), QStringLiteral("Vox1"));
    QCOMPARE(receiver.Value(SlotPath("1", "4"), QStringLiteral("slotTxDeviceId")).toString(), QString());
    // Slot 3 is the one with a linked transmitter, so it is both the active slot and the only one
    // listed. Slot 4 was asked for too, but an empty device id does not count as a transmitter.
    QCOMPARE(receiver.GetActiveTransmitterSlot(QStringLiteral("1")), QStringLiteral("3"));
    QCOMPARE(receiver.GetAllTransmitterSlots(QStringLiteral("1")), QStringList{"3"});
    // The item exists for receivers with a second frequency. It was not requested, so it has to be
    // null and not zero, which would look like a reported value.
    QVERIFY(receiver.Value(ChannelPath("1"), QStringLiteral("frequency2")).isNull());
}

void TestReceiverLoading::ad4qLoadsFourChannelsWithTwoAntennasEach()
{
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4q(false));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(rig.pReceiver->Init());
    const qint64 nElapsed = timer.elapsed();
    // Four channels with two antennas each, where quadversity mode has two channels with four: the
    // model and the mode together decide what is asked for, so both have to be known before the
    // first channel request.
    QCOMPARE(rig.pFake->Commands(), ExpectedLoad({"1", "2", "3", "4"}, {"1", "2"}));
    qInfo("AD4Q loaded against the fake on loop-back in %lld ms (%lld requests)", static_cast<long long>(nElapsed),
          static_cast<long long>(rig.pFake->Commands().size()));
    for (const char *sChannel : {"1", "2", "3", "4"})
        QCOMPARE(rig.pReceiver->Value(ChannelPath(sChannel), QStringLiteral("active")), QVariant(true));
    // The tree holds all four antennas; the last two are not asked for.
    QVERIFY(rig.pReceiver->Value(AntennaPath("1", "4"), QStringLiteral("rssi")).isNull());
    QCOMPARE(rig.pReceiver->Value(AntennaPath("4", "2"), QStringLiteral("rssi")).toInt(), 80);
}

void TestReceiverLoading::ad4qInQuadversityLoadsChannelsOneAndThree()
{
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4q(true));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(rig.pReceiver->Init());
    qInfo("AD4Q in quadversity mode loaded in %lld ms", static_cast<long long>(timer.elapsed()));
    // In quadversity mode the channels 2 and 4 are left out of the load, and each remaining
    // channel is asked for four antennas instead of two.
    QCOMPARE(rig.pFake->Commands(), ExpectedLoad({"1", "3"}, {"1", "2", "3", "4"}));
    QCOMPARE(rig.pReceiver->GetActiveChannels(), (QStringList{"1", "3"}));
    QCOMPARE(rig.pReceiver->Value(ChannelPath("1"), QStringLiteral("active")), QVariant(true));
    // The inactive channels still have an element in the tree. Their flag is an explicit false,
    // while a channel whose load was broken off has no value there at all.
    QCOMPARE(rig.pReceiver->Value(ChannelPath("2"), QStringLiteral("active")), QVariant(false));
    QCOMPARE(rig.pReceiver->Value(ChannelPath("3"), QStringLiteral("active")), QVariant(true));
    QCOMPARE(rig.pReceiver->Value(ChannelPath("4"), QStringLiteral("active")), QVariant(false));
    QCOMPARE(rig.pReceiver->Value(AntennaPath("3", "4"), QStringLiteral("rssiLedBitmap")).toUInt(), 60u);
}

void TestReceiverLoading::itemAnsweredLateLoadsWithOneRepeat()
{
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4d());
    // The first answer comes only once the request has been repeated (after 40 polls), however slow
    // the machine is.
    rig.pFake->HoldAnswers(QStringLiteral("FW_VER"));
    connect(rig.pFake.get(), &FakeAsciiReceiver::CommandReceived, this, [&](const QString &sCommand) {
        // The answer is tied to the count of requests and not to a delay. The second FW_VER
        // request can only be the repeat, so the load is certain to have repeated before it gets
        // the value.
        if (sCommand == QLatin1String("< GET FW_VER >") && rig.pFake->CommandCount(sCommand) == 2)
            rig.pFake->ReleaseHeldAnswers();
    });
    // Connect and LoadDeviceAttributes are called one by one in place of Init, which keeps the
    // case to the device rows; a repeat among the channel items would add nothing to it.
    QVERIFY(rig.pReceiver->Connect());
    QVERIFY(rig.pReceiver->LoadDeviceAttributes());
    QCOMPARE(rig.pFake->CommandCount(QStringLiteral("< GET FW_VER >")), 2);
    QCOMPARE(rig.pReceiver->GetValue(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("2.4.12.0"));
    QCOMPARE(rig.pReceiver->GetValue(QStringLiteral("connected")), QVariant(true));
    // Every item after it was asked for once.
    QCOMPARE(rig.pFake->CommandCount(QStringLiteral("< GET MODEL >")), 1);
}

void TestReceiverLoading::lateAnswersStillLoad_data()
{
    // A receiver that answers one item late (a busy receiver or network), with or without streaming
    // its samples all through the load; the delays stay well inside the give-up time of an item.
    QTest::addColumn<QString>("sItem");
    QTest::addColumn<int>("nDelayMs");
    QTest::addColumn<int>("nSampleMs"); // 0: no samples
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // Four delays, with and without samples, for one device item and one channel item give sixteen
    // rows. A request is repeated after 40 polls of at least 5 ms, so 30 ms stays below the first
    // repeat, while 400 ms may bring repeats and the late answers to them.
    for (const int nDelayMs : {0, 30, 150, 400}) {
        for (const int nSampleMs : {0, 5}) {
            QTest::addRow("device item %d ms late, samples every %d ms", nDelayMs, nSampleMs)
                << "FW_VER" << nDelayMs << nSampleMs << Path() << "firmwareVersion" << QVariant("2.4.12.0");
            QTest::addRow("channel item %d ms late, samples every %d ms", nDelayMs, nSampleMs)
                << "CHAN_NAME" << nDelayMs << nSampleMs << ChannelPath("2") << "channelName" << QVariant("Lead");
        }
    }
}

void TestReceiverLoading::lateAnswersStillLoad()
{
    QFETCH(QString, sItem);
    QFETCH(int, nDelayMs);
    QFETCH(int, nSampleMs);
    QFETCH(Path, path);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4d());
    rig.pFake->SetItemDelay(sItem, nDelayMs);
    // Sampling starts before Init, so unasked reports arrive between the requests and their
    // answers from the beginning, also while the channels are not yet in the tree. They must not
    // be taken for the awaited answer.
    if (nSampleMs > 0)
        rig.pFake->StartSampling(nSampleMs);
    QVERIFY(rig.pReceiver->Init());
    rig.pFake->StopSampling();
    QVERIFY(rig.pReceiver->IsLoaded());
    QCOMPARE(rig.pReceiver->Value(path, key), value);
    // Every item was asked for, in the table's order.
    QStringList firstRequests;
    // Late answers lead to repeated requests, and how many depends on the machine. Keeping just
    // the first of each leaves a list that can be compared with the table order.
    for (const QString &sCommand : rig.pFake->Commands()) {
        if (!firstRequests.contains(sCommand))
            firstRequests.append(sCommand);
    }
    QCOMPARE(firstRequests, ExpectedLoad({"1", "2"}, {"1", "2"}));
}

void TestReceiverLoading::silentDeviceItemEndsTheLoadAfterOneSecond()
{
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4d(), QStringLiteral("R5"));
    rig.pFake->SetSilentItem(QStringLiteral("FW_VER"));
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!rig.pReceiver->Init());
    // The lower limit shows that the item got its full second, the upper one that the load ended
    // with it and did not wait for the items after it as well. Two seconds of slack cover a slow
    // machine.
    QVERIFY(timer.elapsed() >= 1000);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    // Repeated every 40 polls of at least 5 ms: at most four times within the second, fewer where a
    // loaded machine stretches the polls (the repeats themselves are checked where the item answers).
    const int nAsked = rig.pFake->CommandCount(QStringLiteral("< GET FW_VER >"));
    // One second holds at most 200 polls of 5 ms. The request goes out at the start and again
    // after 40, 80, 120 and 160 polls, which makes five at most.
    QVERIFY2(nAsked >= 1 && nAsked <= 5, qPrintable(QString::number(nAsked)));
    // MODEL comes after FW_VER in the table, so not asking for it shows that the load stopped at
    // the silent item.
    QCOMPARE(rig.pFake->CommandCount(QStringLiteral("< GET MODEL >")), 0);
    // Null and not false: the flag is first written when a load completes or the link is lost, and
    // neither has happened here.
    QVERIFY(rig.pReceiver->GetValue(QStringLiteral("connected")).isNull());
    QVERIFY(!rig.pReceiver->IsLoaded());
    QVERIFY(catcher.Contains(QtDebugMsg,
                             QStringLiteral("[DBG] Rezize Receiver device attribute failed to load - R5 - FW_VER")));
}

void TestReceiverLoading::silentChannelItemFailsTheLoad()
{
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4d(), QStringLiteral("R6"));
    rig.pFake->SetSilentItem(QStringLiteral("CHAN_NAME"));
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QVERIFY(!rig.pReceiver->Init());
    // A missing channel item is logged as a warning, where the missing device item in the case
    // before is a debug line.
    QVERIFY(catcher.Contains(
        QtWarningMsg, QStringLiteral("[WRN] Rezize Receiver channel attribute failed to load - R6 - CHAN_NAME")));
    // Loading stops at the item: nothing after it was asked for.
    QCOMPARE(rig.pFake->Commands().last(), QStringLiteral("< GET 1 CHAN_NAME >"));
    // The flag is set once a channel's items are in, so it has no value when the load breaks off
    // before that.
    QVERIFY(rig.pReceiver->Value(ChannelPath("1"), QStringLiteral("active")).isNull());
}

void TestReceiverLoading::linkLostDuringLoadFailsItAtOnce()
{
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4d());
    rig.pFake->DropLinkOnRequest(QStringLiteral("CHAN_NAME"));
    QSignalSpy disconnected(rig.pReceiver.get(), &Device::Disconnected);
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!rig.pReceiver->Init());
    // The limit is generous, but the load must end because the link is gone and not by waiting for
    // one item after the other.
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    // Here the flag is false, unlike after a silent item: losing the link writes it. Disconnected
    // must come once, even though the loss and the failed load both end the connection.
    QCOMPARE(rig.pReceiver->GetValue(QStringLiteral("connected")), QVariant(false));
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(!rig.pReceiver->IsConnected());
    rig.pReceiver->Close();
}

void TestReceiverLoading::receiversAsTheyAnswerInTheFieldLoad_data()
{
    // The profile rows of a receiver that answers as receivers in the field do.
    QTest::addColumn<QVariantMap>("deviceItems"); // raw texts the receiver reports
    QTest::addColumn<QVariantMap>("channelItems");
    QTest::addColumn<QStringList>("refused"); // items it answers with "< REP ERR >"
    QTest::addColumn<QString>("silent");      // an item it never answers
    // What the loaded tree then holds.
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("debug"); // the line that says an item was done without

    // Metering items come again with the samples, so a load can finish without them. Other items,
    // such as CHAN_NAME, end the load when they stay unanswered.
    const QStringList metering{"ANTENNA_STATUS",  "AUDIO_LED_BITMAP", "AUDIO_LEVEL_PEAK",
                               "AUDIO_LEVEL_RMS", "CHAN_QUALITY",     "RSSI",
                               "RSSI_LED_BITMAP"};
    for (const QString &sItem : metering) {
        QTest::addRow("%s refused", qPrintable(sItem))
            << QVariantMap() << QVariantMap() << QStringList{sItem} << QString() << ChannelPath("2") << "channelName"
            << QVariant("Lead")
            << QStringLiteral("Rezize Receiver loads without an item it did not get - R2 - %1").arg(sItem);
    }
    // With seven items missing there are several debug lines; the row checks the one for RSSI. The
    // expected value is an invalid QVariant, as no antenna got a level.
    QTest::newRow("every metering item refused")
        << QVariantMap() << QVariantMap() << metering << QString() << AntennaPath("2", "2") << "rssi" << QVariant()
        << "Rezize Receiver loads without an item it did not get - R2 - RSSI";
    // Silence costs the item its waiting time, whereas a refusal is an answer. Both must end in a
    // loaded receiver and the same debug line.
    QTest::newRow("a metering item not answered")
        << QVariantMap() << QVariantMap() << QStringList() << "AUDIO_LEVEL_RMS" << ChannelPath("2") << "active"
        << QVariant(true) << "Rezize Receiver loads without an item it did not get - R2 - AUDIO_LEVEL_RMS";
    // The characters that frame a report may occur inside the braces of a text value. A parser
    // that ended the report at the first ">" would cut this name to "Mic".
    QTest::newRow("a name holding >") << QVariantMap() << QVariantMap{{"CHAN_NAME", "{Mic >1}"}} << QStringList()
                                      << QString() << ChannelPath("1") << "channelName" << QVariant("Mic >1")
                                      << QString();
    // Here the text also has a space before the closing brace. It is padding and must not become
    // part of the name, while the angle brackets must.
    QTest::newRow("a name holding > and <")
        << QVariantMap() << QVariantMap{{"CHAN_NAME", "{<Vox> }"}} << QStringList() << QString() << ChannelPath("2")
        << "channelName" << QVariant("<Vox>") << QString();
    QTest::newRow("a device id of 12 characters")
        << QVariantMap{{"DEVICE_ID", "{Stage Left 1}"}} << QVariantMap() << QStringList() << QString() << Path()
        << "deviceId" << QVariant("Stage Left 1") << QString();
    QTest::newRow("the channels carry it whole")
        << QVariantMap{{"DEVICE_ID", "{Stage Left 2}"}} << QVariantMap() << QStringList() << QString()
        << ChannelPath("2") << "deviceId" << QVariant("Stage Left 2") << QString();
    QTest::newRow("a device id of 31 characters")
        << QVariantMap{{"DEVICE_ID", "{Front of House Rack 2 Left 31ch}"}} << QVariantMap() << QStringList()
        << QString() << Path() << "deviceId" << QVariant("Front of House Rack 2 Left 31ch") << QString();
    // Texts beyond 31 characters are cut to the first 31, so this row expects the same value as
    // the one before it, which has exactly that length.
    QTest::newRow("a device id beyond 31 characters")
        << QVariantMap{{"DEVICE_ID", "{Front of House Rack 2 Left 31ch and more}"}} << QVariantMap() << QStringList()
        << QString() << Path() << "deviceId" << QVariant("Front of House Rack 2 Left 31ch") << QString();
}

void TestReceiverLoading::receiversAsTheyAnswerInTheFieldLoad()
{
    QFETCH(QVariantMap, deviceItems);
    QFETCH(QVariantMap, channelItems);
    QFETCH(QStringList, refused);
    QFETCH(QString, silent);
    QFETCH(Path, path);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, debug);
    FakeReceiverProfile profile = TestSupport::FakeProfiles::Ad4d();
    // The row's texts replace those of the standard profile, which otherwise stays as it is, so a
    // row needs to name just what differs.
    for (auto it = deviceItems.cbegin(); it != deviceItems.cend(); ++it)
        profile.deviceItems.insert(it.key(), it.value().toString());
    for (auto it = channelItems.cbegin(); it != channelItems.cend(); ++it)
        profile.channelItems.insert(it.key(), it.value().toString());
    // The fake answers an item missing from its profile with an error report. A name is either a
    // channel or an antenna item; it is removed from both maps because removing an absent key does
    // nothing.
    for (const QString &sItem : refused) {
        profile.channelItems.remove(sItem);
        profile.antennaItems.remove(sItem);
    }
    Rig_t rig = MakeRig(profile);
    rig.pFake->SetSilentItem(silent);
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QVERIFY(rig.pReceiver->Init());
    QVERIFY(rig.pReceiver->IsLoaded());
    QCOMPARE(rig.pReceiver->GetValue(QStringLiteral("connected")), QVariant(true));
    for (const char *szChannel : {"1", "2"})
        QCOMPARE(rig.pReceiver->Value(ChannelPath(szChannel), QStringLiteral("active")), QVariant(true));
    // The expected value may be invalid, as in the row where all metering items are refused, so
    // the comparison has to treat two missing values as the same.
    QVERIFY2(Utils::IsSameValue(rig.pReceiver->Value(path, key), value),
             qPrintable(rig.pReceiver->Value(path, key).toString()));
    if (debug.isEmpty()) {
        QVERIFY2(!catcher.Has(QStringLiteral("loads without an item")), qPrintable(catcher.Messages().join('\n')));
    } else {
        QVERIFY2(catcher.Contains(QtDebugMsg, "[DBG] " + debug), qPrintable(catcher.Messages().join('\n')));
        // The first error report is warned of, the rest of the minute's are counted.
        if (!refused.isEmpty())
            QCOMPARE(catcher.Count({QStringLiteral("Error feedback from"), QStringLiteral("R2")}), 1);
    }
    // Everything after the item was still asked for.
    QCOMPARE(rig.pFake->CommandCount(QStringLiteral("< GET 2 SLOT_TX_MODEL 8 >")), 1);
}

void TestReceiverLoading::settingsBecomeSetCommands_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("command");
    // The wire value is the gain plus 18, since the protocol has no negative numbers: 12 becomes
    // 30, -18 becomes 0 and 50 becomes 68.
    QTest::newRow("gain 12") << ChannelPath("1") << "audioGain" << QVariant(12) << "< SET 1 AUDIO_GAIN 30 >";
    QTest::newRow("gain -18") << ChannelPath("2") << "audioGain" << QVariant(-18) << "< SET 2 AUDIO_GAIN 0 >";
    QTest::newRow("gain beyond the limit")
        << ChannelPath("1") << "audioGain" << QVariant(50) << "< SET 1 AUDIO_GAIN 68 >";
    // Free text is put in braces, which let it hold spaces. Numbers and fixed words such as
    // RF_MUTE are sent bare.
    QTest::newRow("channel name") << ChannelPath("2") << "channelName" << QVariant("Lead")
                                  << "< SET 2 CHAN_NAME {Lead} >";
    QTest::newRow("device id") << Path() << "deviceId" << QVariant("FOH") << "< SET DEVICE_ID {FOH} >";
    QTest::newRow("meter rate") << ChannelPath("1") << "meterRate" << QVariant(200u) << "< SET 1 METER_RATE 200 >";
    // The path decides where the numbers go: channel 1 before the item, slot 3 after it. A setting
    // of the device itself, as in the flash row, has neither.
    QTest::newRow("slot RF output") << SlotPath("1", "3") << "slotRfOutput" << QVariant("RF_MUTE")
                                    << "< SET 1 SLOT_RF_OUTPUT 3 RF_MUTE >";
    QTest::newRow("flash") << Path() << "flash" << QVariant("ON") << "< SET FLASH ON >";
}

void TestReceiverLoading::settingsBecomeSetCommands()
{
    QFETCH(Path, path);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, command);
    FakeAsciiReceiver &fake = *m_ad4d.pFake;
    fake.ClearCommands();
    m_ad4d.pReceiver->Configure({AttributeItem::ItemView_t(path, key, value)});
    // WaitFor runs the event loop until the condition holds, so the command can get across the
    // link. The comparison after it also fails when more than the one command was sent.
    QVERIFY(ConnectorTest::WaitFor([&]() { return !fake.Commands().isEmpty(); }));
    QCOMPARE(fake.Commands(), QStringList{command});
    // The receiver's answer confirms the request.
    QVERIFY(ConnectorTest::WaitFor([&]() {
        return m_ad4d.pReceiver->GetAttributes()->GetSubItemValue(path, key, QStringLiteral("requestedValue")).isNull();
    }));
}

void TestReceiverLoading::settingsThatSendNothing_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("key");
    // Each row fails to find a command for another reason: a read-only antenna item, a ninth slot
    // where there are eight, an item the protocol does not know, a key or a list that does not
    // exist, and a status the receiver keeps itself.
    QTest::newRow("antenna item") << AntennaPath("1", "1") << "rssi";
    QTest::newRow("slot that does not exist") << SlotPath("1", "9") << "slotRfOutput";
    QTest::newRow("item without protocol row") << ChannelPath("1") << "squelchValue";
    QTest::newRow("attribute that does not exist") << ChannelPath("1") << "noSuchKey";
    QTest::newRow("another list") << Path{{"groups", "1"}} << "audioGain";
    QTest::newRow("status item") << Path() << "connected";
}

void TestReceiverLoading::settingsThatSendNothing()
{
    QFETCH(Path, path);
    QFETCH(QString, key);
    FakeAsciiReceiver &fake = *m_ad4d.pFake;
    fake.ClearCommands();
    TestSupport::MessageCatcher catcher;
    m_ad4d.pReceiver->Configure({AttributeItem::ItemView_t(path, key, QVariant(1))});
    // There is no event to wait for when nothing is sent, so the link gets 50 ms in which a wrong
    // command would have reached the fake.
    ConnectorTest::Spin(50);
    QCOMPARE(fake.Commands(), QStringList());
    // These settings are dropped without a warning, in contrast to the refused values of the next
    // case, which are logged.
    QCOMPARE(catcher.Warnings(), QStringList());
}

void TestReceiverLoading::valueThatCouldEndTheCommandIsRefused_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Put in as it is, this name would give "< SET 1 CHAN_NAME {x} >< SET 1 AUDIO_MUTE ON >< REP
    // {} >": its brace closes the text and the receiver would read a second command that mutes the
    // channel.
    QTest::newRow("channel name ending the command") << ChannelPath("1") << "channelName"
                                                     << "x} >< SET 1 AUDIO_MUTE ON >< REP {";
    QTest::newRow("device id with a start") << Path() << "deviceId"
                                            << "a<b";
    // A slot value is sent without braces, but the same characters are refused in it, so the rule
    // does not depend on how an item is written.
    QTest::newRow("slot value with braces") << SlotPath("1", "3") << "slotRfOutput"
                                            << "{RF_ON}";
}

void TestReceiverLoading::valueThatCouldEndTheCommandIsRefused()
{
    QFETCH(Path, path);
    QFETCH(QString, key);
    QFETCH(QString, value);
    FakeAsciiReceiver &fake = *m_ad4d.pFake;
    fake.ClearCommands();
    TestSupport::MessageCatcher catcher;
    m_ad4d.pReceiver->Configure({AttributeItem::ItemView_t(path, key, value)});
    ConnectorTest::Spin(50);
    QCOMPARE(fake.Commands(), QStringList());
    QCOMPARE(catcher.Count({QStringLiteral("rezizeReceiver"), QStringLiteral("Refused a value")}), 1);
    // The refusal has to come before the request is noted. Otherwise the item would be left
    // waiting for a confirmation that no receiver will send.
    QVERIFY(m_ad4d.pReceiver->GetAttributes()->GetSubItemValue(path, key, QStringLiteral("requestedValue")).isNull());
    QCOMPARE(fake.ChannelItem(QStringLiteral("1"), QStringLiteral("AUDIO_MUTE")), QStringLiteral("OFF"));
}

void TestReceiverLoading::secondRequestWhileOneIsPendingStillGoesOut()
{
    FakeAsciiReceiver &fake = *m_ad4d.pFake;
    fake.ClearCommands();
    // The answers are held back so that the first request is still unconfirmed when the second is
    // made; without this the fake could answer in between.
    fake.HoldAnswers(QStringLiteral("AUDIO_GAIN"));
    const Path channel = ChannelPath("2");
    m_ad4d.pReceiver->Configure({AttributeItem::ItemView_t(channel, QStringLiteral("audioGain"), 10)});
    m_ad4d.pReceiver->Configure({AttributeItem::ItemView_t(channel, QStringLiteral("audioGain"), 5)});
    // Two held answers mean that both commands have reached the fake. The gains 10 and 5 went out
    // as 28 and 23, in the order they were set.
    QVERIFY(ConnectorTest::WaitFor([&]() { return fake.HeldAnswerCount() == 2; }));
    QCOMPARE(fake.Commands(), (QStringList{"< SET 2 AUDIO_GAIN 28 >", "< SET 2 AUDIO_GAIN 23 >"}));
    // The pending value is still the first one: the second request is sent but does not replace
    // it. Once both answers are released, the tree ends at 5, the value set last.
    QCOMPARE(m_ad4d.pReceiver->GetAttributes()->GetSubItemValue(channel, QStringLiteral("audioGain"),
                                                                QStringLiteral("requestedValue")),
             QVariant(10));
    fake.ReleaseHeldAnswers();
    QVERIFY(ConnectorTest::WaitFor(
        [&]() { return m_ad4d.pReceiver->Value(channel, QStringLiteral("audioGain")).toInt() == 5; }));
}

void TestReceiverLoading::inactiveChannelOfAQuadversityReceiverRefusesSettings()
{
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4q(true));
    // The device rows tell the model and the mode, from which the receiver knows its inactive
    // channels. The channel elements are then created without asking for their items, which saves
    // the long part of the load.
    QVERIFY(rig.pReceiver->Connect());
    QVERIFY(rig.pReceiver->LoadDeviceAttributes());
    for (const QString &sChannel : rig.pReceiver->GetAllChannels())
        rig.pReceiver->CreateChannelAttributes(sChannel);
    rig.pFake->ClearCommands();
    TestSupport::MessageCatcher catcher;
    rig.pReceiver->Configure({AttributeItem::ItemView_t(ChannelPath("2"), QStringLiteral("channelName"), "Bass")});
    rig.pReceiver->Configure({AttributeItem::ItemView_t(ChannelPath("3"), QStringLiteral("channelName"), "Keys")});
    // Bass is requested first and Keys second over the same link. Once the Keys command has
    // arrived, a command for channel 2 would have arrived before it, so its absence needs no extra
    // wait.
    QVERIFY(ConnectorTest::WaitFor([&]() { return !rig.pFake->Commands().isEmpty(); }));
    QCOMPARE(rig.pFake->Commands(), QStringList{"< SET 3 CHAN_NAME {Keys} >"});
    QCOMPARE(catcher.Count({QStringLiteral("rezizeReceiver"), QStringLiteral("The channel of interest is inactive")}),
             1);
}

void TestReceiverLoading::commandsAreNotSupported()
{
    FakeAsciiReceiver &fake = *m_ad4d.pFake;
    fake.ClearCommands();
    TestSupport::MessageCatcher catcher;
    // Invoked by name, like the slot calls in the controller tests. The receiver lives in this
    // thread, so the call has returned with its log line written before the wait begins.
    QMetaObject::invokeMethod(m_ad4d.pReceiver.get(), "SendCommand",
                              Q_ARG(Orvo::AttributeItem::ItemViewList_t,
                                    Views{AttributeItem::ItemView_t(QStringLiteral("identifyMe"), true)}));
    ConnectorTest::Spin(50);
    QVERIFY(catcher.Has(QStringLiteral("Unknown Rezize Receiver command")));
    QCOMPARE(fake.Commands(), QStringList());
}

void TestReceiverLoading::keepAliveAsksForTheModelEveryTime()
{
    FakeAsciiReceiver &fake = *m_ad4d.pFake;
    fake.ClearCommands();
    // IsConnected is more than a query: on an open link it also sends a request for the model. Two
    // calls must give two requests, even when the answer to the first is still on its way.
    QVERIFY(m_ad4d.pReceiver->IsConnected());
    QVERIFY(m_ad4d.pReceiver->IsConnected());
    QVERIFY(ConnectorTest::WaitFor([&]() { return fake.Commands().size() == 2; }));
    QCOMPARE(fake.Commands(), (QStringList{"< GET MODEL >", "< GET MODEL >"}));
}

void TestReceiverLoading::samplesAndSplitReportsReachTheTree()
{
    FakeAsciiReceiver &fake = *m_ad4d.pFake;
    TestReceiver &receiver = *m_ad4d.pReceiver;
    fake.StartSampling(20);
    // A raw sample level is the value in decibels plus 120, so a peak of 100 reads as -20 and the
    // antenna level of 81 further down as -39.
    QVERIFY(ConnectorTest::WaitFor(
        [&]() { return receiver.Value(ChannelPath("2"), QStringLiteral("audioLevelPeak")).toInt() == -20; }));
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("channelQuality")).toUInt(), 5u);
    QCOMPARE(receiver.Value(AntennaPath("2", "2"), QStringLiteral("rssi")).toInt(), -39);
    // Stopped before the log is watched, so that the split report is the next thing on the link
    // and the shared receiver is quiet for later cases.
    fake.StopSampling();

    TestSupport::MessageCatcher catcher;
    // TCP may deliver a report in pieces. The receiver has to keep an unfinished one until the
    // rest arrives, and the first piece alone must cause no warning.
    fake.SplitNextReport(50);
    fake.SendReport(QStringLiteral("< REP 2 CHAN_NAME {Split} >"));
    QVERIFY(ConnectorTest::WaitFor(
        [&]() { return receiver.Value(ChannelPath("2"), QStringLiteral("channelName")).toString() == "Split"; }));
    QCOMPARE(catcher.Warnings(), QStringList());
}

void TestReceiverLoading::everySampleLayoutArrivesOverTheLink_data()
{
    QTest::addColumn<int>("nFields");
    // The antenna and the item that only this layout (or a longer one) fills, and its level.
    QTest::addColumn<QString>("sAntenna");
    QTest::addColumn<QString>("sItem");
    QTest::addColumn<int>("nLevel");
    // The number of fields tells what a sample holds. Nine reach antenna 2 and thirteen antenna 4;
    // fourteen and twenty-two do the same with a second frequency. The levels are written as raw
    // value minus 120, so 81 gives -39 and 73 gives -47.
    QTest::newRow("9 fields") << 9 << "2"
                              << "rssi" << 81 - 120;
    QTest::newRow("13 fields") << 13 << "4"
                               << "rssi" << 83 - 120;
    QTest::newRow("14 fields") << 14 << "2"
                               << "rssiF2" << 71 - 120;
    QTest::newRow("22 fields") << 22 << "4"
                               << "rssiF2" << 73 - 120;
}

void TestReceiverLoading::everySampleLayoutArrivesOverTheLink()
{
    QFETCH(int, nFields);
    QFETCH(QString, sAntenna);
    QFETCH(QString, sItem);
    QFETCH(int, nLevel);
    // An AD4Q in quadversity mode holds four antennas per channel; it is built, not loaded.
    Rig_t rig = MakeRig(TestSupport::FakeProfiles::Ad4q(true));
    // The link is opened first, then Build feeds in the model report and creates the channels.
    // This avoids a full load for each row.
    QVERIFY(rig.pReceiver->Connect());
    rig.pReceiver->Build(QStringLiteral("AD4Q"), true);
    // The receiver's side can be connected before the fake has taken the link. A sample sent in
    // that moment would have no client to go to, so the fake has to see one first.
    QVERIFY(ConnectorTest::WaitFor([&]() { return rig.pFake->ClientCount() == 1; }));
    TestSupport::MessageCatcher catcher;
    rig.pFake->SendSample(QStringLiteral("3"), rig.pFake->SampleFields(nFields));
    // The awaited levels are negative and a missing value reads as 0, so the wait cannot end
    // before the sample has been stored.
    QVERIFY(ConnectorTest::WaitFor(
        [&]() { return rig.pReceiver->Value(AntennaPath("3", sAntenna), sItem).toInt() == nLevel; }));
    QCOMPARE(rig.pReceiver->Value(ChannelPath("3"), QStringLiteral("audioLevelPeak")).toInt(), 100 - 120);
    QCOMPARE(rig.pReceiver->Value(ChannelPath("3"), QStringLiteral("antennaStatus")).toString(), QStringLiteral("BB"));
    // The layouts with a second frequency carry one more antenna status. In the other two the item
    // is not filled, so it is not compared.
    if (nFields == 14 || nFields == 22)
        QCOMPARE(rig.pReceiver->Value(ChannelPath("3"), QStringLiteral("antennaStatusF2")).toString(),
                 QStringLiteral("AB"));
    QCOMPARE(catcher.Warnings(), QStringList());
}

void TestReceiverLoading::garbageFromTheReceiverIsSurvived()
{
    FakeAsciiReceiver &fake = *m_ad4d.pFake;
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    // The length is given because the bytes start with a zero, where a QByteArray made from the
    // plain literal would end. The noise holds a report broken off by the start of another and a
    // byte outside ASCII.
    fake.Write(QByteArray("\x00\x01 noise >< REP 1 < REP >\xff", 26));
    // A whole report right behind the noise shows that the receiver finds the next start by itself
    // and does not lose what follows.
    fake.SendReport(QStringLiteral("< REP 1 CHAN_NAME {After} >"));
    QVERIFY(ConnectorTest::WaitFor([&]() {
        return m_ad4d.pReceiver->Value(ChannelPath("1"), QStringLiteral("channelName")).toString() == "After";
    }));
    QVERIFY(catcher.Has(QStringLiteral("Received invalid packet")));
}

void TestReceiverLoading::linkLostAfterLoading()
{
    TestReceiver &receiver = *m_ad4d.pReceiver;
    QSignalSpy disconnected(&receiver, &Device::Disconnected);
    // This ends the link of the shared receiver for good, which is why the case has to come after
    // those that use it.
    m_ad4d.pFake->DropLink();
    QVERIFY(ConnectorTest::WaitFor([&]() { return disconnected.count() == 1; }));
    QCOMPARE(disconnected.first().first().toString(), QStringLiteral("R2"));
    QCOMPARE(receiver.GetValue(QStringLiteral("connected")), QVariant(false));
    // Losing the link also clears the flag of the channels, not just that of the device, so
    // nothing in the tree still looks active.
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("active")), QVariant(false));
    // The keep-alive now reports the device gone and writes nothing.
    QVERIFY(!receiver.IsConnected());
    // Closing after the link has gone must not report the loss again: the count of Disconnected
    // stays at one.
    receiver.Close();
    QCOMPARE(disconnected.count(), 1);
}

// As in the controller tests, the sockets and waits need an event loop but no display, which the
// guiless main provides.
QTEST_GUILESS_MAIN(TestReceiverLoading)
#include "tst_receiver_loading.moc"
