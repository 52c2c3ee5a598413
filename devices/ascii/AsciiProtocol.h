#pragma once

#include "core/MapAttributeItem.h"
#include "devices/Connector.h"
#include "devices/ExternalDevicePayload.h"
#include "devices/TcpSocketConnector.h"

#include <QRegularExpression>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace Orvo {
namespace Rezize {

// The ASCII command protocol that Rezize receivers (and the maker's Kv70 receiver) speak over TCP:
// command templates, the framing of the receiver's report stream, the report and channel-value
// patterns, value clean-up and safety, the level conversion of metering samples, the discovery
// heartbeat and the request-and-wait step with which receivers are loaded item by item.
//
// Everything here is free functions and constants that keep no state, except ReportFramer, which
// one device owns and uses on its own thread. The regular expressions are compiled once, on first
// use, under the language's guarded static initialisation, and are only read afterwards; every
// function may be called from any thread.
namespace AsciiProtocol {

// Command templates; each is filled with QString::arg in the order the sending operations give.
inline const QString s_sDeviceRequest = QStringLiteral("< GET %1 >");
inline const QString s_sChannelRequest = QStringLiteral("< GET %1 %2 >");
inline const QString s_sChannelIndexRequest = QStringLiteral("< GET %1 %2 %3 >");
inline const QString s_sDeviceSetting = QStringLiteral("< SET %1 %2 >");
inline const QString s_sChannelSetting = QStringLiteral("< SET %1 %2 %3 >");
inline const QString s_sChannelIndexSetting = QStringLiteral("< SET %1 %2 %3 %4 >");
// The wrapper of text values in settings.
inline const QString s_sStringValue = QStringLiteral("{%1}");

// Report kinds, the error item, the packet end, the value tags and the words compared with values.
inline const QString s_sSample = QStringLiteral("SAMPLE");
inline const QString s_sRep = QStringLiteral("REP");
inline const QString s_sErr = QStringLiteral("ERR");
inline const QString s_sPacketEnd = QStringLiteral(">");
inline const QString s_sTagOpen = QStringLiteral("{");
inline const QString s_sTagClose = QStringLiteral("}");
inline const QString s_sOn = QStringLiteral("ON");
inline const QString s_sEmpty = QStringLiteral("EMPTY");
// The receivers' AUDIO_GAIN numbers are the channel gain in dB plus this offset; the tree keeps the
// gain from -18 to 42 dB in whole steps, and channel names of at most 8 characters.
constexpr int s_nAudioGainOffset = 18;
constexpr int s_nAudioGainMin = -18;
constexpr int s_nAudioGainMax = 42;
constexpr int s_nAudioGainStep = 1;
constexpr unsigned s_nChannelNameLength = 8;
// The device item that names the model, which the keep-alive asks for.
inline const QString s_sModelItem = QStringLiteral("MODEL");
inline const QChar s_cSampleSeparator = QLatin1Char(' ');

// "< KIND [channel ]ITEM [value ]>", matched with "." matching line breaks.
inline const QString s_sReportPattern = QStringLiteral("< (REP|SAMPLE) (?:(\\d) )?(?:(\\S+) )(?:(.*) )?>");
// "[index ]rest" of a channel report's value, without options.
inline const QString s_sChannelValuePattern = QStringLiteral("(?:(\\d) )?(.*)?");

// Discovery: the multicast group and port of the heartbeats, the default TCP port of the command
// protocol, and the heartbeat pattern, whose function prefix names the family.
inline const QString s_sMulticastGroup = QStringLiteral("239.255.254.253");
constexpr quint16 s_nMulticastPort = 8427;
constexpr quint16 s_nDefaultTcpPort = 2202;
inline const QString s_sHeartbeatPattern = QStringLiteral("\\(cid=(.*?)\\)(?:.*)\\(acn-fctn=%1");

// Loading: every poll of a requested item is followed by a sleep of this many milliseconds; the
// request goes out again every s_nRepeatEveryPolls polls and the item gives up after s_nLoadTimeoutMs.
constexpr uint32_t s_nLoadPollMs = 5;
constexpr uint32_t s_nLoadTimeoutMs = 1000;
constexpr int s_nRepeatEveryPolls = 40;

// One report, as the report pattern captures it.
struct Report_t
{
    QString sKind;    // "REP" or "SAMPLE"
    QString sChannel; // one digit; empty for device reports
    QString sItem;    // the item name (for samples the unused sample name)
    QString sValue;   // everything after the item up to the last blank before ">"; may be empty
};

// Matches the report pattern anywhere in packet (text before "<" is skipped). The packet is one
// report as ReportFramer hands it out: it ends with ">", and any other ">" in it stands inside a "{"
// of its value. Work is linear in the packet's length.
bool ParseReport(const QString &packet, Report_t &report);

// Splits a channel report's value with the channel value pattern: sIndex is the leading digit when
// the value starts with a digit and a blank, sRest the remainder up to the first line break.
void SplitChannelValue(const QString &value, QString &sIndex, QString &sRest);

// Every "{" and "}" removed, then white space trimmed from both ends.
QString RemovePacketPayloadTags(const QString &text);

// Whether a value may go into a SET command: it must not contain "<", ">", "{" or "}", which would
// end the command or its value early and let the rest of the text pass as further commands.
bool IsSafeValue(const QString &text);

// A metering level field: read as a base-10 integer (0 when it is none or does not fit 32 bits),
// minus 120, as decimal text.
QString SampleLevel(QStringView field);
// The same level as the number a signed-integer attribute makes of that text (read as a 64-bit
// number, its low 32 bits kept), so that the tree gets it without text in between.
int SampleLevelValue(QStringView field);

// The text of a command: the template filled with the arguments in order.
QString FormatCommand(const QString &sTemplate, const QStringList &arguments);

// The stream framing of a receiver connection. The receiver's reports arrive over a byte stream, so a
// read can end in the middle of a report: the unterminated tail is kept and completed by the next
// read. A report ends at the first ">" that stands outside braces: receivers send names that hold
// ">" ("{Mic >1}"), so while a "{" of the current report is open (until its "}"), ">" belongs to the
// value. A report longer than s_nMaxReportLength is dropped whole with one warning, wherever the
// reads split it, and the framing then resumes at the next ">" whatever braces came before it, so
// that a peer that never sends ">" (or never closes a "{") cannot make the buffer grow without
// bound. White space after the last ">" is kept and counts as nothing.
//
// Owned by one device and used on its thread only. Work is linear in the bytes fed.
class ReportFramer
{
public:
    static constexpr qsizetype s_nMaxReportLength = 64 * 1024;

    // sOwner starts the warnings (the family id of the device that owns the framer).
    explicit ReportFramer(const QString &sOwner);

    // Decodes the bytes as Latin-1 and returns the reports completed by them, in order, each ending
    // with ">"; empty parts (">>") are skipped.
    QStringList Feed(const QByteArray &bytes);
    // Forgets the unterminated tail (for a new connection).
    void Reset();
    // The unterminated tail kept for the next read.
    QString Pending() const { return m_sPending; }
    // Characters scanned and copied so far (at most three per character fed), for the checks that
    // the framing stays linear in its input.
    quint64 Work() const { return m_nWork; }

private:
    QString m_sOwner;
    QString m_sPending;
    // True from the moment the current report ran over the limit until the next ">".
    bool m_fDiscarding = false;
    // True while a "{" of the current report is open.
    bool m_fInBraces = false;
    quint64 m_nWork = 0;
};

// The cid of a discovery heartbeat: the text between "(cid=" and the next ")", when a
// "(acn-fctn=" entry beginning with sFunctionPrefix (case-sensitive) follows that ")" somewhere
// later. The same result as the heartbeat pattern applied with Utils::QMatch, in linear time.
bool ParseHeartbeat(const QString &text, const QString &sFunctionPrefix, QString &sCid);

// The TCP socket connector for a receiver heartbeat reported by a UDP scanner: id = the cid, "ip" =
// the sender address, "port" = 2202, or the datagram's source port when the datagram carried a
// non-empty settings block. Null for a connector that is not "udp", a missing payload, or a datagram
// that is no heartbeat of the family.
QSharedPointer<TcpSocketConnector> BuildTcpConnectorFromHeartbeat(const Connector::Ptr_t &pConnector,
                                                                  const ExternalDevicePayload::Ptr_t &pPayload,
                                                                  const QString &sFunctionPrefix);

// One item of a load: sends the request, then polls the item every s_nLoadPollMs in a local event
// loop of the calling thread (so that the answer is read and parsed meanwhile) until its value is
// not null, sending the request again every s_nRepeatEveryPolls polls. With pArrivals (the link the
// answer comes over) the item is also looked at as soon as the link has delivered data, after the
// device has parsed it: an answer ends the wait when it comes, not at the next poll, so that a load
// costs one round trip per item rather than a poll interval, the more so where a loaded machine
// wakes the polls late. Looks after an arrival count as no poll (the repeats keep their pace).
// False after s_nLoadTimeoutMs, when the process is about to quit, as soon as fnLinkUp says the
// link is gone, or as soon as fnRefused (when given) says the receiver refused the request; at the
// time-out the events already queued for the thread are taken once more, and an answer found among
// them still counts. A null item never holds and is not requested again.
bool RequestAndWait(const MapAttributeItem::Ptr_t &pItem, const std::function<void()> &fnRequest,
                    const std::function<bool()> &fnLinkUp, const std::function<bool()> &fnRefused = {},
                    const Connector *pArrivals = nullptr);

} // namespace AsciiProtocol
} // namespace Rezize
} // namespace Orvo
