#include "devices/rezize/ReceiverController.h"

#include "core/Utils.h"
#include "devices/rezize/ReceiverDevice.h"

namespace Orvo {
namespace Rezize {

ReceiverController::ReceiverController() = default;

ReceiverController::~ReceiverController() = default;

QString ReceiverController::GetFamily() const
{
    return ReceiverDevice::Attributes::Item::Family::sRezizeReceiver;
}

QSharedPointer<TcpSocketConnector> ReceiverController::BuildTcpConnector(const Connector::Ptr_t &pConnector,
                                                                         const ExternalDevicePayload::Ptr_t &pPayload)
{
    return ReceiverDevice::BuildTcpConnectorFromScanner(pConnector, pPayload);
}

void ReceiverController::CreateDevice(const Connector::Ptr_t &pConnector)
{
    if (!pConnector.dynamicCast<TcpSocketConnector>())
        Utils::LogWarning({QStringLiteral("Rezize receiver connector is not a TCP socket connector"),
                           pConnector ? pConnector->GetId() : QString()});
    // Built and initialised all the same: a device on a connector of another kind fails its Init, and
    // the base then forgets the connector, so that the next heartbeat tries again.
    InitializeDevice(QSharedPointer<ReceiverDevice>::create(pConnector));
}

void ReceiverController::OnDeviceInitialized(const Device::Ptr_t &pDevice)
{
    AsciiReceiverController::OnDeviceInitialized(pDevice);
    const QSharedPointer<ReceiverDevice> pReceiver = pDevice.dynamicCast<ReceiverDevice>();
    if (!pReceiver) {
        Utils::LogWarning({QStringLiteral("Initialized device is not an Rezize receiver"), GetFamily(),
                           pDevice ? pDevice->GetId() : QString()});
        return;
    }
    pReceiver->LoadTxsModels();
}

} // namespace Rezize
} // namespace Orvo
