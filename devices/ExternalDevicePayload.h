#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace Orvo {

// The bytes that came with a discovered device, split into the family's own payload and the settings
// of an optional leading block: "<Orvo>", one JSON object, "</Orvo>".
class ExternalDevicePayload
{
public:
    using Ptr_t = QSharedPointer<ExternalDevicePayload>;

    inline static const QByteArray s_abOpeningTag = QByteArrayLiteral("<Orvo>");
    inline static const QByteArray s_abClosingTag = QByteArrayLiteral("</Orvo>");
    // Longest settings text that is parsed. A longer block is still cut from the payload, but its
    // settings are dropped: a discovery announcement carries a few hundred bytes at most.
    static constexpr qsizetype s_nMaxSettingsLength = 16 * 1024;

    ExternalDevicePayload();
    explicit ExternalDevicePayload(const QByteArray &datagram);
    virtual ~ExternalDevicePayload();

    QByteArray GetPayload() const { return m_payload; }
    QVariantMap GetSettings() const { return m_settings; }
    void SetSettings(const QVariantMap &settings) { m_settings = settings; }

    // The datagram form: the settings block (when there are settings) followed by the payload.
    // Reading it back gives the same payload and settings, whatever texts they hold (as long as the
    // settings text stays within s_nMaxSettingsLength).
    QByteArray BuildSimulatedPayload() const;

private:
    // Finds the settings block: the index of its text and of its closing tag. False when there is none.
    static bool FindBlock(const QByteArray &datagram, qsizetype &nTextStart, qsizetype &nClose);

    QByteArray m_payload;
    QVariantMap m_settings;
};

} // namespace Orvo

Q_DECLARE_METATYPE(Orvo::ExternalDevicePayload::Ptr_t)
