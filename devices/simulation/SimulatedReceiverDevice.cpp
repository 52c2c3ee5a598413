/*
 * Gives a simulated receiver the attribute tree that ReceiverDevice defines for its family.
 */
#include "devices/simulation/SimulatedReceiverDevice.h"

#include "devices/ReceiverDevice.h"

namespace Orvo {

SimulatedReceiverDevice::SimulatedReceiverDevice(const QString &family, const QString &id)
    : SimulatedDevice(GetDefaultAttributesMap(family), id)
{}

SimulatedReceiverDevice::~SimulatedReceiverDevice() = default;

QSharedPointer<DeviceAttributes> SimulatedReceiverDevice::GetDefaultAttributesMap(const QString &family)
{
    // The device schema has a function name of its own here, unlike with gateways and
    // transmitters.
    return ReceiverDevice::GetDefaultDeviceAttributesMap(family);
}

} // namespace Orvo
