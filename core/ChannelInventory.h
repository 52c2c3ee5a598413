#pragma once

#include "core/Inventory.h"

namespace Orvo {

// The channels of the channel list. Each channel names a receiver channel and a transmitter by device
// id; the channel store fills the four status items when a matching device is present. The "scenes"
// list mirrors the scene inventory's membership lists and is never saved.
class ChannelInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        inline static const QString s_szNameKey = QStringLiteral("name");
        inline static const QString s_szRxUnitDeviceIdKey = QStringLiteral("rxId");
        inline static const QString s_szRxChannelNumber = QStringLiteral("rxChannelNumber");
        inline static const QString s_szTxDeviceIdKey = QStringLiteral("txId");
        inline static const QString s_szGroupKey = QStringLiteral("group");
        inline static const QString s_szSlotIndexKey = QStringLiteral("slotIndex");
        inline static const QString s_szFrequencyKey = QStringLiteral("frequency");
        inline static const QString s_szSettingsLockKey = QStringLiteral("settingsLock");
        inline static const QString s_szUiTabIndexKey = QStringLiteral("uiTabIndex");
        inline static const QString s_szRxPanelVisible = QStringLiteral("rxPanelVisible");
        inline static const QString s_szRxFamily = QStringLiteral("rxFamily");
        inline static const QString s_szRxUnitDeviceUuidKey = QStringLiteral("rxUuid");
        inline static const QString s_szTxFamily = QStringLiteral("txFamily");
        inline static const QString s_szTxDeviceUuidKey = QStringLiteral("txUuid");
        inline static const QString s_szScenesKey = QStringLiteral("scenes");
    };

    explicit ChannelInventory(QObject *parent = nullptr);
    ~ChannelInventory() override;

    // One more than the largest "slotIndex" of the channels (unsigned, wrapping); 1 when there are none.
    unsigned int GetNextSlotIndex() const;

    // Adds or removes a scene in the channel's "scenes" list and, when that changed the list, announces
    // the channel's scene ids through inventoryItemAttributeUpdated. False for an unknown channel.
    bool AddScene(const QString &sceneId, const QString &channelId);
    bool RemoveScene(const QString &sceneId, const QString &channelId);

    // The saved form leaves out "scenes": memberships are saved once, by the scene inventory.
    QVariant Dehydrate() const override;
    // As the base, with the next slot index of each loaded channel kept as a running maximum of
    // the channels loaded before it instead of a scan of them.
    bool Rehydrate(const QVariant &data) override;

protected:
    void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) override;

private:
    void EmitScenesUpdated(const QString &channelId, const QStringList &sceneIds);
    void OnItemAddedWhileLoading(const QString &sId);

    // While Rehydrate runs: the largest slot index loaded so far, valid as long as no channel went
    // and no slot index changed during the load (then GetNextSlotIndex scans again).
    bool m_fLoading = false;
    bool m_fLoadedSlotMaxValid = false;
    unsigned int m_nLoadedSlotMax = 0u;
};

} // namespace Orvo
