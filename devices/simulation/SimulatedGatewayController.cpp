/*
 * Holds only defaulted construction and destruction; the behaviour is inherited from
 * SimulatedDeviceController.
 */
#include "devices/simulation/SimulatedGatewayController.h"

namespace Orvo {

SimulatedGatewayController::SimulatedGatewayController() = default;

SimulatedGatewayController::~SimulatedGatewayController() = default;

} // namespace Orvo
