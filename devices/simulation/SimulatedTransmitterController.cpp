/*
 * Holds only defaulted construction and destruction; the behaviour is inherited from
 * SimulatedDeviceController.
 */
#include "devices/simulation/SimulatedTransmitterController.h"

namespace Orvo {

SimulatedTransmitterController::SimulatedTransmitterController() = default;

SimulatedTransmitterController::~SimulatedTransmitterController() = default;

} // namespace Orvo
