#include "devices/ExternalDevicePayload.h"

#include "core/Utils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace Orvo {

ExternalDevicePayload::ExternalDevicePayload() = default;

// The block is the shortest text between the first opening tag and the first closing tag after it.
// Plain searches find it in one pass over the datagram, however many unterminated opening tags a
// hostile datagram holds.
bool ExternalDevicePayload::FindBlock(const QByteArray &datagram, qsizetype &nTextStart, qsizetype &nClose)
{
    const qsizetype nOpen = datagram.indexOf(s_abOpeningTag);
    nTextStart = nOpen < 0 ? -1 : nOpen + s_abOpeningTag.size();
    nClose = nTextStart < 0 ? -1 : datagram.indexOf(s_abClosingTag, nTextStart);
    return nClose >= 0;
}

ExternalDevicePayload::ExternalDevicePayload(const QByteArray &datagram)
{
    qsizetype nTextStart = -1;
    qsizetype nClose = -1;
    if (!FindBlock(datagram, nTextStart, nClose)) {
        // No block, or one that never closes: no settings, the whole datagram is the payload.
        m_payload = datagram;
        return;
    }

    const qsizetype nBlockEnd = nClose + s_abClosingTag.size();
    m_payload = datagram.mid(nBlockEnd);

    const qsizetype nTextLength = nClose - nTextStart;
    if (nTextLength > s_nMaxSettingsLength) {
        Utils::LogWarning(
            {QStringLiteral("Discovery settings block too long, settings ignored"), QString::number(nTextLength)});
        return;
    }

    // The JSON text is read as the UTF-8 it is written in (see BuildSimulatedPayload).
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(datagram.mid(nTextStart, nTextLength), &error);
    if (document.isObject())
        m_settings = document.object().toVariantMap();
    else
        Utils::LogDebug({QStringLiteral("Discovery settings block is not a JSON object"), error.errorString()});
}

ExternalDevicePayload::~ExternalDevicePayload() = default;

QByteArray ExternalDevicePayload::BuildSimulatedPayload() const
{
    if (m_settings.isEmpty()) {
        // A payload that would read as holding a block of its own goes behind an empty block, so
        // that it is read back whole.
        qsizetype nTextStart = -1;
        qsizetype nClose = -1;
        if (!FindBlock(m_payload, nTextStart, nClose))
            return m_payload;
        return s_abOpeningTag + QByteArrayLiteral("{}") + s_abClosingTag + m_payload;
    }
    // Compact JSON holds "</" only inside strings, where "<\/" means the same to every JSON reader;
    // so escaped, a closing tag within a setting never ends the block early.
    QByteArray json = Utils::JsonFromMap(m_settings).toUtf8();
    json.replace("</", "<\\/");
    return s_abOpeningTag + json + s_abClosingTag + m_payload;
}

} // namespace Orvo
