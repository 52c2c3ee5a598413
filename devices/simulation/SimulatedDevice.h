#pragma once

#include "devices/Device.h"

namespace Orvo {

// The base of all simulated devices: a device of the framework towards its peers, driven by a
// simulated controller instead of a scanner. Simulators take no firmware updates.
class SimulatedDevice : public Device
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<SimulatedDevice>;

    SimulatedDevice(const QSharedPointer<DeviceAttributes> &pAttributes, const QString &sId);
    ~SimulatedDevice() override;

    bool IsUpdateable() override;
    bool UpdateFirmware(const FirmwareImages_t &images) override;
};

} // namespace Orvo

Q_DECLARE_METATYPE(Orvo::SimulatedDevice::Ptr_t)
