/*
 * Checks the text protocol code piece by piece: cutting a byte stream into reports, parsing
 * reports and heartbeats, formatting commands, converting sample levels, and waiting for a
 * requested value. The framer tests feed one stream in different cuts and expect the same reports,
 * the same tail and at most one dropped-report message. The two parsers are run beside the regular
 * expressions that define them, so parser and pattern have to agree on each row. The wait tests
 * drive the wait from inside its own callbacks: a link check counts itself and queues a zero
 * timer, which takes effect only because the wait runs the event loop.
 */
#include "core/Utils.h"
#include "devices/ascii/AsciiProtocol.h"
#include "devices/DummyConnector.h"
#include "devices/UdpConnector.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace Orvo;
using namespace Orvo::Rezize;
using namespace Orvo::Rezize::AsciiProtocol;

namespace {

const QString sOwner = QStringLiteral("rezizeReceiver");

// What the framer gives for the stream fed in the given pieces, all completed reports in order.
QStringList Frame(const QList<QByteArray> &pieces, QString *pPending = nullptr)
{
    // One framer serves the whole list, so an unfinished report at the end of one piece is
    // completed by the next piece.
    ReportFramer framer(sOwner);
    QStringList reports;
    for (const QByteArray &piece : pieces)
        reports += framer.Feed(piece);
    // The framer dies with this function, so a caller that wants the unfinished tail has to get it
    // copied out here, after the last piece.
    if (pPending)
        *pPending = framer.Pending();
    return reports;
}

// Builds the UDP connector a heartbeat is taken to have come through. Only its id and its
// destination address and port are filled in, which is what the heartbeat tests need, and nothing
// is opened.
UdpConnector::Ptr_t HeartbeatConnector(const QString &sIp, int nPort)
{
    auto pConnector = QSharedPointer<UdpConnector>::create(sIp + QStringLiteral("::") + QString::number(nPort));
    pConnector->SetValues({{UdpConnector::Attributes::Item::sDestinationIp, sIp},
                           {UdpConnector::Attributes::Item::sDestinationPort, nPort}});
    return pConnector;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name without the suffix, which then
// runs once per row. Renaming one of a pair without the other leaves the test without its rows.
class TestAsciiProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framerGivesTheSameReportsWhereverTheStreamIsSplit();
    void framerCompletesATailWithTheNextRead();
    void framerTakesWhiteSpaceAfterTheLastReportForNothing();
    void framerDropsAnOverlongReportWholeAndResumes_data();
    void framerDropsAnOverlongReportWholeAndResumes();
    void framerWorkIsLinearInALongUnterminatedStream();
    void framerKeepsAnEndInsideBracesInTheReport_data();
    void framerKeepsAnEndInsideBracesInTheReport();
    void framerDropsAReportWhoseBraceNeverCloses_data();
    void framerDropsAReportWhoseBraceNeverCloses();
    void reportsAreCapturedAsThePatternDoes_data();
    void reportsAreCapturedAsThePatternDoes();
    void channelValuesSplitIntoIndexAndRest_data();
    void channelValuesSplitIntoIndexAndRest();
    void tagsAreRemovedAndTrimmed();
    void valuesWithProtocolCharactersAreUnsafe_data();
    void valuesWithProtocolCharactersAreUnsafe();
    void sampleLevels_data();
    void sampleLevels();
    void commandsFillEveryPlaceholderOnce();
    void heartbeatsMatchAsThePatternDoes_data();
    void heartbeatsMatchAsThePatternDoes();
    void heartbeatPortRule_data();
    void heartbeatPortRule();
    void heartbeatOfAnotherKindGivesNoConnector();
    void loadWaitRepeatsTheRequestAndGivesUp();
    void loadWaitEndsAtOnceWhenTheLinkIsGone();
    void loadWaitEndsAtOnceWhenTheRequestIsRefused();
    void loadWaitLooksAtTheItemWhenTheLinkDelivers_data();
    void loadWaitLooksAtTheItemWhenTheLinkDelivers();
    void loadWaitTakesAnAnswerThatCameByTheTimeOut();
};

// Takes the reports from a single read as the reference, pins a few of them by value, and then
// compares each two-piece split and the byte-by-byte feed with that reference.
void TestAsciiProtocol::framerGivesTheSameReportsWhereverTheStreamIsSplit()
{
    // The stream mixes the awkward cases: reports back to back, a line break between two reports,
    // two bare end characters in a row, two blanks inside braces, and a tail without an end.
    const QByteArray stream("< REP 1 AUDIO_GAIN 030 >< REP MODEL {AD4Q} >\r\n< SAMPLE 2 ALL 1 2 3 4 5 6 7 8 9 >"
                            ">>< REP 3 CHAN_NAME {A  b} >tail");
    QString sWholePending;
    const QStringList whole = Frame({stream}, &sWholePending);
    // Four, not six: the two bare end characters after the SAMPLE report have nothing before them
    // and give no report.
    QCOMPARE(whole.size(), 4);
    QCOMPARE(whole.at(0), QStringLiteral("< REP 1 AUDIO_GAIN 030 >"));
    // The line break that follows the MODEL report is not dropped. It becomes the start of the
    // next report, and the parser has to skip it.
    QCOMPARE(whole.at(2), QStringLiteral("\r\n< SAMPLE 2 ALL 1 2 3 4 5 6 7 8 9 >"));
    QCOMPARE(sWholePending, QStringLiteral("tail"));
    // Both bounds are meant: split 0 gives an empty first piece and a split at the full size an
    // empty second one, so an empty read must change nothing.
    for (int nSplit = 0; nSplit <= stream.size(); ++nSplit) {
        QString sPending;
        QCOMPARE(Frame({stream.left(nSplit), stream.mid(nSplit)}, &sPending), whole);
        QCOMPARE(sPending, sWholePending);
    }
    // And byte by byte, still at most three steps per byte.
    ReportFramer framer(sOwner);
    QStringList reports;
    for (char c : stream)
        reports += framer.Feed(QByteArray(1, c));
    QCOMPARE(reports, whole);
    QVERIFY(framer.Work() <= 3 * quint64(stream.size()));
}

// A report cut inside its braces, and another cut inside its item name, are both finished by the
// following read. One read may also finish a report and leave the beginning of the next one
// pending.
void TestAsciiProtocol::framerCompletesATailWithTheNextRead()
{
    TestSupport::MessageCatcher catcher;
    ReportFramer framer(sOwner);
    QVERIFY(framer.Feed("< REP 1 CHAN_NAME {Le").isEmpty());
    QCOMPARE(framer.Pending(), QStringLiteral("< REP 1 CHAN_NAME {Le"));
    QCOMPARE(framer.Feed("ad} >< REP 2 AUD"), QStringList{QStringLiteral("< REP 1 CHAN_NAME {Lead} >")});
    QCOMPARE(framer.Feed("IO_GAIN 012 >"), QStringList{QStringLiteral("< REP 2 AUDIO_GAIN 012 >")});
    QVERIFY(framer.Pending().isEmpty());
    // An unfinished tail is normal on a stream, so it must not cause a warning.
    QCOMPARE(catcher.Warnings(), QStringList());

    // Reset has to forget the half report. Without it the next read would give "< REP 1 CHAN< REP
    // MODEL {AD4D} >" as one report.
    framer.Feed("< REP 1 CHAN");
    framer.Reset();
    QCOMPARE(framer.Feed("< REP MODEL {AD4D} >"), QStringList{QStringLiteral("< REP MODEL {AD4D} >")});
}

// Devices may put a line break after a report. It stays in the framer until the next report
// arrives, is handed out as the beginning of that report, and causes no message at either step.
void TestAsciiProtocol::framerTakesWhiteSpaceAfterTheLastReportForNothing()
{
    TestSupport::MessageCatcher catcher;
    ReportFramer framer(sOwner);
    QCOMPARE(framer.Feed("< REP MODEL {AD4D} >\r\n").size(), 1);
    QCOMPARE(framer.Feed("< REP FW_VER {1.0} >\n"), QStringList{QStringLiteral("\r\n< REP FW_VER {1.0} >")});
    Report_t report;
    // The parser looks for the start of the report within the text, so the leading line break does
    // no harm.
    QVERIFY(ParseReport(QStringLiteral("\r\n< REP FW_VER {1.0} >"), report));
    QCOMPARE(report.sItem, QStringLiteral("FW_VER"));
    QCOMPARE(catcher.Count(), 0);
}

void TestAsciiProtocol::framerDropsAnOverlongReportWholeAndResumes_data()
{
    // The size of each read in bytes, with 0 standing for the whole stream in one read.
    QTest::addColumn<int>("nPieceSize");
    QTest::newRow("one read") << 0;
    QTest::newRow("reads of 1000 bytes") << 1000;
    QTest::newRow("reads of 7 bytes") << 7;
}

// The stream holds a normal report, a run one byte over the limit, a report exactly at the limit,
// and another normal one. Only the run may be lost, and its neighbours must come out whole.
void TestAsciiProtocol::framerDropsAnOverlongReportWholeAndResumes()
{
    QFETCH(int, nPieceSize);
    // The text before the filler is 18 characters long, so the report is exactly at the limit. The
    // closing end character is added later and does not count towards the limit.
    const QByteArray longest = "< REP 1 CHAN_NAME " + QByteArray(ReportFramer::s_nMaxReportLength - 18, 'x');
    QCOMPARE(longest.size(), ReportFramer::s_nMaxReportLength);
    // The run of limit + 1 bytes is the shortest one that must be dropped. The end character after
    // it closes the dropped run and is lost with it.
    const QByteArray stream = "< REP MODEL {AD4D} >" + QByteArray(ReportFramer::s_nMaxReportLength + 1, 'g') + ">"
                              + longest + ">< REP FW_VER {1.0} >";
    QList<QByteArray> pieces;
    // Zero needs its own branch, because the loop below would never advance with a step of 0.
    if (nPieceSize == 0) {
        pieces.append(stream);
    } else {
        for (qsizetype i = 0; i < stream.size(); i += nPieceSize)
            pieces.append(stream.mid(i, nPieceSize));
    }
    TestSupport::MessageCatcher catcher;
    const QStringList reports = Frame(pieces);
    // Three reports remain of the four ended in the stream. The overlong one leaves no shortened
    // remainder behind.
    QCOMPARE(reports.size(), 3);
    QCOMPARE(reports.at(0), QStringLiteral("< REP MODEL {AD4D} >"));
    // A report of exactly the longest length passes.
    QCOMPARE(reports.at(1).size(), ReportFramer::s_nMaxReportLength + 1);
    QCOMPARE(reports.at(2), QStringLiteral("< REP FW_VER {1.0} >"));
    // One dropped report gives one message, however many reads it was spread over. A message per
    // read would flood the log.
    QCOMPARE(catcher.Count({QStringLiteral("Dropped a report longer than")}), 1);
}

void TestAsciiProtocol::framerWorkIsLinearInALongUnterminatedStream()
{
    // A peer that never sends ">" costs each byte once: a megabyte in small reads goes through in a
    // blink, where re-scanning the kept tail on every read would take minutes.
    QElapsedTimer timer;
    {
        // The inner block ends the life of the catcher before the elapsed time is logged.
        TestSupport::MessageCatcher catcher;
        ReportFramer framer(sOwner);
        const QByteArray piece(64, '<');
        timer.start();
        // 16 * 1024 reads of 64 bytes make 1,048,576 bytes, none of which ends a report.
        for (int i = 0; i < 16 * 1024; ++i)
            QVERIFY(framer.Feed(piece).isEmpty());
        // What the framer keeps stays within the limit even though the peer has sent far more, so
        // memory does not grow with the stream.
        QVERIFY(framer.Pending().size() <= ReportFramer::s_nMaxReportLength);
        // The framer is still dropping at this point, so the first end character only closes the
        // overlong report and takes this MODEL text with it. The same text sent once more comes
        // through.
        QCOMPARE(framer.Feed("< REP MODEL {AD4D} >").size(), 0); // the end of the overlong report
        QCOMPARE(framer.Feed("< REP MODEL {AD4D} >").size(), 1);
        // The 40 bytes are the two MODEL reports of 20 bytes each. The bound is on counted steps
        // and not on time, so a slow machine cannot fail it.
        QVERIFY(framer.Work() <= 3 * quint64(16 * 1024 * piece.size() + 40));
        QCOMPARE(catcher.Count({QStringLiteral("Dropped a report longer than")}), 1);
    }
    qInfo("1 MiB without \">\" in 64-byte reads: %lld ms", static_cast<long long>(timer.elapsed()));
}

// An end character between an opening and a closing brace belongs to the value. The rows give the
// expected cuts and, as the last column, the value parsed from the first report with its braces
// kept.
void TestAsciiProtocol::framerKeepsAnEndInsideBracesInTheReport_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("value"); // the value of the first report
    QTest::newRow("a name holding >") << QByteArray("< REP 1 CHAN_NAME {Mic >1} >< REP 1 AUDIO_GAIN 030 >")
                                      << QStringList{"< REP 1 CHAN_NAME {Mic >1} >", "< REP 1 AUDIO_GAIN 030 >"}
                                      << "{Mic >1}";
    QTest::newRow("a name of > only") << QByteArray("< REP 2 CHAN_NAME {>>>} >")
                                      << QStringList{"< REP 2 CHAN_NAME {>>>} >"} << "{>>>}";
    // Braces do not nest. The second opening brace changes nothing, the first closing brace ends
    // the value, and so the next end character ends the report. What is left, "} >", comes out as
    // a report of its own.
    QTest::newRow("a name that looks like reports")
        << QByteArray("< REP DEVICE_ID {< REP MODEL {AD4Q} >} >< REP MODEL {AD4D} >")
        << QStringList{"< REP DEVICE_ID {< REP MODEL {AD4Q} >", "} >", "< REP MODEL {AD4D} >"} << "{< REP MODEL {AD4Q}";
    // A closing brace without an opening one has no effect on the framing. The blank before the
    // last end character is enough to make a report, unlike an end character with nothing before
    // it.
    QTest::newRow("a closing brace alone")
        << QByteArray("< REP 1 CHAN_NAME a} > >") << QStringList{"< REP 1 CHAN_NAME a} >", " >"} << "a}";
    // Braces may open again after they have closed, so the framer has to follow them up to the end
    // of the report and not just for the first pair.
    QTest::newRow("two values in braces")
        << QByteArray("< REP 1 X {a>} {b>} >< REP MODEL {AD4D} >")
        << QStringList{"< REP 1 X {a>} {b>} >", "< REP MODEL {AD4D} >"} << "{a>} {b>}";
}

void TestAsciiProtocol::framerKeepsAnEndInsideBracesInTheReport()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, reports);
    QFETCH(QString, value);
    TestSupport::MessageCatcher catcher;
    QString sPending;
    QCOMPARE(Frame({stream}, &sPending), reports);
    QVERIFY(sPending.isEmpty());
    // Some of these splits fall between the opening brace and an end character inside it, so the
    // framer must remember across reads that a brace is open.
    for (int nSplit = 0; nSplit <= stream.size(); ++nSplit)
        QCOMPARE(Frame({stream.left(nSplit), stream.mid(nSplit)}), reports);
    Report_t report;
    QVERIFY(ParseReport(reports.first(), report));
    QCOMPARE(report.sValue, value);
    // Keeping an end character inside braces is regular framing, so it is done without any
    // message.
    QCOMPARE(catcher.Count(), 0);
}

void TestAsciiProtocol::framerDropsAReportWhoseBraceNeverCloses_data()
{
    QTest::addColumn<int>("nPieceSize");
    QTest::newRow("one read") << 0;
    QTest::newRow("reads of 1000 bytes") << 1000;
    QTest::newRow("reads of 7 bytes") << 7;
}

// A "{" that never closes would hold every ">" after it: the report is still bounded by the length
// limit, after which the next ">" ends it whatever braces are open, wherever the reads split it.
void TestAsciiProtocol::framerDropsAReportWhoseBraceNeverCloses()
{
    QFETCH(int, nPieceSize);
    // The 1000 end characters come while the brace is open and so end nothing. The filler alone is
    // as long as the limit, which puts the report over it whatever value the limit has.
    const QByteArray stream = "< REP 1 CHAN_NAME {" + QByteArray(1000, '>')
                              + QByteArray(ReportFramer::s_nMaxReportLength, 'x') + "> >< REP MODEL {AD4D} >";
    QList<QByteArray> pieces;
    if (nPieceSize == 0) {
        pieces.append(stream);
    } else {
        for (qsizetype i = 0; i < stream.size(); i += nPieceSize)
            pieces.append(stream.mid(i, nPieceSize));
    }
    TestSupport::MessageCatcher catcher;
    QString sPending;
    ReportFramer framer(sOwner);
    QStringList reports;
    for (const QByteArray &piece : pieces)
        reports += framer.Feed(piece);
    // The end character right after the filler closes the dropped report, which leaves " >" as a
    // report. The open brace must be forgotten at the drop, or that end character would be held
    // back and both remainders would come out as one report.
    QCOMPARE(reports, (QStringList{" >", "< REP MODEL {AD4D} >"}));
    QVERIFY(framer.Pending().isEmpty());
    QCOMPARE(catcher.Count({QStringLiteral("Dropped a report longer than")}), 1);
    QVERIFY(framer.Work() <= 3 * quint64(stream.size()));
}

// The captures are kind, channel, item and value, in that order. Channel and value are empty when
// the report has none.
void TestAsciiProtocol::reportsAreCapturedAsThePatternDoes_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<bool>("fMatch");
    QTest::addColumn<QStringList>("captures");
    QTest::newRow("device") << "< REP MODEL {AD4Q} >" << true << QStringList{"REP", "", "MODEL", "{AD4Q}"};
    QTest::newRow("channel") << "< REP 1 AUDIO_GAIN 030 >" << true << QStringList{"REP", "1", "AUDIO_GAIN", "030"};
    // The parser leaves the index in the value. Taking "1 080" apart is the work of
    // SplitChannelValue.
    QTest::newRow("indexed") << "< REP 2 RSSI 1 080 >" << true << QStringList{"REP", "2", "RSSI", "1 080"};
    QTest::newRow("value with blanks") << "< REP 1 CHAN_NAME {Lead Vox} >" << true
                                       << QStringList{"REP", "1", "CHAN_NAME", "{Lead Vox}"};
    QTest::newRow("no value") << "< REP ERR >" << true << QStringList{"REP", "", "ERR", ""};
    QTest::newRow("channel error") << "< REP 3 ERR >" << true << QStringList{"REP", "3", "ERR", ""};
    QTest::newRow("sample") << "< SAMPLE 1 ALL 5 24 100 >" << true << QStringList{"SAMPLE", "1", "ALL", "5 24 100"};
    QTest::newRow("text before") << "\r\nnoise< REP FW_VER {1} >" << true << QStringList{"REP", "", "FW_VER", "{1}"};
    // Just one blank belongs to the end of the report, so "x" followed by two blanks gives the
    // value "x" with one blank.
    QTest::newRow("two blanks before end")
        << "< REP 1 CHAN_NAME x  >" << true << QStringList{"REP", "1", "CHAN_NAME", "x "};
    // A digit is the channel only if an item follows it. Standing alone it is taken as the item.
    QTest::newRow("lone digit is the item") << "< REP 1 >" << true << QStringList{"REP", "", "1", ""};
    QTest::newRow("line break in value") << "< REP 1 CHAN_NAME {a\nb} >" << true
                                         << QStringList{"REP", "1", "CHAN_NAME", "{a\nb}"};
    // The blank before the end character is required, so a value that touches it makes no match.
    QTest::newRow("no blank before end") << "< REP MODEL {AD4Q}>" << false << QStringList();
    QTest::newRow("unknown kind") << "< SET 1 AUDIO_GAIN 030 >" << false << QStringList();
    QTest::newRow("no start") << "1 AUDIO_GAIN 030 >" << false << QStringList();
    // The first start is not followed by a blank after its kind, so the match begins at the second
    // start and the first is skipped like noise.
    QTest::newRow("second start wins") << "< REP< REP MODEL x >" << true << QStringList{"REP", "", "MODEL", "x"};
    QTest::newRow("empty") << ">" << false << QStringList();
}

// Checks the parser and the pattern against the same table. A change to either one that makes them
// disagree on a row fails here.
void TestAsciiProtocol::reportsAreCapturedAsThePatternDoes()
{
    QFETCH(QString, packet);
    QFETCH(bool, fMatch);
    QFETCH(QStringList, captures);
    Report_t report;
    QCOMPARE(ParseReport(packet, report), fMatch);
    // The same as the pattern itself, searched without the shortcut.
    const QRegularExpressionMatch match =
        QRegularExpression(s_sReportPattern, QRegularExpression::DotMatchesEverythingOption).match(packet);
    QCOMPARE(match.hasMatch(), fMatch);
    // Without a match there is nothing to compare, and the test makes no demand on what the report
    // then holds.
    if (!fMatch)
        return;
    QCOMPARE((QStringList{report.sKind, report.sChannel, report.sItem, report.sValue}), captures);
    QCOMPARE((QStringList{match.captured(1), match.captured(2), match.captured(3), match.captured(4)}), captures);
}

// An index is a single digit followed by a blank. With anything else the index is empty and the
// whole value is the rest.
void TestAsciiProtocol::channelValuesSplitIntoIndexAndRest_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("rest");
    QTest::newRow("plain") << "030"
                           << ""
                           << "030";
    QTest::newRow("indexed") << "2 080"
                             << "2"
                             << "080";
    QTest::newRow("two digits are no index") << "12 080"
                                             << ""
                                             << "12 080";
    QTest::newRow("braces") << "{Lead}"
                            << ""
                            << "{Lead}";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // The rest ends at a line break, unlike the value of a report, which keeps one: "3 a", a line
    // break and "b" give index 3 and rest "a".
    QTest::newRow("rest stops at a line break") << "3 a\nb"
                                                << "3"
                                                << "a";
}

void TestAsciiProtocol::channelValuesSplitIntoIndexAndRest()
{
    QFETCH(QString, value);
    QFETCH(QString, index);
    QFETCH(QString, rest);
    QString sIndex;
    QString sRest;
    SplitChannelValue(value, sIndex, sRest);
    QCOMPARE(sIndex, index);
    QCOMPARE(sRest, rest);
}

// Braces are removed wherever they stand, not only as an outer pair, and blanks are trimmed after
// that. The order matters: in "{Lead    }" the blanks reach the end of the text only once the
// brace is gone.
void TestAsciiProtocol::tagsAreRemovedAndTrimmed()
{
    QCOMPARE(RemovePacketPayloadTags(QStringLiteral("{Lead    }")), QStringLiteral("Lead"));
    QCOMPARE(RemovePacketPayloadTags(QStringLiteral(" a{b}c} ")), QStringLiteral("abc"));
    QCOMPARE(RemovePacketPayloadTags(QStringLiteral("{}")), QString());
}

// A value is refused if it holds a start, an end or a brace of either kind, because these would
// change where a command ends. An empty value is allowed.
void TestAsciiProtocol::valuesWithProtocolCharactersAreUnsafe_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fSafe");
    QTest::newRow("name") << "Lead Vox" << true;
    QTest::newRow("number") << "-18" << true;
    QTest::newRow("empty") << "" << true;
    // Put into a setting, this value would end that command early and begin a second one that
    // mutes channel 1.
    QTest::newRow("end of command") << "Lead >< SET 1 AUDIO_MUTE ON" << false;
    QTest::newRow("start of command") << "a<b" << false;
    QTest::newRow("closing brace") << "Lead} >" << false;
    QTest::newRow("opening brace") << "{x" << false;
}

void TestAsciiProtocol::valuesWithProtocolCharactersAreUnsafe()
{
    QFETCH(QString, value);
    QFETCH(bool, fSafe);
    QCOMPARE(IsSafeValue(value), fSafe);
}

// The level is the field less 120, given as text: 080 gives 80 - 120 = -40. A field that is no
// number counts as 0 and so gives -120.
void TestAsciiProtocol::sampleLevels_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("level");
    QTest::newRow("080") << "080"
                         << "-40";
    QTest::newRow("070") << "070"
                         << "-50";
    QTest::newRow("000") << "000"
                         << "-120";
    QTest::newRow("120") << "120"
                         << "0";
    QTest::newRow("not a number") << "abc"
                                  << "-120";
    QTest::newRow("empty") << ""
                           << "-120";
    // The result, -2147483648 - 120 = -2147483768, no longer fits in 32 bits, so the subtraction
    // has to be done in a wider type.
    QTest::newRow("smallest 32-bit") << "-2147483648"
                                     << "-2147483768";
    // One above the largest 32-bit number is treated like a field that is no number, hence 0 -
    // 120.
    QTest::newRow("beyond 32 bits") << "2147483648"
                                    << "-120";
}

void TestAsciiProtocol::sampleLevels()
{
    QFETCH(QString, field);
    QFETCH(QString, level);
    QCOMPARE(SampleLevel(field), level);
}

// The arguments have to go in together in one step. Values come from outside and may themselves
// contain text that looks like a placeholder.
void TestAsciiProtocol::commandsFillEveryPlaceholderOnce()
{
    QCOMPARE(FormatCommand(s_sChannelRequest, {"1", "CHAN_NAME"}), QStringLiteral("< GET 1 CHAN_NAME >"));
    QCOMPARE(FormatCommand(s_sChannelIndexSetting, {"1", "SLOT_RF_OUTPUT", "3", "RF_ON"}),
             QStringLiteral("< SET 1 SLOT_RF_OUTPUT 3 RF_ON >"));
    // A placeholder inside an argument stays as it is.
    QCOMPARE(FormatCommand(s_sDeviceSetting, {"DEVICE_ID", "{%1 %2}"}), QStringLiteral("< SET DEVICE_ID {%1 %2} >"));
    // Filling one placeholder after another would fail here: the "%3" put in as the channel would
    // be replaced by the third argument, giving "< SET x CHAN_NAME x >".
    QCOMPARE(FormatCommand(s_sChannelSetting, {"%3", "CHAN_NAME", "x"}), QStringLiteral("< SET %3 CHAN_NAME x >"));
}

// The rows hold no expected result. The test takes it from the pattern, so a row added here needs
// only a text and a model prefix.
void TestAsciiProtocol::heartbeatsMatchAsThePatternDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("AD4Q") << "(cid=abc-123)\n(acn-fctn=AD4Q)"
                          << "AD4";
    QTest::newRow("AD4D") << "(cid=R2)(acn-fctn=AD4D)"
                          << "AD4";
    QTest::newRow("other model") << "(cid=R2)(acn-fctn=ULXD4Q)"
                                 << "AD4";
    QTest::newRow("lower case model") << "(cid=R2)(acn-fctn=ad4q)"
                                      << "AD4";
    QTest::newRow("text between") << "(cid=R2) lots\nof\ttext (acn-fctn=AD4Q-X)"
                                  << "AD4";
    QTest::newRow("cid stops at the first bracket") << "(cid=R2)x)(acn-fctn=AD4Q)"
                                                    << "AD4";
    QTest::newRow("function before cid") << "(acn-fctn=AD4Q)(cid=R2)"
                                         << "AD4";
    // Here and in the next two rows the function text lies inside an unclosed or later closed cid,
    // where a parser that searches for the two parts separately could differ from the pattern.
    QTest::newRow("function inside cid") << "(cid=R2(acn-fctn=AD4Q)"
                                         << "AD4";
    QTest::newRow("function inside cid and after") << "(cid=R2(acn-fctn=AD4Q))(acn-fctn=AD4D)"
                                                   << "AD4";
    QTest::newRow("cid never closes") << "(cid=R2(acn-fctn=AD4Q"
                                      << "AD4";
    QTest::newRow("second cid") << "(cid=)(cid=R3)(acn-fctn=AD4Q)"
                                << "AD4";
    QTest::newRow("empty cid") << "(cid=)(acn-fctn=AD4Q)"
                               << "AD4";
    QTest::newRow("no cid") << "(acn-fctn=AD4Q)"
                            << "AD4";
    QTest::newRow("Kv70 marker") << "(cid=K7)(acn-fctn=Orvo-KV70)"
                                 << "Orvo";
    QTest::newRow("Kv70 marker, lower case") << "(cid=K7)(acn-fctn=orvo-KV70)"
                                             << "Orvo";
    QTest::newRow("Rezize heartbeat for Kv70") << "(cid=K7)(acn-fctn=AD4Q)"
                                               << "Orvo";
    QTest::newRow("empty") << ""
                           << "AD4";
}

void TestAsciiProtocol::heartbeatsMatchAsThePatternDoes()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    // The pattern has a place for the prefix and gives the cid as its one capture, so exactly one
    // entry in the list means a match.
    const QStringList captures = Utils::QMatch(text, s_sHeartbeatPattern.arg(prefix));
    // A known text to start with shows whether a failed parse leaves the output alone, which
    // callers may then rely on.
    QString sCid = QStringLiteral("untouched");
    const bool fMatch = ParseHeartbeat(text, prefix, sCid);
    QCOMPARE(fMatch, captures.size() == 1);
    if (fMatch)
        QCOMPARE(sCid, captures.first());
    else
        QCOMPARE(sCid, QStringLiteral("untouched"));
}

// The port is 2202 unless the datagram carries a settings block with content. Then the port of the
// UDP connector is used, here 40123. An empty block counts as no block.
void TestAsciiProtocol::heartbeatPortRule_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("nPort");
    const QByteArray heartbeat("(cid=R2)(acn-fctn=AD4Q)");
    QTest::newRow("no settings block") << heartbeat << 2202;
    QTest::newRow("settings block") << QByteArray("<Orvo>{\"x\":1}</Orvo>") + heartbeat << 40123;
    QTest::newRow("empty settings block") << QByteArray("<Orvo>{}</Orvo>") + heartbeat << 2202;
}

// The new connector is put together from two sources: its id is the cid in the datagram, and its
// address is that of the UDP connector.
void TestAsciiProtocol::heartbeatPortRule()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, nPort);
    const auto pConnector =
        BuildTcpConnectorFromHeartbeat(HeartbeatConnector(QStringLiteral("10.213.0.2"), 40123),
                                       ExternalDevicePayload::Ptr_t::create(datagram), QStringLiteral("AD4"));
    QVERIFY(pConnector);
    QCOMPARE(pConnector->GetId(), QStringLiteral("R2"));
    QCOMPARE(pConnector->GetProtocol(), QStringLiteral("tcp"));
    QCOMPARE(pConnector->GetValue(TcpSocketConnector::Attributes::Item::sIp).toString(), QStringLiteral("10.213.0.2"));
    QCOMPARE(pConnector->GetValue(TcpSocketConnector::Attributes::Item::sPort).toInt(), nPort);
}

// Gives one wrong input at a time, with the other arguments valid: another model, a connector that
// is not UDP, no payload, and no connector. Each must give a null pointer.
void TestAsciiProtocol::heartbeatOfAnotherKindGivesNoConnector()
{
    const auto pHeartbeat = ExternalDevicePayload::Ptr_t::create(QByteArray("(cid=R2)(acn-fctn=AD4Q)"));
    const auto pOtherModel = ExternalDevicePayload::Ptr_t::create(QByteArray("(cid=R2)(acn-fctn=SLXD4)"));
    const UdpConnector::Ptr_t pUdp = HeartbeatConnector(QStringLiteral("10.213.0.2"), 2000);
    QVERIFY(!BuildTcpConnectorFromHeartbeat(pUdp, pOtherModel, QStringLiteral("AD4")));
    QVERIFY(!BuildTcpConnectorFromHeartbeat(QSharedPointer<TcpSocketConnector>::create(QStringLiteral("R2")),
                                            pHeartbeat, QStringLiteral("AD4")));
    QVERIFY(!BuildTcpConnectorFromHeartbeat(pUdp, nullptr, QStringLiteral("AD4")));
    QVERIFY(!BuildTcpConnectorFromHeartbeat(nullptr, pHeartbeat, QStringLiteral("AD4")));
}

void TestAsciiProtocol::loadWaitRepeatsTheRequestAndGivesUp()
{
    // The link check runs on every poll that finds no value, so it counts the polls; the counts are
    // compared with each other, never with the clock, which a loaded machine stretches.
    constexpr int nEvery = s_nRepeatEveryPolls;

    // Answered after the first repeat, through the event loop that the wait runs: the request went
    // out at the start and again at the 40th poll, and the wait ends with the answer.
    auto pItem =
        MapAttributeItem::Ptr_t::create(QStringLiteral("model"), QStringLiteral("property"), AttributeItem::String);
    int nRequests = 0;
    int nPolls = 0;
    // The number of polls made before each request, so the spacing of the requests can be checked
    // without a clock.
    QList<int> requestedAtPoll;
    QVERIFY(RequestAndWait(
        pItem,
        [&]() {
            // The second request queues the answer instead of setting it, so it can arrive only if
            // the wait keeps running the event loop.
            ++nRequests;
            requestedAtPoll.append(nPolls);
            if (nRequests == 2)
                QTimer::singleShot(0, this, [pItem]() { pItem->SetValue(QStringLiteral("AD4D")); });
        },
        [&]() {
            ++nPolls;
            return true;
        }));
    QCOMPARE(requestedAtPoll, (QList<int>{0, nEvery}));
    QCOMPARE(nRequests, 2);

    // Never answered: the request goes out at the start and every 40th poll, and the wait gives up
    // after one second. Polls are at least 5 ms apart, so there are at most 200 of them (one more
    // where the millisecond clock rounds the last sleep down).
    auto pSilent =
        MapAttributeItem::Ptr_t::create(QStringLiteral("fw"), QStringLiteral("property"), AttributeItem::String);
    // The callbacks below use the same counters by reference, so these have to start again from
    // zero.
    nRequests = 0;
    nPolls = 0;
    requestedAtPoll.clear();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!RequestAndWait(
        pSilent,
        [&]() {
            ++nRequests;
            requestedAtPoll.append(nPolls);
        },
        [&]() {
            ++nPolls;
            return true;
        }));
    // The wait's own clock started after this one and expired past the time-out.
    QVERIFY2(timer.elapsed() >= qint64(s_nLoadTimeoutMs), qPrintable(QString::number(timer.elapsed())));
    // A heavily loaded machine may get through very few polls in the time, so only one is
    // demanded.
    QVERIFY(nPolls >= 1);
    QVERIFY2(nPolls <= int(s_nLoadTimeoutMs / s_nLoadPollMs) + 1, qPrintable(QString::number(nPolls)));
    // The first request comes before any poll, then one follows each full 40 polls. With 85 polls
    // that is 1 + 85 / 40 = 3 requests, made at polls 0, 40 and 80.
    QCOMPARE(nRequests, 1 + nPolls / nEvery);
    for (int n = 0; n < requestedAtPoll.size(); ++n)
        QCOMPARE(requestedAtPoll.at(n), n * nEvery);

    // A missing item never holds and is not requested again.
    nRequests = 0;
    // The link check stays true, so the missing item is the only reason for the failure. The first
    // request still goes out.
    QVERIFY(!RequestAndWait(
        nullptr, [&]() { ++nRequests; }, []() { return true; }));
    QCOMPARE(nRequests, 1);
}

void TestAsciiProtocol::loadWaitEndsAtOnceWhenTheLinkIsGone()
{
    // The link goes down through the event loop that the wait runs, after a few polls: the wait ends
    // at the next poll, long before the time-out, and asks for nothing more.
    auto pItem =
        MapAttributeItem::Ptr_t::create(QStringLiteral("model"), QStringLiteral("property"), AttributeItem::String);
    bool fUp = true;
    int nChecks = 0;
    // Stays -1 if the queued change never runs, which would make the comparison after the wait
    // fail.
    int nChecksWhenDown = -1;
    int nRequests = 0;
    QVERIFY(!RequestAndWait(
        pItem, [&]() { ++nRequests; },
        [&]() {
            // The tenth check itself still returns true. The link goes down only when the wait
            // next runs the event loop, so the eleventh check is the first to see it.
            if (++nChecks == 10)
                QTimer::singleShot(0, this, [&]() {
                    fUp = false;
                    nChecksWhenDown = nChecks;
                });
            return fUp;
        }));
    QCOMPARE(nChecksWhenDown, 10);
    QCOMPARE(nChecks, nChecksWhenDown + 1);
    // Eleven checks are well below the 40 polls before a repeat, so the first request must be the
    // only one.
    QCOMPARE(nRequests, 1);
}

void TestAsciiProtocol::loadWaitEndsAtOnceWhenTheRequestIsRefused()
{
    // The receiver refuses through the event loop that the wait runs, after a few polls: the wait
    // ends at the next poll, without success, and asks for nothing more.
    auto pItem =
        MapAttributeItem::Ptr_t::create(QStringLiteral("rssi"), QStringLiteral("status"), AttributeItem::SignedInteger);
    bool fRefused = false;
    int nChecks = 0;
    int nChecksWhenRefused = -1;
    int nRequests = 0;
    // The link check is always true here, which leaves the refusal, the fourth argument, as the
    // only thing that can end the wait early.
    QVERIFY(!RequestAndWait(
        pItem, [&]() { ++nRequests; }, []() { return true; },
        [&]() {
            if (++nChecks == 10)
                QTimer::singleShot(0, this, [&]() {
                    fRefused = true;
                    nChecksWhenRefused = nChecks;
                });
            return fRefused;
        }));
    QCOMPARE(nChecksWhenRefused, 10);
    QCOMPARE(nChecks, nChecksWhenRefused + 1);
    QCOMPARE(nRequests, 1);
    // An answer that came before the refusal counts.
    pItem->SetValue(-80);
    // The refusal holds from the start, yet the wait succeeds. This fixes the order: the item is
    // looked at before the refusal.
    QVERIFY(RequestAndWait(
        pItem, []() {}, []() { return true; }, []() { return true; }));
}

void TestAsciiProtocol::loadWaitLooksAtTheItemWhenTheLinkDelivers_data()
{
    // Deliveries without the item (other reports) follow the first nBusy checks; the answer comes with
    // a delivery after the check nAnswerAt. Each delivery has the item looked at, and the looks after
    // deliveries count as no polls: the request is repeated on the 40th poll, never earlier.
    QTest::addColumn<int>("nBusy");
    QTest::addColumn<int>("nAnswerAt");
    QTest::addColumn<int>("nRequests");
    QTest::newRow("answer at the first check") << 0 << 1 << 1;
    QTest::newRow("answer after a few polls") << 0 << 7 << 1;
    // If looks after deliveries counted as polls, 20 of them and 25 checks would make 45, past the
    // 40th, and a second request would go out.
    QTest::newRow("busy link, answer before the repeat") << 20 << 25 << 1;
    // The answer comes after the repeat at the 40th poll and before the one due at the 80th, so
    // two requests are expected.
    QTest::newRow("busy link, answer after the repeat") << 30 << 75 << 2;
}

// The link is passed as the last argument, so that its IncomingData signal makes the wait look at
// the item. The checks play the part of the peer and queue the deliveries.
void TestAsciiProtocol::loadWaitLooksAtTheItemWhenTheLinkDelivers()
{
    QFETCH(int, nBusy);
    QFETCH(int, nAnswerAt);
    QFETCH(int, nRequests);
    DummyConnector link(QStringLiteral("link"));
    auto pItem =
        MapAttributeItem::Ptr_t::create(QStringLiteral("model"), QStringLiteral("property"), AttributeItem::String);
    int nChecks = 0;
    int nAnsweredAt = -1;
    QList<int> requestedAtCheck;
    const bool fHolds = RequestAndWait(
        pItem, [&]() { requestedAtCheck.append(nChecks); },
        [&]() {
            ++nChecks;
            if (nChecks == nAnswerAt) {
                // Queued and not done in place, so that the item is set and the signal sent
                // between two checks. The counter is read when the timer fires and so shows
                // whether another check came first.
                QTimer::singleShot(0, this, [&]() {
                    pItem->SetValue(QStringLiteral("AD4D"));
                    nAnsweredAt = nChecks;
                    emit link.IncomingData();
                });
            } else if (nChecks <= nBusy) {
                // A delivery that leaves the item without a value, like a report about something
                // else. The wait must go on after it.
                QTimer::singleShot(0, this, [&]() { emit link.IncomingData(); });
            }
            return true;
        },
        {}, &link);
    QVERIFY(fHolds);
    // Taken with no further check once it had come.
    QCOMPARE(nAnsweredAt, nAnswerAt);
    // Equal counts mean that the delivery itself ended the wait, with no later link check needed
    // to notice the value.
    QCOMPARE(nChecks, nAnswerAt);
    QCOMPARE(requestedAtCheck.size(), nRequests);
    QCOMPARE(requestedAtCheck.first(), 0);
    // The repeat must not come before the 40th check, although deliveries made the wait look at
    // the item more often than that.
    if (nRequests > 1)
        QVERIFY2(requestedAtCheck.at(1) >= s_nRepeatEveryPolls, qPrintable(QString::number(requestedAtCheck.at(1))));
}

void TestAsciiProtocol::loadWaitTakesAnAnswerThatCameByTheTimeOut()
{
    // The answer is queued for the thread while the thread is kept from running past the time-out (as
    // a starved process is): it still counts, for the wait with and without a link to wake it.
    for (const bool fWithLink : {false, true}) {
        DummyConnector link(QStringLiteral("link"));
        auto pItem =
            MapAttributeItem::Ptr_t::create(QStringLiteral("fw"), QStringLiteral("property"), AttributeItem::String);
        int nChecks = 0;
        const bool fHolds = RequestAndWait(
            pItem, []() {},
            [&]() {
                // Only the first check blocks. The answer is already queued by then but cannot run
                // while the thread sleeps.
                if (++nChecks == 1) {
                    QTimer::singleShot(0, this, [&]() {
                        pItem->SetValue(QStringLiteral("2.4.12.0"));
                        emit link.IncomingData();
                    });
                    // Sleeps 50 ms past the time-out, so the time is up as soon as the check
                    // returns. The wait has to run the queued events and look at the item once
                    // more before it gives up.
                    QThread::msleep(s_nLoadTimeoutMs + 50);
                }
                return true;
            },
            {}, fWithLink ? &link : nullptr);
        QVERIFY2(fHolds, fWithLink ? "with a link" : "without a link");
        QCOMPARE(pItem->GetValue().toString(), QStringLiteral("2.4.12.0"));
    }
}

// The event loop and the timers need an application object, and this main creates one without a
// GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAsciiProtocol)
#include "tst_protocol.moc"
