#pragma once

#include "devices/simulation/SimulatedDeviceController.h"

namespace Orvo {

// The kind of every simulated transmitter controller; it adds nothing but its name.
class SimulatedTransmitterController : public SimulatedDeviceController
{
    Q_OBJECT

public:
    SimulatedTransmitterController();
    ~SimulatedTransmitterController() override;
};

} // namespace Orvo
