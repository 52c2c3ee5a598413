// The report path of an Rezize receiver from raw bytes: stream framing, report dispatch to the
// device, channel, antenna and slot items, metering samples and the reports relayed to the slot
// transmitters.
//
// A crash found with the long-lived receivers replays with SONAVIK_FUZZ_FRESH=1 when it needs no
// earlier input; otherwise replay the run's corpus in order before it.
//
// Input: byte 0 picks the receiver (AD4D, AD4Q, AD4Q in quadversity mode, or an unknown model), bytes 1-2 the split
// point, the rest is the stream the receiver sends.

#include "RezizeFuzzSupport.h"

#include "devices/ascii/AsciiProtocol.h"
#include "devices/rezize/ReceiverDevice.h"
#include "devices/TcpSocketConnector.h"
#include "lib/valuecompare/ValueCompare.h"

#include <memory>

using namespace Orvo;

namespace {

class Receiver : public Rezize::ReceiverDevice
{
public:
    explicit Receiver(int nKind) : ReceiverDevice(QSharedPointer<TcpSocketConnector>::create(QStringLiteral("R2")))
    {
        static const char *const models[] = {"AD4D", "AD4Q", "AD4Q", "XY"};
        ParseIncomingData(QByteArray("< REP MODEL {") + models[nKind] + "} >< REP QUADVERSITY_MODE "
                          + (nKind == 2 ? "ON" : "OFF") + " >");
        const QStringList channels = GetAllChannels();
        for (const QString &sChannel : channels)
            CreateChannelAttributes(sChannel);
        // Loaded, so that the transmitter updates are relayed too.
        m_fAttributesLoaded = true;
    }
    int Model() const { return m_nModel; }
    bool Quadversity() const { return m_fQuadversityOn; }
};

// The two receivers of one kind that the property compares. Building a receiver's tree costs far more
// than parsing a stream, so by default the pair lives as long as the process, like a receiver on a
// show: both have seen the same streams (one whole, one split), so they start every input equal as
// long as the property holds. SONAVIK_FUZZ_FRESH=1 builds a fresh pair for every input, for replays.
struct Pair_t
{
    std::unique_ptr<Receiver> pOnce;
    std::unique_ptr<Receiver> pTwice;
};

Pair_t &PairFor(int nKind)
{
    static const bool fFresh = qEnvironmentVariableIsSet("SONAVIK_FUZZ_FRESH");
    static Pair_t pairs[4];
    Pair_t &pair = pairs[nKind];
    if (fFresh || !pair.pOnce) {
        pair.pOnce = std::make_unique<Receiver>(nKind);
        pair.pTwice = std::make_unique<Receiver>(nKind);
    }
    return pair;
}

// One read of the receiver, then what its thread's event loop would do next: deliver the updates the
// tree queued for the device.
void Read(Receiver &receiver, const QByteArray &bytes)
{
    receiver.ParseIncomingData(bytes);
    QCoreApplication::sendPostedEvents();
}

// The reports of the stream fed in the given pieces; the framing's counted work stays within three
// steps per byte.
QStringList Frame(const QList<QByteArray> &pieces, QString &sPending)
{
    Rezize::AsciiProtocol::ReportFramer framer(QStringLiteral("fuzz"));
    QStringList reports;
    quint64 nBytes = 0;
    for (const QByteArray &piece : pieces) {
        reports += framer.Feed(piece);
        nBytes += static_cast<quint64>(piece.size());
    }
    FUZZ_CHECK(framer.Work() <= 3 * nBytes);
    sPending = framer.Pending();
    return reports;
}

} // namespace

SONAVIK_FUZZ_TARGET(input, size)
{
    RezizeFuzz::EnsureApplication();
    if (size < 3)
        return;
    const unsigned char cSelector = static_cast<unsigned char>(input.at(0));
    const int nKind = cSelector & 0x03;
    const QByteArray stream = input.mid(3);
    const qsizetype nSplit = RezizeFuzz::SplitPoint(input, 1, stream.size());

    // Framing alone: the same reports and the same kept tail wherever the stream is split.
    QString sWholePending;
    QString sSplitPending;
    const QStringList whole = Frame({stream}, sWholePending);
    FUZZ_CHECK(whole == Frame({stream.left(nSplit), stream.mid(nSplit)}, sSplitPending));
    FUZZ_CHECK(sWholePending == sSplitPending);
    for (const QString &report : whole) {
        FUZZ_CHECK(report.endsWith(QLatin1Char('>')));
        // Every ">" before the last stands inside a "{" of the report.
        bool fInBraces = false;
        for (qsizetype i = 0; i + 1 < report.size(); ++i) {
            const QChar c = report.at(i);
            if (c == QLatin1Char('{'))
                fInBraces = true;
            else if (c == QLatin1Char('}'))
                fInBraces = false;
            else if (c == QLatin1Char('>'))
                FUZZ_CHECK(fInBraces);
        }
        FUZZ_CHECK(report.size() <= Rezize::AsciiProtocol::ReportFramer::s_nMaxReportLength + 1);
        Rezize::AsciiProtocol::Report_t parsed;
        if (Rezize::AsciiProtocol::ParseReport(report, parsed)) {
            FUZZ_CHECK(parsed.sKind == QLatin1String("REP") || parsed.sKind == QLatin1String("SAMPLE"));
            FUZZ_CHECK(parsed.sChannel.size() <= 1);
            FUZZ_CHECK(!parsed.sItem.isEmpty());
        }
    }

    // The whole device: one read and two reads leave the same tree and the same model state.
    Pair_t &pair = PairFor(nKind);
    Read(*pair.pOnce, stream);
    Read(*pair.pTwice, stream.left(nSplit));
    Read(*pair.pTwice, stream.mid(nSplit));
    FUZZ_CHECK(pair.pOnce->Model() == pair.pTwice->Model());
    FUZZ_CHECK(pair.pOnce->Quadversity() == pair.pTwice->Quadversity());
    FUZZ_CHECK(Utils::IsSameValue(pair.pOnce->GetAttributes()->GetMap(), pair.pTwice->GetAttributes()->GetMap()));

    if (RezizeFuzz::ScaleRequested(input)) {
        QString sLongPending;
        Frame({RezizeFuzz::LongInput(stream, nSplit, RezizeFuzz::s_nLongBytes)}, sLongPending);
        Receiver scaled(nKind);
        RezizeFuzz::CheckBoundedWork(stream, nSplit, [&](const QByteArray &bytes) {
            // In reads of 1500 bytes, as a busy link delivers them.
            for (qsizetype i = 0; i < bytes.size(); i += 1500)
                Read(scaled, bytes.mid(i, 1500));
        });
    }
}
