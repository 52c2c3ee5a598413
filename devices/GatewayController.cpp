/*
 * Defines the constructor and destructor out of line, both defaulted.
 */
#include "devices/GatewayController.h"

namespace Orvo {

GatewayController::GatewayController() = default;

GatewayController::~GatewayController() = default;

} // namespace Orvo
