#pragma once

#include "devices/TransmitterController.h"

namespace Orvo {
namespace Zelt {

// The device controller of the Zelt transmitters (family "zeltTransmitter"). It has no scanner:
// transmitters are discovered from the relay payloads of the gateways, which the transmitter store
// hands to RequestSendDevicePayload. A relay that names a transmitter id the map does not hold starts
// the creation of a transmitter device for it (that relay itself does not reach the new device);
// every later relay goes to it. Configuration for a group id or the broadcast id becomes broadcast
// (or stop-broadcast) payloads for every gateway, emitted through DevicePayloadAvailable together with
// the unicast payloads the transmitter devices send; configuration for one transmitter goes to its
// device.
//
// Made as Controller<Zelt::TransmitterController> (devices/DeviceController.h), whose destructor
// waits for the pool. Ownership and thread: as every controller, it owns its devices through the map
// and lives on the thread that made it (the GUI thread), where RequestSendDevicePayload and
// RequestSetConfig run; devices are created on its pool and join the map on its thread. The map only
// grows while the application runs: transmitter devices never fail the keep-alive check and leave at
// quit.
class TransmitterController : public Orvo::TransmitterController
{
    Q_OBJECT

public:
    TransmitterController();
    ~TransmitterController() override;

    QString GetFamily() const override;
    using Orvo::TransmitterController::RequestSetConfig;
    void RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &list) override;
    void RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload) override;
    // The transmitter schema, built with an empty family.
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;

protected:
    // A transmitter device for a dummy connector; a connector of any other kind makes none.
    void CreateDevice(const Connector::Ptr_t &pConnector) override;
};

} // namespace Zelt
} // namespace Orvo
