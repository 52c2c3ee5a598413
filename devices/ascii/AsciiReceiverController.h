#pragma once

#include "devices/ReceiverController.h"
#include "devices/TcpSocketConnector.h"
#include "devices/UdpScanner.h"

namespace Orvo {
namespace Rezize {

// What the controllers of the ASCII-protocol receivers share (the Rezize receivers and the maker's
// Kv70). Its scanner listens for the receivers' multicast heartbeats (239.255.254.253:8427, a shared
// bind, so that every family listening on the port hears every heartbeat); each heartbeat that the
// family recognises (BuildTcpConnector) becomes a TCP socket connector named by the receiver's cid,
// from which the base creates and loads one receiver on its pool. Datagrams of other devices and
// heartbeats of other families end there, silently. A connector of another protocol goes on
// unchanged. A payload that names no receiver is logged and dropped, never spread to every receiver.
//
// Ownership: the scanner is a member, with the controller as its QObject parent for thread affinity
// only; devices are owned by the base's device map. Thread: the controller and its scanner live on
// the thread that created them (the GUI thread); receivers are created and loaded on the pool. A
// family is made as Controller<Family> (devices/DeviceController.h).
class AsciiReceiverController : public Orvo::ReceiverController
{
    Q_OBJECT

public:
    AsciiReceiverController();
    ~AsciiReceiverController() override;

    void SetScannerPeriod(unsigned int period) override;
    void StartScanner() override;
    void StopScanner() override;
    void RequestSendDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;
    // The receiver schema, built with an empty family.
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;

    // The scanner, for the tests of the discovery path.
    const UdpScanner &GetScanner() const { return m_scanner; }

protected Q_SLOTS:
    void OnConnectorFound(const Orvo::Connector::Ptr_t &pConnector,
                          const Orvo::ExternalDevicePayload::Ptr_t &pPayload) override;

protected:
    // The family's TCP connector for a heartbeat reported by the scanner; null for a datagram that is
    // no heartbeat of the family.
    virtual QSharedPointer<TcpSocketConnector> BuildTcpConnector(const Connector::Ptr_t &pConnector,
                                                                 const ExternalDevicePayload::Ptr_t &pPayload) = 0;

private:
    UdpScanner m_scanner;
};

} // namespace Rezize
} // namespace Orvo
