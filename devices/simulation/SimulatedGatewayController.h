#pragma once

#include "devices/simulation/SimulatedDeviceController.h"

namespace Orvo {

// The kind of every simulated gateway controller; it adds nothing but its name.
class SimulatedGatewayController : public SimulatedDeviceController
{
    Q_OBJECT

public:
    SimulatedGatewayController();
    ~SimulatedGatewayController() override;
};

} // namespace Orvo
