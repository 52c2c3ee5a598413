#pragma once

#include "devices/GatewayController.h"
#include "devices/zelt/TcpSocketConnector.h"
#include "devices/zelt/UsbConnector.h"

#include <QSharedPointer>

#include <memory>

namespace Orvo {

class ReadPacer;
class UdpScanner;
class UsbScanner;

namespace Zelt {

// The device controller of the Zelt gateways (family "zeltGateway"). It owns the two scanners that
// find gateways: the USB scanner (serial ports) and the UDP scanner, which broadcasts the discovery
// probe to 255.255.255.255:20342 and hears the replies on port 20343. Each find is turned into the
// connector kind its gateway needs (a configuration reply into the gateway's TCP connector, a serial
// port into a Zelt USB connector); new ones get a USB or Ethernet gateway device, created and
// initialised on the controller's pool. A serial port that does not describe itself as "Gateway" and
// does not answer stays as a generic device, so that it is not probed again while the program runs.
// The keep-alive pass runs at every tick of the UDP scanner. The gateways' updates and relays go to
// the listeners at once (ForwardsAtOnce): the transmitter store, their one listener, queues them. The
// Ethernet gateways' connectors read paced, on one read tick (ReadPacer) that the controller owns for
// all of them.
//
// Threads and ownership: the controller and its scanners (QObject children, used only by it) live on
// the thread that creates it; devices are created and initialised on the pool and then handed to that
// thread. The read tick is the controller's alone (shared pointer; the connectors hold weak ones): it
// is made with the controller on its thread and goes with it, before the devices, whose connectors
// then read as usual; it ticks only on that thread, so a connector reads without it while its device
// loads on the pool. Made as Controller<Zelt::GatewayController>, whose destructor waits for the pool
// before this class goes.
class GatewayController : public Orvo::GatewayController
{
    Q_OBJECT

public:
    GatewayController();
    ~GatewayController() override;

    QString GetFamily() const override;
    // Period of the UDP scanner, then of the USB scanner.
    void SetScannerPeriod(unsigned int period) override;
    void StartScanner() override;
    void StopScanner() override;

    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;

    // Run on a pool thread: create the gateway device for the connector and initialise it.
    void CreateUsbDevice(const QSharedPointer<UsbConnector> &pConnector);
    void CreateTcpDevice(const QSharedPointer<TcpSocketConnector> &pConnector);

    UdpScanner *GetUdpScanner() const { return m_pUdpScanner; }
    UsbScanner *GetUsbScanner() const { return m_pUsbScanner; }
    // The read tick of the Ethernet gateways' connectors (for inspection; the controller's thread).
    const ReadPacer &GetReadTick() const { return *m_pReadTick; }

public Q_SLOTS:
    void OnConnectorFound(const Orvo::Connector::Ptr_t &pConnector,
                          const Orvo::ExternalDevicePayload::Ptr_t &pPayload) override;
    void OnDeviceInitializationFailure(const Orvo::Device::Ptr_t &pDevice) override;

protected:
    void CreateDevice(const Connector::Ptr_t &pConnector) override;
    bool ForwardsAtOnce() const override { return true; }

private:
    // QObject children of the controller.
    UsbScanner *const m_pUsbScanner;
    UdpScanner *const m_pUdpScanner;
    // Declared last, so that it goes first.
    const std::shared_ptr<ReadPacer> m_pReadTick;
};

} // namespace Zelt
} // namespace Orvo
