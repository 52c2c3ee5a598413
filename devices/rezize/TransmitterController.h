#pragma once

#include "devices/TransmitterController.h"

#include <QSet>

namespace Orvo {
namespace Rezize {

// The device controller of the family "rezizeTransmitter": the transmitters linked to the slots of
// Rezize receivers. It has no scanner and no connection to any equipment; its transmitters come from
// the payloads the receivers emit, which the transmitter store hands to RequestSendDevicePayload. A
// payload for an id the map does not hold that names an acceptable model ("txModel" present, not null
// and not "UNKNOWN") starts the creation of the device on a dummy connector (that payload itself is
// not delivered: the new device asks its receiver for everything once it is initialised); a payload
// that reports the slot "EMPTY" removes the device; every other payload goes to the device it names.
// OnGatewayRemoved drops every transmitter of a receiver that went away, and the creation of one
// that is still being made on the pool is dropped when it ends, unless a payload of the receiver,
// come back under its id, has named the transmitter since.
//
// Made as Controller<Rezize::TransmitterController> (devices/DeviceController.h), whose destructor
// waits for the pool. Ownership and thread: as every controller, it owns its devices through the map
// and lives on the thread that made it (the GUI thread), where everything but CreateDevice runs;
// devices are created on its pool. Failure: payloads it does not act on are dropped silently; a null
// payload, one without destination, a connector of another kind and a device of another class are
// logged and ignored.
class TransmitterController : public Orvo::TransmitterController
{
    Q_OBJECT

public:
    TransmitterController();
    ~TransmitterController() override;

    QString GetFamily() const override;
    using Orvo::TransmitterController::RequestSetConfig;
    // Passes the views to the device; an id the map does not hold does nothing.
    void RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &list) override;
    void RequestSendDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;
    // The transmitter schema, built for an empty device id.
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;
    // Removes every transmitter whose id names the receiver whole (those of "R2", never those of
    // "R20"), in ascending id order.
    void OnGatewayRemoved(const QString &sGatewayId) override;

    // Whether the payload's attributes name a model for which a device is made.
    bool IsModelCompatible(const Orvo::DevicePayload::Ptr_t &pPayload) const;
    // Whether the payload's attributes report the slot "EMPTY".
    bool IsTxSlotEmpty(const Orvo::DevicePayload::Ptr_t &pPayload) const;

protected Q_SLOTS:
    // The base handling, then the new device asks its receiver for everything; a device whose
    // receiver went while it was made is closed and forgotten instead.
    void OnDeviceInitialized(const Orvo::Device::Ptr_t &pDevice) override;
    void OnDeviceInitializationFailure(const Orvo::Device::Ptr_t &pDevice) override;

protected:
    // A transmitter device for a dummy connector; a connector of any other kind makes none (warning).
    void CreateDevice(const Connector::Ptr_t &pConnector) override;

private:
    // Transmitter ids whose device is being made on the pool, and those of them whose receiver has
    // gone since (controller's thread only).
    QSet<QString> m_creating;
    QSet<QString> m_orphaned;
};

} // namespace Rezize
} // namespace Orvo
