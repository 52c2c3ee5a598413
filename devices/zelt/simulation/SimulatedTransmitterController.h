#pragma once

#include "devices/simulation/SimulatedTransmitterController.h"

namespace Orvo {
namespace Zelt {

// The controller of simulated Zelt transmitters (family "zeltSimulatedTransmitter"). A simulation
// host makes it with its default constructor, pairs it with a simulated gateway controller in both
// directions (ConnectDevicePayloadAvailable) and adds transmitters from settings maps. Its devices
// live on its own thread (they get no thread of their own). Nothing in the application makes one.
class SimulatedTransmitterController : public Orvo::SimulatedTransmitterController
{
    Q_OBJECT

public:
    SimulatedTransmitterController();
    ~SimulatedTransmitterController() override;

    QString GetFamily() const override;
    // A simulated transmitter for "deviceId"; null when that is missing, null or empty.
    SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &settings) override;
};

} // namespace Zelt
} // namespace Orvo
