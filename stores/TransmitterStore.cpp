#include "stores/TransmitterStore.h"

#include "core/ModelUtils.h"
#include "devices/GatewayDevice.h"
#include "devices/rezize/TransmitterController.h"
#include "devices/TransmitterDevice.h"
#include "devices/zelt/GatewayController.h"
#include "devices/zelt/TransmitterController.h"
#include "devices/zelt/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/ActionMessage.h"
#include "stores/AppActionTypes.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QThread>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace Orvo {

namespace {

using Item = TransmitterStore::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using TxItem = Zelt::TransmitterDevice::Attributes::Item;
using GatewayItem = GatewayDevice::Attributes::Item;

const QString &ZeltTransmitterFamily()
{
    return TxItem::Family::sZeltTransmitter;
}

using Key = ActionMessage::Key;
// The key of the heartbeat log's file, which that action spells with a lower-case "f".
const QString szHeartbeatLogFileUrlKey = QStringLiteral("szfileUrlString");
const QString szNewValueKey = QStringLiteral("fNewValue");

// The list attributes of a device by name, each converted once per update. The device's attributes
// are asked for only when a list is (an update of top-level attributes needs none).
class ListCache
{
public:
    ListCache(const QSharedPointer<Orvo::TransmitterController> &pController, const QString &sDeviceId)
        : m_pController(pController), m_sDeviceId(sDeviceId)
    {}

    // The whole list in plain maps; false when the device has no list of that name.
    bool Get(const QString &szList, QVariant &list)
    {
        const auto it = m_lists.constFind(szList);
        if (it != m_lists.cend()) {
            list = it.value();
            return list.isValid();
        }
        if (!m_fAsked) {
            if (m_pController)
                m_pAttributes = m_pController->GetAttributes(m_sDeviceId);
            m_fAsked = true;
        }
        const MapListAttributeItem::Ptr_t pList = m_pAttributes ? m_pAttributes->GetMapList(szList) : nullptr;
        list = pList ? pList->Convert() : QVariant();
        m_lists.insert(szList, list);
        return list.isValid();
    }

private:
    const QSharedPointer<Orvo::TransmitterController> m_pController;
    const QString m_sDeviceId;
    QSharedPointer<DeviceAttributes> m_pAttributes;
    bool m_fAsked = false;
    QMap<QString, QVariant> m_lists;
};

} // namespace

QSharedPointer<Orvo::TransmitterController> TransmitterStore::CreateRezizeTransmitterController()
{
    return Controller<Rezize::TransmitterController>::Create();
}

TransmitterStore::TransmitterStore(QObject *parent)
    : TransmitterStore(parent, &TransmitterStore::CreateRezizeTransmitterController)
{}

TransmitterStore::TransmitterStore(QObject *parent, const RezizeControllerFactory_t &rezizeControllerFactory)
    : Store(s_szStoreId, s_nStoreVersion, parent),
      m_pConnectedTransmitters(new QSListModel(s_szModelUuid, this)),
      m_pConnectedGateways(new QSListModel(s_szModelUuid, this)),
      m_pGatewayController(Controller<Zelt::GatewayController>::Create())
{
    // The Rezize slot transmitters first, then the Zelt transmitters.
    if (rezizeControllerFactory)
        m_pRezizeTransmitterController = rezizeControllerFactory();
    if (m_pRezizeTransmitterController) {
        if (m_pRezizeTransmitterController->GetFamily() == s_szRezizeTransmitterFamily) {
            m_transmitterControllers.insert(s_szRezizeTransmitterFamily, m_pRezizeTransmitterController);
        } else {
            qWarning() << QStringLiteral("Unsupported device family") << ": "
                       << m_pRezizeTransmitterController->GetFamily();
            m_pRezizeTransmitterController.reset();
        }
    }
    m_pZeltTransmitterController = Controller<Zelt::TransmitterController>::Create();
    m_transmitterControllers.insert(m_pZeltTransmitterController->GetFamily(), m_pZeltTransmitterController);

    m_pTransmitterLiveDataVault = new UiModelObjectVault(
        m_pConnectedTransmitters, Orvo::TransmitterDevice::GetDefaultAttributesMap(QString())->GetMap().keys(),
        s_szModelUuid);
    m_pGatewayLiveDataVault = new UiModelObjectVault(
        m_pConnectedGateways, m_pGatewayController->GetDefaultAttributesMap()->GetMap().keys(), s_szModelUuid);
    // Their rows change with every heartbeat: the views take the changes in live frames.
    m_pTransmitterLiveDataVault->SetLiveFramed(true);
    m_pGatewayLiveDataVault->SetLiveFramed(true);

    // The core's: a QML engine never deletes them.
    QJSEngine::setObjectOwnership(m_pConnectedTransmitters, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pConnectedGateways, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pTransmitterLiveDataVault, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pGatewayLiveDataVault, QJSEngine::CppOwnership);

    Init();

    m_nextSliceTimer.setSingleShot(true);
    m_nextSliceTimer.setInterval(0);
    connect(&m_nextSliceTimer, &QTimer::timeout, this, &TransmitterStore::TakeEventSlice);
    ConnectControllers();

    // The transmitters have no scanner: they appear from the gateways' and receivers' payloads.
    m_pGatewayController->SetScannerPeriod(s_nGatewayScannerPeriodMs);
    m_pGatewayController->StartScanner();
}

TransmitterStore::~TransmitterStore()
{
    // Nothing the controllers still send while they go reaches the half-destroyed store.
    m_broadcastCountdownTimer.stop();
    m_nextSliceTimer.stop();
    disconnect(m_pGatewayController.data(), nullptr, this, nullptr);
    for (const auto &pController : std::as_const(m_transmitterControllers))
        disconnect(pController.data(), nullptr, this, nullptr);
    m_pendingEvents.clear();
}

void TransmitterStore::Pace(std::function<void()> fnEvent, Pacing_e pacing)
{
    // Alone in the queue, it is taken now: a posted slice would cost the loop a pass of its own
    // (over every socket and timer) for each read of a gateway.
    if (MayTakeNow(pacing)) {
        TakeNow(fnEvent);
        return;
    }
    m_pendingEvents.push_back(std::move(fnEvent));
    // A slice that is running takes it, or posts the next slice for it.
    if (m_fSlicePosted || m_fInSlice)
        return;
    m_fSlicePosted = true;
    QMetaObject::invokeMethod(this, &TransmitterStore::TakeEventSlice, Qt::QueuedConnection);
}

bool TransmitterStore::MayTakeNow(Pacing_e pacing)
{
    return pacing == Pacing_e::AtOnceWhenIdle && m_pendingEvents.empty() && !m_fSlicePosted && !m_fInSlice
           && MayTakeAtOnce();
}

template <typename Event> void TransmitterStore::TakeNow(const Event &event)
{
    QElapsedTimer slice;
    slice.start();
    m_fInSlice = true;
    event();
    TakeQueuedEvents(slice, false);
    m_nAtOnceNs += slice.nsecsElapsed();
}

bool TransmitterStore::MayTakeAtOnce()
{
    if (!m_atOnceWindow.isValid() || m_atOnceWindow.nsecsElapsed() >= m_nEventSliceNs * s_nAtOnceWindowSlices) {
        m_atOnceWindow.start();
        m_nAtOnceNs = 0;
    }
    return m_nAtOnceNs < m_nEventSliceNs;
}

void TransmitterStore::TakeEventSlice()
{
    // A posted slice whose queue a slice taken at once has emptied since finds nothing to do.
    m_fSlicePosted = false;
    m_fInSlice = true;
    QElapsedTimer slice;
    slice.start();
    TakeQueuedEvents(slice, true);
}

void TransmitterStore::TakeQueuedEvents(const QElapsedTimer &slice, bool fAtLeastOne)
{
    // At least one event a slice, however long it takes. What the events queue meanwhile (the
    // update of the heartbeat that a payload carried) is taken in the same slice while time is left.
    while (!m_pendingEvents.empty() && (fAtLeastOne || slice.nsecsElapsed() < m_nEventSliceNs)) {
        fAtLeastOne = false;
        const std::function<void()> fnEvent = std::move(m_pendingEvents.front());
        m_pendingEvents.pop_front();
        fnEvent();
    }
    m_fInSlice = false;
    // The rest in a later slice, on a zero-interval timer rather than a posted call: posted calls go
    // before timers and input, so a chain of them would hold both off until the backlog is gone.
    if (!m_pendingEvents.empty() && !m_fSlicePosted) {
        m_fSlicePosted = true;
        m_nextSliceTimer.start();
    }
}

template <typename Sender, typename... Arguments>
void TransmitterStore::ConnectPaced(Sender *pSender, void (Sender::*signal)(Arguments...),
                                    void (TransmitterStore::*slot)(Arguments...), Pacing_e pacing)
{
    connect(pSender, signal, this, [this, slot, pacing](Arguments... arguments) {
        // An event that would be queued alone and taken at once is taken without the queue, as the
        // first of its slice: neither it nor its arguments are copied.
        if (QThread::currentThread() == thread() && MayTakeNow(pacing)) {
            TakeNow([&]() { (this->*slot)(arguments...); });
            return;
        }
        // What the transmitter emits while it reads the relay that the store hands it (the update of
        // the heartbeat the relay carried) is part of the relay's event: taken within it, before the
        // events queued after the relay, without a copy into the queue.
        if (pacing == Pacing_e::AtOnceWhenIdle && m_fHandingOverRelay && QThread::currentThread() == thread()) {
            (this->*slot)(arguments...);
            return;
        }
        // The arguments are copied into the queue, as a queued connection copies them.
        auto fnEvent = [this, slot, arguments...]() { (this->*slot)(arguments...); };
        if (QThread::currentThread() == thread())
            Pace(std::move(fnEvent), pacing);
        else
            QMetaObject::invokeMethod(
                this, [this, fnEvent, pacing]() { Pace(fnEvent, pacing); }, Qt::QueuedConnection);
    });
}

void TransmitterStore::ConnectControllers()
{
    // Devices that come and go, and the requests that go out to the devices, always take a slice of
    // their own; what a device reports may be taken at once.
    constexpr Pacing_e posted = Pacing_e::Posted;
    constexpr Pacing_e atOnce = Pacing_e::AtOnceWhenIdle;
    DeviceController *pGateways = m_pGatewayController.data();
    ConnectPaced(pGateways, &DeviceController::DeviceAdded, &TransmitterStore::OnGatewayDeviceAdded, posted);
    ConnectPaced(pGateways, &DeviceController::DeviceRemoved, &TransmitterStore::OnGatewayDeviceRemoved, posted);
    ConnectPaced(pGateways, &DeviceController::AttributesUpdated, &TransmitterStore::OnGatewayAttributeUpdated, atOnce);
    ConnectPaced(pGateways, &DeviceController::DevicePayloadAvailable,
                 &TransmitterStore::OnZeltDataPacketFromGatewayAvailable, atOnce);

    ConnectTransmitterController(m_pZeltTransmitterController);
    ConnectPaced(static_cast<DeviceController *>(m_pZeltTransmitterController.data()),
                 &DeviceController::DevicePayloadAvailable, &TransmitterStore::OnZeltDataPacketFromTransmitterAvailable,
                 posted);

    if (m_pRezizeTransmitterController) {
        ConnectTransmitterController(m_pRezizeTransmitterController);
        ConnectPaced(static_cast<DeviceController *>(m_pRezizeTransmitterController.data()),
                     &DeviceController::DevicePayloadAvailable, &TransmitterStore::PayloadFromStore, posted);
    }
    connect(this, &TransmitterStore::PayloadToStore, this, &TransmitterStore::OnRezizeDataPacketFromGatewayAvailable,
            Qt::QueuedConnection);

    connect(this, &TransmitterStore::zeltBroadcastEnabled, this, &TransmitterStore::OnZeltBroadcastEnabled);
    connect(this, &TransmitterStore::zeltBroadcastDisabled, this, &TransmitterStore::OnZeltBroadcastDisabled);
    connect(&m_broadcastCountdownTimer, &QTimer::timeout, this, &TransmitterStore::UpdateZeltBroadcastCountdown);
}

void TransmitterStore::ConnectTransmitterController(const QSharedPointer<Orvo::TransmitterController> &pController)
{
    DeviceController *pSender = pController.data();
    // Repeated at once, so the channel store hears of a device before its row changes: connected
    // first, so that this holds for an update that the store takes at once as well.
    connect(pSender, &DeviceController::DeviceAdded, this, &TransmitterStore::TransmitterDeviceAdded);
    connect(pSender, &DeviceController::DeviceRemoved, this, &TransmitterStore::TransmitterDeviceRemoved);
    connect(pSender, &DeviceController::AttributesUpdated, this, &TransmitterStore::TransmitterDeviceAttributeUpdated);
    ConnectPaced(pSender, &DeviceController::DeviceAdded, &TransmitterStore::OnTransmitterDeviceAdded,
                 Pacing_e::Posted);
    ConnectPaced(pSender, &DeviceController::DeviceRemoved, &TransmitterStore::OnTransmitterDeviceRemoved,
                 Pacing_e::Posted);
    ConnectPaced(pSender, &DeviceController::AttributesUpdated, &TransmitterStore::OnTransmitterDeviceAttributeUpdated,
                 Pacing_e::AtOnceWhenIdle);
}

QString TransmitterStore::GetId() const
{
    return s_szStoreId;
}

int TransmitterStore::GetVersion() const
{
    return s_nStoreVersion;
}

QSharedPointer<Orvo::TransmitterController> TransmitterStore::GetTransmitterController(const QString &szFamily) const
{
    return m_transmitterControllers.value(szFamily);
}

// ---- store settings and persistence -----------------------------------------------------------

void TransmitterStore::CreateStoreAttributes()
{
    m_pStoreAttributes->AddConfig(Item::s_szLinkId, AttributeItem::UnsignedInteger, s_nDefaultLinkId);
    m_pStoreAttributes->AddConfig(Item::s_szZeltBroadcastExpireTime, AttributeItem::UnsignedInteger,
                                  s_nDefaultBroadcastExpireTime);
    m_pStoreAttributes->AddStatus(Item::s_szZeltBroadcastCountdown, AttributeItem::UnsignedInteger);
    m_pStoreAttributes->AddStatus(Item::s_szZeltActiveBroadcastAddress, AttributeItem::String);
    m_pStoreAttributes->AddStatus(Item::s_szZeltActiveBroadcastItem, AttributeItem::String);
    m_pStoreAttributes->AddStatus(Item::s_szZeltActiveBroadcastValue, AttributeItem::Variant);
    m_pStoreAttributes->AddStatus(Item::s_szZeltBroadcastCanStop, AttributeItem::Boolean,
                                  IsZeltBroadcastStopSupported());
    m_pStoreAttributes->AddStatus(Item::s_szZeltBroadcastAvailable, AttributeItem::Boolean, HasGateway());
    m_pStoreAttributes->SetSubItemValues(
        {
            AttributeItem::SubItemView_t(Item::s_szLinkId, SubItem::sValueMax, s_nMaxLinkId),
            AttributeItem::SubItemView_t(Item::s_szZeltBroadcastExpireTime, SubItem::sValueMin,
                                         s_nMinBroadcastExpireTime),
            AttributeItem::SubItemView_t(Item::s_szZeltBroadcastExpireTime, SubItem::sValueMax,
                                         s_nMaxBroadcastExpireTime),
        },
        false);
}

bool TransmitterStore::Rehydrate(const QVariant &data)
{
    return Store::Rehydrate(data.toMap().value(s_szStoreId, QVariantMap()));
}

QVariant TransmitterStore::Dehydrate() const
{
    return QVariantMap{{s_szStoreId, Store::Dehydrate()}};
}

void TransmitterStore::Clean()
{
    // A broadcast still running goes with the settings: the gateways are told to stop it.
    if (m_pStoreAttributes->GetValue(Item::s_szZeltBroadcastCountdown).isValid()) {
        const QVariant address = m_pStoreAttributes->GetValue(Item::s_szZeltActiveBroadcastAddress);
        if (address.isValid())
            SetDeviceConfigRequest(ZeltTransmitterFamily(), address.toString(), TxItem::sStopBroadcast, QVariant());
    }
    m_broadcastCountdownTimer.stop();
    Store::Clean();
}

// ---- actions ----------------------------------------------------------------------------------

void TransmitterStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using ActionMessage::HasTexts;
    using ActionMessage::Text;
    using ActionMessage::Value;
    if (type == AppActionTypes::SetDeviceConfigRequest) {
        if (!HasTexts(message, {Key::szFamily, Key::szDeviceId, Key::szItemKey}))
            return;
        SetDeviceConfigRequest(Text(message, Key::szFamily), Text(message, Key::szDeviceId),
                               Text(message, Key::szItemKey), Value(message, Key::szValue));
    } else if (type == AppActionTypes::SetStoreConfigRequest) {
        ActionMessage::StoreConfigRequest_t request;
        if (ActionMessage::ReadStoreConfigRequest(message, s_szStoreId, ActionMessage::StoreConfigKeys_e::ItemAndValue,
                                                  request))
            RequestSetConfig(request.szItem, request.value);
    } else if (type == AppActionTypes::SendDeviceCommandRequest) {
        if (!HasTexts(message, {Key::szFamily, Key::szDeviceId, Key::szCommandKey}))
            return;
        SendDeviceCommandRequest(Text(message, Key::szFamily), Text(message, Key::szDeviceId), {},
                                 Text(message, Key::szCommandKey), Value(message, Key::szPayload));
    } else if (type == AppActionTypes::StartTransmitterHeartbeatLogRequest) {
        if (!ActionMessage::Has(message, {Key::szDeviceId, szHeartbeatLogFileUrlKey}))
            return;
        const QString szUrl = Text(message, szHeartbeatLogFileUrlKey);
        const QUrl url(szUrl, QUrl::TolerantMode);
        if (!url.isLocalFile()) {
            qWarning() << QStringLiteral("Unable to log heartbeats to a non-local file") << ": " << szUrl;
            return;
        }
        OnZeltTransmitterStartHeartBeatLogRequest(Text(message, Key::szDeviceId), url.toLocalFile());
    } else if (type == AppActionTypes::StopTransmitterHeartbeatLogRequest) {
        if (!ActionMessage::Has(message, {Key::szDeviceId}))
            return;
        OnZeltTransmitterStopHeartBeatLogRequest(Text(message, Key::szDeviceId));
    } else if (type == AppActionTypes::ToggleTransmitterSelection) {
        if (!ActionMessage::Has(message, {Key::szDeviceId}))
            return;
        OnTransmitterSelectionToggled(Text(message, Key::szDeviceId), message.property(szNewValueKey).toBool());
    }
}

// ---- requests ---------------------------------------------------------------------------------

bool TransmitterStore::SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                              const QString &szItemKey, const QVariant &value)
{
    return SetDeviceConfigRequest(szFamily, szDeviceId, {}, szItemKey, value);
}

bool TransmitterStore::SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                              const AttributeItem::NestedItems_t &nestedItems, const QString &szItemKey,
                                              const QVariant &value)
{
    if (m_pRezizeTransmitterController && szFamily == m_pRezizeTransmitterController->GetFamily()) {
        m_pRezizeTransmitterController->RequestSetConfig(szDeviceId, {ItemView_t(nestedItems, szItemKey, value)});
        return true;
    }
    if (szFamily == m_pGatewayController->GetFamily()) {
        m_pGatewayController->RequestSetConfig(szDeviceId, nestedItems, szItemKey, value);
        return true;
    }
    if (szFamily == m_pZeltTransmitterController->GetFamily()) {
        ItemViewList_t list{ItemView_t(nestedItems, szItemKey, value), SessionLinkIdItem()};
        const uint16_t address = Zelt::TransmitterDevice::TransmitterIdFromDeviceId(szDeviceId);
        if (Zelt::TransmitterDevice::IsBroadcastGroupId(address)
            && !PrepareZeltBroadcast(szDeviceId, szItemKey, value, list))
            return false;
        m_pZeltTransmitterController->RequestSetConfig(szDeviceId, list);
        return true;
    }
    return false;
}

bool TransmitterStore::SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                                const AttributeItem::NestedItems_t &nestedItems,
                                                const QString &szCommandKey, const QVariant &payload)
{
    if (szFamily == m_pGatewayController->GetFamily()) {
        m_pGatewayController->RequestSendCommand(szDeviceId, nestedItems, szCommandKey, payload);
        return true;
    }
    if (szFamily == m_pZeltTransmitterController->GetFamily()) {
        // Commands have no broadcast rules: a group address goes on like any other id.
        m_pZeltTransmitterController->RequestSendCommand(
            szDeviceId, {ItemView_t(nestedItems, szCommandKey, payload), SessionLinkIdItem()});
        return true;
    }
    return false;
}

AttributeItem::ItemView_t TransmitterStore::SessionLinkIdItem() const
{
    return ItemView_t(TxItem::sSessionLinkId, m_pStoreAttributes->GetValue(Item::s_szLinkId));
}

void TransmitterStore::OnTransmitterSelectionToggled(const QString &szDeviceId, bool fNewValue)
{
    if (!Utils::SetModelValue(m_pConnectedTransmitters, szDeviceId, QVariantMap{{s_szRowSelected, fNewValue}}))
        qWarning() << QStringLiteral("Failed to update transmitter in model with device ID: ") << ": " << szDeviceId;
}

// ---- look-ups ---------------------------------------------------------------------------------

QStringList TransmitterStore::GetFamilies() const
{
    return m_transmitterControllers.keys();
}

QStringList TransmitterStore::FindTransmitterDevices(const QString &szFamily, const QString &szKey,
                                                     const QVariant &value) const
{
    const QSharedPointer<Orvo::TransmitterController> pController = m_transmitterControllers.value(szFamily);
    if (!pController) {
        qWarning() << QStringLiteral("Unsupported device family") << ": " << szFamily;
        return {};
    }
    QStringList found;
    const QStringList ids = pController->GetDeviceIds();
    for (const QString &sId : ids) {
        if (Utils::IsSameValue(pController->GetAttributes(sId)->GetValue(szKey), value))
            found.append(sId);
    }
    return found;
}

QVariant TransmitterStore::GetTransmitterDeviceItemValue(const QString &szFamily, const QString &szDeviceUuid,
                                                         const QString &szKey) const
{
    const QSharedPointer<Orvo::TransmitterController> pController = m_transmitterControllers.value(szFamily);
    if (!pController) {
        qWarning() << QStringLiteral("Unsupported device family") << ": " << szFamily;
        return {};
    }
    return pController->GetAttributes(szDeviceUuid)->GetValue(szKey);
}

// ---- gateways ---------------------------------------------------------------------------------

bool TransmitterStore::HasGateway() const
{
    return !m_pGatewayController->GetDeviceIds().isEmpty();
}

void TransmitterStore::UpdateGatewayAvailability()
{
    RequestSetConfig(Item::s_szZeltBroadcastAvailable, HasGateway());
    RequestSetConfig(Item::s_szZeltBroadcastCanStop, IsZeltBroadcastStopSupported());
}

void TransmitterStore::OnGatewayDeviceAdded(const QString &szFamily, const QString &sDeviceId)
{
    // A gateway that comes again under its id gets a row built from what it holds now.
    QVariantMap row;
    if (szFamily == m_pGatewayController->GetFamily())
        row = m_pGatewayController->GetAttributesMap(sDeviceId);
    row.insert(s_szModelUuid, sDeviceId);
    Utils::RemoveFromModel(m_pConnectedGateways, sDeviceId);
    m_pConnectedGateways->append(row);
    UpdateGatewayAvailability();
}

void TransmitterStore::OnGatewayDeviceRemoved(const QString &szFamily, const QString &sDeviceId)
{
    Q_UNUSED(szFamily)
    Utils::RemoveFromModel(m_pConnectedGateways, sDeviceId);
    UpdateGatewayAvailability();
    // Without a gateway nothing relays the broadcast any more.
    if (!HasGateway() && m_pStoreAttributes->GetValue(Item::s_szZeltBroadcastCountdown).isValid())
        emit zeltBroadcastDisabled();
}

void TransmitterStore::OnGatewayAttributeUpdated(const QString &szFamily, const QString &sDeviceId,
                                                 const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Q_UNUSED(szFamily)
    if (!Utils::SetModelValue(m_pConnectedGateways, sDeviceId, subItemMapViewList))
        qWarning() << QStringLiteral("Failed to update Gateway in model with device ID: ") << ": " << sDeviceId;
}

// ---- transmitters -----------------------------------------------------------------------------

void TransmitterStore::OnTransmitterDeviceAdded(const QString &szFamily, const QString &sDeviceId)
{
    const QSharedPointer<Orvo::TransmitterController> pController = m_transmitterControllers.value(szFamily);
    if (!pController) {
        qWarning() << QStringLiteral("Unsupported device family") << ": " << szFamily;
        return;
    }
    QVariantMap row = pController->GetAttributesMap(sDeviceId);
    row.insert(s_szRowSelected, false);
    row.insert(s_szModelUuid, sDeviceId);
    // A transmitter that comes again keeps the row it has: the model ignores a second row of an id.
    m_pConnectedTransmitters->append(row);
}

void TransmitterStore::OnTransmitterDeviceRemoved(const QString &szFamily, const QString &sDeviceId)
{
    // A Zelt transmitter stays in the list after its device goes; a slot transmitter leaves with its slot.
    if (szFamily == s_szRezizeTransmitterFamily)
        Utils::RemoveFromModel(m_pConnectedTransmitters, sDeviceId);
}

void TransmitterStore::OnTransmitterDeviceAttributeUpdated(const QString &szFamily, const QString &sDeviceId,
                                                           const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    const QSharedPointer<Orvo::TransmitterController> pController = m_transmitterControllers.value(szFamily);

    // A change inside a list becomes the whole list as the device holds it now: a row has one role
    // per list, not one per element.
    const bool fInLists = std::any_of(subItemMapViewList.cbegin(), subItemMapViewList.cend(),
                                      [](const ItemView_t &view) { return !view.path.isEmpty(); });
    bool fHeartbeat = false;
    ListCache lists(pController, sDeviceId);
    // Top-level views only (a heartbeat's): they go to the row as they came, without a copy of the list.
    ItemViewList_t rowUpdate;
    if (fInLists)
        rowUpdate.reserve(subItemMapViewList.size());
    for (const ItemView_t &view : subItemMapViewList) {
        if (!fInLists) {
            fHeartbeat = fHeartbeat || view.item == TxItem::sHeartbeatCounter;
            continue;
        }
        if (view.path.isEmpty()) {
            rowUpdate.append(view);
        } else {
            const QString &szList = view.path.first().first;
            QVariant list;
            if (!lists.Get(szList, list)) {
                qWarning() << QStringLiteral("Failed to find requested attribute: ") << szList;
                continue;
            }
            rowUpdate.append(ItemView_t(szList, list));
        }
        if (view.item == TxItem::sHeartbeatCounter)
            fHeartbeat = true;
    }

    if (!Utils::SetModelValue(m_pConnectedTransmitters, sDeviceId, fInLists ? rowUpdate : subItemMapViewList))
        qWarning() << QStringLiteral("Failed to update transmitter in model with device ID: ") << ": " << sDeviceId;
    if (fHeartbeat)
        OnZeltTransmitterHeartBeat(sDeviceId);
}

// ---- payloads ---------------------------------------------------------------------------------

void TransmitterStore::OnZeltDataPacketFromGatewayAvailable(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    // A relay names the one transmitter whose row the update of its heartbeat writes once the device
    // has read it: the row is asked for now and arrives in the processor's cache meanwhile.
    if (pPayload && pPayload->destinationIds.size() == 1)
        m_pConnectedTransmitters->PrefetchRow(m_pConnectedTransmitters->indexOf(
            m_pConnectedTransmitters->getModelUuidKey(), pPayload->destinationIds.constFirst()));
    // A transmitter on this thread reads the relay now and emits its heartbeat's update meanwhile.
    const bool fOuter = std::exchange(m_fHandingOverRelay, true);
    m_pZeltTransmitterController->RequestSendDevicePayload(pPayload);
    m_fHandingOverRelay = fOuter;
}

void TransmitterStore::OnZeltDataPacketFromTransmitterAvailable(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    m_pGatewayController->RequestSendDevicePayload(pPayload);
}

void TransmitterStore::OnRezizeDataPacketFromGatewayAvailable(const Orvo::DevicePayload::Ptr_t &pDataPacket)
{
    if (m_pRezizeTransmitterController)
        m_pRezizeTransmitterController->RequestSendDevicePayload(pDataPacket);
}

void TransmitterStore::OnReceiverDeviceRemoved(const QString &szFamily, const QString &sDeviceId)
{
    if (szFamily == s_szRezizeReceiverFamily && m_pRezizeTransmitterController)
        m_pRezizeTransmitterController->OnGatewayRemoved(sDeviceId);
}

// ---- Zelt broadcast ---------------------------------------------------------------------------

bool TransmitterStore::IsZeltBroadcastStopSupported() const
{
    const QStringList ids = m_pGatewayController->GetDeviceIds();
    if (ids.isEmpty())
        return false;
    for (const QString &sId : ids) {
        if (!m_pGatewayController->GetAttributes(sId)->GetValue(GatewayItem::sBroadcastStopSupport).toBool())
            return false;
    }
    return true;
}

bool TransmitterStore::PrepareZeltBroadcast(const QString &szDeviceId, const QString &szItemKey, const QVariant &value,
                                            AttributeItem::ItemViewList_t &list)
{
    if (szItemKey == TxItem::sStopBroadcast) {
        if (!IsZeltBroadcastStopSupported()) {
            qWarning() << QStringLiteral(
                "Can not stop ZELT broadcast. Ensure all gateway devices are running the latest firmware.");
            return false;
        }
        // The countdown ends before the stop goes out.
        emit zeltBroadcastDisabled();
        return true;
    }

    if (!HasGateway()) {
        qWarning() << QStringLiteral("Unable to send broadcast command. Please connect a gateway.");
        return false;
    }
    const QVariant expireTime = m_pStoreAttributes->GetValue(Item::s_szZeltBroadcastExpireTime);
    bool fNumber = false;
    const unsigned char nExpireTime = static_cast<unsigned char>(expireTime.toUInt(&fNumber) & 0xFFu);
    if (!fNumber) {
        qWarning() << QStringLiteral("Unable to set broadcast expire time") << ": " << expireTime;
        return true;
    }
    list.append(ItemView_t(s_szBroadcastExpireTime, uint(nExpireTime)));
    // The countdown runs before the frames go out.
    emit zeltBroadcastEnabled({
        ItemView_t(s_szBroadcastExpireTime, uint(nExpireTime)),
        ItemView_t(Item::s_szZeltActiveBroadcastAddress, szDeviceId),
        ItemView_t(Item::s_szZeltActiveBroadcastItem, szItemKey),
        ItemView_t(Item::s_szZeltActiveBroadcastValue, value),
    });
    return true;
}

void TransmitterStore::OnZeltBroadcastEnabled(const AttributeItem::ItemViewList_t &itemViewList)
{
    const QVariant expireTime =
        ItemView_t::GetValue(itemViewList, s_szBroadcastExpireTime, s_nDefaultBroadcastExpireTime);
    RequestSetConfig(Item::s_szZeltActiveBroadcastAddress,
                     ItemView_t::GetValue(itemViewList, Item::s_szZeltActiveBroadcastAddress, QVariant()));
    RequestSetConfig(Item::s_szZeltActiveBroadcastItem,
                     ItemView_t::GetValue(itemViewList, Item::s_szZeltActiveBroadcastItem, QVariant()));
    RequestSetConfig(Item::s_szZeltActiveBroadcastValue,
                     ItemView_t::GetValue(itemViewList, Item::s_szZeltActiveBroadcastValue, QVariant()));
    StartZeltBroadcastCountdown(static_cast<unsigned char>(expireTime.toUInt() & 0xFFu), s_nCountdownStepSeconds);
}

void TransmitterStore::OnZeltBroadcastDisabled()
{
    m_broadcastCountdownTimer.stop();
    RequestSetConfig(Item::s_szZeltBroadcastCountdown, QVariant());
    RequestSetConfig(Item::s_szZeltActiveBroadcastAddress, QVariant());
    RequestSetConfig(Item::s_szZeltActiveBroadcastItem, QVariant());
    RequestSetConfig(Item::s_szZeltActiveBroadcastValue, QVariant());
}

void TransmitterStore::StartZeltBroadcastCountdown(unsigned char nSeconds, unsigned char nStepSeconds)
{
    // A countdown already running starts again from the new value.
    RequestSetConfig(Item::s_szZeltBroadcastCountdown, uint(nSeconds));
    m_broadcastCountdownTimer.setSingleShot(true);
    m_broadcastCountdownTimer.setInterval(int(nStepSeconds) * 1000);
    m_broadcastCountdownTimer.start();
}

void TransmitterStore::UpdateZeltBroadcastCountdown()
{
    bool fNumber = false;
    const unsigned int nHeld = m_pStoreAttributes->GetValue(Item::s_szZeltBroadcastCountdown).toUInt(&fNumber);
    if (!fNumber)
        return;
    unsigned char nLeft = static_cast<unsigned char>(nHeld & 0xFFu);
    if (nLeft > 0)
        --nLeft;
    if (nLeft == 0) {
        emit zeltBroadcastDisabled();
        return;
    }
    RequestSetConfig(Item::s_szZeltBroadcastCountdown, uint(nLeft));
    m_broadcastCountdownTimer.start();
}

// ---- heartbeat log ----------------------------------------------------------------------------

void TransmitterStore::SetHeartbeatLogEnabled(const QString &sDeviceId, bool fEnabled)
{
    m_pZeltTransmitterController->GetAttributes(sDeviceId)->SetValue(TxItem::sHeartbeatLogEnabled, fEnabled);
}

void TransmitterStore::OnZeltTransmitterStartHeartBeatLogRequest(const QString &sDeviceId, const QString &sFileName)
{
    // A log that runs goes on; the new file is not touched.
    if (m_heartbeatLogs.IsLogging(sDeviceId))
        return;
    if (!m_heartbeatLogs.Start(sDeviceId, sFileName))
        return;
    SetHeartbeatLogEnabled(sDeviceId, true);
}

void TransmitterStore::OnZeltTransmitterStopHeartBeatLogRequest(const QString &sDeviceId)
{
    m_heartbeatLogs.Stop(sDeviceId);
    SetHeartbeatLogEnabled(sDeviceId, false);
}

void TransmitterStore::OnZeltTransmitterHeartBeat(const QString &sDeviceId)
{
    if (!m_heartbeatLogs.IsLogging(sDeviceId))
        return;
    const QSharedPointer<DeviceAttributes> pAttributes = m_pZeltTransmitterController->GetAttributes(sDeviceId);
    // A log that can no longer be written has ended: the transmitter shows it.
    if (m_heartbeatLogs.Write(sDeviceId, *pAttributes) == TransmitterHeartbeatLog::WriteResult_e::Failed)
        SetHeartbeatLogEnabled(sDeviceId, false);
}

} // namespace Orvo
