#pragma once

#include "devices/zelt/GatewayDevice.h"
#include "devices/zelt/UsbConnector.h"

#include <QSharedPointer>

namespace Orvo {
namespace Zelt {

// The USB-serial gateway: the gateway protocol over a serial port whose line speed follows the
// gateway's mode (38400 baud in and while probing bootloader mode, 115200 otherwise), set before every
// write and every read. A USB gateway may have a terminal mode (its firmware says so); it has no
// network commands.
//
// Ownership and threads: the device holds its own connector (a conversion of the one it is given) by
// shared pointer; the controller moves both to its thread after Init. The line speed is changed only
// on the connector's thread. A removed device is noticed through IsConnected.
class UsbGatewayDevice : public GatewayDevice
{
    Q_OBJECT

public:
    static constexpr unsigned int nApplicationBaudRate = 115200;
    static constexpr unsigned int nBootloaderBaudRate = 38400;

    explicit UsbGatewayDevice(const QSharedPointer<UsbConnector> &pConnector);
    ~UsbGatewayDevice() override;

    bool Init() override;
    // The connector's own answer; no keep-alive packet is sent.
    bool IsConnected() override;
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    // Sets the connector's line speed for the current mode; a warning and no change while no mode is
    // set.
    void SetOperationModeBaudRate();

protected Q_SLOTS:
    void OnIncomingData() override;
    // A USB gateway takes no commands: one debug line, nothing sent.
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;

protected:
    void WritePacket(const QByteArray &packet) override;
    void LoadBootloaderModeAttributes() override;
    void LoadAttributesFromConnector() override;

private:
    const QSharedPointer<UsbConnector> m_pConnector;
};

} // namespace Zelt
} // namespace Orvo
