#pragma once

#include "devices/simulation/SimulatedDevice.h"

namespace Orvo {

// The base of simulated transmitters: exactly the transmitter schema, under the simulation base.
class SimulatedTransmitterDevice : public SimulatedDevice
{
    Q_OBJECT

public:
    SimulatedTransmitterDevice(const QString &family, const QString &id);
    ~SimulatedTransmitterDevice() override;

    // A new, independent tree: the transmitter schema of the family.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &family);
};

} // namespace Orvo
