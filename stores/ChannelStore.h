#pragma once

#include "core/ChannelInventory.h"
#include "core/qml/Store.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"
#include "core/SceneInventory.h"
#include "core/SorterInventory.h"

#include <QHash>
#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace Orvo {

class ReceiverLookup;
class TransmitterLookup;

// The session store of the channel grid: the channels the user defined, the scenes (tabs of the
// grid, each a list of member channels) and the three sorters of the grid, each in an inventory and
// published to QML as a list model; live-data vaults over the channel and scene models.
//
// Rows: one per item, every top-level attribute as its whole sub-item map, every map list as the
// list of its converted elements, and "modelUuid" holding the uuid as plain text. A channel row's
// "scenes" becomes the list of its scene uuids at its first membership change; a scene row's
// "channels" is rewritten with the converted member list at each change. The scene model also
// holds the built-in row "allChannels" (sceneIndex 4294967295), which no inventory holds, that is
// never saved and survives every new or loaded session.
//
// Scene membership is kept in step both ways: a scene's "channels" list is the saved reference, a
// channel's "scenes" list mirrors it and is never saved. Scene indices stay contiguous, 0 to N-1.
//
// Association: every channel names a receiver ("rxId", with "rxChannelNumber") and a transmitter
// ("txId") by device identifiers. The store writes the family and uuid of the matching live
// devices into the channel's status attributes "rxFamily"/"rxUuid" and "txFamily"/"txUuid" when a
// channel is added or its identifier edited, and when the receiver or transmitter store announces
// a device that comes, changes its identifier or goes (the public slots, wired by the application
// store). It reads the devices through the ReceiverLookup and TransmitterLookup interfaces of the
// application store's receiver and transmitter stores; without an application store as parent, or
// without those stores, nothing is associated. Associations are never saved.
//
// Persisted form (the store's entry in the session file): {"channelStore": settings,
// "channelInventory": ..., "sceneInventory": ..., "sorterInventory": ...}, without status
// attributes and without the channels' "scenes". An empty map gives a new session: no channels, no
// scenes, three default sorters. The channel inventory goes to and comes from the Excel sheet
// "channelInventory"; an import replaces the channels only when the sheet could be read.
//
// The store owns its inventories and models as QObject children, the vaults are children of their
// models; QML never owns any of them. GUI thread only: every connection is direct, and operations
// re-enter the store synchronously through the inventories' signals. Failures are logged warnings.
class ChannelStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *channelInventory READ GetChannelInventoryModel NOTIFY channelInventoryChanged)
    Q_PROPERTY(
        Orvo::UiModelObjectVault *channelLiveDataVault READ GetChannelLiveDataVault NOTIFY channelLiveDataVaultChanged)
    Q_PROPERTY(QSListModel *sceneInventory READ GetSceneInventoryModel NOTIFY sceneInventoryChanged)
    Q_PROPERTY(Orvo::UiModelObjectVault *sceneLiveDataVault READ GetSceneLiveDataVault NOTIFY sceneLiveDataVaultChanged)
    Q_PROPERTY(QSListModel *SorterInventory READ GetSorterInventoryModel NOTIFY SorterInventoryChanged)

public:
    struct Attributes
    {
        struct Item
        {
            inline static const QString szNameMaximumLength = QStringLiteral("nameMaximumLength");
            inline static const QString szHideReceiverPanel = QStringLiteral("hideReceiverPanel");
            inline static const QString szSelectedScene = QStringLiteral("selectedScene");
        };
    };

    // The step of a run of scenes being renumbered: each scene one place towards index 0, or one
    // place away from it.
    enum SceneIndexShiftDirection_e : int
    {
        TowardsFirst = 1,
        TowardsLast = -1,
    };

    inline static const QString s_szStoreId = QStringLiteral("channelStore");
    static constexpr int s_nStoreVersion = 1;

    inline static const QString s_szChannelInventory = QStringLiteral("channelInventory");
    inline static const QString s_szSceneInventory = QStringLiteral("sceneInventory");
    inline static const QString s_szSorterInventory = QStringLiteral("sorterInventory");
    inline static const QString s_szAllChannelsSceneUuid = QStringLiteral("allChannels");

    // How many sorters the grid has.
    static constexpr int s_nSorterCount = 3;

    // The roles that the live-data objects of the two vaults mirror.
    static const QStringList &ChannelRoles();
    static const QStringList &SceneRoles();

    explicit ChannelStore(QObject *parent = nullptr);
    ~ChannelStore() override;

    QString GetId() const override;
    int GetVersion() const override;

    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    void Clean() override;

    QSListModel *GetChannelInventoryModel() const { return m_pChannelModel; }
    UiModelObjectVault *GetChannelLiveDataVault() const { return m_pChannelVault; }
    QSListModel *GetSceneInventoryModel() const { return m_pSceneModel; }
    UiModelObjectVault *GetSceneLiveDataVault() const { return m_pSceneVault; }
    QSListModel *GetSorterInventoryModel() const { return m_pSorterModel; }

    ChannelInventory *GetChannelInventory() const { return m_pChannelInventory; }
    SceneInventory *GetSceneInventory() const { return m_pSceneInventory; }
    SorterInventory *GetSorterInventory() const { return m_pSorterInventory; }

    // Channels. AddChannel returns the new uuid, empty when the inventory refused the channel.
    QString AddChannel(const QVariantMap &values);
    void RemoveChannel(const QString &szUuid);
    void ClearChannels();
    void ChannelConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value);
    void ChannelConfigSetRequestAll(const QString &szItem, const QVariant &value);

    // The sheet "channelInventory" of the workbook; the request acts only when inventoryIds is
    // empty or names "channelInventory". Import gives every row a new uuid and takes no uuid,
    // scene or association from the sheet.
    void ImportInventoryFromExcel(const QString &szFilePath, const QStringList &inventoryIds);
    void ExportInventoryToExcel(const QString &szFilePath, const QStringList &inventoryIds);

    // Scenes. A new scene goes last; removing one closes the gap in the indices.
    void AddScene(const QVariantMap &values);
    void RemoveScene(const QString &szUuid);
    // Renumbers count scenes from index start on by the step; a run outside the scenes changes
    // nothing and is warned about.
    void ShiftScenes(unsigned int nStart, const SceneIndexShiftDirection_e &step, unsigned int nCount);
    void ClearScenes();
    // Gives the scene that index, shifting the scenes in between; an index past the last scene
    // changes nothing.
    void MoveScene(const QString &szSceneUuid, unsigned int nNewIndex);
    // "sceneIndex" moves the scene; any other item is set on the scene.
    void SceneConfigSetRequest(const QString &szSceneUuid, const QString &szItem, const QVariant &value);
    // An empty list: every channel, respectively every member of the scene.
    void AddChannelsToScene(const QStringList &channelIds, const QString &szSceneUuid);
    void RemoveChannelsFromScene(const QStringList &channelIds, const QString &szSceneUuid);

    // Sorters.
    void AddSorter(const QVariantMap &values);
    void RemoveSorter(const QString &szUuid);
    void ClearSorters();
    void SorterConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value);
    void SorterConfigSetRequestAll(const QString &szItem, const QVariant &value);
    // Adds default sorters until there are three; more than three are kept and warned about.
    void ValidateSorters();

    // The channels whose attribute equals value, in uuid order; the first such scene, or empty.
    Q_INVOKABLE QStringList FindChannels(QString szItem, QVariant value);
    Q_INVOKABLE QString FindScene(QString szItem, QVariant value);

Q_SIGNALS:
    // Declared for QML; never emitted, the objects live as long as the store.
    void channelInventoryChanged();
    void channelLiveDataVaultChanged();
    void sceneInventoryChanged();
    void sceneLiveDataVaultChanged();
    void SorterInventoryChanged();

public Q_SLOTS:
    // Wired by the application store to the receiver and transmitter stores' device signals.
    void OnReceiverDeviceAdded(const QString &szFamily, const QString &szDeviceUuid);
    void OnReceiverDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid);
    void OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                    const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnTransmitterDeviceAdded(const QString &szFamily, const QString &szDeviceUuid);
    void OnTransmitterDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid);
    void OnTransmitterAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                       const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);

protected:
    void CreateStoreAttributes() override;
    // The seventeen channel, scene and sorter actions; every other type is ignored.
    void OnDispatched(const QString &type, const QJSValue &message) override;
    // The built-in all-channels row of the scene model.
    void CreateAllChannelsScene();

private Q_SLOTS:
    void OnChannelAdded(const QString &szUuid);
    void OnChannelRemoved(const QString &szUuid);
    void OnChannelAttributeUpdated(const QString &szUuid,
                                   const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnChannelsAttributeUpdated(const QStringList &ids, const Orvo::AttributeItem::NestedItems_t &nestedItems,
                                    const QString &sItem);
    void OnSceneAdded(const QString &szUuid);
    void OnSceneAboutToBeRemoved(const QString &szUuid);
    void OnSceneAttributeUpdated(const QString &szUuid, const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnSceneChannelAdded(const QString &szSceneUuid, const QString &szChannelUuid);
    void OnSceneChannelRemoved(const QString &szSceneUuid, const QString &szChannelUuid);
    void OnSorterAdded(const QString &szUuid);
    void OnSorterAboutToBeRemoved(const QString &szUuid);
    void OnSorterAttributeUpdated(const QString &szUuid, const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnSortersAttributeUpdated(const QStringList &ids, const Orvo::AttributeItem::NestedItems_t &nestedItems,
                                   const QString &sItem);

private:
    void ConnectInventories();

    // The scene row's "channels" role rewritten with the scene's converted member list.
    void UpdateSceneChannelsRole(const QString &szSceneUuid);
    // The scene's index, or -1 (with a warning) when no scene has that uuid.
    int SceneIndexOf(const QString &szSceneUuid) const;

    // One side of a channel's association (receiver or transmitter): its attributes and texts.
    struct AssociationSide_t;
    static const AssociationSide_t s_ReceiverSide;
    static const AssociationSide_t s_TransmitterSide;

    // The device stores of the application store; null when there is none.
    const ReceiverLookup *Receivers() const;
    const TransmitterLookup *Transmitters() const;

    // The attribute of a transmitter family that the channels' "txId" names; empty for a family
    // that cannot be associated.
    static QString TransmitterIdKeyOf(const QString &szFamily);

    // What the device stores say of one side's devices: the families, the devices of a family that
    // carry the identifier, the identifier of a device (empty when there is none).
    QStringList DeviceFamilies(const AssociationSide_t &side) const;
    QStringList FindDevices(const AssociationSide_t &side, const QString &szFamily, const QString &szId) const;
    QString DeviceIdentifier(const AssociationSide_t &side, const QString &szFamily, const QString &szDeviceUuid) const;

    // The side whose identifier the channel attribute is ("rxId", "txId"); null for any other.
    static const AssociationSide_t *SideOfIdentifier(const QString &szItem);
    // Channels whose identifier of the side changed at once: all cleared, then the first searches
    // the devices and the others share what it found.
    void ReassociateChannels(const AssociationSide_t &side, const QStringList &channelIds);
    // Re-association after an update of a channel, by the item ids of the update.
    void TestChannelIdentifiers(const QString &szUuid, const Orvo::AttributeItem::ItemViewList_t &views);

    // The operations below, for either side.
    void AssociateDeviceWithChannels(const AssociationSide_t &side, const QString &szFamily,
                                     const QString &szDeviceUuid);
    void RemoveAllAssociations(const AssociationSide_t &side, const QString &szFamily, const QString &szDeviceUuid);
    void AssociateChannel(const AssociationSide_t &side, const QString &szChannelUuid, bool fSearchDevices);
    // The other channels whose identifier of the side is szId, in uuid order.
    QStringList SiblingsOf(const AssociationSide_t &side, const QString &szId, const QString &szChannelUuid) const;
    // While the channel inventory loads: a loaded channel joins the sibling tables.
    void NoteLoadedChannel(const QString &szChannelUuid);
    void CreateAssociation(const AssociationSide_t &side, const QString &szChannelUuid, const QString &szFamily,
                           const QString &szDeviceUuid);
    void RemoveAssociation(const AssociationSide_t &side, const QString &szChannelUuid);
    // A device whose identifier changed: off its channels, onto those of the new identifier, and
    // the channels it served searched again.
    void ReassociateDevice(const AssociationSide_t &side, const QString &szFamily, const QString &szDeviceUuid);

    void AssociateReceiverWithChannels(const QString &szFamily, const QString &szDeviceUuid);
    void AssociateTransmitterWithChannels(const QString &szFamily, const QString &szDeviceUuid);
    void RemoveAllReceiverAssociations(const QString &szFamily, const QString &szDeviceUuid);
    void RemoveAllTransmitterAssociations(const QString &szFamily, const QString &szDeviceUuid);
    void AssociateChannelWithReceiver(const QString &szChannelUuid, bool fSearchDevices);
    void AssociateChannelWithTransmitter(const QString &szChannelUuid, bool fSearchDevices);

    QSListModel *const m_pChannelModel;
    UiModelObjectVault *const m_pChannelVault;
    ChannelInventory *const m_pChannelInventory;
    QSListModel *const m_pSceneModel;
    UiModelObjectVault *const m_pSceneVault;
    SceneInventory *const m_pSceneInventory;
    QSListModel *const m_pSorterModel;
    SorterInventory *const m_pSorterInventory;

    // While the channel inventory loads, the channels loaded so far by their receiver and their
    // transmitter identifier, in load order (uuid order, as the inventory loads them). A channel
    // joins once it is associated; only that channel changes while it is, so the tables answer the
    // sibling search as a scan of the loaded channels would, without a scan per channel.
    bool m_fLoadingChannels = false;
    QHash<QString, QStringList> m_loadedByRxId;
    QHash<QString, QStringList> m_loadedByTxId;
    // While Clean empties the scene inventory, just before the channel inventory: the channels go
    // with their scenes, so a scene that goes leaves their "scenes" alone.
    bool m_fCleaningAll = false;
};

} // namespace Orvo
