#pragma once

#include "devices/ReceiverController.h"
#include "devices/TcpSocketConnector.h"
#include "devices/UdpScanner.h"

#include <QDeadlineTimer>
#include <QHash>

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
// Anyone on the network can announce a receiver, and a load that gets no answer holds a pool thread
// until it gives up. So an announcer whose load failed is tried again no sooner than a back-off after
// the failure (s_nFirstRetryMs, doubled with each further failure up to s_nLongestRetryMs), and a
// creation that waits for a pool thread starts before those of announcers heard earlier, and every
// first attempt before any retry: a receiver switched on after a flood of announcers that never
// answer is loaded as soon as a pool thread is free. An announcer that did answer during its failed
// load is a receiver that is there but slow (a busy computer or network) or lost its link: its
// back-off doubles only up to s_nLongestAnsweringRetryMs, so that it is loaded within seconds once
// it keeps up. A receiver that loads is forgotten as a failure.
//
// Ownership: the scanner is a member, with the controller as its QObject parent for thread affinity
// only; devices are owned by the base's device map. Thread: the controller and its scanner live on
// the thread that created them (the GUI thread); receivers are created and loaded on the pool. A
// receiver's updates and payloads reach the listeners at once (ForwardsAtOnce): the receiver store
// writes its rows as a report comes, without a pass of the event loop per report. A family is made
// as Controller<Family> (devices/DeviceController.h).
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

    // The back-off after an announcer's first failed load, the longest one, and the longest one after
    // a load in which the receiver answered.
    static constexpr int s_nFirstRetryMs = 1000;
    static constexpr int s_nLongestRetryMs = 64000;
    static constexpr int s_nLongestAnsweringRetryMs = 2000;

protected Q_SLOTS:
    void OnConnectorFound(const Orvo::Connector::Ptr_t &pConnector,
                          const Orvo::ExternalDevicePayload::Ptr_t &pPayload) override;
    void OnDeviceInitialized(const Orvo::Device::Ptr_t &pDevice) override;
    void OnDeviceInitializationFailure(const Orvo::Device::Ptr_t &pDevice) override;

protected:
    bool ForwardsAtOnce() const override { return true; }
    // The family's TCP connector for a heartbeat reported by the scanner; null for a datagram that is
    // no heartbeat of the family.
    virtual QSharedPointer<TcpSocketConnector> BuildTcpConnector(const Connector::Ptr_t &pConnector,
                                                                 const ExternalDevicePayload::Ptr_t &pPayload) = 0;

private:
    // An announcer whose last load failed: how often in a row, and when it may be tried again.
    struct Failure_t
    {
        int nFailures = 0;
        QDeadlineTimer retryAt;
    };
    // Failed announcers by connector id; on the controller's thread only. Bounded: past
    // s_nMaxFailures the records whose back-off is over are dropped.
    static constexpr qsizetype s_nMaxFailures = 4096;

    UdpScanner m_scanner;
    QHash<QString, Failure_t> m_failures;
    // The priority of the next first attempt: later announcers start first, retries (priority 0) last.
    int m_nNextPriority = 1;
};

} // namespace Rezize
} // namespace Orvo
