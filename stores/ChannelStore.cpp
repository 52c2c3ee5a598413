/*
 * Keeps the channels, scenes and sorters of a session, each kind in an inventory that holds the
 * data and a list model that shows it to the views. Actions enter through OnDispatched and change
 * an inventory; the inventory's signals then run the On... handlers, which copy the change into
 * the model. Scene membership is held on both sides: the scene inventory is changed first and the
 * handlers carry the change into the channels' "scenes". Code that changes data therefore goes
 * through the inventories and leaves the models to the handlers, with the built-in all-channels
 * row as the exception. Loading and cleaning depend on the order in which the three inventories
 * are treated.
 */
#include "stores/ChannelStore.h"

#include "core/excel/ExcelUtils.h"
#include "core/ModelUtils.h"
#include "core/Utils.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/ActionMessage.h"
#include "stores/AppActionTypes.h"
#include "stores/InventoryRows.h"

#include <QDebug>
#include <QJSEngine>

#include <algorithm>
#include <limits>

namespace Orvo {

namespace {

using Channel = ChannelInventory::Item;
using Scene = SceneInventory::Item;
using Key = ActionMessage::Key;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;

// The "sceneIndex" of the all-channels row: all bits set, so that it sorts after every scene.
constexpr unsigned int nAllChannelsSceneIndex = std::numeric_limits<unsigned int>::max();

// The columns of an imported sheet that are never taken over (export writes them): associations
// come from the live devices, and a stale one would block the right association. (Nor does an "id"
// column rename a channel: every item keeps the uuid it is added under.)
const QStringList s_NotImportedColumns{Channel::s_szRxFamily, Channel::s_szRxUnitDeviceUuidKey, Channel::s_szTxFamily,
                                       Channel::s_szTxDeviceUuidKey};

// Message keys of the channel, scene and sorter actions.
const QString sChannelData = QStringLiteral("channelData");
const QString sScenes = QStringLiteral("scenes");
const QString sSceneData = QStringLiteral("sceneData");
const QString sSceneUuid = QStringLiteral("szSceneUuid");
const QString sChannelIds = QStringLiteral("channelIds");
const QString sSorterData = QStringLiteral("SorterData");

} // namespace

// These roles go to the vault of the channel rows, and they also serve as the column heads when an
// export finds no channel to take them from.
const QStringList &ChannelStore::ChannelRoles()
{
    static const QStringList s_roles{
        Channel::s_szFrequencyKey,        Channel::s_szGroupKey,          Channel::s_szNameKey,
        Channel::s_szRxChannelNumber,     Channel::s_szRxUnitDeviceIdKey, Channel::s_szSettingsLockKey,
        Channel::s_szSlotIndexKey,        Channel::s_szTxDeviceIdKey,     Channel::s_szUiTabIndexKey,
        Channel::s_szRxPanelVisible,      Channel::s_szScenesKey,         Channel::s_szRxFamily,
        Channel::s_szRxUnitDeviceUuidKey, Channel::s_szTxFamily,          Channel::s_szTxDeviceUuidKey};
    return s_roles;
}

const QStringList &ChannelStore::SceneRoles()
{
    static const QStringList s_roles{Scene::s_szChannels, Scene::s_szColor, Scene::s_szIndex, Scene::s_szNameKey};
    return s_roles;
}

// Each vault is built from its model's pointer, so the class must declare the model before the
// vault: members are initialised in declaration order, not in the order of this list.
ChannelStore::ChannelStore(QObject *parent)
    : Store(s_szStoreId, s_nStoreVersion, parent),
      m_pChannelModel(new QSListModel(s_szModelUuid, this)),
      m_pChannelVault(new UiModelObjectVault(m_pChannelModel, ChannelRoles(), s_szModelUuid)),
      m_pChannelInventory(new ChannelInventory(this)),
      m_pSceneModel(new QSListModel(s_szModelUuid, this)),
      m_pSceneVault(new UiModelObjectVault(m_pSceneModel, SceneRoles(), s_szModelUuid)),
      m_pSceneInventory(new SceneInventory(this)),
      m_pSorterModel(new QSListModel(s_szModelUuid, this)),
      m_pSorterInventory(new SorterInventory(this))
{
    // The QML engine can take over a parentless object that a method call returns to it and delete
    // it during garbage collection. Explicit C++ ownership rules that out for the objects handed
    // to the views.
    for (QObject *pObject : std::initializer_list<QObject *>{m_pChannelModel, m_pChannelVault, m_pSceneModel,
                                                             m_pSceneVault, m_pSorterModel})
        QJSEngine::setObjectOwnership(pObject, QJSEngine::CppOwnership);

    Init();
    ConnectInventories();
    CreateAllChannelsScene();
}

// With a null signal and a null slot, disconnect cuts every connection from the inventory to this
// store, the forwarded hydratableDataChanged included.
ChannelStore::~ChannelStore()
{
    // The inventories go after this destructor, with the QObject children: what they announce
    // then must not reach the half-destroyed store.
    for (QObject *pInventory :
         std::initializer_list<QObject *>{m_pChannelInventory, m_pSceneInventory, m_pSorterInventory})
        disconnect(pInventory, nullptr, this, nullptr);
}

void ChannelStore::ConnectInventories()
{
    connect(m_pChannelInventory, &Inventory::inventoryItemAdded, this, &ChannelStore::OnChannelAdded);
    // Handled after the removal, unlike scenes and sorters: what the handler still needs, the
    // scenes that list the channel, is held by the scene inventory and not by the item that has
    // gone.
    connect(m_pChannelInventory, &Inventory::inventoryItemRemoved, this, &ChannelStore::OnChannelRemoved);
    connect(m_pChannelInventory, &Inventory::inventoryItemAttributeUpdated, this,
            &ChannelStore::OnChannelAttributeUpdated);
    connect(m_pChannelInventory, &Inventory::inventoryItemsAttributeUpdated, this,
            &ChannelStore::OnChannelsAttributeUpdated);
    // Signal to signal: a change in an inventory counts as a change of this store, which is what
    // marks the session out of date.
    connect(m_pChannelInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);

    connect(m_pSceneInventory, &Inventory::inventoryItemAdded, this, &ChannelStore::OnSceneAdded);
    // Handled before the removal because OnSceneAboutToBeRemoved still has to ask the inventory
    // for the scene's members.
    connect(m_pSceneInventory, &Inventory::inventoryItemAboutToBeRemoved, this, &ChannelStore::OnSceneAboutToBeRemoved);
    connect(m_pSceneInventory, &Inventory::inventoryItemAttributeUpdated, this, &ChannelStore::OnSceneAttributeUpdated);
    connect(m_pSceneInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
    connect(m_pSceneInventory, &SceneInventory::sceneChannelAdded, this, &ChannelStore::OnSceneChannelAdded);
    connect(m_pSceneInventory, &SceneInventory::sceneChannelRemoved, this, &ChannelStore::OnSceneChannelRemoved);

    connect(m_pSorterInventory, &Inventory::inventoryItemAdded, this, &ChannelStore::OnSorterAdded);
    connect(m_pSorterInventory, &Inventory::inventoryItemAboutToBeRemoved, this,
            &ChannelStore::OnSorterAboutToBeRemoved);
    connect(m_pSorterInventory, &Inventory::inventoryItemAttributeUpdated, this,
            &ChannelStore::OnSorterAttributeUpdated);
    connect(m_pSorterInventory, &Inventory::inventoryItemsAttributeUpdated, this,
            &ChannelStore::OnSortersAttributeUpdated);
    connect(m_pSorterInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
}

QString ChannelStore::GetId() const
{
    return s_szStoreId;
}

int ChannelStore::GetVersion() const
{
    return s_nStoreVersion;
}

void ChannelStore::CreateStoreAttributes()
{
    m_pStoreAttributes->AddProperty(Attributes::Item::szNameMaximumLength, AttributeItem::UnsignedInteger, 15u);
    m_pStoreAttributes->AddConfig(Attributes::Item::szHideReceiverPanel, AttributeItem::Boolean, false);
    // The selection starts on the built-in row, which is in the scene model from construction on,
    // so it names an existing row even while there are no scenes.
    m_pStoreAttributes->AddStatus(Attributes::Item::szSelectedScene, AttributeItem::String, s_szAllChannelsSceneUuid);
}

void ChannelStore::CreateAllChannelsScene()
{
    // Built through the scene inventory so that the row has the form of every other scene row; the
    // inventory ends as it was.
    m_pSceneInventory->AddNewItem(s_szAllChannelsSceneUuid, QVariantMap());
    m_pSceneInventory->SetValue(s_szAllChannelsSceneUuid, {}, Scene::s_szIndex, nAllChannelsSceneIndex);
    QVariantMap row = m_pSceneInventory->GetItemMap(s_szAllChannelsSceneUuid);
    // The signals are already connected, so adding the item has also put a row into the scene
    // model, and this removal takes that row out by its uuid. The append below must therefore come
    // afterwards, and the row must be copied beforehand.
    m_pSceneInventory->RemoveItem(s_szAllChannelsSceneUuid);
    row.insert(s_szModelUuid, s_szAllChannelsSceneUuid);
    m_pSceneModel->append(row);
}

// ---- persistence ------------------------------------------------------------------------------

bool ChannelStore::Rehydrate(const QVariant &data)
{
    // A reload is one reset of each model, so that the views rebuild once. The channel rows of the
    // session before go at once, before the inventories let go of their items one by one.
    const QSListModel::ResetGuard channelReset(m_pChannelModel);
    // The guards last until the function returns, so the views see one reset for the whole reload,
    // whichever return is taken.
    const QSListModel::ResetGuard sceneReset(m_pSceneModel);
    const QSListModel::ResetGuard sorterReset(m_pSorterModel);
    // Only the channel model is emptied outright. The scene model also holds the all-channels row,
    // which belongs to no inventory and which a reload does not append again; its other rows go
    // and come with the scene inventory's signals.
    m_pChannelModel->clear();
    const QVariantMap map = data.toMap();
    if (!Store::Rehydrate(map.value(s_szStoreId)))
        return false;
    // Sorters first; channels before scenes, so that the scenes rebuild the channels' "scenes".
    bool fLoaded = m_pSorterInventory->Rehydrate(map.value(s_szSorterInventory));
    // A session that holds fewer sorters than the fixed number is filled up with default ones
    // before the channels load.
    ValidateSorters();
    // The channels load in uuid order, each associated as it comes, as if added one by one.
    m_fLoadingChannels = true;
    // The call stands to the left of && so that it runs even when the sorters failed to load; the
    // other way round, one bad section would skip the next. The result is false as soon as one
    // section failed, though the others are loaded.
    fLoaded = m_pChannelInventory->Rehydrate(map.value(s_szChannelInventory)) && fLoaded;
    m_fLoadingChannels = false;
    // These tables serve a single load. They are emptied so that the next one does not meet
    // channels of this session.
    m_loadedByRxId.clear();
    m_loadedByTxId.clear();
    fLoaded = m_pSceneInventory->Rehydrate(map.value(s_szSceneInventory)) && fLoaded;
    return fLoaded;
}

// The keys are the ones that Rehydrate reads. The order of loading is set there, not by this map,
// which sorts by key. The all-channels row is not saved, since it is not in the scene inventory.
QVariant ChannelStore::Dehydrate() const
{
    return QVariantMap{
        {s_szStoreId, Store::Dehydrate()},
        {s_szChannelInventory, m_pChannelInventory->Dehydrate()},
        {s_szSceneInventory, m_pSceneInventory->Dehydrate()},
        {s_szSorterInventory, m_pSorterInventory->Dehydrate()},
    };
}

void ChannelStore::Clean()
{
    Store::Clean();
    // Every channel goes right after its scenes: taking each scene out of the "scenes" of its
    // members first (a change announced per channel) would be undone by the removal of the channels.
    m_fCleaningAll = true;
    // Scenes go before channels. The other way round, OnChannelRemoved would take every channel
    // out of each of its scenes, one change at a time, only for the scenes to be dropped next.
    m_pSceneInventory->Clean();
    m_fCleaningAll = false;
    m_pChannelInventory->Clean();
    m_pSorterInventory->Clean();
}

// ---- channels ---------------------------------------------------------------------------------

QString ChannelStore::AddChannel(const QVariantMap &values)
{
    const QString szUuid = Utils::GenerateUuid();
    // The model row and the associations are made by OnChannelAdded while this call runs, so the
    // caller gets the uuid of a complete channel, or an empty string when the inventory refused
    // it.
    if (!m_pChannelInventory->AddNewItem(szUuid, values)) {
        qWarning() << QStringLiteral("Failed to add new Channel");
        return QString();
    }
    return szUuid;
}

void ChannelStore::RemoveChannel(const QString &szUuid)
{
    m_pChannelInventory->RemoveItem(szUuid);
}

// The scenes themselves stay; OnChannelRemoved takes the channels out of them.
void ChannelStore::ClearChannels()
{
    m_pChannelInventory->Clean();
}

// The model is not written here. The change comes back through OnChannelAttributeUpdated, which
// also tests whether it touches an identifier.
void ChannelStore::ChannelConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value)
{
    m_pChannelInventory->SetValue(szUuid, {}, szItem, value);
}

// The change comes back as one signal with the list of channels, so that
// OnChannelsAttributeUpdated can treat a common identifier change as a whole.
void ChannelStore::ChannelConfigSetRequestAll(const QString &szItem, const QVariant &value)
{
    m_pChannelInventory->SetValueAll({}, szItem, value);
}

void ChannelStore::ImportInventoryFromExcel(const QString &szFilePath, const QStringList &inventoryIds)
{
    // The channels are replaced only by a sheet that could be read: a wrong file loses nothing.
    QList<QVariantMap> rows;
    if (!Utils::ReadInventorySheet(szFilePath, inventoryIds, s_szChannelInventory, rows))
        return;
    ClearChannels();
    // The row is a copy so that columns can be taken out of it. Each channel gets a new uuid, and
    // a row that the inventory refuses is logged by AddChannel while the import goes on with the
    // next.
    for (QVariantMap row : rows) {
        for (const QString &szColumn : s_NotImportedColumns)
            row.remove(szColumn);
        AddChannel(row);
    }
}

void ChannelStore::ExportInventoryToExcel(const QString &szFilePath, const QStringList &inventoryIds)
{
    // A request that does not name the channel inventory writes no file.
    if (!ActionMessage::NamesInventory(inventoryIds, s_szChannelInventory))
        return;
    const QList<QVariantMap> rows = m_pChannelInventory->GetInventoryValues(false);
    QStringList columns;
    if (!rows.isEmpty()) {
        columns = rows.first().keys();
    } else {
        // With no channels the sheet still gets its head row. The roles are sorted because the
        // keys of a QVariantMap come in ascending order, so the columns stand in sorted order in
        // both cases.
        columns = ChannelRoles();
        std::sort(columns.begin(), columns.end());
    }
    Utils::ExportExcelFileSheet(szFilePath, s_szChannelInventory, columns, rows);
}

QStringList ChannelStore::FindChannels(QString szItem, QVariant value)
{
    return m_pChannelInventory->FindAllIdsOf(szItem, value);
}

void ChannelStore::OnChannelAdded(const QString &szUuid)
{
    // The row comes first: whatever the association then changes on the channel is announced
    // through OnChannelAttributeUpdated, which writes into a row that must already exist.
    Utils::AppendInventoryRow(m_pChannelModel, *m_pChannelInventory, szUuid);
    AssociateChannelWithReceiver(szUuid, false);
    AssociateChannelWithTransmitter(szUuid, false);
    if (m_fLoadingChannels)
        NoteLoadedChannel(szUuid);
}

void ChannelStore::OnChannelRemoved(const QString &szUuid)
{
    Utils::RemoveFromModel(m_pChannelModel, szUuid);
    // The list is taken before the loop because each RemoveChannel changes the membership that was
    // searched. Each call also refreshes the scene's row through OnSceneChannelRemoved.
    const QStringList scenes = m_pSceneInventory->FindScenes(szUuid);
    for (const QString &szScene : scenes)
        m_pSceneInventory->RemoveChannel(szScene, szUuid);
}

void ChannelStore::OnChannelAttributeUpdated(const QString &szUuid, const ItemViewList_t &subItemMapViewList)
{
    // The new value is written first. Changes that the identifier test sets off come back through
    // this handler and so land after it.
    Utils::SetModelValue(m_pChannelModel, szUuid, subItemMapViewList);
    TestChannelIdentifiers(szUuid, subItemMapViewList);
}

void ChannelStore::OnChannelsAttributeUpdated(const QStringList &ids, const AttributeItem::NestedItems_t &nestedItems,
                                              const QString &sItem)
{
    // Channels whose identifier changed together are associated together: one by one, each would
    // copy the association that another still holds for its former identifier.
    const AssociationSide_t *pSide = nestedItems.isEmpty() ? SideOfIdentifier(sItem) : nullptr;
    for (const QString &szUuid : ids) {
        // The signal names the channels and the item but carries no values, so each channel's
        // current value is read back from the inventory.
        const ItemViewList_t views{
            ItemView_t(nestedItems, sItem, QVariant(m_pChannelInventory->GetItemSubMap(szUuid, sItem)))};
        // For an identifier only the model is written here, without the test that
        // OnChannelAttributeUpdated would run. If channels A and B both get a new identifier, both
        // rows are up to date before ReassociateChannels receives the two together.
        if (pSide)
            Utils::SetModelValue(m_pChannelModel, szUuid, views);
        else
            OnChannelAttributeUpdated(szUuid, views);
    }
    if (pSide)
        ReassociateChannels(*pSide, ids);
}

// ---- scenes -----------------------------------------------------------------------------------

void ChannelStore::AddScene(const QVariantMap &values)
{
    if (!m_pSceneInventory->AddNewItem(Utils::GenerateUuid(), values))
        qWarning() << QStringLiteral("Failed to add new Scene");
}

// The result is signed so that -1 can stand for an unknown scene. RemoveScene and MoveScene stop
// on it, so such a request changes nothing.
int ChannelStore::SceneIndexOf(const QString &szSceneUuid) const
{
    // The built-in all-channels row is no scene of the inventory either.
    if (!m_pSceneInventory->Contains(szSceneUuid)) {
        qWarning() << QStringLiteral("Unknown scene requested") << ": " << szSceneUuid;
        return -1;
    }
    return m_pSceneInventory->GetItemValue(szSceneUuid, Scene::s_szIndex).toInt();
}

void ChannelStore::RemoveScene(const QString &szUuid)
{
    const int nIndex = SceneIndexOf(szUuid);
    if (nIndex < 0)
        return;
    // Keeps the indices without gaps. Removing index 1 of four scenes gives nStart 2 and a count
    // of 2: scene 2 becomes 1, scene 3 becomes 2, and the removal leaves 0, 1 and 2. For the last
    // scene nothing follows, and ShiftScenes would reject the start.
    const unsigned int nStart = static_cast<unsigned int>(nIndex) + 1u;
    const unsigned int nScenes = static_cast<unsigned int>(m_pSceneInventory->Size());
    if (nScenes > nStart)
        ShiftScenes(nStart, TowardsFirst, nScenes - nStart);
    // The removal comes last because ShiftScenes checks its range against the current number of
    // scenes. With one of four already gone, the end of 4 in the example above would be refused.
    m_pSceneInventory->RemoveItem(szUuid);
}

void ChannelStore::ShiftScenes(unsigned int nStart, const SceneIndexShiftDirection_e &step, unsigned int nCount)
{
    // The walk runs opposite to the shift: scenes move towards the first index while i climbs, and
    // towards the last while i falls. So each scene moves into the place just left by the one
    // before it.
    const int nStep = static_cast<int>(step);
    const unsigned int nScenes = static_cast<unsigned int>(m_pSceneInventory->Size());
    // In 32-bit signed arithmetic, as the indices are handed around.
    const qint32 nEnd = static_cast<qint32>(static_cast<quint32>(nStart) + static_cast<quint32>(nCount * nStep));
    // nEnd is exclusive, one step past the last index moved. Three scenes walked downwards from
    // index 2 end at 2 - 3 = -1, which is why -1 is accepted; a walk up over the last scene ends
    // at nScenes.
    if (nStart >= nScenes || nEnd < -1 || nEnd > static_cast<qint64>(nScenes)) {
        qWarning() << QStringLiteral("Invalid scene index requested") << ": " << nEnd;
        return;
    }
    // While the run moves, two scenes share an index for a moment; the next index looked for is
    // always held by one scene only.
    for (qint32 i = static_cast<qint32>(nStart); i != nEnd; i += nStep) {
        // The index is looked up in the unsigned type in which it is stored. An index that no
        // scene holds is passed over.
        const QString szScene = m_pSceneInventory->findIdOf(Scene::s_szIndex, QVariant(static_cast<unsigned int>(i)));
        if (!szScene.isEmpty())
            m_pSceneInventory->SetValue(szScene, {}, Scene::s_szIndex, static_cast<unsigned int>(i - nStep));
    }
}

// Unlike in Clean, the channels remain here, so m_fCleaningAll stays off and
// OnSceneAboutToBeRemoved takes each scene out of its members' "scenes". The all-channels row is
// not in the inventory and stays in the model.
void ChannelStore::ClearScenes()
{
    m_pSceneInventory->Clean();
}

void ChannelStore::MoveScene(const QString &szSceneUuid, unsigned int nNewIndex)
{
    const int nCurrent = SceneIndexOf(szSceneUuid);
    if (nCurrent < 0)
        return;
    const unsigned int nCurrentIndex = static_cast<unsigned int>(nCurrent);
    // An equal index must stop here. It would otherwise count as a move towards the first place,
    // and for scene 0 the start below would become -1, a huge unsigned number that ShiftScenes
    // reports as invalid.
    if (nNewIndex == nCurrentIndex)
        return;
    const unsigned int nScenes = static_cast<unsigned int>(m_pSceneInventory->Size());
    if (nNewIndex >= nScenes)
        return;
    // Moving scene 1 to index 3 starts at 2 with a count of 2: scene 2 becomes 1 and scene 3
    // becomes 2. Moving from 3 to 1 also starts at 2 but walks down: scene 2 becomes 3 and scene 1
    // becomes 2.
    const SceneIndexShiftDirection_e step = nCurrentIndex < nNewIndex ? TowardsFirst : TowardsLast;
    const unsigned int nCount = nCurrentIndex < nNewIndex ? nNewIndex - nCurrentIndex : nCurrentIndex - nNewIndex;
    ShiftScenes(static_cast<unsigned int>(nCurrent + static_cast<int>(step)), step, nCount);
    // Until this line the moved scene keeps its former index and shares it with its first shifted
    // neighbour. Setting it now fills the place that the shift left free.
    m_pSceneInventory->SetValue(szSceneUuid, {}, Scene::s_szIndex, nNewIndex);
}

void ChannelStore::SceneConfigSetRequest(const QString &szSceneUuid, const QString &szItem, const QVariant &value)
{
    // An index cannot be set like other values: the scenes in between have to shift too, or two
    // scenes would hold the same index. MoveScene sees to that.
    if (szItem != Scene::s_szIndex) {
        m_pSceneInventory->SetValue(szSceneUuid, {}, szItem, value);
        return;
    }
    // Only a number is an index: undefined, a text or a negative number would read as some index
    // and move the scene there.
    bool fNumber = false;
    const double dIndex = value.toDouble(&fNumber);
    // The text "3" converts to a number as well, hence the separate test of the type. Written as
    // !(dIndex >= 0.0), the condition also refuses NaN, for which every ordered comparison is
    // false. The upper bound must be tested before the cast, as converting a double outside the
    // target's range is undefined.
    if (!Utils::IsNumericValue(value) || !fNumber || !(dIndex >= 0.0)
        || dIndex > static_cast<double>(std::numeric_limits<unsigned int>::max())) {
        qWarning() << QStringLiteral("Invalid scene index requested") << ": " << value;
        return;
    }
    // A fraction is cut off, so 2.7 moves the scene to index 2. An index beyond the last scene
    // passes this point and is then ignored by MoveScene.
    const unsigned int nIndex = static_cast<unsigned int>(dIndex);
    MoveScene(szSceneUuid, nIndex);
}

void ChannelStore::AddChannelsToScene(const QStringList &channelIds, const QString &szSceneUuid)
{
    // An empty list means every channel of the inventory, not none.
    const QStringList ids = channelIds.isEmpty() ? m_pChannelInventory->GetItemIds() : channelIds;
    for (const QString &szChannel : ids)
        m_pSceneInventory->AddChannel(szSceneUuid, szChannel);
}

void ChannelStore::RemoveChannelsFromScene(const QStringList &channelIds, const QString &szSceneUuid)
{
    // Here an empty list means all the scene's members. They are listed before the loop, since
    // each removal changes the membership.
    const QStringList ids = channelIds.isEmpty() ? m_pSceneInventory->FindChannels(szSceneUuid) : channelIds;
    for (const QString &szChannel : ids)
        m_pSceneInventory->RemoveChannel(szSceneUuid, szChannel);
}

QString ChannelStore::FindScene(QString szItem, QVariant value)
{
    return m_pSceneInventory->findIdOf(szItem, value);
}

void ChannelStore::UpdateSceneChannelsRole(const QString &szSceneUuid)
{
    // The membership signals carry only uuids, so the whole channel list is read again from the
    // inventory and written as this one role.
    const QVariant channels = m_pSceneInventory->GetItemMap(szSceneUuid).value(Scene::s_szChannels);
    Utils::SetModelValue(m_pSceneModel, szSceneUuid, ItemViewList_t{ItemView_t(Scene::s_szChannels, channels)});
}

void ChannelStore::OnSceneAdded(const QString &szUuid)
{
    Utils::AppendInventoryRow(m_pSceneModel, *m_pSceneInventory, szUuid);
    // A scene can arrive with members, as on loading. Each of them is told here, so the channels
    // must already be in their inventory.
    const QStringList members = m_pSceneInventory->FindChannels(szUuid);
    for (const QString &szChannel : members)
        m_pChannelInventory->AddScene(szUuid, szChannel);
}

void ChannelStore::OnSceneAboutToBeRemoved(const QString &szUuid)
{
    Utils::RemoveFromModel(m_pSceneModel, szUuid);
    // While everything is being cleaned, the channels go right after the scenes, so only the model
    // row is removed.
    if (m_fCleaningAll)
        return;
    const QStringList members = m_pSceneInventory->FindChannels(szUuid);
    for (const QString &szChannel : members)
        m_pChannelInventory->RemoveScene(szUuid, szChannel);
}

void ChannelStore::OnSceneAttributeUpdated(const QString &szUuid, const ItemViewList_t &subItemMapViewList)
{
    Utils::SetModelValue(m_pSceneModel, szUuid, subItemMapViewList);
}

void ChannelStore::OnSceneChannelAdded(const QString &szSceneUuid, const QString &szChannelUuid)
{
    // The scene inventory already has the new member when this runs. The channel's side follows,
    // then the scene's row.
    m_pChannelInventory->AddScene(szSceneUuid, szChannelUuid);
    UpdateSceneChannelsRole(szSceneUuid);
}

void ChannelStore::OnSceneChannelRemoved(const QString &szSceneUuid, const QString &szChannelUuid)
{
    m_pChannelInventory->RemoveScene(szSceneUuid, szChannelUuid);
    UpdateSceneChannelsRole(szSceneUuid);
}

// ---- sorters ----------------------------------------------------------------------------------

void ChannelStore::AddSorter(const QVariantMap &values)
{
    if (!m_pSorterInventory->AddNewItem(Utils::GenerateUuid(), values))
        qWarning() << QStringLiteral("Failed to add new Sorter");
}

void ChannelStore::RemoveSorter(const QString &szUuid)
{
    m_pSorterInventory->RemoveItem(szUuid);
}

void ChannelStore::ClearSorters()
{
    m_pSorterInventory->Clean();
}

void ChannelStore::SorterConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value)
{
    m_pSorterInventory->SetValue(szUuid, {}, szItem, value);
}

void ChannelStore::SorterConfigSetRequestAll(const QString &szItem, const QVariant &value)
{
    m_pSorterInventory->SetValueAll({}, szItem, value);
}

// Adds default sorters until the fixed number is reached. A surplus is only logged: no sorter is
// removed.
void ChannelStore::ValidateSorters()
{
    while (m_pSorterInventory->Size() < s_nSorterCount)
        AddSorter(QVariantMap());
    if (m_pSorterInventory->Size() != s_nSorterCount)
        qWarning() << QStringLiteral("Invalid sorter count") << ": " << m_pSorterInventory->Size() << " of "
                   << s_nSorterCount << " detected.";
}

void ChannelStore::OnSorterAdded(const QString &szUuid)
{
    Utils::AppendInventoryRow(m_pSorterModel, *m_pSorterInventory, szUuid);
}

void ChannelStore::OnSorterAboutToBeRemoved(const QString &szUuid)
{
    Utils::RemoveFromModel(m_pSorterModel, szUuid);
}

void ChannelStore::OnSorterAttributeUpdated(const QString &szUuid, const ItemViewList_t &subItemMapViewList)
{
    Utils::SetModelValue(m_pSorterModel, szUuid, subItemMapViewList);
}

void ChannelStore::OnSortersAttributeUpdated(const QStringList &ids, const AttributeItem::NestedItems_t &nestedItems,
                                             const QString &sItem)
{
    // As with the channels, the signal carries no values, so each sorter's value is read from the
    // inventory.
    for (const QString &szUuid : ids) {
        const ItemViewList_t views{
            ItemView_t(nestedItems, sItem, QVariant(m_pSorterInventory->GetItemSubMap(szUuid, sItem)))};
        Utils::SetModelValue(m_pSorterModel, szUuid, views);
    }
}

// ---- actions ----------------------------------------------------------------------------------

void ChannelStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using ActionMessage::Has;
    using ActionMessage::Map;
    using ActionMessage::Text;
    using ActionMessage::TextList;
    using ActionMessage::Value;

    // Each store receives every action, so a type that matches no branch is simply passed over.
    // Branches that read the message first check that the keys they need are there and otherwise
    // do nothing. The file action does its work within its condition, which is why its body is
    // empty.
    if (type == AppActionTypes::AddChannelToInventory) {
        if (!Has(message, {sChannelData, sScenes}))
            return;
        const QString szUuid = AddChannel(Map(message, sChannelData));
        // A failed add gives an empty uuid, which must not be entered into scenes.
        if (szUuid.isEmpty())
            return;
        const QStringList scenes = TextList(message, sScenes);
        // The channel goes in as a list of one, because an empty list would put every channel into
        // the scene.
        for (const QString &szScene : scenes)
            AddChannelsToScene({szUuid}, szScene);
    } else if (type == AppActionTypes::RemoveChannelFromInventory) {
        if (Has(message, {Key::szUuid}))
            RemoveChannel(Text(message, Key::szUuid));
    } else if (type == AppActionTypes::ChannelConfigSetRequest) {
        if (Has(message, {Key::szUuid, Key::szItem, Key::szValue}))
            ChannelConfigSetRequest(Text(message, Key::szUuid), Text(message, Key::szItem),
                                    Value(message, Key::szValue));
    } else if (type == AppActionTypes::ChannelConfigSetRequestAll) {
        if (Has(message, {Key::szItem, Key::szValue}))
            ChannelConfigSetRequestAll(Text(message, Key::szItem), Value(message, Key::szValue));
    } else if (type == AppActionTypes::ClearChannelInventory) {
        ClearChannels();
    } else if (type == AppActionTypes::SetStoreConfigRequest) {
        // The request is read against this store's id, since the same action type also serves the
        // other stores.
        ActionMessage::StoreConfigRequest_t request;
        if (ActionMessage::ReadStoreConfigRequest(message, s_szStoreId,
                                                  ActionMessage::StoreConfigKeys_e::PathItemAndValue, request))
            RequestSetConfig(request.path, request.szItem, request.value);
    } else if (ActionMessage::HandleInventoryFileAction(
                   type, message,
                   [this](const QString &szPath, const QStringList &ids) { ImportInventoryFromExcel(szPath, ids); },
                   [this](const QString &szPath, const QStringList &ids) { ExportInventoryToExcel(szPath, ids); })) {
        // Handled.
    } else if (type == AppActionTypes::AddSceneToInventory) {
        if (Has(message, {sSceneData}))
            AddScene(Map(message, sSceneData));
    } else if (type == AppActionTypes::RemoveSceneFromInventory) {
        if (Has(message, {Key::szUuid}))
            RemoveScene(Text(message, Key::szUuid));
    } else if (type == AppActionTypes::AddSceneChannels) {
        if (Has(message, {sSceneUuid, sChannelIds}))
            AddChannelsToScene(TextList(message, sChannelIds), Text(message, sSceneUuid));
    } else if (type == AppActionTypes::RemoveSceneChannels) {
        if (Has(message, {sSceneUuid, sChannelIds}))
            RemoveChannelsFromScene(TextList(message, sChannelIds), Text(message, sSceneUuid));
    } else if (type == AppActionTypes::SceneConfigSetRequest) {
        // Setting a value on a scene or a sorter names the item under szId, whereas the removals
        // and the channel actions use szUuid.
        if (Has(message, {Key::szId, Key::szItem, Key::szValue}))
            SceneConfigSetRequest(Text(message, Key::szId), Text(message, Key::szItem), Value(message, Key::szValue));
    } else if (type == AppActionTypes::AddSorterToInventory) {
        if (Has(message, {sSorterData}))
            AddSorter(Map(message, sSorterData));
    } else if (type == AppActionTypes::RemoveSorterFromInventory) {
        if (Has(message, {Key::szUuid}))
            RemoveSorter(Text(message, Key::szUuid));
    } else if (type == AppActionTypes::SorterConfigSetRequest) {
        if (Has(message, {Key::szId, Key::szItem, Key::szValue}))
            SorterConfigSetRequest(Text(message, Key::szId), Text(message, Key::szItem), Value(message, Key::szValue));
    } else if (type == AppActionTypes::SorterConfigSetRequestAll) {
        if (Has(message, {Key::szItem, Key::szValue}))
            SorterConfigSetRequestAll(Text(message, Key::szItem), Value(message, Key::szValue));
    }
}

} // namespace Orvo
