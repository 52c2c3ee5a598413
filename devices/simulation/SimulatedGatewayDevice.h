#pragma once

#include "devices/simulation/SimulatedDevice.h"

namespace Orvo {

// The base of simulated gateways: the gateway schema plus the items only a simulator keeps (its
// metrics and the network settings it was told by broadcast).
class SimulatedGatewayDevice : public SimulatedDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            inline static const QString sProductId = QStringLiteral("productId");
            inline static const QString sModelName = QStringLiteral("modelName");
            inline static const QString sHardwareVersion = QStringLiteral("hardwareVersion");
            inline static const QString sTxMessagesInQueue = QStringLiteral("txMessagesInQueue");
            inline static const QString sVisibleTransmitters = QStringLiteral("visibleTransmitters");
            inline static const QString sEthDnsIp = QStringLiteral("ethernetDnsIp");
            inline static const QString sEthUseDhcp = QStringLiteral("ethernetUseDhcp");
        };
    };

    SimulatedGatewayDevice(const QString &family, const QString &id);
    ~SimulatedGatewayDevice() override;

    // A new, independent tree: the gateway schema of the family, then the simulator's items.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &family);
};

} // namespace Orvo
