#include "devices/zelt/simulation/SimulatedTransmitterController.h"

#include "devices/zelt/simulation/SimulatedTransmitterDevice.h"

namespace Orvo {
namespace Zelt {

SimulatedTransmitterController::SimulatedTransmitterController() = default;

SimulatedTransmitterController::~SimulatedTransmitterController()
{
    // The devices live on this controller's thread: closing them here leaves nothing running.
    PrepareToQuit();
}

QString SimulatedTransmitterController::GetFamily() const
{
    return SimulatedTransmitterDevice::Attributes::Item::Family::sZeltSimulatedTransmitter;
}

SimulatedDevice::Ptr_t SimulatedTransmitterController::CreateDevice(const QVariantMap &settings)
{
    const QString sId = settings.value(SimulatedTransmitterDevice::Attributes::Settings::sDeviceId).toString();
    if (sId.isEmpty())
        return {};
    return SimulatedDevice::Ptr_t(new SimulatedTransmitterDevice(sId, settings));
}

} // namespace Zelt
} // namespace Orvo
