#include "devices/DeviceController.h"

#include "core/ThreadHandOff.h"
#include "core/Utils.h"
#include "devices/ConnectorAttributes.h"
#include "devices/GenericDevice.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRunnable>
#include <QThread>

namespace Orvo {

bool DeviceController::s_fMetaTypesInitialized = false;

namespace {

// The devices that InitializeDevice handed over during the creation task running on this pool
// thread; null outside a creation task.
thread_local QList<Device::Ptr_t> *t_pHandedOverDevices = nullptr;

// Carries the last references of a creation task to the controller's thread. A posted event belongs
// to the receiver's thread from the moment it is posted and is deleted there (after delivery, which
// QObject ignores, or with the receiver), so nothing of it is released on the pool thread. A queued
// functor would not do: the posting side keeps a reference to it until the post returns, and may
// drop the last one after the controller has run it.
class ReleaseEvent : public QEvent
{
public:
    ReleaseEvent(QList<Device::Ptr_t> devices, Connector::Ptr_t pConnector)
        : QEvent(EventType()), m_devices(std::move(devices)), m_pConnector(std::move(pConnector))
    {
        Utils::HandOffRelease(this);
    }
    ~ReleaseEvent() override { Utils::HandOffAcquire(this); }

    static QEvent::Type EventType()
    {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    const QList<Device::Ptr_t> m_devices;
    const Connector::Ptr_t m_pConnector;
};

// One creation task on the pool. Its own runnable rather than a function object, so that the
// connector it carries is surely handed on by RunCreation and not released on the pool thread when
// the pool deletes the task.
class CreationTask : public QRunnable
{
public:
    CreationTask(DeviceController *pController, void (DeviceController::*run)(Connector::Ptr_t),
                 Connector::Ptr_t pConnector)
        : m_pController(pController), m_run(run), m_pConnector(std::move(pConnector))
    {
        setAutoDelete(true);
        Utils::HandOffRelease(this);
    }
    void run() override
    {
        Utils::HandOffAcquire(this);
        (m_pController->*m_run)(std::move(m_pConnector));
        // The task's end, for the waiter on the pool (DeviceController::WaitForPoolTasks).
        Utils::HandOffRelease(m_pController);
    }

private:
    DeviceController *const m_pController;
    void (DeviceController::*const m_run)(Connector::Ptr_t);
    Connector::Ptr_t m_pConnector;
};

} // namespace

DeviceController::DeviceController()
    : QObject(nullptr),
      m_pDeviceMap(QSharedPointer<DeviceMap_t>::create()),
      // Its parent only for the thread: the timer follows the controller to another thread.
      m_validationTimer(this),
      m_pThreadPool(std::make_unique<QThreadPool>())
{
    RegisterMetaTypes();

    // Queued, and through the virtual operations, so that a family override is the one called and
    // the pool thread never touches the map.
    connect(this, &DeviceController::DeviceInitialized, this, &DeviceController::TakeOverInitializedDevice,
            Qt::QueuedConnection);
    connect(this, &DeviceController::DeviceInitializationFailed, this, &DeviceController::TakeOverFailedDevice,
            Qt::QueuedConnection);

    if (QCoreApplication *pApplication = QCoreApplication::instance())
        connect(pApplication, &QCoreApplication::aboutToQuit, this, &DeviceController::PrepareToQuit);

    // A timer rather than posted calls: those go before timers and input.
    m_validationTimer.setSingleShot(true);
    m_validationTimer.setInterval(0);
    connect(&m_validationTimer, &QTimer::timeout, this, &DeviceController::ValidateNextDevice);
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
    // Every task that ran has released the controller as its last step (CreationTask::run).
    Utils::HandOffAcquire(this);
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
    const auto it = m_loadsUnderWay.find(sConnectorId);
    if (it == m_loadsUnderWay.end())
        return false;
    if (!it->fNoted && it->since.hasExpired(s_nSlowLoadMs)) {
        it->fNoted = true;
        Utils::LogDebug({QStringLiteral("Device load still under way after"),
                         QStringLiteral("%1 ms").arg(it->since.elapsed()), GetFamily(), sConnectorId,
                         QStringLiteral("pool threads busy: %1 of %2")
                             .arg(m_pThreadPool->activeThreadCount())
                             .arg(m_pThreadPool->maxThreadCount())});
    }
    return true;
}

void DeviceController::ForgetLoad(const QString &sConnectorId)
{
    const auto it = m_loadsUnderWay.find(sConnectorId);
    if (it != m_loadsUnderWay.end() && --it->nOrders <= 0)
        m_loadsUnderWay.erase(it);
}

void DeviceController::AddNewDevice(const Connector::Ptr_t &pConnector, int nPriority)
{
    const QString sConnectorId = pConnector->GetId();
    if (Utils::GetAboutToQuitFlag()) {
        Utils::LogDebug({QStringLiteral("Aborting the creation of new device"), sConnectorId});
        return;
    }
    LoadUnderWay_t &load = m_loadsUnderWay[sConnectorId];
    if (load.nOrders++ == 0) {
        load.since.start();
        load.fNoted = false;
    }
    Utils::LogDebug({QStringLiteral("Device load ordered"), GetFamily(), sConnectorId});
    // The task reaches the controller only while it exists: Controller<Family> waits for the pool.
    m_pThreadPool->start(new CreationTask(this, &DeviceController::RunCreation, pConnector), nPriority);
}

void DeviceController::RunCreation(Connector::Ptr_t pConnector)
{
    QList<Device::Ptr_t> handedOver;
    t_pHandedOverDevices = &handedOver;
    QElapsedTimer took;
    took.start();
    const QString sConnectorId = pConnector ? pConnector->GetId() : QString();
    Utils::LogDebug({QStringLiteral("Device load started"), GetFamily(), sConnectorId});
    CreateDevice(pConnector);
    Utils::LogDebug(
        {QStringLiteral("Device load ended"), GetFamily(), sConnectorId, QStringLiteral("%1 ms").arg(took.elapsed())});
    t_pHandedOverDevices = nullptr;

    // The family's own references are gone now. Whatever this task still holds of objects that live
    // on the controller's thread is released there, so that none of them is deleted here.
    QCoreApplication::postEvent(this, new ReleaseEvent(std::move(handedOver), std::move(pConnector)));
}

void DeviceController::InitializeDevice(const Device::Ptr_t &pDevice)
{
    if (!pDevice)
        return;
    if (Utils::GetAboutToQuitFlag()) {
        Utils::LogDebug({QStringLiteral("Aborting the initialization of new device"), pDevice->GetId()});
        return;
    }
    const bool fInitialized = pDevice->Init();
    // The tree holds what the device reported while it loaded, most of it as every other device of
    // its kind reports it, and little of it is written again: those attributes share their maps with
    // the other devices' from here on.
    if (fInitialized) {
        if (const auto pAttributes = pDevice->GetAttributes())
            pAttributes->ShareIdenticalMaps();
    }
    if (!fInitialized) {
        Utils::LogWarning({QStringLiteral("Failed to initialize device"), pDevice->GetFamily()});
        pDevice->Close();
    }
    // A failed device is handed over as well: it then lives on the controller's thread, and the
    // creation task keeps a reference until its end, to release it there (RunCreation), so the device
    // is deleted on its own thread whoever lets it go last.
    HandOverToControllerThread(pDevice);
    if (t_pHandedOverDevices)
        t_pHandedOverDevices->append(pDevice);
    const std::lock_guard locker(m_poolSignalLock);
    Utils::HandOffRelease(pDevice.data());
    if (fInitialized)
        emit DeviceInitialized(pDevice);
    else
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

void DeviceController::TakeOverInitializedDevice(const Device::Ptr_t &pDevice)
{
    // Made and loaded on a pool thread: all of that is taken over first (released in InitializeDevice).
    Utils::HandOffAcquire(pDevice.data());
    OnDeviceInitialized(pDevice);
}

void DeviceController::TakeOverFailedDevice(const Device::Ptr_t &pDevice)
{
    Utils::HandOffAcquire(pDevice.data());
    OnDeviceInitializationFailure(pDevice);
}

void DeviceController::OnDeviceInitialized(const Device::Ptr_t &pDevice)
{
    if (!pDevice) {
        Utils::LogDebug({QStringLiteral("Invalid device initialization signal")});
        return;
    }
    const QString sDeviceId = pDevice->GetId();
    if (Utils::GetAboutToQuitFlag()) {
        // Its initialisation ended after the quit began: nothing may join the map any more.
        Utils::LogDebug({QStringLiteral("Device initialised while quitting dropped"), sDeviceId});
        pDevice->Close();
        return;
    }

    const std::lock_guard locker(m_mapLock);

    // A device already stored under the id is replaced; it goes with its last shared pointer, and
    // nothing it still emits reaches the listeners.
    if (const Device::Ptr_t pReplaced = m_pDeviceMap->value(sDeviceId); pReplaced && pReplaced != pDevice)
        pReplaced->disconnect(this);
    m_pDeviceMap->insert(sDeviceId, pDevice);
    m_deviceIndex.Insert(sDeviceId, pDevice);
    const QSharedPointer<bool> pCurrent = MarkCurrent(sDeviceId, pDevice);

    const QString sFamily = pDevice->GetFamily();
    const QString sProtocol = pDevice->GetConnectorProtocol();
    if (sFamily != GenericDevice::Attributes::Item::Family::sGenericDevice) {
        // Queued (or at once, for a family that forwards so), and passed on only while this device
        // object is the one in the map under its id: what a device emitted just before its removal
        // or replacement is dropped here.
        const Qt::ConnectionType forwarding = ForwardsAtOnce() ? Qt::AutoConnection : Qt::QueuedConnection;
        connect(
            pDevice.data(), &Device::AttributesUpdated, this,
            [this, pCurrent](const QString &sFamilyOfDevice, const QString &sIdOfDevice,
                             const AttributeItem::ItemViewList_t &subItemMapViewList) {
                if (*pCurrent)
                    emit AttributesUpdated(sFamilyOfDevice, sIdOfDevice, subItemMapViewList);
            },
            forwarding);
        connect(
            pDevice.data(), &Device::DevicePayloadAvailable, this,
            [this, pCurrent](const DevicePayload::Ptr_t &pPayload) {
                if (*pCurrent)
                    emit DevicePayloadAvailable(pPayload);
            },
            forwarding);
        connect(
            pDevice.data(), &Device::Disconnected, this,
            [this, sDeviceId, pCurrent]() {
                if (*pCurrent)
                    RemoveKnownDevice(sDeviceId);
            },
            Qt::QueuedConnection);
        emit DeviceAdded(sFamily, sDeviceId);
        Utils::LogDebug({QStringLiteral("New device added"), sFamily, sProtocol, sDeviceId});
    }
    ForgetLoad(pDevice->GetConnectorId());
}

bool DeviceController::ForwardsAtOnce() const
{
    return false;
}

void DeviceController::OnDeviceInitializationFailure(const Device::Ptr_t &pDevice)
{
    if (!pDevice)
        return;
    // Forgotten, so that the next report of the connector starts a new attempt.
    ForgetLoad(pDevice->GetConnectorId());
}

void DeviceController::RemoveDevice(const QString &sDeviceId, bool fForce)
{
    const std::lock_guard locker(m_mapLock);

    const auto it = m_pDeviceMap->constFind(sDeviceId);
    if (it == m_pDeviceMap->constEnd())
        return;
    // Kept alive until the end of the operation, after it has left the map.
    const Device::Ptr_t pDevice = it.value();
    if (!pDevice) {
        m_pDeviceMap->remove(sDeviceId);
        RebuildDeviceIndex();
        return;
    }
    const QString sFamily = pDevice->GetFamily();
    if (sFamily == GenericDevice::Attributes::Item::Family::sGenericDevice && !fForce)
        return;

    const QString sProtocol = pDevice->GetConnectorProtocol();
    pDevice->disconnect();
    pDevice->Close();
    m_pDeviceMap->remove(sDeviceId);
    RebuildDeviceIndex();
    if (const auto it = m_currentDevices.constFind(sDeviceId); it != m_currentDevices.constEnd())
        *it->pCurrent = false;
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

void DeviceController::ValidateDevicesInTurns()
{
    m_devicesToValidate = GetDeviceIds();
    if (!m_devicesToValidate.isEmpty() && !m_validationTimer.isActive())
        m_validationTimer.start();
}

void DeviceController::ValidateNextDevice()
{
    if (m_devicesToValidate.isEmpty())
        return;
    const QString sId = m_devicesToValidate.takeFirst();
    const Device::Ptr_t pDevice = FindDevice(sId);
    if (pDevice && !pDevice->IsConnected())
        RemoveDevice(sId, false);
    if (!m_devicesToValidate.isEmpty())
        m_validationTimer.start();
}

void DeviceController::PrepareToQuit()
{
    Utils::SetAboutToQuitFlag();
    m_validationTimer.stop();
    m_devicesToValidate.clear();
    StopScanner();
    const QStringList ids = GetDeviceIds();
    for (const QString &sId : ids)
        RemoveDevice(sId, true);
}

Device::Ptr_t DeviceController::FindDevice(const QString &sDeviceId) const
{
    const Device::Ptr_t *pFound = m_deviceIndex.Find(sDeviceId);
    return pFound ? *pFound : Device::Ptr_t();
}

void DeviceController::RebuildDeviceIndex()
{
    // Removals are rare (a device lost or the quit), so the table is made anew rather than probed
    // around a gap.
    m_deviceIndex.Clear();
    m_deviceIndex.Reserve(size_t(m_pDeviceMap->size()));
    for (auto it = m_pDeviceMap->cbegin(); it != m_pDeviceMap->cend(); ++it)
        m_deviceIndex.Insert(it.key(), it.value());
}

QSharedPointer<bool> DeviceController::MarkCurrent(const QString &sDeviceId, const Device::Ptr_t &pDevice)
{
    CurrentDevice_t &entry = m_currentDevices[sDeviceId];
    // The same object taken in again keeps its mark, as its earlier connections are still its own.
    if (!entry.pCurrent || entry.pDevice.toStrongRef() != pDevice) {
        if (entry.pCurrent)
            *entry.pCurrent = false;
        entry.pDevice = pDevice;
        entry.pCurrent = QSharedPointer<bool>::create();
    }
    *entry.pCurrent = true;
    return entry.pCurrent;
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
    return DeviceMapLock_t::create(m_mapLock);
}

} // namespace Orvo
