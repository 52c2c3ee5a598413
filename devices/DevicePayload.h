#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>

namespace Orvo {

// A message that a device hands to devices of another family. The family forms derive from it, fix
// the meaning of the message types and settings keys, and travel as DevicePayload::Ptr_t.
class DevicePayload
{
public:
    using Ptr_t = QSharedPointer<DevicePayload>;

    // Message type; its values belong to the family form.
    int32_t type = 0;
    // Id of the device that produced the payload.
    QString sourceId;
    // Id of the one device the message is about or addressed to; empty for every device of the
    // receiving controller.
    QString targetId;
    // Devices of the receiving controller that get the payload; empty means all of them.
    QStringList destinationIds;
    // The message body in the family's wire form.
    QByteArray data;
    // Extra parameters under the family's settings keys.
    QVariantMap settings;
};

} // namespace Orvo

Q_DECLARE_METATYPE(Orvo::DevicePayload::Ptr_t)
