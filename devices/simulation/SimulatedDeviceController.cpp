/*
 * Keeps a map of simulated devices and carries out requests on it, answering through
 * OperationCompleted. Add, remove, config and command requests run on the controller's thread,
 * where adding and removing hold m_mapLock and ApplyRequest hands one value to one device.
 * Payloads take another path: a device's signal is re-emitted by its controller, and a paired
 * controller passes it to its own devices. A device leaving the map goes through ReleaseDevice to
 * CloseOnItsThread. The destructor closes nothing, so PrepareToQuit has to come first.
 */
#include "devices/simulation/SimulatedDeviceController.h"

#include "core/Attributes.h"
#include "core/ThreadHandOff.h"
#include "core/Utils.h"

#include <QThread>

namespace Orvo {

bool SimulatedDeviceController::s_fMetaTypesInitialized = false;

SimulatedDeviceController::SimulatedDeviceController() : QObject(nullptr)
{
    RegisterMetaTypes();
}

SimulatedDeviceController::~SimulatedDeviceController() = default;

// The flag is static, so the first controller constructed registers the types for all families and
// later ones return early.
void SimulatedDeviceController::RegisterMetaTypes()
{
    // Simulated controllers are created by their host on its main thread.
    if (s_fMetaTypesInitialized)
        return;
    s_fMetaTypesInitialized = true;
    qRegisterMetaType<AttributeItem::SubItemMap_t>("AttributeItem::SubItemMap_t");
    qRegisterMetaType<SimulatedDevice::Ptr_t>("SimulatedDevice::Ptr_t");
    qRegisterMetaType<DevicePayload::Ptr_t>("DevicePayload::Ptr_t");
    qRegisterMetaType<Response_t>("Response_t");
}

// The message becomes a one-element list: texts made of several words are joined before they get
// here, so a listener finds the whole answer at index 0.
void SimulatedDeviceController::Respond(ResponseCode_e code, const QString &sMessage)
{
    emit OperationCompleted(Response_t(code, QStringList{sMessage}));
}

bool SimulatedDeviceController::HasDevice(const QString &sDeviceId) const
{
    return m_deviceMap.contains(sDeviceId);
}

// The ids are a separate list in ascending order, so callers can loop over it while devices are
// taken from the map.
QStringList SimulatedDeviceController::GetDeviceIds() const
{
    return m_deviceMap.keys();
}

SimulatedDevice::Ptr_t SimulatedDeviceController::GetDevice(const QString &sDeviceId) const
{
    return m_deviceMap.value(sDeviceId);
}

// Waits until the mutex is free and holds it until the last copy of the returned pointer is gone.
// That last copy must be dropped on the thread that called this, because a recursive mutex may
// only be unlocked by its owner.
SimulatedDeviceController::DeviceMapLock_t SimulatedDeviceController::GetDeviceMapLock()
{
    return DeviceMapLock_t::create(m_mapLock);
}

void SimulatedDeviceController::RequestAddDevice(const QVariantMap &settings)
{
    // The settings are captured by copy, since the posted call may run after the caller's map is
    // gone.
    Utils::PostToThread(this, [this, settings]() { AddDevice(settings); });
}

void SimulatedDeviceController::RequestRemoveDevice(const QString &sDeviceId)
{
    Utils::PostToThread(this, [this, sDeviceId]() { RemoveDevice(sDeviceId); });
}

void SimulatedDeviceController::RequestSetConfig(const QString &sDeviceId, const QString &sNestedPath,
                                                 const QString &sKey, const QString &sValue)
{
    Utils::PostToThread(this, [=]() { SetConfig(sDeviceId, sNestedPath, sKey, sValue); });
}

void SimulatedDeviceController::RequestSendCommand(const QString &sDeviceId, const QString &sNestedPath,
                                                   const QString &sKey, const QString &sValue)
{
    // Without the queue, OperationCompleted is emitted before this call returns, so a directly
    // connected listener gets its answer inside the call.
    if (QThread::currentThread() == thread()) {
        SendCommand(sDeviceId, sNestedPath, sKey, sValue);
        return;
    }
    Utils::PostToThread(this, [=]() { SendCommand(sDeviceId, sNestedPath, sKey, sValue); });
}

// Runs on the calling thread and sends no response. Ids missing from the map are skipped: with
// destinations 7 and 9 and only 9 in the map, one device gets the payload. Each target receives
// the same shared object, not a copy.
void SimulatedDeviceController::RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload)
        return;
    const QStringList targets = pPayload->destinationIds.isEmpty() ? GetDeviceIds() : pPayload->destinationIds;
    for (const QString &sTarget : targets) {
        // Looked up afresh for each target: a synchronous read may have changed the map.
        if (const SimulatedDevice::Ptr_t pDevice = m_deviceMap.value(sTarget))
            pDevice->RequestSendDevicePayload(pPayload);
    }
}

// Links one direction only; traffic both ways needs a call on each controller. A second call with
// the same controller adds a second connection, and each payload would then arrive twice.
void SimulatedDeviceController::ConnectDevicePayloadAvailable(const QSharedPointer<SimulatedDeviceController> &pOther)
{
    if (!pOther)
        return;
    connect(pOther.data(), &SimulatedDeviceController::DevicePayloadAvailable, this,
            &SimulatedDeviceController::RequestSendDevicePayload);
}

// The insert comes last, so the map only ever receives devices whose initialization succeeded.
// Each way out sends exactly one response. The lock is held even while responding; as it is
// recursive, a listener called directly may use the controller again.
void SimulatedDeviceController::AddDevice(const QVariantMap &settings)
{
    const std::lock_guard locker(m_mapLock);

    const SimulatedDevice::Ptr_t pDevice = CreateDevice(settings);
    if (!pDevice) {
        Respond(ResponseFailed, sFailedToAddDevice);
        return;
    }
    const QString sDeviceId = pDevice->GetId();
    const QString sFamily = pDevice->GetFamily();
    // The id is known only once the device is built. A duplicate is dropped here before Init, and
    // the device already in the map stays as it is.
    if (m_deviceMap.contains(sDeviceId)) {
        Respond(ResponseFailed, QStringList{sDeviceIdInUse, sFamily, sDeviceId}.join(Attributes::sWordSeparator));
        return;
    }
    // Connected before the device may start a thread of its own, which then emits from the start.
    connect(pDevice.data(), &Device::DevicePayloadAvailable, this, &SimulatedDeviceController::DevicePayloadAvailable);
    if (!InitializeDevice(pDevice)) {
        // Null for signal and slot matches any, so this cuts every link from the failed device to
        // this controller, should someone else still hold the device.
        disconnect(pDevice.data(), nullptr, this, nullptr);
        Respond(ResponseFailed, sFailedToAddDevice);
        return;
    }
    m_deviceMap.insert(sDeviceId, pDevice);
    Respond(ResponseOk, QStringList{sDeviceAdded, sFamily, sDeviceId}.join(Attributes::sWordSeparator));
}

// False tells the caller not to keep the device. Close is called only after a failed Init; a null
// device or a quitting application returns before anything was started.
bool SimulatedDeviceController::InitializeDevice(const SimulatedDevice::Ptr_t &pDevice)
{
    if (!pDevice)
        return false;
    if (Utils::GetAboutToQuitFlag()) {
        Utils::LogDebug({QStringLiteral("Aborting the initialization of new device"), pDevice->GetId()});
        return false;
    }
    if (pDevice->Init())
        return true;
    pDevice->Close();
    Utils::LogWarning(
        {QStringLiteral("Failed to initialize simulated device"), pDevice->GetFamily(), pDevice->GetId()});
    return false;
}

void SimulatedDeviceController::RemoveDevice(const QString &sDeviceId)
{
    const std::lock_guard locker(m_mapLock);

    if (!m_deviceMap.contains(sDeviceId)) {
        Respond(ResponseInvalidRequest, sDeviceIdDoesNotExist);
        return;
    }
    // Taken out of the map first, so that no later lookup finds a device being closed. For a
    // device on another thread the Ok below may go out before the posted closing has run.
    ReleaseDevice(sDeviceId, m_deviceMap.take(sDeviceId));
    Respond(ResponseOk, sDeviceRemoved);
}

void SimulatedDeviceController::ReleaseDevice(const QString &sDeviceId, SimulatedDevice::Ptr_t pDevice)
{
    Q_UNUSED(sDeviceId)
    CloseOnItsThread(std::move(pDevice));
}

// The callback runs on the thread that closed the device, or on the caller's when the pointer is
// null, so it must not rely on being on the caller's thread.
void SimulatedDeviceController::CloseOnItsThread(SimulatedDevice::Ptr_t pDevice, std::function<void()> after)
{
    if (!pDevice) {
        if (after)
            after();
        return;
    }
    if (pDevice->thread() == QThread::currentThread()) {
        // Disconnected before Close, so that nothing the device emits while closing reaches a
        // listener.
        pDevice->disconnect();
        pDevice->Close();
        // This reference goes before the callback runs, because the callback may end the thread
        // the device lived on.
        pDevice.reset();
        if (after)
            after();
        return;
    }
    // Closing a device of another thread here would touch its sockets and timers from the wrong
    // thread, and dropping its last reference here would destroy it there.
    QObject *pContext = pDevice.data();
    // The context pointer is read beforehand because the capture empties pDevice. The lambda is
    // mutable so that it can reset the pointer it captured.
    Utils::PostToThread(pContext, [pDevice = std::move(pDevice), after = std::move(after)]() mutable {
        pDevice->disconnect();
        pDevice->Close();
        pDevice.reset();
        if (after)
            after();
    });
}

// Pairs the parts two by two: "a;1;b;2" gives (a, 1) and (b, 2), while "a;1;b" has three parts and
// fails with the path left empty. A null string means no nesting and succeeds; an empty but
// non-null one splits into a single part and fails.
bool SimulatedDeviceController::ParseNestedPath(const QString &sNestedPath, AttributeItem::NestedItems_t &path)
{
    path.clear();
    if (sNestedPath.isNull())
        return true;
    const QStringList parts = sNestedPath.split(sNestedPathSeparator, Qt::KeepEmptyParts);
    if (parts.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        path.append(qMakePair(parts.at(i), parts.at(i + 1)));
    return true;
}

void SimulatedDeviceController::ApplyRequest(Request_e request, const QString &sDeviceId, const QString &sNestedPath,
                                             const QString &sKey, const QString &sValue)
{
    // The device is looked up before the path is parsed, so an unknown id is reported even when
    // the path is malformed too.
    const SimulatedDevice::Ptr_t pDevice = m_deviceMap.value(sDeviceId);
    if (!pDevice) {
        Respond(ResponseInvalidRequest, sDeviceIdDoesNotExist);
        return;
    }
    AttributeItem::NestedItems_t path;
    if (!ParseNestedPath(sNestedPath, path)) {
        Respond(ResponseInvalidRequest, sInvalidNestedValue);
        return;
    }
    // A list of one item, whose value is still the text it came as; nothing is converted to the
    // item's type here.
    const AttributeItem::ItemViewList_t list{AttributeItem::ItemView_t(path, sKey, QVariant(sValue))};
    if (request == Request_e::Config)
        pDevice->RequestSetConfig(list);
    else
        pDevice->RequestSendCommand(list);
    // Commands answer with the same text as configuration requests.
    Respond(ResponseOk, sConfigValueSet);
}

void SimulatedDeviceController::SetConfig(const QString &sDeviceId, const QString &sNestedPath, const QString &sKey,
                                          const QString &sValue)
{
    ApplyRequest(Request_e::Config, sDeviceId, sNestedPath, sKey, sValue);
}

void SimulatedDeviceController::SendCommand(const QString &sDeviceId, const QString &sNestedPath, const QString &sKey,
                                            const QString &sValue)
{
    ApplyRequest(Request_e::Command, sDeviceId, sNestedPath, sKey, sValue);
}

void SimulatedDeviceController::PrepareToQuit()
{
    const QStringList ids = GetDeviceIds();
    for (const QString &sId : ids) {
        SimulatedDevice::Ptr_t pDevice;
        {
            // The map is emptied here, on the caller's thread, so that no call posted to a device's
            // thread ever has to reach back into a controller that may be gone by then.
            const std::lock_guard locker(m_mapLock);
            // The id list was taken without the lock, so a device may have been removed since;
            // take then gives null and the id is skipped. This lock ends before ReleaseDevice,
            // which may have to deal with another thread.
            pDevice = m_deviceMap.take(sId);
        }
        if (pDevice)
            ReleaseDevice(sId, std::move(pDevice));
    }
}

} // namespace Orvo
