/*
 * Supplies the defaulted constructor and destructor of SimulatedReceiverController.
 */
#include "devices/SimulatedReceiverController.h"

namespace Orvo {

SimulatedReceiverController::SimulatedReceiverController() = default;

SimulatedReceiverController::~SimulatedReceiverController() = default;

} // namespace Orvo
