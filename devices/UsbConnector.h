#pragma once

#include "devices/Connector.h"

#include <QPointer>
#include <QSerialPort>

namespace Orvo {

// The connector of protocol "usb": the serial port of a USB device, found among the host's ports
// (SerialPortList) by its USB serial number and opened at "baudRate", 8N1, no flow control.
//
// A removed device is noticed through IsConnected (which the device controller polls): the first
// read or resource error closes the port and logs the loss once; no Disconnected is raised.
// The port is a QObject child of the connector; every Open creates a new one.
class UsbConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public ConnectorAttributes::Item
        {
            struct Protocol
            {
                inline static const QString sUsb = QStringLiteral("usb");
            };
            inline static const QString sSerialNumber = QStringLiteral("serialNumber");
            inline static const QString sDescription = QStringLiteral("description");
            inline static const QString sBaudRate = QStringLiteral("baudRate");
            inline static const QString sPort = QStringLiteral("port");
        };
    };

    explicit UsbConnector(const QString &sId);
    // A copy of the other connector's attributes (id included), without a port.
    explicit UsbConnector(const Connector::Ptr_t &pOther);
    ~UsbConnector() override;

    // Checks the protocol, then Open.
    bool Init() override;
    // Creates a new port for "serialNumber" and opens it; true at once when connected.
    bool Open() override;
    // Closes and drops the port.
    void Close() override;
    // A port exists, is open and has not lost its device.
    bool IsConnected() const override;
    bool Write(const QByteArray &data) const override;
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    // Changes the speed of the existing port and the "baudRate" item.
    void SetBaudRate(unsigned int baudRate);

private:
    void OnPortError(QSerialPort *pPort, QSerialPort::SerialPortError error);
    void DropPort();

    QPointer<QSerialPort> m_pPort;
    bool m_fDeviceLost = false;
};

} // namespace Orvo
