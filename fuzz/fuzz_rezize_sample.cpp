// The metering sample parser of an Rezize receiver, alone and as SAMPLE reports in a stream.
//
// Input: byte 0 picks the channel digit, bytes 1-2 the split point, the
// rest is the value of one SAMPLE report (the fields after the sample name).

#include "RezizeFuzzSupport.h"

#include "devices/ascii/AsciiProtocol.h"
#include "devices/rezize/ReceiverDevice.h"

using namespace Orvo;
using RezizeReceiver = Rezize::ReceiverDevice;
namespace Protocol = Rezize::AsciiProtocol;

namespace {

using Views = AttributeItem::ItemViewList_t;

// The views of every SAMPLE report of the stream fed in the given pieces.
Views ParseStream(const QList<QByteArray> &pieces)
{
    Protocol::ReportFramer framer(QStringLiteral("fuzz"));
    Views views;
    for (const QByteArray &piece : pieces) {
        const QStringList reports = framer.Feed(piece);
        for (const QString &report : reports) {
            Protocol::Report_t parsed;
            if (Protocol::ParseReport(report, parsed) && parsed.sKind == Protocol::s_sSample)
                RezizeReceiver::ParseSamplePayload(parsed.sChannel, parsed.sValue, views);
        }
    }
    return views;
}

bool SameViews(const Views &left, const Views &right)
{
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (left.at(i).path != right.at(i).path || left.at(i).item != right.at(i).item
            || left.at(i).value != right.at(i).value)
            return false;
    }
    return true;
}

} // namespace

SONAVIK_FUZZ_TARGET(input, size)
{
    if (size < 3)
        return;
    const unsigned char cSelector = static_cast<unsigned char>(input.at(0));
    const QString sChannel = QString::number((cSelector >> 6) + 1);
    const QByteArray valueBytes = input.mid(3);
    const QString value = QString::fromLatin1(valueBytes);

    // The parser alone: one of the four layouts, all of its views or none. White space around the
    // fields is no field.
    Views views;
    const bool fParsed = RezizeReceiver::ParseSamplePayload(sChannel, value, views);
    const qsizetype nFields = value.trimmed().split(QLatin1Char(' ')).size();
    const qsizetype nExpected = nFields == 9 ? 9 : nFields == 13 ? 13 : nFields == 14 ? 14 : nFields == 22 ? 22 : 0;
    FUZZ_CHECK(views.size() == nExpected);
    FUZZ_CHECK(fParsed == (nExpected != 0));
    for (const AttributeItem::ItemView_t &view : views) {
        FUZZ_CHECK(!view.path.isEmpty() && view.path.size() <= 2);
        FUZZ_CHECK(view.path.first().second == sChannel);
        // Levels travel as the number their signed-integer attribute keeps, every other field as its text.
        if (view.item == QLatin1String("audioLevelPeak") || view.item == QLatin1String("audioLevelRms")
            || view.item == QLatin1String("rssi") || view.item == QLatin1String("rssiF2"))
            FUZZ_CHECK(view.value.typeId() == QMetaType::Int);
        else
            FUZZ_CHECK(view.value.typeId() == QMetaType::QString);
    }

    // As a report in a stream: the same views wherever the stream is split.
    const QByteArray stream = "< SAMPLE " + sChannel.toLatin1() + " ALL " + valueBytes + " >";
    const qsizetype nSplit = RezizeFuzz::SplitPoint(input, 1, stream.size());
    const Views once = ParseStream({stream});
    FUZZ_CHECK(SameViews(once, ParseStream({stream.left(nSplit), stream.mid(nSplit)})));
    // A ">" (or a "{" that holds the report's end) in the value frames the stream otherwise.
    if (!valueBytes.contains('>') && !valueBytes.contains('{'))
        FUZZ_CHECK(SameViews(once, views));

    if (RezizeFuzz::ScaleRequested(input)) {
        RezizeFuzz::CheckBoundedWork(stream, nSplit, [](const QByteArray &bytes) {
            QList<QByteArray> pieces;
            for (qsizetype i = 0; i < bytes.size(); i += 1500)
                pieces.append(bytes.mid(i, 1500));
            ParseStream(pieces);
        });
        // One long sample value: splitting it is linear too.
        RezizeFuzz::CheckBoundedWork(valueBytes, nSplit, [&](const QByteArray &bytes) {
            Views longViews;
            RezizeReceiver::ParseSamplePayload(sChannel, QString::fromLatin1(bytes), longViews);
        });
    }
}
