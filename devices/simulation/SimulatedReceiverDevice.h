#pragma once

#include "devices/simulation/SimulatedDevice.h"

namespace Orvo {

// The base of simulated receivers: exactly the receiver device schema, under the simulation base.
class SimulatedReceiverDevice : public SimulatedDevice
{
    Q_OBJECT

public:
    SimulatedReceiverDevice(const QString &family, const QString &id);
    ~SimulatedReceiverDevice() override;

    // A new, independent tree: the receiver device schema of the family.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &family);
};

} // namespace Orvo
