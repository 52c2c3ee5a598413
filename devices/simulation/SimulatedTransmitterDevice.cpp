/*
 * Gives a simulated transmitter the attribute tree that TransmitterDevice defines for its family,
 * with nothing added.
 */
#include "devices/simulation/SimulatedTransmitterDevice.h"

#include "devices/TransmitterDevice.h"

namespace Orvo {

// The static function supplies the tree while the base is still being constructed.
SimulatedTransmitterDevice::SimulatedTransmitterDevice(const QString &family, const QString &id)
    : SimulatedDevice(GetDefaultAttributesMap(family), id)
{}

SimulatedTransmitterDevice::~SimulatedTransmitterDevice() = default;

QSharedPointer<DeviceAttributes> SimulatedTransmitterDevice::GetDefaultAttributesMap(const QString &family)
{
    return TransmitterDevice::GetDefaultAttributesMap(family);
}

} // namespace Orvo
