#include "devices/kv70slxd/ReceiverController.h"

#include "core/Utils.h"
#include "devices/kv70slxd/ReceiverDevice.h"

namespace Orvo {
namespace Kv70Slxd {

ReceiverController::ReceiverController() = default;

ReceiverController::~ReceiverController() = default;

QString ReceiverController::GetFamily() const
{
    return ReceiverDevice::Attributes::Item::Family::sKv70SlxdReceiver;
}

QSharedPointer<TcpSocketConnector> ReceiverController::BuildTcpConnector(const Connector::Ptr_t &pConnector,
                                                                         const ExternalDevicePayload::Ptr_t &pPayload)
{
    return ReceiverDevice::BuildTcpConnectorFromScanner(pConnector, pPayload);
}

void ReceiverController::CreateDevice(const Connector::Ptr_t &pConnector)
{
    if (!pConnector.dynamicCast<TcpSocketConnector>())
        Utils::LogWarning({QStringLiteral("KV70 SLXD receiver connector is not a TCP socket connector"),
                           pConnector ? pConnector->GetId() : QString()});
    // Built and initialised all the same: a device on a connector of another kind fails its Init, and
    // the base then forgets the connector, so that the next heartbeat tries again.
    InitializeDevice(QSharedPointer<ReceiverDevice>::create(pConnector));
}

} // namespace Kv70Slxd
} // namespace Orvo
