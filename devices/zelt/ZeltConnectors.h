#pragma once

#include "devices/TcpServerConnector.h"
#include "devices/TcpSocketConnector.h"
#include "devices/UdpConnector.h"
#include "devices/UsbConnector.h"

namespace Orvo {
namespace Zelt {

// The connector kinds of the Zelt family. Each is its generic kind with a few gateway facts among its
// settings ("property" items without defaults, empty until a discovery reply or the simulated
// gateway's settings fill them); opening, reading, writing, signals, messages, ownership and threads
// are exactly those of the base kind, and so is the protocol, so code that switches on the protocol
// treats a Zelt connector like its base.
//
// Two constructors each: from a connector id (the base kind's items, then the added ones), and by
// conversion from another connector (a copy of that connector's id and values with a fresh,
// unconnected transport; nothing is added, so the copy has exactly the keys of its source).

// Keys the Ethernet gateway's connectors add.
struct EthernetConnectorItems
{
    inline static const QString sMacAddress = QStringLiteral("macAddress");
    inline static const QString sSubnetMask = QStringLiteral("subnetMask");
    inline static const QString sGatewayAddress = QStringLiteral("gatewayAddress");
    inline static const QString sFirmwareVersionMajor = QStringLiteral("firmwareVersionMajor");
    inline static const QString sFirmwareVersionMinor = QStringLiteral("firmwareVersionMinor");
    inline static const QString sFirmwareVersionRevision = QStringLiteral("firmwareVersionRevision");
};

// The simulated gateway's TCP server: adds "macAddress", "subnetMask", "gatewayAddress".
class TcpServerConnector : public Orvo::TcpServerConnector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public Orvo::TcpServerConnector::Attributes::Item, public EthernetConnectorItems
        {};
    };

    explicit TcpServerConnector(const QString &sId);
    explicit TcpServerConnector(const Connector::Ptr_t &pOther);
    ~TcpServerConnector() override;

    void BuildDefaultAttributes() const override;
};

// The Ethernet gateway's TCP connection: adds the three network texts and the firmware version
// numbers that the gateway's discovery reply announces.
class TcpSocketConnector : public Orvo::TcpSocketConnector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public Orvo::TcpSocketConnector::Attributes::Item, public EthernetConnectorItems
        {};
    };

    explicit TcpSocketConnector(const QString &sId);
    explicit TcpSocketConnector(const Connector::Ptr_t &pOther);
    ~TcpSocketConnector() override;

    void BuildDefaultAttributes() const override;
};

// The simulated gateway's UDP endpoint; adds nothing. A simulator that receives through a socket it
// shares among its connectors uses the protected constructors with UdpConnector::Reception::Delivered.
class UdpConnector : public Orvo::UdpConnector
{
    Q_OBJECT

public:
    explicit UdpConnector(const QString &sId);
    explicit UdpConnector(const Connector::Ptr_t &pOther);
    ~UdpConnector() override;

protected:
    UdpConnector(const QString &sId, Reception reception);
    UdpConnector(const Connector::Ptr_t &pOther, Reception reception);
};

// The USB gateway's serial port; adds nothing.
class UsbConnector : public Orvo::UsbConnector
{
    Q_OBJECT

public:
    explicit UsbConnector(const QString &sId);
    explicit UsbConnector(const Connector::Ptr_t &pOther);
    ~UsbConnector() override;
};

} // namespace Zelt
} // namespace Orvo
