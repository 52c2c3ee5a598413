#pragma once

#include <QString>

namespace Orvo {
namespace Zelt {

// Keys the Ethernet gateway's connectors (TcpServerConnector, TcpSocketConnector) add to their base
// kind's items: names only, no state.
struct EthernetConnectorItems
{
    inline static const QString sMacAddress = QStringLiteral("macAddress");
    inline static const QString sSubnetMask = QStringLiteral("subnetMask");
    inline static const QString sGatewayAddress = QStringLiteral("gatewayAddress");
    inline static const QString sFirmwareVersionMajor = QStringLiteral("firmwareVersionMajor");
    inline static const QString sFirmwareVersionMinor = QStringLiteral("firmwareVersionMinor");
    inline static const QString sFirmwareVersionRevision = QStringLiteral("firmwareVersionRevision");
};

} // namespace Zelt
} // namespace Orvo
