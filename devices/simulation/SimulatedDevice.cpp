/*
 * Hands attributes and id on to Device and refuses firmware: both update methods answer false,
 * whatever images are passed.
 */
#include "devices/simulation/SimulatedDevice.h"

namespace Orvo {

SimulatedDevice::SimulatedDevice(const QSharedPointer<DeviceAttributes> &pAttributes, const QString &sId)
    : Device(pAttributes, sId)
{}

SimulatedDevice::~SimulatedDevice() = default;

bool SimulatedDevice::IsUpdateable()
{
    return false;
}

bool SimulatedDevice::UpdateFirmware(const FirmwareImages_t &images)
{
    Q_UNUSED(images)
    return false;
}

} // namespace Orvo
