#include "devices/DeviceController.h"

#include "core/Utils.h"
#include "devices/ConnectorAttributes.h"
#include "devices/GenericDevice.h"

#include <QCoreApplication>
#include <QThread>

namespace Orvo {

bool DeviceController::s_fMetaTypesInitialized = false;

DeviceController::DeviceController()
    : QObject(nullptr),
      m_pDeviceMap(QSharedPointer<DeviceMap_t>::create()),
      m_pKnownConnectors(QSharedPointer<QStringList>::create()),
      m_pThreadPool(std::make_unique<QThreadPool>())
{
    RegisterMetaTypes();

    // Queued, and through the virtual operations, so that a family override is the one called and
    // the pool thread never touches the map.
    connect(this, &DeviceController::DeviceInitialized, this, &DeviceController::OnDeviceInitialized,
            Qt::QueuedConnection);
    connect(this, &DeviceController::DeviceInitializationFailed, this, &DeviceController::OnDeviceInitializationFailure,
            Qt::QueuedConnection);

    if (QCoreApplication *pApplication = QCoreApplication::instance())
        connect(pApplication, &QCoreApplication::aboutToQuit, this, &DeviceController::PrepareToQuit);
}

DeviceController::~DeviceController()
{
    // A task still running would emit on, and call into, an object that is going away.
    WaitForPoolTasks();
}

void DeviceController::RegisterMetaTypes()
{
    // Controllers are created on the GUI thread; the flag keeps the registration to once a process.
    if (s_fMetaTypesInitialized)
        return;
    s_fMetaTypesInitialized = true;
    qRegisterMetaType<Device::Ptr_t>("Device::Ptr_t");
    qRegisterMetaType<DevicePayload::Ptr_t>("DevicePayload::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
    qRegisterMetaType<ConnectorAttributes::Ptr_t>("ConnectorAttributes::Ptr_t");
    qRegisterMetaType<AttributeItem::SubItemMap_t>("AttributeItem::SubItemMap_t");
    qRegisterMetaType<AttributeItem::NestedItems_t>("AttributeItem::NestedItems_t");
    qRegisterMetaType<AttributeItem::ItemViewList_t>("AttributeItem::ItemViewList_t");
}

void DeviceController::WaitForPoolTasks()
{
    m_pThreadPool->clear();
    m_pThreadPool->waitForDone();
}

void DeviceController::SetScannerPeriod(unsigned int period)
{
    Q_UNUSED(period)
}

void DeviceController::StartScanner() {}

void DeviceController::StopScanner() {}

void DeviceController::RequestSetConfig(const QString &sDeviceId, const AttributeItem::NestedItems_t &path,
                                        const QString &sKey, const QVariant &value)
{
    RequestSetConfig(sDeviceId, AttributeItem::ItemViewList_t{AttributeItem::ItemView_t(path, sKey, value)});
}

void DeviceController::RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &list)
{
    if (const Device::Ptr_t pDevice = FindDevice(sDeviceId))
        pDevice->RequestSetConfig(list);
}

void DeviceController::RequestSendCommand(const QString &sDeviceId, const AttributeItem::NestedItems_t &path,
                                          const QString &sKey, const QVariant &value)
{
    RequestSendCommand(sDeviceId, AttributeItem::ItemViewList_t{AttributeItem::ItemView_t(path, sKey, value)});
}

void DeviceController::RequestSendCommand(const QString &sDeviceId, const AttributeItem::ItemViewList_t &list)
{
    if (const Device::Ptr_t pDevice = FindDevice(sDeviceId))
        pDevice->RequestSendCommand(list);
}

void DeviceController::RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload)
        return;
    const QStringList targets = pPayload->destinationIds.isEmpty() ? GetDeviceIds() : pPayload->destinationIds;
    for (const QString &sTarget : targets) {
        // Looked up afresh for each target: a synchronous read may have removed a device.
        if (const Device::Ptr_t pDevice = FindDevice(sTarget))
            pDevice->RequestSendDevicePayload(pPayload);
    }
}

void DeviceController::OnConnectorFound(const Connector::Ptr_t &pConnector,
                                        const ExternalDevicePayload::Ptr_t &pPayload)
{
    Q_UNUSED(pPayload)
    if (!pConnector)
        return;
    if (!IsConnectorKnown(pConnector))
        AddNewDevice(pConnector);
}

bool DeviceController::IsConnectorKnown(const Connector::Ptr_t &pConnector) const
{
    const QString sConnectorId = pConnector->GetId();
    const QStringList ids = m_pDeviceMap->keys();
    for (const QString &sId : ids) {
        const Device::Ptr_t pDevice = m_pDeviceMap->value(sId);
        if (pDevice && pDevice->GetConnectorId() == sConnectorId)
            return true;
    }
    return m_pKnownConnectors->contains(sConnectorId, Qt::CaseSensitive);
}

void DeviceController::AddNewDevice(const Connector::Ptr_t &pConnector)
{
    const QString sConnectorId = pConnector->GetId();
    if (Utils::GetAboutToQuitFlag()) {
        Utils::LogDebug({QStringLiteral("Aborting the creation of new device"), sConnectorId});
        return;
    }
    m_pKnownConnectors->append(sConnectorId);
    // The task reaches the controller only while it exists: the destructors wait for the pool.
    m_pThreadPool->start([this, pConnector]() { CreateDevice(pConnector); });
}

void DeviceController::InitializeDevice(const Device::Ptr_t &pDevice)
{
    if (!pDevice)
        return;
    if (Utils::GetAboutToQuitFlag()) {
        Utils::LogDebug({QStringLiteral("Aborting the initialization of new device"), pDevice->GetId()});
        return;
    }
    if (pDevice->Init()) {
        HandOverToControllerThread(pDevice);
        QMutexLocker locker(&m_poolSignalLock);
        emit DeviceInitialized(pDevice);
        return;
    }
    Utils::LogWarning({QStringLiteral("Failed to initialize device"), pDevice->GetFamily()});
    pDevice->Close();
    // Handed over as well, so that the last reference, released on the controller's thread, deletes
    // the device on the thread it belongs to.
    HandOverToControllerThread(pDevice);
    QMutexLocker locker(&m_poolSignalLock);
    emit DeviceInitializationFailed(pDevice);
}

void DeviceController::HandOverToControllerThread(const Device::Ptr_t &pDevice)
{
    QThread *pControllerThread = thread();
    QThread *pCurrentThread = QThread::currentThread();
    if (pDevice->thread() == pCurrentThread && pControllerThread != pCurrentThread)
        pDevice->moveToThread(pControllerThread);
    // A connector built on this pool thread would be left without an event loop once the pool
    // thread expires; it goes along with its device.
    const Connector::Ptr_t pConnector = pDevice->GetConnector();
    if (pConnector && pConnector->thread() == pCurrentThread && pControllerThread != pCurrentThread)
        pConnector->MoveToThread(pControllerThread);
}

void DeviceController::OnDeviceInitialized(const Device::Ptr_t &pDevice)
{
    if (!pDevice) {
        Utils::LogDebug({QStringLiteral("Invalid device initialization signal")});
        return;
    }
    QMutexLocker locker(&m_mapLock);

    const QString sDeviceId = pDevice->GetId();
    // A device already stored under the id is replaced; it goes with its last shared pointer.
    m_pDeviceMap->insert(sDeviceId, pDevice);

    const QString sFamily = pDevice->GetFamily();
    const QString sProtocol = pDevice->GetConnectorProtocol();
    if (sFamily != GenericDevice::Attributes::Item::Family::sGenericDevice) {
        connect(pDevice.data(), &Device::AttributesUpdated, this, &DeviceController::AttributesUpdated,
                Qt::QueuedConnection);
        connect(pDevice.data(), &Device::DevicePayloadAvailable, this, &DeviceController::DevicePayloadAvailable,
                Qt::QueuedConnection);
        connect(pDevice.data(), &Device::Disconnected, this, &DeviceController::RemoveKnownDevice,
                Qt::QueuedConnection);
        emit DeviceAdded(sFamily, sDeviceId);
        Utils::LogDebug({QStringLiteral("New device added"), sFamily, sProtocol, sDeviceId});
    }
    m_pKnownConnectors->removeOne(pDevice->GetConnectorId());
}

void DeviceController::OnDeviceInitializationFailure(const Device::Ptr_t &pDevice)
{
    if (!pDevice)
        return;
    // Forgotten, so that the next report of the connector starts a new attempt.
    m_pKnownConnectors->removeOne(pDevice->GetConnectorId());
}

void DeviceController::RemoveDevice(const QString &sDeviceId, bool fForce)
{
    QMutexLocker locker(&m_mapLock);

    const auto it = m_pDeviceMap->constFind(sDeviceId);
    if (it == m_pDeviceMap->constEnd())
        return;
    // Kept alive until the end of the operation, after it has left the map.
    const Device::Ptr_t pDevice = it.value();
    if (!pDevice) {
        m_pDeviceMap->remove(sDeviceId);
        return;
    }
    const QString sFamily = pDevice->GetFamily();
    if (sFamily == GenericDevice::Attributes::Item::Family::sGenericDevice && !fForce)
        return;

    const QString sProtocol = pDevice->GetConnectorProtocol();
    pDevice->disconnect();
    pDevice->Close();
    m_pDeviceMap->remove(sDeviceId);
    emit DeviceRemoved(GetFamily(), sDeviceId);
    Utils::LogDebug({QStringLiteral("Known device removed"), sFamily, sProtocol, sDeviceId});
}

void DeviceController::RemoveKnownDevice(const QString &sDeviceId)
{
    RemoveDevice(sDeviceId, false);
}

void DeviceController::ValidateDevices()
{
    const QStringList ids = GetDeviceIds();
    for (const QString &sId : ids) {
        const Device::Ptr_t pDevice = FindDevice(sId);
        if (pDevice && !pDevice->IsConnected())
            RemoveDevice(sId, false);
    }
}

void DeviceController::PrepareToQuit()
{
    Utils::SetAboutToQuitFlag();
    StopScanner();
    const QStringList ids = GetDeviceIds();
    for (const QString &sId : ids)
        RemoveDevice(sId, true);
}

Device::Ptr_t DeviceController::FindDevice(const QString &sDeviceId) const
{
    return m_pDeviceMap->value(sDeviceId);
}

QSharedPointer<DeviceAttributes> DeviceController::GetAttributes(const QString &sDeviceId) const
{
    if (const Device::Ptr_t pDevice = FindDevice(sDeviceId))
        return pDevice->GetAttributes();
    Utils::LogDebug({QStringLiteral("Returning default attributes map for unknown device id"), sDeviceId});
    return GetDefaultAttributesMap();
}

QVariantMap DeviceController::GetAttributesMap(const QString &sDeviceId) const
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes(sDeviceId);
    return pAttributes ? pAttributes->GetMap() : QVariantMap();
}

QStringList DeviceController::GetDeviceIds() const
{
    return m_pDeviceMap->keys();
}

DeviceController::DeviceMapLock_t DeviceController::GetDeviceMapLock()
{
    return DeviceMapLock_t::create(&m_mapLock);
}

} // namespace Orvo
