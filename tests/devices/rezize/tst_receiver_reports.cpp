/*
 * Runs text reports, as a receiver sends them, through the parser and checks which attributes of
 * the receiver's tree change, to what value and with which warnings. Text goes in through Feed()
 * or ParseIncomingData(), in whole reads or cut ones. Results come back through Value() and
 * GetValue(), or through the AttributesUpdated signal where the number of updates matters. The
 * SAMPLE tests also call the static ParseSamplePayload() directly, which appends views to a list
 * without needing a receiver. The receivers and message catchers are local to a test function, so
 * no test relies on what an earlier one left in a tree.
 */
#include "RezizeTestSupport.h"

#include "tests/support/MessageCatcher.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orvo;
using namespace RezizeTest;

namespace {

// The views of one update signal of the tree, as (path as text, key) -> value.
QMap<QString, QVariant> UpdateValues(const QList<QVariant> &arguments)
{
    // A path of ("channels", "1") with the item "audioGain" becomes the key
    // "channels/1/audioGain". The map keeps one entry per attribute, so its size is the number of
    // distinct attributes in the signal, and a repeated one would show its last value.
    QMap<QString, QVariant> values;
    // The signal's second argument holds the views, and each view's value is itself a map whose
    // "value" entry is the attribute's new value. The views from ParseSamplePayload() differ: they
    // carry the bare value.
    const Views views = arguments.at(1).value<Views>();
    for (const AttributeItem::ItemView_t &view : views) {
        QString sPath;
        for (const auto &pair : view.path)
            sPath += pair.first + QLatin1Char('/') + pair.second + QLatin1Char('/');
        values.insert(sPath + view.item, view.value.toMap().value(QStringLiteral("value")));
    }
    return values;
}

// Field i holds 100 + i, so a value found in the tree tells which position it came from: 108 is
// the ninth field, index 8. Tests that look at levels subtract 120 from it, as the sample parser
// does.
QStringList Fields(int n)
{
    QStringList fields;
    for (int i = 0; i < n; ++i)
        fields.append(QStringLiteral("%1").arg(100 + i));
    return fields;
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot ending in _data is no
// test of its own: it fills the table for the slot of the same name, which then runs once per row
// and reads it with QFETCH.
class TestReceiverReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void modelReportInBraces();
    void channelNameInBracesLosesThem();
    void twoGainReportsInOneReadGiveOneUpdate();
    void aReportSplitAcrossReadsIsCompleted();
    void lineBreakAfterTheLastReportIsNothing();
    void deviceIdReachesEveryChannel();
    void emptySlotTransmitterIdChangesNothing();
    void emptySlotClearsItsTransmitterAndTheActiveSlot();
    void emptySlotAfterItsIdInOneReadStaysEmpty();
    void muteModeStatus_data();
    void muteModeStatus();
    void errorReportsChangeNothing_data();
    void errorReportsChangeNothing();
    void antennaReportsReachTheirAntenna();
    void misplacedAndUnknownItems_data();
    void misplacedAndUnknownItems();
    void garbageIsDroppedAndTheNextReportParses();
    void floodOfMalformedReportsIsLoggedOnce_data();
    void floodOfMalformedReportsIsLoggedOnce();
    void sampleLayouts_data();
    void sampleLayouts();
    void sampleLevelsAndTexts();
    void sampleLevelsAreWhatTheTreeMakesOfTheirText_data();
    void sampleLevelsAreWhatTheTreeMakesOfTheirText();
    void samplesOfOtherLengthsAreRejected_data();
    void samplesOfOtherLengthsAreRejected();
    void samplesWithBlanksAroundTheFieldsAreRead_data();
    void samplesWithBlanksAroundTheFieldsAreRead();
    void sampleForAntennasTheChannelLacksIsSkipped();
    void sampleReportThroughTheStream();
    void manySamplesInOneBatchAreNotCopiedForEach();
};

// QtTest calls this once before the first test. The list type is registered under the name given
// here, so that a signal argument known by that name can be recorded by QSignalSpy and unpacked in
// UpdateValues().
void TestReceiverReports::initTestCase()
{
    qRegisterMetaType<Views>("AttributeItem::ItemViewList_t");
}

void TestReceiverReports::modelReportInBraces()
{
    TestReceiver receiver;
    // The receiver has not been through Build(), so the model can only come from this report. The
    // braces are delimiters and must not reach deviceModel.
    receiver.Feed(QStringLiteral("< REP MODEL {AD4Q} >"));
    QCOMPARE(receiver.Model(), 2);
    QCOMPARE(receiver.GetValue(QStringLiteral("deviceModel")), QVariant(QStringLiteral("AD4Q")));
}

void TestReceiverReports::channelNameInBracesLosesThem()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    // The blanks that pad the name inside the braces go as well as the braces: "{Lead    }" is
    // stored as "Lead".
    receiver.Feed(QStringLiteral("< REP 1 CHAN_NAME {Lead    } >"));
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("channelName")).toString(), QStringLiteral("Lead"));
}

void TestReceiverReports::twoGainReportsInOneReadGiveOneUpdate()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    QSignalSpy updates(receiver.GetAttributes().data(), &Attributes::AttributesUpdated);
    // Both reports arrive in one read, so their changes are gathered and signalled together. The
    // gain is sent with an offset of 18: 030 gives 30 - 18 = 12, and 012 gives 12 - 18 = -6.
    receiver.Feed(QStringLiteral("< REP 1 AUDIO_GAIN 030 >< REP 2 AUDIO_GAIN 012 >"));
    QCOMPARE(updates.count(), 1);
    const QMap<QString, QVariant> values = UpdateValues(updates.first());
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.value(QStringLiteral("channels/1/audioGain")).toInt(), 12);
    QCOMPARE(values.value(QStringLiteral("channels/2/audioGain")).toInt(), -6);
}

void TestReceiverReports::aReportSplitAcrossReadsIsCompleted()
{
    TestSupport::MessageCatcher catcher;
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    // The read ends inside the braces of the second report. The first report is complete and must
    // take effect at once, while the rest is kept until the next read.
    receiver.Feed(QStringLiteral("< REP 1 AUDIO_GAIN 030 >< REP 2 CHAN_NAME {Vo"));
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("audioGain")).toInt(), 12);
    QVERIFY(receiver.Value(ChannelPath("2"), QStringLiteral("channelName")).isNull());
    receiver.Feed(QStringLiteral("x} >"));
    QCOMPARE(receiver.Value(ChannelPath("2"), QStringLiteral("channelName")).toString(), QStringLiteral("Vox"));
    // The unfinished half must wait silently; treating it as an invalid packet would show here as
    // a warning.
    QCOMPARE(catcher.Warnings(), QStringList());
}

void TestReceiverReports::lineBreakAfterTheLastReportIsNothing()
{
    TestSupport::MessageCatcher catcher;
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    receiver.Feed(QStringLiteral("< REP 1 AUDIO_GAIN 030 >\r\n"));
    // The second report is fed because the line break of the first read may still be waiting in
    // front of it. Both line breaks have to pass without a warning, and the gain must follow: 31 -
    // 18 = 13.
    receiver.Feed(QStringLiteral("< REP 1 AUDIO_GAIN 031 >\r\n"));
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("audioGain")).toInt(), 13);
    QCOMPARE(catcher.Warnings(), QStringList());
}

void TestReceiverReports::deviceIdReachesEveryChannel()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4Q"));
    // The report names no channel. Its id is stored on the device and copied to each of the AD4Q's
    // four channels, so both places have to be checked.
    receiver.Feed(QStringLiteral("< REP DEVICE_ID {FOH-3} >"));
    QCOMPARE(receiver.GetValue(QStringLiteral("deviceId")).toString(), QStringLiteral("FOH-3"));
    for (const char *sChannel : {"1", "2", "3", "4"})
        QCOMPARE(receiver.Value(ChannelPath(sChannel), QStringLiteral("deviceId")).toString(), QStringLiteral("FOH-3"));
}

void TestReceiverReports::emptySlotTransmitterIdChangesNothing()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    receiver.Feed(QStringLiteral("< REP 1 SLOT_TX_DEVICE_ID 3 {Vox1} >"));
    // The spy is created after the slot has been named, so that first update is not counted and
    // any signal seen comes from the empty id.
    QSignalSpy updates(receiver.GetAttributes().data(), &Attributes::AttributesUpdated);
    // An empty id does not erase the stored one. What clears a slot's id is SLOT_STATUS with
    // EMPTY, as the next test shows.
    receiver.Feed(QStringLiteral("< REP 1 SLOT_TX_DEVICE_ID 3 {} >"));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(receiver.Value(SlotPath("1", "3"), QStringLiteral("slotTxDeviceId")).toString(), QStringLiteral("Vox1"));
}

void TestReceiverReports::emptySlotClearsItsTransmitterAndTheActiveSlot()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    receiver.Feed(QStringLiteral("< REP 1 SLOT_TX_DEVICE_ID 3 {Vox1} >"));
    // The channel report carries only the transmitter's id. The active slot is found by matching
    // that id with the one stored for slot 3, so the slot has to be named first.
    receiver.Feed(QStringLiteral("< REP 1 TX_DEVICE_ID {Vox1} >"));
    QCOMPARE(receiver.GetActiveTransmitterSlot(QStringLiteral("1")), QStringLiteral("3"));
    // One status report has three effects: it stores the status, clears the slot's transmitter id
    // and, since slot 3 was the active one, leaves the channel without an active slot.
    receiver.Feed(QStringLiteral("< REP 1 SLOT_STATUS 3 EMPTY >"));
    QCOMPARE(receiver.Value(SlotPath("1", "3"), QStringLiteral("slotTxDeviceId")).toString(), QString());
    QCOMPARE(receiver.Value(SlotPath("1", "3"), QStringLiteral("slotStatus")).toString(), QStringLiteral("EMPTY"));
    QCOMPARE(receiver.GetActiveTransmitterSlot(QStringLiteral("1")), QString());
}

void TestReceiverReports::emptySlotAfterItsIdInOneReadStaysEmpty()
{
    // The slot is named and then emptied in one read: the batch must not bring the id back.
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    receiver.Feed(QStringLiteral("< REP 1 SLOT_TX_DEVICE_ID 3 {Vox1} >< REP 1 SLOT_STATUS 3 EMPTY >"));
    QCOMPARE(receiver.Value(SlotPath("1", "3"), QStringLiteral("slotTxDeviceId")).toString(), QString());
    // And the other way round: the later id stays.
    receiver.Feed(QStringLiteral("< REP 1 SLOT_STATUS 4 EMPTY >< REP 1 SLOT_TX_DEVICE_ID 4 {Vox2} >"));
    QCOMPARE(receiver.Value(SlotPath("1", "4"), QStringLiteral("slotTxDeviceId")).toString(), QStringLiteral("Vox2"));
}

void TestReceiverReports::muteModeStatus_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("nStatus");
    // Only the exact text ON gives 0. The comparison is case-sensitive, so "on" falls to 1
    // together with OFF and UNKNOWN.
    QTest::newRow("ON") << "ON" << 0;
    QTest::newRow("OFF") << "OFF" << 1;
    QTest::newRow("on") << "on" << 1;
    QTest::newRow("UNKNOWN") << "UNKNOWN" << 1;
}

void TestReceiverReports::muteModeStatus()
{
    QFETCH(QString, value);
    QFETCH(int, nStatus);
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    receiver.Feed(QStringLiteral("< REP 2 TX_MUTE_MODE_STATUS %1 >").arg(value));
    // The item is a string attribute: it holds the number as text.
    QCOMPARE(receiver.Value(ChannelPath("2"), QStringLiteral("txMuteModeStatus")).toString(), QString::number(nStatus));
}

void TestReceiverReports::errorReportsChangeNothing_data()
{
    QTest::addColumn<QString>("report");
    QTest::newRow("device") << "< REP ERR >";
    QTest::newRow("channel") << "< REP 1 ERR >";
}

void TestReceiverReports::errorReportsChangeNothing()
{
    QFETCH(QString, report);
    TestReceiver receiver(QStringLiteral("R9"));
    receiver.Build(QStringLiteral("AD4D"));
    // The whole tree is copied after Build() and compared after the report, so a change to any
    // attribute fails the test, not just one to an expected item.
    const QVariantMap before = receiver.GetAttributes()->GetMap();
    TestSupport::MessageCatcher catcher;
    receiver.Feed(report);
    // The message has to contain all three texts. R9 is the name given to this receiver, so the
    // log tells which of several receivers sent the error.
    QCOMPARE(
        catcher.Count({QStringLiteral("rezizeReceiver"), QStringLiteral("Error feedback from"), QStringLiteral("R9")}),
        1);
    QCOMPARE(receiver.GetAttributes()->GetMap(), before);
}

void TestReceiverReports::antennaReportsReachTheirAntenna()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    // The number after the item name picks the antenna. RSSI here is stored as sent, -70, without
    // the offset of 120 that levels in a SAMPLE have. The bitmap loses its braces and is read as
    // decimal, so 031 is 31 and not the octal 25.
    receiver.Feed(QStringLiteral("< REP 1 RSSI 2 -70 >< REP 1 RSSI_LED_BITMAP 2 {031} >"));
    QCOMPARE(receiver.Value(AntennaPath("1", "2"), QStringLiteral("rssi")).toInt(), -70);
    QCOMPARE(receiver.Value(AntennaPath("1", "2"), QStringLiteral("rssiLedBitmap")).toUInt(), 31u);
    // Antenna 1 must remain without a value, which shows that the index was used and the report
    // not spread over the channel's antennas.
    QVERIFY(receiver.Value(AntennaPath("1", "1"), QStringLiteral("rssi")).isNull());
}

void TestReceiverReports::misplacedAndUnknownItems_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("warning");
    // The gain belongs to the channel, so the extra 2 before the value addresses something below
    // the channel that has no such item.
    QTest::newRow("channel item with an index") << "< REP 1 AUDIO_GAIN 2 030 >"
                                                << "Item is invalid to get/set from";
    QTest::newRow("unknown device item") << "< REP SQUELCH 5 >"
                                         << "Invalid Rezize device item.";
    // An empty warning text means that the report is ignored silently. Unknown items are thus
    // handled differently by level: one of the device is warned about, one of a channel is not.
    QTest::newRow("unknown channel item") << "< REP 1 SQUELCH 5 >"
                                          << "";
    // With neither a value nor a blank before ">", this is turned away as a packet and never gets
    // as far as the lookup of its item.
    QTest::newRow("not a report") << "< REP MODEL>"
                                  << "Received invalid packet";
}

void TestReceiverReports::misplacedAndUnknownItems()
{
    QFETCH(QString, report);
    QFETCH(QString, warning);
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    const QVariantMap before = receiver.GetAttributes()->GetMap();
    TestSupport::MessageCatcher catcher;
    receiver.Feed(report);
    QCOMPARE(receiver.GetAttributes()->GetMap(), before);
    if (warning.isEmpty()) {
        // Count() without texts has to be zero, so no message at all is accepted here, whatever
        // its wording.
        QCOMPARE(catcher.Count(), 0);
    } else {
        // Exactly one warning is required before first() is used, and it proves that a report is
        // not complained about at two stages of the parsing.
        QCOMPARE(catcher.Warnings().size(), 1);
        QVERIFY2(catcher.Warnings().first().contains(warning), qPrintable(catcher.Warnings().first()));
        QVERIFY(catcher.Warnings().first().contains(QStringLiteral("rezizeReceiver")));
    }
}

void TestReceiverReports::garbageIsDroppedAndTheNextReportParses()
{
    TestSupport::MessageCatcher catcher;
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    // The length is passed because the data starts with a zero byte, at which a constructor
    // without it would stop and give an empty array. The 22 bytes hold two ">" and so end two
    // packets, neither of them valid.
    receiver.ParseIncomingData(QByteArray("\x00\xff\x13 junk > more junk >", 22));
    // The second within the minute is counted, not logged (see floodOfMalformedReportsIsLoggedOnce).
    QCOMPARE(catcher.Count({QStringLiteral("Received invalid packet")}), 1);
    receiver.Feed(QStringLiteral("\xe9\xe8< REP 1 AUDIO_GAIN 040 >"));
    // 40 - 18 = 22: the stray characters before "<" are skipped and the report behind them is
    // applied in full.
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("audioGain")).toInt(), 22);
}

void TestReceiverReports::floodOfMalformedReportsIsLoggedOnce_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QStringList>("warning");
    QTest::newRow("empty reports") << QByteArray("<>") << QStringList{"rezizeReceiver", "Received invalid packet"};
    QTest::newRow("short samples") << QByteArray("< SAMPLE 1 ALL 1 2 >")
                                   << QStringList{"rezizeReceiver", "Invalid sample payload"};
    QTest::newRow("error reports") << QByteArray("< REP ERR >")
                                   << QStringList{"rezizeReceiver", "Error feedback from", "R2"};
    QTest::newRow("unknown device items")
        << QByteArray("< REP NO_SUCH_ITEM 1 >") << QStringList{"rezizeReceiver", "Invalid Rezize device item."};
    QTest::newRow("channel items with an index")
        << QByteArray("< REP 1 AUDIO_GAIN 2 030 >") << QStringList{"rezizeReceiver", "Item is invalid to get/set from"};
}

// 2 MB of malformed reports from one receiver: one warning of each kind, not one per report (each
// of which the log file writes and flushes), and the link still works.
void TestReceiverReports::floodOfMalformedReportsIsLoggedOnce()
{
    QFETCH(QByteArray, report);
    QFETCH(QStringList, warning);
    TestSupport::MessageCatcher catcher;
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    // A read holds only whole reports, as many as fit in 64 KB: 32768 of "<>", or 5957 of the 11
    // bytes "< REP ERR >". No report is cut at the end of a read, so the flood cannot turn into a
    // different kind of error.
    const QByteArray read = report.repeated(64 * 1024 / report.size());
    for (qsizetype nSent = 0; nSent < 2 * 1024 * 1024; nSent += read.size())
        receiver.ParseIncomingData(read);
    QCOMPARE(catcher.Count(warning), 1);
    // The total is checked besides the expected kind, so the flood must not set off a second,
    // different warning either.
    QCOMPARE(catcher.Warnings().size(), 1);
    receiver.Feed(QStringLiteral("< REP 1 AUDIO_GAIN 040 >"));
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("audioGain")).toInt(), 22);
    // Another receiver's first complaint is its own.
    TestReceiver other(QStringLiteral("R3"));
    other.Build(QStringLiteral("AD4D"));
    other.ParseIncomingData(report);
    // Only the first two texts are searched for, because the error row also names R2 and the other
    // receiver is R3. The count of 2 is one warning from each: the limit is kept per receiver, and
    // one noisy device does not hide another.
    QCOMPARE(catcher.Count(warning.mid(0, 2)), 2);
}

void TestReceiverReports::sampleLayouts_data()
{
    // The number of fields alone selects the layout. Five channel fields and two for each antenna
    // give 5 + 2 * 2 = 9 or 5 + 4 * 2 = 13. A second frequency adds one more antenna status and
    // two fields per antenna: 9 + 1 + 4 = 14 or 13 + 1 + 8 = 22.
    QTest::addColumn<int>("nFields");
    QTest::addColumn<QStringList>("keys");
    const QStringList a{"channel/channelQuality",
                        "channel/audioLedBitmap",
                        "channel/audioLevelPeak",
                        "channel/audioLevelRms",
                        "channel/antennaStatus",
                        "1/rssiLedBitmap",
                        "1/rssi",
                        "2/rssiLedBitmap",
                        "2/rssi"};
    const QStringList b = a + QStringList{"3/rssiLedBitmap", "3/rssi", "4/rssiLedBitmap", "4/rssi"};
    QTest::newRow("A: 9 fields") << 9 << a;
    QTest::newRow("B: 13 fields") << 13 << b;
    QTest::newRow("C: 14 fields") << 14
                                  << a
                                         + QStringList{"channel/antennaStatusF2", "1/rssiLedBitmapF2", "1/rssiF2",
                                                       "2/rssiLedBitmapF2", "2/rssiF2"};
    QTest::newRow("D: 22 fields") << 22 << b + QStringList{"channel/antennaStatusF2",
                                                           "1/rssiLedBitmapF2",
                                                           "1/rssiF2",
                                                           "2/rssiLedBitmapF2",
                                                           "2/rssiF2",
                                                           "3/rssiLedBitmapF2",
                                                           "3/rssiF2",
                                                           "4/rssiLedBitmapF2",
                                                           "4/rssiF2"};
}

void TestReceiverReports::sampleLayouts()
{
    QFETCH(int, nFields);
    QFETCH(QStringList, keys);
    Views views;
    Rezize::ReceiverDevice::ParseSamplePayload(QStringLiteral("2"), Fields(nFields).join(' '), views);
    QStringList got;
    for (const AttributeItem::ItemView_t &view : views) {
        QCOMPARE(view.path.first(), qMakePair(QStringLiteral("channels"), QStringLiteral("2")));
        // A path of one step is the channel itself, and a second step holds the antenna number.
        // The names are collected in the order of the views, so the comparison below checks the
        // position of each field as well as its presence.
        got.append((view.path.size() == 1 ? QStringLiteral("channel") : view.path.at(1).second) + '/' + view.item);
    }
    QCOMPARE(got, keys);
    // Field 13 of the four-antenna layout is the second frequency's antenna status.
    if (nFields == 22)
        QCOMPARE(views.at(13).value.toString(), QStringLiteral("113"));
}

void TestReceiverReports::sampleLevelsAndTexts()
{
    Views views;
    // The peak, RMS and RSSI fields are levels and lose 120: 080 becomes -40, 070 becomes -50 and
    // 000 becomes -120. Quality, LED bitmaps and antenna status are passed on as their text.
    Rezize::ReceiverDevice::ParseSamplePayload(QStringLiteral("1"),
                                               QStringLiteral("255 028 080 070 AX 012 000 abc 090"), views);
    QCOMPARE(views.size(), 9);
    QCOMPARE(views.at(0).value.toString(), QStringLiteral("255"));
    QCOMPARE(views.at(2).value.toString(), QStringLiteral("-40"));
    QCOMPARE(views.at(3).value.toString(), QStringLiteral("-50"));
    QCOMPARE(views.at(4).value.toString(), QStringLiteral("AX"));
    QCOMPARE(views.at(6).value.toString(), QStringLiteral("-120"));
    // A text field that is no number stays as it is; the tree makes it 0 in an unsigned attribute.
    QCOMPARE(views.at(7).value.toString(), QStringLiteral("abc"));
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    // The same views are now written to a real tree, which converts each value to its attribute's
    // type. The last field, 090, arrives at antenna 2 as 90 - 120 = -30.
    receiver.GetAttributes()->SetValues(views);
    QCOMPARE(receiver.Value(AntennaPath("1", "2"), QStringLiteral("rssiLedBitmap")).toUInt(), 0u);
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("audioLevelPeak")).toInt(), -40);
    QCOMPARE(receiver.Value(AntennaPath("1", "2"), QStringLiteral("rssi")).toInt(), -30);
}

void TestReceiverReports::sampleLevelsAreWhatTheTreeMakesOfTheirText_data()
{
    QTest::addColumn<QString>("field");
    // The rows probe signs, blanks, text that is no number and the limits of a 32-bit int.
    // -2147483528 - 120 is -2147483648, the lowest int there is, while -2147483648 - 120 no longer
    // fits. 2147483648 is already too large before the subtraction.
    for (const char *field : {"080", "000", "120", "255", "-7", "+3", " 9", "9 ", "abc", "", "0x10", "2147483647",
                              "-2147483648", "-2147483528", "2147483648", "99999999999"})
        QTest::newRow(field) << QString::fromLatin1(field);
}

// A level goes into the tree as a number: every level attribute then holds exactly what it holds when
// it is given the level's text, and reports the same change.
void TestReceiverReports::sampleLevelsAreWhatTheTreeMakesOfTheirText()
{
    QFETCH(QString, field);
    const QList<QPair<AttributeItem::NestedItems_t, QString>> attributes{
        {ChannelPath("1"), QStringLiteral("audioLevelPeak")},
        {ChannelPath("1"), QStringLiteral("audioLevelRms")},
        {AntennaPath("1", "2"), QStringLiteral("rssi")},
        {AntennaPath("1", "2"), QStringLiteral("rssiF2")}};
    for (const auto &attribute : attributes) {
        // Both receivers are new for each attribute, so both trees start from the same state. With
        // a reused one, a value already present could hide a change.
        TestReceiver fromText;
        fromText.Build(QStringLiteral("AD4Q"));
        TestReceiver fromNumber;
        fromNumber.Build(QStringLiteral("AD4Q"));
        // SampleLevel() gives the level as text and SampleLevelValue() gives it as a number.
        // SetValues() returns the changes it made, and the two lists must agree in size before
        // they are compared entry by entry.
        const Views textChanges = fromText.GetAttributes()->SetValues(
            {AttributeItem::ItemView_t(attribute.first, attribute.second, Rezize::AsciiProtocol::SampleLevel(field))},
            false);
        const Views numberChanges = fromNumber.GetAttributes()->SetValues(
            {AttributeItem::ItemView_t(attribute.first, attribute.second,
                                       QVariant(Rezize::AsciiProtocol::SampleLevelValue(field)))},
            false);
        QCOMPARE(numberChanges.size(), textChanges.size());
        for (qsizetype n = 0; n < textChanges.size(); ++n) {
            QCOMPARE(numberChanges.at(n).path, textChanges.at(n).path);
            QCOMPARE(numberChanges.at(n).item, textChanges.at(n).item);
            QCOMPARE(numberChanges.at(n).value, textChanges.at(n).value);
        }
        const QVariant held = fromText.GetAttributes()->GetValue(attribute.first, attribute.second);
        QCOMPARE(fromNumber.GetAttributes()->GetValue(attribute.first, attribute.second), held);
        // Two QVariants can compare equal while holding different numeric types, such as int and
        // long long. The type is therefore checked separately.
        QCOMPARE(fromNumber.GetAttributes()->GetValue(attribute.first, attribute.second).typeId(), held.typeId());
    }
}

void TestReceiverReports::samplesOfOtherLengthsAreRejected_data()
{
    QTest::addColumn<QString>("value");
    // The counts sit just beside the accepted 9, 13, 14 and 22, with 1 and 30 as far ends. A
    // parser that took the nearest layout or ignored surplus fields would fail here.
    for (int n : {1, 8, 10, 12, 15, 21, 23, 30})
        QTest::newRow(qPrintable(QStringLiteral("%1 fields").arg(n))) << Fields(n).join(' ');
    // The second blank before 104 makes an empty piece between two fields, so nine fields are
    // split into ten. Blanks are forgiven around the list but not inside it, since dropping an
    // empty piece would shift the fields after it.
    QTest::newRow("double blank inside") << Fields(9).join(' ').replace(QStringLiteral(" 104 "),
                                                                        QStringLiteral("  104 "));
    QTest::newRow("double blank inside, trailing blank")
        << Fields(9).join(' ').replace(QStringLiteral(" 104 "), QStringLiteral("  104 ")) + ' ';
}

void TestReceiverReports::samplesOfOtherLengthsAreRejected()
{
    QFETCH(QString, value);
    TestSupport::MessageCatcher catcher;
    Views views;
    // The rejection must leave the list untouched: views of several reports share one batch, and a
    // half-read sample would be written to the tree with the others.
    QVERIFY(!Rezize::ReceiverDevice::ParseSamplePayload(QStringLiteral("1"), value, views));
    QVERIFY(views.isEmpty());
    // The receiver warns of it.
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    const QVariantMap before = receiver.GetAttributes()->GetMap();
    receiver.Feed(QStringLiteral("< SAMPLE 1 ALL %1 >").arg(value));
    QCOMPARE(catcher.Count({QStringLiteral("rezizeReceiver"), QStringLiteral("Invalid sample payload")}), 1);
    QCOMPARE(receiver.GetAttributes()->GetMap(), before);
}

// Receivers in the field end a SAMPLE with two blanks before ">": the value then ends with a blank,
// which is no field of its own.
void TestReceiverReports::samplesWithBlanksAroundTheFieldsAreRead_data()
{
    QTest::addColumn<int>("nFields");
    QTest::addColumn<QString>("report");
    // All four layouts get the three forms of extra blanks, which makes twelve rows. A blank
    // counted as a field would turn 9 into 10 or 13 into 14, and the latter is a valid layout with
    // other meanings.
    for (int n : {9, 13, 14, 22}) {
        QTest::addRow("%d fields, two blanks before the end", n)
            << n << QStringLiteral("< SAMPLE 1 ALL %1  >").arg(Fields(n).join(' '));
        QTest::addRow("%d fields, three blanks before the end", n)
            << n << QStringLiteral("< SAMPLE 1 ALL %1   >").arg(Fields(n).join(' '));
        QTest::addRow("%d fields, two blanks after the name", n)
            << n << QStringLiteral("< SAMPLE 1 ALL  %1 >").arg(Fields(n).join(' '));
    }
}

void TestReceiverReports::samplesWithBlanksAroundTheFieldsAreRead()
{
    QFETCH(int, nFields);
    QFETCH(QString, report);
    TestSupport::MessageCatcher catcher;
    TestReceiver receiver;
    // The second argument is true just for the two layouts that name antennas 3 and 4.
    receiver.Build(QStringLiteral("AD4Q"), nFields == 13 || nFields == 22);
    receiver.Feed(report);
    QCOMPARE(catcher.Warnings(), QStringList());
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("channelQuality")).toUInt(), 100u);
    // The first, third and ninth fields are checked, 100, 102 and 108. A blank taken as a field at
    // the front would move all of them by one position.
    QCOMPARE(receiver.Value(ChannelPath("1"), QStringLiteral("audioLevelPeak")).toInt(), 102 - 120);
    QCOMPARE(receiver.Value(AntennaPath("1", "2"), QStringLiteral("rssi")).toInt(), 108 - 120);
    if (nFields == 22)
        QCOMPARE(receiver.Value(AntennaPath("1", "4"), QStringLiteral("rssiF2")).toInt(), 121 - 120);
}

void TestReceiverReports::sampleForAntennasTheChannelLacksIsSkipped()
{
    TestSupport::MessageCatcher catcher;
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4D"));
    // Thirteen fields name antennas 1 to 4, but this receiver was built without the last two. The
    // values for antenna 2 still arrive, 108 - 120 = -12, and the surplus ones are dropped without
    // a warning.
    receiver.Feed(QStringLiteral("< SAMPLE 1 ALL %1 >").arg(Fields(13).join(' ')));
    QCOMPARE(receiver.Value(AntennaPath("1", "2"), QStringLiteral("rssi")).toInt(), 108 - 120);
    QCOMPARE(catcher.Warnings(), QStringList());
    // A channel that the receiver lacks changes nothing either.
    receiver.Feed(QStringLiteral("< SAMPLE 7 ALL %1 >").arg(Fields(9).join(' ')));
    QCOMPARE(catcher.Warnings(), QStringList());
}

void TestReceiverReports::sampleReportThroughTheStream()
{
    TestReceiver receiver;
    receiver.Build(QStringLiteral("AD4Q"), true);
    QSignalSpy updates(receiver.GetAttributes().data(), &Attributes::AttributesUpdated);
    const QString sReport = QStringLiteral("< SAMPLE 3 ALL %1 >").arg(Fields(22).join(' '));
    // The first 40 characters are the 15 of "< SAMPLE 3 ALL " and 25 of the fields, so the cut
    // falls inside 106, right after its 1. Nothing may be applied until the rest has come.
    receiver.Feed(sReport.left(40));
    QCOMPARE(updates.count(), 0);
    receiver.Feed(sReport.mid(40));
    // All 22 values of the sample are signalled in a single update.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(receiver.Value(AntennaPath("3", "4"), QStringLiteral("rssiF2")).toInt(), 121 - 120);
    QCOMPARE(receiver.Value(ChannelPath("3"), QStringLiteral("antennaStatusF2")).toString(), QStringLiteral("113"));
}

// The views of every sample of one read go into one batch. Growing it by exactly one sample at a time
// copied the whole batch for every sample, so that a large read of samples (a busy receiver after a
// stall of the device's thread) cost time in the square of its length.
void TestReceiverReports::manySamplesInOneBatchAreNotCopiedForEach()
{
    const QString value = Fields(9).join(' ');
    Views views;
    const AttributeItem::ItemView_t *pStorage = nullptr;
    int nMoves = 0;
    const int nSamples = 400;
    for (int i = 0; i < nSamples; ++i) {
        // The same list is passed each time and the parser appends to it, which is how it ends
        // with 9 * 400 = 3600 views.
        Rezize::ReceiverDevice::ParseSamplePayload(QStringLiteral("1"), value, views);
        // constData() does not detach the list, so a new address means that the storage was moved.
        // The first allocation counts as a move too, because the pointer starts as null.
        if (views.constData() != pStorage) {
            pStorage = views.constData();
            ++nMoves;
        }
    }
    QCOMPARE(views.size(), 9 * nSamples);
    // Geometric growth moves the batch a few dozen times at most, not once per sample.
    QVERIFY2(nMoves < nSamples / 4, qPrintable(QString::number(nMoves)));
}

// The tests need no windows, so the main function made here uses a QCoreApplication. The moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestReceiverReports)
#include "tst_receiver_reports.moc"
