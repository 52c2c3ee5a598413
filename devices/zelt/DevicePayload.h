#pragma once

#include "devices/DevicePayload.h"

#include <QString>

#include <cstdint>

namespace Orvo {
namespace Zelt {

// The message that passes between Zelt gateways and Zelt transmitters through the devices'
// DevicePayloadAvailable signal and the controllers' RequestSendDevicePayload. It adds no fields to
// the framework's payload; it fixes what they mean for this family:
//
//   type            Type_e below.
//   sourceId        Relay: the id of the gateway that heard the frame. Broadcast, Unicast and
//                   StopBroadcast: set by the transmitter side, not read by gateways.
//   targetId        Relay: the transmitter id. The others: set by the transmitter side, not read by
//                   gateways.
//   destinationIds  Relay: exactly the transmitter id (the transmitter controller routes on it and
//                   creates the transmitter device when the id is new). The others: empty, so that
//                   every gateway of the gateway controller gets the payload.
//   data            Relay: the whole payload of the gateway's transmitter reply message (a marker
//                   byte, the signed RSSI byte, the transmitter frame, two trailing bytes).
//                   Broadcast and Unicast: the transmitter frame to load. StopBroadcast: empty.
//   settings        keyed by the Settings constants below.
//
// A plain record like its base: created as this type (so that it is deleted as this type) and
// passed around as DevicePayload::Ptr_t; it carries no thread affinity and keeps no state.
class DevicePayload : public Orvo::DevicePayload
{
public:
    enum Type_e : int32_t
    {
        // A frame heard by a gateway, for a transmitter.
        Relay = 1,
        // A frame to send to many transmitters (a group or every transmitter).
        Broadcast = 2,
        // A frame to send to one transmitter.
        Unicast = 3,
        // Stop the broadcast in progress.
        StopBroadcast = 4,
    };

    struct Settings
    {
        // Relay: the RF channel of the gateway that heard the frame (its own "rfChannel" value).
        inline static const QString sRfChannel = QStringLiteral("rfChannel");
        // Broadcast: how long the gateways repeat the frame, in seconds (10 when absent).
        inline static const QString sBroadcastExpireTime = QStringLiteral("broadcastExpireTime");
        // Declared for completeness; a unicast load always carries 30 seconds.
        inline static const QString sUnicastExpireTime = QStringLiteral("unicastExpireTime");
    };
};

} // namespace Zelt
} // namespace Orvo
