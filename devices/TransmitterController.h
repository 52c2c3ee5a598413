#pragma once

#include "devices/DeviceController.h"

namespace Orvo {

// The kind of every transmitter family controller. Transmitters have no scanner of their own; they
// appear from payloads of a peer gateway controller, which tells this one through OnGatewayRemoved
// when one of its gateway devices went away.
class TransmitterController : public DeviceController
{
    Q_OBJECT

public:
    TransmitterController();
    ~TransmitterController() override;

    // A gateway device of the peer controller went away; empty here.
    virtual void OnGatewayRemoved(const QString &sGatewayId);
};

} // namespace Orvo
