#include "devices/ascii/AsciiProtocol.h"

#include "core/Utils.h"
#include "devices/UdpConnector.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace Orvo {
namespace Rezize {
namespace AsciiProtocol {

namespace {

// Compiled (and JIT-compiled) once; matching on a const expression is safe from every thread.
const QRegularExpression &ReportExpression()
{
    static const QRegularExpression expression = []() {
        QRegularExpression compiled(s_sReportPattern, QRegularExpression::DotMatchesEverythingOption);
        compiled.optimize();
        return compiled;
    }();
    return expression;
}

const QRegularExpression &ChannelValueExpression()
{
    static const QRegularExpression expression = []() {
        QRegularExpression compiled(s_sChannelValuePattern);
        compiled.optimize();
        return compiled;
    }();
    return expression;
}

const QString s_sCidStart = QStringLiteral("(cid=");
const QString s_sFunctionStart = QStringLiteral("(acn-fctn=");

} // namespace

bool ParseReport(const QString &packet, Report_t &report)
{
    // Every form of the pattern ends with a blank before ">", and a report ends with its only ">"
    // outside braces, so a packet that does not end with " >" cannot match. Checking it first keeps
    // the search linear: without it, the pattern would scan to the end and back from every "< REP "
    // of a long packet before failing.
    if (!packet.endsWith(QLatin1String(" >")))
        return false;
    const QRegularExpressionMatch match = ReportExpression().match(packet);
    if (!match.hasMatch())
        return false;
    report.sKind = match.captured(1);
    report.sChannel = match.captured(2);
    report.sItem = match.captured(3);
    report.sValue = match.captured(4);
    return true;
}

void SplitChannelValue(const QString &value, QString &sIndex, QString &sRest)
{
    const QRegularExpressionMatch match = ChannelValueExpression().match(value);
    sIndex = match.captured(1);
    sRest = match.captured(2);
}

QString RemovePacketPayloadTags(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(s_sTagOpen, Qt::CaseSensitive);
    cleaned.remove(s_sTagClose, Qt::CaseSensitive);
    return cleaned.trimmed();
}

bool IsSafeValue(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            return false;
    }
    return true;
}

namespace {
qint64 SampleLevelNumber(QStringView field)
{
    bool fOk = false;
    const int nLevel = field.toInt(&fOk, 10);
    // Computed in 64 bits: a reported -2147483648 must not overflow.
    return static_cast<qint64>(fOk ? nLevel : 0) - 120;
}
} // namespace

QString SampleLevel(QStringView field)
{
    return QString::number(SampleLevelNumber(field));
}

int SampleLevelValue(QStringView field)
{
    return static_cast<int>(SampleLevelNumber(field));
}

QString FormatCommand(const QString &sTemplate, const QStringList &arguments)
{
    // One pass over the template: a placeholder inside an argument is never filled in turn.
    QString command;
    command.reserve(sTemplate.size() + 16);
    for (qsizetype i = 0; i < sTemplate.size(); ++i) {
        const QChar c = sTemplate.at(i);
        if (c == QLatin1Char('%') && i + 1 < sTemplate.size()) {
            const int nIndex = sTemplate.at(i + 1).digitValue() - 1;
            if (nIndex >= 0 && nIndex < arguments.size()) {
                command.append(arguments.at(nIndex));
                ++i;
                continue;
            }
        }
        command.append(c);
    }
    return command;
}

ReportFramer::ReportFramer(const QString &sOwner) : m_sOwner(sOwner) {}

QStringList ReportFramer::Feed(const QByteArray &bytes)
{
    QStringList reports;
    const QString text = QString::fromLatin1(bytes);
    const QStringView view(text);
    // Where the current report's text starts in this read (its earlier part is the pending tail).
    qsizetype start = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view.at(i);
        // Every character is scanned once here.
        ++m_nWork;
        if (m_fDiscarding) {
            // The overlong report ends here; the warning was given when it ran over.
            if (c == QLatin1Char('>')) {
                m_fDiscarding = false;
                start = i + 1;
            }
            continue;
        }
        if (c == QLatin1Char('>') && !m_fInBraces) {
            const QStringView piece = view.mid(start, i - start);
            start = i + 1;
            if (m_sPending.isEmpty() && piece.isEmpty())
                continue;
            QString report;
            report.reserve(m_sPending.size() + piece.size() + 1);
            report.append(m_sPending).append(piece).append(QLatin1Char('>'));
            m_nWork += static_cast<quint64>(report.size());
            m_sPending.clear();
            reports.append(report);
            continue;
        }
        if (c == QLatin1Char('{'))
            m_fInBraces = true;
        else if (c == QLatin1Char('}'))
            m_fInBraces = false;
        // Decided at the character that runs over, so that the outcome does not depend on where the
        // reads split the stream.
        if (m_sPending.size() + (i + 1 - start) > s_nMaxReportLength) {
            qWarning() << m_sOwner << ": "
                       << "Dropped a report longer than" << s_nMaxReportLength << "characters";
            m_sPending.clear();
            m_fDiscarding = true;
            // The next ">" ends the overlong report, whatever braces it left open.
            m_fInBraces = false;
        }
    }
    if (!m_fDiscarding && start < view.size()) {
        m_sPending.append(view.mid(start));
        m_nWork += static_cast<quint64>(view.size() - start);
    }
    return reports;
}

void ReportFramer::Reset()
{
    m_sPending.clear();
    m_fDiscarding = false;
    m_fInBraces = false;
}

bool ParseHeartbeat(const QString &text, const QString &sFunctionPrefix, QString &sCid)
{
    // The pattern "\(cid=(.*?)\)(?:.*)\(acn-fctn=<prefix>" matches at the first "(cid=" exactly when a
    // function entry starts after the first ")" behind it; no later "(cid=" can match when that one
    // does not, since its first ")" is no earlier.
    const qsizetype nCid = text.indexOf(s_sCidStart);
    if (nCid < 0)
        return false;
    const qsizetype nCidStart = nCid + s_sCidStart.size();
    const qsizetype nCidEnd = text.indexOf(QLatin1Char(')'), nCidStart);
    if (nCidEnd < 0)
        return false;
    const qsizetype nFunction = text.lastIndexOf(s_sFunctionStart + sFunctionPrefix);
    if (nFunction <= nCidEnd)
        return false;
    sCid = text.mid(nCidStart, nCidEnd - nCidStart);
    return true;
}

QSharedPointer<TcpSocketConnector> BuildTcpConnectorFromHeartbeat(const Connector::Ptr_t &pConnector,
                                                                  const ExternalDevicePayload::Ptr_t &pPayload,
                                                                  const QString &sFunctionPrefix)
{
    using UdpItem = UdpConnector::Attributes::Item;
    using TcpItem = TcpSocketConnector::Attributes::Item;
    if (!pConnector || !pPayload)
        return {};
    const QVariantMap settings = pPayload->GetSettings();
    if (pConnector->GetProtocol() != UdpItem::Protocol::sUdp)
        return {};
    QString sCid;
    if (!ParseHeartbeat(QString::fromLatin1(pPayload->GetPayload()), sFunctionPrefix, sCid))
        return {};

    const QString sIp = pConnector->GetValue(UdpItem::sDestinationIp).toString();
    const int nPort = settings.isEmpty()
                          ? s_nDefaultTcpPort
                          : static_cast<int>(pConnector->GetValue(UdpItem::sDestinationPort).toUInt() & 0xFFFF);

    auto pTcpConnector = QSharedPointer<TcpSocketConnector>::create(sCid);
    pTcpConnector->SetValues({{TcpItem::sIp, sIp}, {TcpItem::sPort, nPort}});
    return pTcpConnector;
}

bool RequestAndWait(const MapAttributeItem::Ptr_t &pItem, const std::function<void()> &fnRequest,
                    const std::function<bool()> &fnLinkUp, const std::function<bool()> &fnRefused,
                    const Connector *pArrivals)
{
    const auto holds = [&pItem]() { return pItem && !pItem->GetValue().isNull(); };
    // A steady clock: a wall-clock step must neither end the wait early nor stretch it.
    QElapsedTimer waited;
    waited.start();
    fnRequest();

    QEventLoop loop;
    QTimer poll;
    poll.setSingleShot(true);
    poll.setTimerType(Qt::PreciseTimer);
    bool fPolled = true;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        fPolled = true;
        loop.quit();
    });
    // The loop ends once every handler of the signal has run, the device's parse of the data among
    // them, so the answer is in the item by the time it is looked at.
    if (pArrivals)
        QObject::connect(pArrivals, &Connector::IncomingData, &loop, &QEventLoop::quit);

    int nPolls = 0;
    for (;;) {
        if (waited.hasExpired(static_cast<qint64>(s_nLoadTimeoutMs))) {
            // What arrived while the thread was kept from running still counts.
            loop.processEvents(QEventLoop::AllEvents);
            return holds();
        }
        if (fPolled)
            ++nPolls;
        if (holds())
            return true;
        // A link that went down cannot answer any more: the wait ends at once instead of at the time-out.
        if (fnLinkUp && !fnLinkUp())
            return false;
        // So does a request the receiver refused, for a caller that can do without the item.
        if (fnRefused && fnRefused())
            return false;
        if (fPolled && pItem && nPolls % s_nRepeatEveryPolls == 0)
            fnRequest();
        if (Utils::GetAboutToQuitFlag())
            return false;
        fPolled = false;
        if (!poll.isActive())
            poll.start(static_cast<int>(s_nLoadPollMs));
        loop.exec();
    }
}

} // namespace AsciiProtocol
} // namespace Rezize
} // namespace Orvo
