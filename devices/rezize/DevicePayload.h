#pragma once

#include "devices/DevicePayload.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace Orvo {
namespace Rezize {

// The payload between an Rezize receiver and the transmitters linked to its slots. It never leaves
// the process: the receiver emits it, the stores relay it and the peer controller hands it to the
// device it names. It adds no data to the base; sourceId names the emitting device, targetId the
// addressed one, and destinationIds holds exactly that one id. Built whole by the device that emits
// it and not changed afterwards; shared as Orvo::DevicePayload::Ptr_t.
class DevicePayload : public Orvo::DevicePayload
{
public:
    enum Type_e : int32_t
    {
        // Receiver -> transmitter: transmitter keys with the values the receiver reports for them.
        ReceiverUpdate = 0,
        // Transmitter -> receiver: transmitter keys with requested values.
        SetRequest = 1,
        // Transmitter -> receiver: transmitter keys whose values are wanted; none asks for everything.
        GetRequest = 2,
    };
};

// The data of a payload, in Qt's QDataStream form (default stream version, big-endian): an attribute
// payload is one QMap<QString, QVariant>, an item request payload one QList<QString>. The parsers
// report no error: bytes that do not hold one whole container (empty, truncated, a value the stream
// cannot read) give an empty container, and bytes after it are ignored. They keep no state.
QByteArray BuildAttributePayload(const QMap<QString, QVariant> &map);
QMap<QString, QVariant> ParseAttributePayload(const QByteArray &bytes);
QByteArray BuildItemRequestPayload(const QList<QString> &items);
QList<QString> ParseItemRequestPayload(const QByteArray &bytes);

} // namespace Rezize
} // namespace Orvo
