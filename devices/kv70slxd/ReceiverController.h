#pragma once

#include "devices/ascii/AsciiReceiverController.h"

namespace Orvo {
namespace Kv70Slxd {

// The device controller of the family "kv70SlxdReceiver": the maker's four-channel Kv70 receivers.
// Its scanner listens on the multicast heartbeats of the ASCII-protocol receivers, on a port it shares
// with the Rezize receiver controller (both hear every heartbeat); a heartbeat whose function entry
// begins with the maker's name (case-sensitive) becomes a TCP socket connector named by the cid, from
// which the base creates and loads one receiver on its pool. Nothing more happens after a receiver is
// initialised: the Kv70 has no slot transmitters.
//
// Made as Controller<Kv70Slxd::ReceiverController> (devices/DeviceController.h), whose destructor
// waits for the receivers still loading on the pool. Ownership, thread and failure: as
// Rezize::AsciiReceiverController; a connector of the wrong kind is logged, and its device fails its
// Init, so that the base forgets the connector.
class ReceiverController : public Rezize::AsciiReceiverController
{
    Q_OBJECT

public:
    ReceiverController();
    ~ReceiverController() override;

    QString GetFamily() const override;

protected:
    void CreateDevice(const Connector::Ptr_t &pConnector) override;
    QSharedPointer<TcpSocketConnector> BuildTcpConnector(const Connector::Ptr_t &pConnector,
                                                         const ExternalDevicePayload::Ptr_t &pPayload) override;
};

} // namespace Kv70Slxd
} // namespace Orvo
