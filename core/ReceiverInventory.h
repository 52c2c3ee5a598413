/*
 * Declares the inventory of receivers and the keys under which a receiver's values sit in its
 * attribute tree.
 */
#pragma once

#include "core/Inventory.h"

namespace Orvo {

// Receiver items: an inventory id and the identity of the receiver device.
class ReceiverInventory : public Inventory
{
    Q_OBJECT

public:
    // The texts are the stored keys, so code must look values up through these constants. They can
    // differ from the constant's name: s_szModel stands for "deviceModel".
    struct Item
    {
        inline static const QString s_szInentoryId = QStringLiteral("inventoryId");
        inline static const QString s_szInventoryUuid = QStringLiteral("inventoryUuid");
        inline static const QString s_szDeviceUuid = QStringLiteral("deviceUuid");
        inline static const QString s_szFamily = QStringLiteral("family");
        inline static const QString s_szModel = QStringLiteral("deviceModel");
        inline static const QString s_szChannelCount = QStringLiteral("channelCount");
    };

    explicit ReceiverInventory(QObject *parent = nullptr);
    ~ReceiverInventory() override;

protected:
    void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) override;
};

} // namespace Orvo
