/*
 * Defaulted construction and destruction, plus a gateway-removal hook that ignores its argument
 * unless a subclass overrides it.
 */
#include "devices/TransmitterController.h"

namespace Orvo {

TransmitterController::TransmitterController() = default;

TransmitterController::~TransmitterController() = default;

void TransmitterController::OnGatewayRemoved(const QString &sGatewayId)
{
    Q_UNUSED(sGatewayId)
}

} // namespace Orvo
