/*
 * Defines the defaulted constructor and destructor out of line.
 */
#include "devices/ReceiverController.h"

namespace Orvo {

ReceiverController::ReceiverController() = default;

ReceiverController::~ReceiverController() = default;

} // namespace Orvo
