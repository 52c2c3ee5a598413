/*
 * Gives gateway families one set of attribute keys and the default tree made from them. The keys
 * are static strings in nested structs, so code that builds the tree and code that reads or
 * changes an item can name the same constant. The constructor asks GetDefaultAttributesMap for a
 * tree of the family and passes it to Device together with the id.
 */
#pragma once

#include "devices/Device.h"

namespace Orvo {

// The common base of gateway devices: it contributes the default attribute tree of a gateway.
class GatewayDevice : public Device
{
    Q_OBJECT

public:
    // Inside this class the plain name Attributes means this struct and hides an outer type of
    // that name.
    struct Attributes
    {
        struct Item
        {
            // Being inline, the strings are defined here in the header and still exist once per
            // program, however many sources include it.
            inline static const QString sSerialNumber = QStringLiteral("serialNumber");
            inline static const QString sHasTerminalMode = QStringLiteral("hasTerminalMode");
            inline static const QString sFirmwareVersion = QStringLiteral("firmwareVersion");
            inline static const QString sBootloaderVersion = QStringLiteral("bootloaderVersion");
            inline static const QString sConnectorProtocol = QStringLiteral("connectorProtocol");
            inline static const QString sEthIpAddress = QStringLiteral("ethernetIpAddress");
            inline static const QString sEthMacAddress = QStringLiteral("ethernetMacAddress");
            inline static const QString sEthGatewayIp = QStringLiteral("ethernetGatewayIp");
            inline static const QString sEthSubnetMask = QStringLiteral("ethernetSubnetMask");
            inline static const QString sSerialPort = QStringLiteral("serialPort");
            inline static const QString sBroadcastStopSupport = QStringLiteral("broadcastStopSupport");
            inline static const QString sName = QStringLiteral("name");
            inline static const QString sRfChannel = QStringLiteral("rfChannel");
            inline static const QString sRfPower = QStringLiteral("rfPower");
            inline static const QString sRetryCount = QStringLiteral("retryCount");
            inline static const QString sRetryInterval = QStringLiteral("retryInterval");
            inline static const QString sEthDisconnectOnIdle = QStringLiteral("ethernetDisconnectOnIdle");
            inline static const QString sEthIdleDisconnectTime = QStringLiteral("ethernetIdleDisconnectTime");
            inline static const QString sVisibleTxrExpireTime = QStringLiteral("visibleTransmitterExpireTime");
            inline static const QString sBacklightEnable = QStringLiteral("backlightEnable");
            inline static const QString sCmdReboot = QStringLiteral("cmdReboot");
            inline static const QString sCmdNetworkSettings = QStringLiteral("cmdNetworkSettings");

            // The same three keys serve both version items, for example "major" under
            // "firmwareVersion" and under "bootloaderVersion".
            struct SubItem
            {
                inline static const QString sMajor = QStringLiteral("major");
                inline static const QString sMinor = QStringLiteral("minor");
                inline static const QString sRevision = QStringLiteral("revision");
            };
        };
    };

    // Keys of the map given with a "cmdNetworkSettings" command.
    struct CommandPayload
    {
        // These keys differ from those of the tree: the address is "ipAddress" here but
        // "ethernetIpAddress" there, so the two sets cannot be swapped.
        struct NetworkSettings
        {
            inline static const QString sIpAddress = QStringLiteral("ipAddress");
            inline static const QString sSubnetMask = QStringLiteral("subnetMask");
            inline static const QString sGatewayIp = QStringLiteral("gatewayIp");
        };
    };

    // The family is used only to make the tree; the id goes to Device unchanged.
    GatewayDevice(const QString &family, const QString &id);

    // A new, independent gateway tree of the family.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &family);
};

} // namespace Orvo
