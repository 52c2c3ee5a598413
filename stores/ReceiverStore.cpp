#include "stores/ReceiverStore.h"

#include "core/ModelUtils.h"
#include "devices/ReceiverDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/ActionMessage.h"
#include "stores/AppActionTypes.h"

#include <QDebug>
#include <QJSEngine>
#include <QVarLengthArray>

#include <cmath>
#include <limits>

namespace Orvo {

namespace {

using DeviceItem = ReceiverDevice::Attributes::Item::DeviceItem;
using ChannelItem = ReceiverDevice::Attributes::Item::ChannelItem;
using RateItem = ReceiverStore::Attributes::Item;
using RxFamily = ReceiverStore::Family;

const QString szUnsupportedFamily = QStringLiteral("Unsupported device family");
const QString szChannelSeparator = QStringLiteral("|");

// The metering-rate settings: key, the family it belongs to, its default.
struct MeteringRate_t
{
    const QString &szKey;
    const QString &szFamily;
    unsigned int nDefault;
};

const MeteringRate_t s_MeteringRates[] = {
    {RateItem::s_szRezizeMeteringRate, RxFamily::s_szRezizeReceiver, 200},
    {RateItem::s_szEm373xMeteringRate, RxFamily::s_szEm373xReceiver, 100},
    {RateItem::s_szKv70SlxdMeteringRate, RxFamily::s_szKv70SlxdReceiver, 200},
};

const MeteringRate_t *RateOfKey(const QString &szKey)
{
    for (const MeteringRate_t &rate : s_MeteringRates) {
        if (rate.szKey == szKey)
            return &rate;
    }
    return nullptr;
}

const MeteringRate_t *RateOfFamily(const QString &szFamily)
{
    for (const MeteringRate_t &rate : s_MeteringRates) {
        if (rate.szFamily == szFamily)
            return &rate;
    }
    return nullptr;
}

// Whether the value is a whole number from 0 up, or a text that reads as one.
bool IsUnsignedNumber(const QVariant &value)
{
    bool fOk = false;
    switch (value.typeId()) {
    case QMetaType::QString: value.toString().trimmed().toUInt(&fOk); return fOk;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double dValue = value.toDouble();
        return dValue >= 0 && dValue <= std::numeric_limits<unsigned int>::max() && dValue == std::floor(dValue);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        return value.toLongLong() >= 0 && value.toLongLong() <= std::numeric_limits<unsigned int>::max();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar: return true;
    case QMetaType::ULongLong:
    case QMetaType::ULong: return value.toULongLong() <= std::numeric_limits<unsigned int>::max();
    default: return false;
    }
}

// One role's new value in a row, in the form Utils::SetModelValue takes; a row has no nested paths.
struct RowValue_t
{
    struct NoPath_t
    {
        bool isEmpty() const { return true; }
        QPair<QString, QString> first() const { return {}; }
    };
    NoPath_t path;
    QString item;
    QVariant value;
};

// The new values of one channel row out of one batch of a device. An antenna or slot list that
// several views of the batch change is converted once: every view of it would have brought the same
// conversion, since nothing changes the tree while the batch is taken apart. The conversion stands
// where the list's first view put it; a plain value of the same role after it (the row keeps the last
// value of a role) replaces it until a further view of the list brings the conversion back.
struct ChannelUpdate_t
{
    using Buffers_t = std::vector<ReceiverStoreDetail::RowListBuffer_t>;

    const NestedMapAttributeItem *pChannel = nullptr;
    QString szKey;
    Buffers_t *pBuffers = nullptr;
    QList<RowValue_t> values;
    // The lists converted for this row: their buffer, their value, and where the value stands in
    // values (-1 while a plain value of the role has replaced it).
    struct List_t
    {
        const MapListAttributeItem *pList;
        std::size_t nBuffer;
        QVariant value;
        qsizetype nIndex;
    };
    QVarLengthArray<List_t, 2> lists;

    void AddValue(const QString &szItem, const QVariant &value)
    {
        for (List_t &list : lists) {
            if (list.nIndex >= 0 && values.at(list.nIndex).item == szItem)
                list.nIndex = -1;
        }
        values.append({{}, szItem, value});
    }
    void AddList(const QString &szList, const MapListAttributeItem *pList)
    {
        for (List_t &list : lists) {
            if (list.pList != pList)
                continue;
            if (list.nIndex < 0) {
                list.nIndex = values.size();
                values.append({{}, szList, list.value});
            }
            return;
        }
        std::size_t nBuffer = 0;
        while (nBuffer < pBuffers->size() && pBuffers->at(nBuffer).szList != szList)
            ++nBuffer;
        if (nBuffer == pBuffers->size())
            pBuffers->push_back({szList, {}, 0});
        ReceiverStoreDetail::RowListBuffer_t &buffer = pBuffers->at(nBuffer);
        QVariantList &converted = buffer.converted[buffer.nNext];
        pList->ConvertInto(converted);
        lists.append({pList, nBuffer, QVariant(converted), values.size()});
        values.append({{}, szList, lists.last().value});
    }
    // After the row took the values: the list that each converted one replaced is let go of (its
    // values, so that it keeps no attribute's sub-item map from being reused) and is the next one
    // to convert into.
    void Rotate()
    {
        for (const List_t &list : std::as_const(lists)) {
            ReceiverStoreDetail::RowListBuffer_t &buffer = pBuffers->at(list.nBuffer);
            buffer.nNext ^= 1;
            MapListAttributeItem::ReleaseConvertedValues(buffer.converted[buffer.nNext]);
        }
        lists.clear();
    }
};

} // namespace

ReceiverStore::ReceiverStore(QObject *parent) : ReceiverStore(ControllersOfThisBuild(), parent) {}

ReceiverStore::ReceiverStore(const ControllerCreators_t &controllers, QObject *parent)
    : Store(s_szStoreId, s_nStoreVersion, parent),
      m_pUnitModel(new QSListModel(s_szModelUuid, this)),
      m_pChannelModel(new QSListModel(s_szModelUuid, this))
{
    // The vaults mirror the roles of the generic receiver schema: the device items, and the items of
    // one channel with its antenna and slot lists. The template serves for the role lists only.
    {
        const QSharedPointer<DeviceAttributes> pTemplate = ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
        m_pUnitLiveDataVault = new UiModelObjectVault(m_pUnitModel, pTemplate->GetMap().keys(), s_szModelUuid);

        const QString szChannel = QStringLiteral("1");
        ReceiverDevice::CreateDefaultChannelAttributesMap(QString(), szChannel, szChannel, szChannel, pTemplate);
        ReceiverDevice::CreateDefaultChannelAntennaAttributesMap(szChannel, szChannel, pTemplate);
        ReceiverDevice::CreateDefaultChannelSlotAttributesMap(szChannel, szChannel, pTemplate);
        const NestedMapAttributeItem::Ptr_t pChannel =
            pTemplate->GetNestedMapAttributeItem({{DeviceItem::s_sChannels, szChannel}}, false);
        const QStringList channelRoles = pChannel ? pChannel->Convert().toMap().keys() : QStringList();
        m_pChannelLiveDataVault = new UiModelObjectVault(m_pChannelModel, channelRoles, s_szModelUuid);
        // Their rows change with every meter reading: the views take the changes in live frames.
        m_pUnitLiveDataVault->SetLiveFramed(true);
        m_pChannelLiveDataVault->SetLiveFramed(true);
    }

    QJSEngine::setObjectOwnership(m_pUnitLiveDataVault, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pChannelModel, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pChannelLiveDataVault, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pUnitModel, QJSEngine::CppOwnership);

    Init();

    CreateControllers(controllers);
}

ReceiverStore::~ReceiverStore()
{
    // The controllers go first, while the store is whole: nothing they emit on the way out may
    // reach a store that is half destroyed.
    for (const DeviceController::Ptr_t &pController : std::as_const(m_controllers))
        disconnect(pController.data(), nullptr, this, nullptr);
    disconnect(this, &ReceiverStore::PayloadToStore, this, nullptr);
    m_controllers.clear();
}

void ReceiverStore::CreateControllers(const ControllerCreators_t &controllers)
{
    // Created and entered first, then connected and started in the same order. The store's own
    // slots are connected before the re-emitting signals, so that a device event reaches the models
    // (and an added receiver its metering rate) before the other stores hear of it.
    QList<QPair<DeviceController::Ptr_t, unsigned int>> created;
    for (const ControllerCreator_t &creator : controllers) {
        const DeviceController::Ptr_t pController = creator.create ? creator.create() : DeviceController::Ptr_t();
        if (!pController)
            continue;
        const QString szFamily = pController->GetFamily();
        if (m_controllers.contains(szFamily)) {
            qWarning() << QStringLiteral("Ignoring a second receiver controller of the family") << ": " << szFamily;
            continue;
        }
        m_controllers.insert(szFamily, pController);
        created.append({pController, creator.nScannerPeriodMs});
    }

    for (const auto &entry : std::as_const(created)) {
        DeviceController *pController = entry.first.data();
        connect(pController, &DeviceController::DeviceAdded, this, &ReceiverStore::OnReceiverDeviceAdded);
        connect(pController, &DeviceController::DeviceRemoved, this, &ReceiverStore::OnReceiverDeviceRemoved);
        connect(pController, &DeviceController::AttributesUpdated, this, &ReceiverStore::OnReceiverAttributeUpdated);
        connect(pController, &DeviceController::DeviceAdded, this, &ReceiverStore::ReceiverDeviceAdded);
        connect(pController, &DeviceController::DeviceRemoved, this, &ReceiverStore::ReceiverDeviceRemoved);
        connect(pController, &DeviceController::AttributesUpdated, this,
                &ReceiverStore::ReceiverDeviceAttributeUpdated);
        if (pController->GetFamily() == Family::s_szRezizeReceiver) {
            connect(pController, &DeviceController::DevicePayloadAvailable, this, &ReceiverStore::PayloadFromStore);
            connect(this, &ReceiverStore::PayloadToStore, this,
                    &ReceiverStore::OnRezizeDataPacketFromTransmitterAvailable);
        }
        if (entry.second > 0)
            pController->SetScannerPeriod(entry.second);
        pController->StartScanner();
    }
}

QString ReceiverStore::GetId() const
{
    return s_szStoreId;
}

int ReceiverStore::GetVersion() const
{
    return s_nStoreVersion;
}

void ReceiverStore::CreateStoreAttributes()
{
    for (const MeteringRate_t &rate : s_MeteringRates)
        m_pStoreAttributes->AddConfig(rate.szKey, AttributeItem::UnsignedInteger, rate.nDefault);
}

bool ReceiverStore::Rehydrate(const QVariant &data)
{
    // Loading puts the settings back to their defaults and then merges the stored ones, without
    // reporting either step. The receivers are to meter at the rates the store shows: every rate that
    // the load changed is sent, a new session's default included.
    QList<QVariant> ratesBefore;
    for (const MeteringRate_t &rate : s_MeteringRates)
        ratesBefore.append(m_pStoreAttributes->GetValue(rate.szKey));

    const bool fLoaded = Store::Rehydrate(data.toMap().value(s_szStoreId, QVariantMap()));

    for (int n = 0; n < ratesBefore.size(); ++n) {
        const MeteringRate_t &rate = s_MeteringRates[n];
        const QVariant rateAfter = m_pStoreAttributes->GetValue(rate.szKey);
        if (!rateAfter.isNull() && !Utils::IsSameValue(ratesBefore.at(n), rateAfter)
            && m_controllers.contains(rate.szFamily))
            SetMeteringRateRequest(rate.szFamily, rateAfter.toUInt());
    }
    return fLoaded;
}

QVariant ReceiverStore::Dehydrate() const
{
    return QVariantMap{{s_szStoreId, Store::Dehydrate()}};
}

DeviceController::Ptr_t ReceiverStore::ControllerOf(const QString &szFamily) const
{
    const DeviceController::Ptr_t pController = m_controllers.value(szFamily);
    if (!pController)
        qWarning() << szUnsupportedFamily << ": " << szFamily;
    return pController;
}

QString ReceiverStore::GetChannelId(const QString &szUuid, const QString &szChannel) const
{
    // Joined, never filled into a pattern: a device id from the network that holds "%1" stays what
    // it is.
    return szUuid + szChannelSeparator + szChannel;
}

QStringList ReceiverStore::GetFamilies() const
{
    return m_controllers.keys();
}

void ReceiverStore::OnReceiverDeviceAdded(const QString &szFamily, const QString &szDeviceUuid)
{
    UpdateConnectedModelOnRxDeviceAdded(szFamily, szDeviceUuid);

    const MeteringRate_t *pRate = RateOfFamily(szFamily);
    if (!pRate || !m_controllers.contains(szFamily))
        return;
    const QVariant rate = m_pStoreAttributes->GetValue(pRate->szKey);
    if (rate.isNull())
        return;
    SetMeteringRateRequest(szFamily, szDeviceUuid, rate.toUInt());
}

void ReceiverStore::UpdateConnectedModelOnRxDeviceAdded(const QString &szFamily, const QString &szDeviceId)
{
    const DeviceController::Ptr_t pController = ControllerOf(szFamily);
    if (!pController)
        return;
    // The controller answers an id it does not hold with its default tree, which is no receiver.
    if (!pController->GetDeviceIds().contains(szDeviceId)) {
        qDebug() << QStringLiteral("Ignoring a receiver that its controller does not hold") << ": " << szDeviceId;
        return;
    }
    const QSharedPointer<DeviceAttributes> pAttributes = pController->GetAttributes(szDeviceId);

    QVariantMap unitRow = pAttributes->GetMap();
    unitRow.remove(DeviceItem::s_sChannels);
    unitRow.insert(s_szModelUuid, szDeviceId);
    m_pUnitModel->append(unitRow);

    const QStringList channelIds = pAttributes->GetIdsList(DeviceItem::s_sChannels);
    for (const QString &szChannel : channelIds) {
        const NestedMapAttributeItem::Ptr_t pChannel =
            pAttributes->GetNestedMapAttributeItem({{DeviceItem::s_sChannels, szChannel}}, false);
        if (!pChannel)
            continue;
        QVariantMap channelRow = pChannel->Convert().toMap();
        channelRow.insert(s_szModelUuid, GetChannelId(szDeviceId, szChannel));
        m_pChannelModel->append(channelRow);
    }
}

void ReceiverStore::OnReceiverDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid)
{
    UpdateConnectedModelOnRxDeviceRemoved(szFamily, szDeviceUuid);
}

void ReceiverStore::UpdateConnectedModelOnRxDeviceRemoved(const QString &szFamily, const QString &szDeviceId)
{
    Q_UNUSED(szFamily)
    Utils::RemoveFromModel(m_pUnitModel, szDeviceId);

    // A row of the device is "<device id>|<channel id>", and channel ids hold no "|": so the rows of
    // "R10", and of "R1|x", are not rows of "R1".
    const QString szPrefix = GetChannelId(szDeviceId, QString());
    const QString szKeyRole = m_pChannelModel->getModelUuidKey();
    QStringList keys;
    for (int row = 0; row < m_pChannelModel->count(); ++row) {
        const QString szKey = m_pChannelModel->get(row).value(szKeyRole).toString();
        if (szKey.startsWith(szPrefix) && !szKey.mid(szPrefix.size()).contains(szChannelSeparator))
            keys.append(szKey);
    }
    for (const QString &szKey : std::as_const(keys))
        Utils::RemoveFromModel(m_pChannelModel, szKey);
    for (auto it = m_rowListBuffers.begin(); it != m_rowListBuffers.end();) {
        if (it->first.startsWith(szPrefix) && !it->first.mid(szPrefix.size()).contains(szChannelSeparator))
            it = m_rowListBuffers.erase(it);
        else
            ++it;
    }
}

void ReceiverStore::OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                               const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    const DeviceController::Ptr_t pController = ControllerOf(szFamily);
    if (!pController)
        return;
    // What a device sent before its removal, or a device that replaced it would have sent, is no
    // change of a row of a connected receiver.
    if (!pController->GetDeviceIds().contains(szDeviceUuid))
        return;
    const QSharedPointer<DeviceAttributes> pAttributes = pController->GetAttributes(szDeviceUuid);
    const MapListAttributeItem *const pChannels = pAttributes->FindMapList(DeviceItem::s_sChannels);

    QList<RowValue_t> unitValues;
    QMap<QString, ChannelUpdate_t> channelUpdates;
    // Views of one channel usually come one after the other: the channel found for the view before
    // serves the next one of the same channel without a look-up.
    const QString *pLastChannel = nullptr;
    ChannelUpdate_t *pLastUpdate = nullptr;
    for (const AttributeItem::ItemView_t &view : subItemMapViewList) {
        if (view.path.isEmpty()) {
            unitValues.append({{}, view.item, view.value});
            continue;
        }
        if (view.path.first().first != DeviceItem::s_sChannels)
            continue;
        const QString &szChannel = view.path.first().second;
        ChannelUpdate_t *pUpdate = pLastUpdate;
        if (!pLastChannel || *pLastChannel != szChannel) {
            const NestedMapAttributeItem *pChannel = pChannels ? pChannels->FindNestedMap(szChannel) : nullptr;
            if (!pChannel) {
                qWarning() << QStringLiteral("Failed to find requested attribute: ");
                return;
            }
            pUpdate = &channelUpdates[szChannel];
            if (!pUpdate->pChannel) {
                pUpdate->szKey = GetChannelId(szDeviceUuid, szChannel);
                pUpdate->pBuffers = &m_rowListBuffers[pUpdate->szKey];
            }
            pUpdate->pChannel = pChannel;
            pLastChannel = &szChannel;
            pLastUpdate = pUpdate;
        }
        if (view.path.size() == 1) {
            pUpdate->AddValue(view.item, view.value);
            continue;
        }
        // A change inside an antenna or a slot replaces the channel's whole list of them.
        const QString &szList = view.path.at(1).first;
        const MapListAttributeItem *pList = pUpdate->pChannel->FindMapList(szList);
        if (!pList) {
            qWarning() << QStringLiteral("Failed to find requested attribute: ");
            return;
        }
        pUpdate->AddList(szList, pList);
    }

    if (!unitValues.isEmpty())
        Utils::SetModelValue(m_pUnitModel, szDeviceUuid, unitValues);
    for (auto it = channelUpdates.begin(); it != channelUpdates.end(); ++it) {
        ChannelUpdate_t &update = it.value();
        if (!Utils::SetModelValue(m_pChannelModel, update.szKey, update.values))
            qWarning() << QStringLiteral("Failed to update Receiver in model with device ID: ") << ": " << update.szKey;
        update.values.clear();
        update.Rotate();
    }
}

void ReceiverStore::OnRezizeDataPacketFromTransmitterAvailable(const DevicePayload::Ptr_t &pDataPacket)
{
    if (const DeviceController::Ptr_t pController = ControllerOf(Family::s_szRezizeReceiver))
        pController->RequestSendDevicePayload(pDataPacket);
}

bool ReceiverStore::SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                           const AttributeItem::NestedItems_t &nestedItems, const QString &szItemKey,
                                           const QVariant &value)
{
    const DeviceController::Ptr_t pController = ControllerOf(szFamily);
    if (!pController)
        return false;
    pController->RequestSetConfig(szDeviceId, nestedItems, szItemKey, value);
    return true;
}

bool ReceiverStore::SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId, const QString &szItemKey,
                                           const QVariant &value)
{
    return SetDeviceConfigRequest(szFamily, szDeviceId, AttributeItem::NestedItems_t(), szItemKey, value);
}

bool ReceiverStore::SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                             const AttributeItem::NestedItems_t &nestedItems,
                                             const QString &szCommandKey, const QVariant &payload)
{
    const DeviceController::Ptr_t pController = ControllerOf(szFamily);
    if (!pController)
        return false;
    pController->RequestSendCommand(szDeviceId, nestedItems, szCommandKey, payload);
    return true;
}

bool ReceiverStore::SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                             const QString &szCommandKey, const QVariant &payload)
{
    return SendDeviceCommandRequest(szFamily, szDeviceId, AttributeItem::NestedItems_t(), szCommandKey, payload);
}

bool ReceiverStore::SetMeteringRateRequest(const QString &szFamily, const QString &szDeviceId, unsigned int nRate)
{
    const DeviceController::Ptr_t pController = ControllerOf(szFamily);
    if (!pController)
        return false;
    const QStringList channelIds = pController->GetAttributes(szDeviceId)->GetIdsList(DeviceItem::s_sChannels);
    for (const QString &szChannel : channelIds)
        pController->RequestSetConfig(szDeviceId, {{DeviceItem::s_sChannels, szChannel}}, ChannelItem::s_sMeterRate,
                                      QVariant(nRate));
    return true;
}

bool ReceiverStore::SetMeteringRateRequest(const QString &szFamily, unsigned int nRate)
{
    const DeviceController::Ptr_t pController = ControllerOf(szFamily);
    if (!pController)
        return false;
    bool fResult = true;
    const QStringList deviceIds = pController->GetDeviceIds();
    for (const QString &szDeviceId : deviceIds)
        fResult = SetMeteringRateRequest(szFamily, szDeviceId, nRate) && fResult;
    return fResult;
}

QVariant ReceiverStore::GetReceiverDeviceItemValue(const QString &szFamily, const QString &szDeviceId,
                                                   const QString &szItem) const
{
    const DeviceController::Ptr_t pController = ControllerOf(szFamily);
    if (!pController)
        return QVariant();
    return pController->GetAttributes(szDeviceId)->GetValue(szItem);
}

QStringList ReceiverStore::FindReceiverDevices(const QString &szFamily, const QString &szItem,
                                               const QVariant &value) const
{
    const DeviceController::Ptr_t pController = ControllerOf(szFamily);
    if (!pController)
        return QStringList();
    QStringList found;
    const QStringList deviceIds = pController->GetDeviceIds();
    for (const QString &szDeviceId : deviceIds) {
        if (Utils::IsSameValue(pController->GetAttributes(szDeviceId)->GetValue(szItem), value))
            found.append(szDeviceId);
    }
    return found;
}

void ReceiverStore::OnStoreAttributeUpdated(const QString &sDeviceId,
                                            const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Store::OnStoreAttributeUpdated(sDeviceId, subItemMapViewList);
    for (const AttributeItem::ItemView_t &view : subItemMapViewList) {
        const MeteringRate_t *pRate = view.path.isEmpty() ? RateOfKey(view.item) : nullptr;
        if (!pRate)
            continue;
        bool fOk = false;
        const unsigned int nRate = view.value.toMap().value(MapAttributeItem::Item::SubItem::sValue).toUInt(&fOk);
        if (fOk)
            SetMeteringRateRequest(pRate->szFamily, nRate);
    }
}

void ReceiverStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using Key = ActionMessage::Key;

    if (type == AppActionTypes::SetDeviceConfigRequest) {
        if (!ActionMessage::Has(message,
                                {Key::szFamily, Key::szDeviceId, Key::szNestedItems, Key::szItemKey, Key::szValue}))
            return;
        // Requests for the transmitter families are the transmitter store's.
        const QString szFamily = ActionMessage::Text(message, Key::szFamily);
        if (!m_controllers.contains(szFamily))
            return;
        SetDeviceConfigRequest(szFamily, ActionMessage::Text(message, Key::szDeviceId),
                               ActionMessage::Path(ActionMessage::Map(message, Key::szNestedItems)),
                               ActionMessage::Text(message, Key::szItemKey),
                               ActionMessage::Value(message, Key::szValue));
    } else if (type == AppActionTypes::SetStoreConfigRequest) {
        ActionMessage::StoreConfigRequest_t request;
        if (!ActionMessage::ReadStoreConfigRequest(message, s_szStoreId, ActionMessage::StoreConfigKeys_e::ItemAndValue,
                                                   request))
            return;
        const QString &szItem = request.szItem;
        const QVariant &value = request.value;
        // The settings would read a text that is no number as the rate 0 and send it to every
        // receiver of the family.
        if (RateOfKey(szItem) && !IsUnsignedNumber(value)) {
            qWarning() << QStringLiteral("Invalid metering rate") << ": " << szItem << value.toString();
            return;
        }
        RequestSetConfig(szItem, value);
    } else if (type == AppActionTypes::SendDeviceCommandRequest) {
        if (!ActionMessage::Has(
                message, {Key::szFamily, Key::szDeviceId, Key::szNestedItems, Key::szCommandKey, Key::szPayload}))
            return;
        SendDeviceCommandRequest(
            ActionMessage::Text(message, Key::szFamily), ActionMessage::Text(message, Key::szDeviceId),
            ActionMessage::Path(ActionMessage::Map(message, Key::szNestedItems)),
            ActionMessage::Text(message, Key::szCommandKey), ActionMessage::Value(message, Key::szPayload));
    }
}

} // namespace Orvo
