/*
 * Holds only defaulted construction and destruction; the behaviour is inherited from
 * SimulatedDeviceController.
 */
#include "devices/simulation/SimulatedReceiverController.h"

namespace Orvo {

SimulatedReceiverController::SimulatedReceiverController() = default;

SimulatedReceiverController::~SimulatedReceiverController() = default;

} // namespace Orvo
