#pragma once

#include "devices/ascii/AsciiReceiverController.h"

namespace Orvo {
namespace Rezize {

// The device controller of the family "rezizeReceiver". Its scanner listens for the receivers'
// multicast heartbeats (239.255.254.253:8427, a shared bind, so that other families listening on the
// same port hear every heartbeat too); each heartbeat of an AD4D or AD4Q becomes a TCP socket
// connector named by the receiver's cid, from which the base creates and loads one receiver on its
// pool (AsciiReceiverController). Once a receiver is loaded it announces the model of every linked
// transmitter.
//
// Made as Controller<Rezize::ReceiverController> (devices/DeviceController.h), whose destructor waits
// for the receivers still loading on the pool. Ownership: the scanner is a member of the base, with the
// controller as its QObject parent for thread affinity only; devices are owned by the base's device
// map. Thread: the controller and its scanner live on the thread that created them (the GUI thread);
// receivers are created and loaded on the pool. Failure: datagrams that are no heartbeat of this
// family are dropped silently; a connector or device of the wrong kind and a payload without
// destination are logged and ignored.
class ReceiverController : public AsciiReceiverController
{
    Q_OBJECT

public:
    ReceiverController();
    ~ReceiverController() override;

    QString GetFamily() const override;

protected Q_SLOTS:
    void OnDeviceInitialized(const Orvo::Device::Ptr_t &pDevice) override;

protected:
    void CreateDevice(const Connector::Ptr_t &pConnector) override;
    QSharedPointer<TcpSocketConnector> BuildTcpConnector(const Connector::Ptr_t &pConnector,
                                                         const ExternalDevicePayload::Ptr_t &pPayload) override;
};

} // namespace Rezize
} // namespace Orvo
