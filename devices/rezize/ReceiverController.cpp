#include "devices/rezize/ReceiverController.h"

#include "core/Utils.h"
#include "devices/rezize/ReceiverDevice.h"
#include "devices/UdpConnector.h"

namespace Orvo {
namespace Rezize {

ReceiverController::ReceiverController() : m_scanner(this)
{
    connect(&m_scanner, &Scanner::ConnectorFound, this, &ReceiverController::OnConnectorFound, Qt::QueuedConnection);
    connect(&m_scanner, &Scanner::ValidateConnectors, this, &DeviceController::ValidateDevices);
    m_scanner.SetListener(ReceiverDevice::GetUdpListenerMulticastPort(), ReceiverDevice::GetUdpListenerMulticastIp());
}

ReceiverController::~ReceiverController()
{
    m_scanner.Stop();
}

QString ReceiverController::GetFamily() const
{
    return ReceiverDevice::Attributes::Item::Family::sRezizeReceiver;
}

void ReceiverController::SetScannerPeriod(unsigned int period)
{
    m_scanner.SetPeriod(period);
}

void ReceiverController::StartScanner()
{
    m_scanner.Start();
}

void ReceiverController::StopScanner()
{
    m_scanner.Stop();
}

void ReceiverController::RequestSendDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload) {
        Utils::LogWarning({QStringLiteral("Ignoring an empty device payload"), GetFamily()});
        return;
    }
    if (pPayload->destinationIds.isEmpty()) {
        Utils::LogWarning(
            {QStringLiteral("Ignoring a device payload without destination"), GetFamily(), pPayload->sourceId});
        return;
    }
    DeviceController::RequestSendDevicePayload(pPayload);
}

QSharedPointer<DeviceAttributes> ReceiverController::GetDefaultAttributesMap() const
{
    return Orvo::ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
}

void ReceiverController::OnConnectorFound(const Connector::Ptr_t &pConnector,
                                          const ExternalDevicePayload::Ptr_t &pPayload)
{
    Connector::Ptr_t pFound = pConnector;
    if (pFound && pFound->GetProtocol() == UdpConnector::Attributes::Item::Protocol::sUdp) {
        pFound = ReceiverDevice::BuildTcpConnectorFromScanner(pFound, pPayload);
        // Datagrams of other devices on the group, and heartbeats of other models, end here.
        if (!pFound)
            return;
    }
    DeviceController::OnConnectorFound(pFound, pPayload);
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
    DeviceController::OnDeviceInitialized(pDevice);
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
