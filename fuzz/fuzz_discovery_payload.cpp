// Discovery datagrams split into settings block and payload, and the datagram form built again.

#include "FuzzSupport.h"

#include "core/Utils.h"
#include "devices/ExternalDevicePayload.h"

#include <QJsonObject>

using namespace Orvo;

namespace {

// Settings as JSON gives them back: numbers as doubles, so that both sides compare alike.
QJsonObject AsJson(const QVariantMap &settings)
{
    return QJsonObject::fromVariantMap(settings);
}

} // namespace

SONAVIK_FUZZ_TARGET(datagram, size)
{
    const ExternalDevicePayload split(datagram);
    const QByteArray payload = split.GetPayload();
    // The payload is what follows the block, or the whole datagram.
    FUZZ_CHECK(static_cast<size_t>(payload.size()) <= size);
    FUZZ_CHECK(datagram.endsWith(payload));
    if (payload.size() == datagram.size())
        FUZZ_CHECK(payload == datagram && split.GetSettings().isEmpty());

    // Building the datagram again and reading it gives the same payload and settings, as long as
    // the settings text stays within what the reader parses.
    const QByteArray rebuilt = split.BuildSimulatedPayload();
    const ExternalDevicePayload read(rebuilt);
    FUZZ_CHECK(read.GetPayload() == payload);
    const qsizetype settingsLength = Utils::JsonFromMap(split.GetSettings()).toUtf8().count("</")
                                     + Utils::JsonFromMap(split.GetSettings()).toUtf8().size();
    if (settingsLength <= ExternalDevicePayload::s_nMaxSettingsLength)
        FUZZ_CHECK(AsJson(read.GetSettings()) == AsJson(split.GetSettings()));

    // The same with the payload and settings set apart: the whole input as payload, behind the
    // settings read from it.
    ExternalDevicePayload combined(QByteArrayLiteral("<Orvo>{}</Orvo>") + datagram);
    FUZZ_CHECK(combined.GetPayload() == datagram);
    combined.SetSettings(split.GetSettings());
    const ExternalDevicePayload again(combined.BuildSimulatedPayload());
    FUZZ_CHECK(again.GetPayload() == datagram);
    if (settingsLength <= ExternalDevicePayload::s_nMaxSettingsLength)
        FUZZ_CHECK(AsJson(again.GetSettings()) == AsJson(split.GetSettings()));
}
