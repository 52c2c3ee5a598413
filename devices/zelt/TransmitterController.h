#pragma once

#include "devices/TransmitterController.h"
#include "devices/zelt/RangeExpiryQueue.h"

#include <QHash>
#include <QList>

namespace Orvo {
namespace Zelt {

// The device controller of the Zelt transmitters (family "zeltTransmitter"). It has no scanner:
// transmitters are discovered from the relay payloads of the gateways, which the transmitter store
// hands to RequestSendDevicePayload. A relay that names a transmitter id the map does not hold starts
// the creation of a transmitter device for it; that relay, and any other for the id that comes while
// the device is made on the pool, is held and handed to the new device in the order it came, once the
// device has joined the map (so no heartbeat is lost to the creation); a failed creation or the
// controller's end drops what was held. Every later relay goes straight to the device. Configuration for a group id or
// the broadcast id becomes broadcast (or stop-broadcast) payloads for every gateway, emitted through
// DevicePayloadAvailable together with the unicast payloads the transmitter devices send; configuration for one
// transmitter goes to its device.
//
// Made as Controller<Zelt::TransmitterController> (devices/DeviceController.h), whose destructor
// waits for the pool. Ownership and thread: as every controller, it owns its devices through the map
// and lives on the thread that made it (the GUI thread), where RequestSendDevicePayload and
// RequestSetConfig run; devices are created on its pool and join the map on its thread. The map only
// grows while the application runs: transmitter devices never fail the keep-alive check and leave at
// quit. The range flags of all its transmitters fall on one expiry queue, which the controller makes
// on its thread and shares with every device it makes. The transmitters' updates and payloads go to
// the listeners at once (ForwardsAtOnce): a heartbeat's update reaches the transmitter store, which
// queues it, while the relay that carried it is read, not one pass of the event loop later.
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

    // At most this many relays are held for one transmitter while it is made; the oldest go first.
    static constexpr int s_nMaxHeldRelays = 16;

protected Q_SLOTS:
    // The base handling, then the relays held for the new device are handed to it.
    void OnDeviceInitialized(const Orvo::Device::Ptr_t &pDevice) override;
    // The relays held for the device are dropped; then the base handling.
    void OnDeviceInitializationFailure(const Orvo::Device::Ptr_t &pDevice) override;

protected:
    // A transmitter device for a dummy connector; a connector of any other kind makes none.
    void CreateDevice(const Connector::Ptr_t &pConnector) override;
    bool ForwardsAtOnce() const override { return true; }

private:
    // The relays for transmitters being made, by transmitter id; used on the controller's thread only.
    QHash<QString, QList<DevicePayload::Ptr_t>> m_heldRelays;
    const RangeExpiryQueue::Ptr_t m_pRangeQueue;
};

} // namespace Zelt
} // namespace Orvo
