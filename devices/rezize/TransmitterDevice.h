#pragma once

#include "devices/TransmitterDevice.h"

#include <QString>

namespace Orvo {
namespace Rezize {

// A transmitter linked to a slot of an Rezize receiver, shown as a device of its own although it has
// no connection: its receiver speaks for it through Rezize device payloads.
//
// This header fixes what the receiver side needs of it: the family and status constants and the
// transmitter id, which names the slot as receiver id, channel id and slot id joined by ":". No
// other code knows that format. The static functions keep no state and may be called from any
// thread. The device behaviour itself (its tree, its requests to the receiver) is the transmitter
// family's; the class is abstract until it supplies the device operations.
class TransmitterDevice : public Orvo::TransmitterDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public Orvo::TransmitterDevice::Attributes::Item
        {
            inline static const QString sActiveTransmitter = QStringLiteral("activeTransmitter");

            struct Family
            {
                inline static const QString sRezizeTransmitter = QStringLiteral("rezizeTransmitter");
            };
            struct Status
            {
                inline static const QString sEmpty = QStringLiteral("EMPTY");
                inline static const QString sLinkedActive = QStringLiteral("LINKED.ACTIVE");
                inline static const QString sLinkedInactive = QStringLiteral("LINKED.INACTIVE");
            };
            struct Model
            {
                inline static const QString sUnknown = QStringLiteral("UNKNOWN");
            };
        };
    };

    inline static const QChar s_cIdSeparator = QLatin1Char(':');

    // Receiver id, channel id and slot id joined by ":"; empty when any of them is empty.
    static QString BuildId(const QString &sReceiverId, const QString &sChannelId, const QString &sSlotId);
    // Splits at every ":" (empty parts kept) and takes the first three parts. Succeeds only when there
    // are at least three and none of the three is empty; only then are the outputs written.
    static bool ParseId(const QString &sId, QString &sReceiverId, QString &sChannelId, QString &sSlotId);

protected:
    using Orvo::TransmitterDevice::TransmitterDevice;
};

} // namespace Rezize
} // namespace Orvo
