#pragma once

#include "devices/simulation/SimulatedDeviceController.h"

namespace Orvo {

// The kind of every simulated receiver controller; it adds nothing but its name.
class SimulatedReceiverController : public SimulatedDeviceController
{
    Q_OBJECT

public:
    SimulatedReceiverController();
    ~SimulatedReceiverController() override;
};

} // namespace Orvo
