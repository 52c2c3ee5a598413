#pragma once

#include "core/AttributeItem.h"
#include "devices/DevicePayload.h"
#include "devices/simulation/SimulatedDevice.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <mutex>

namespace Orvo {

// The base of all simulated controllers: a set of simulated devices described by settings maps,
// added and removed on request, each request answered by OperationCompleted with a response code and
// one message. No scanner, no thread pool: devices are created and initialised on the controller's
// thread. Two controllers can be paired so that the payloads of one's devices reach the other's.
//
// Ownership and threads: the device map owns the devices. A family may move a device to a thread of
// its own after its initialisation; a device that leaves the map (RemoveDevice, PrepareToQuit) is
// closed and let go on the thread it lives on, so that its sockets and timers are never touched and
// the device is never destroyed from another thread (ReleaseDevice).
class SimulatedDeviceController : public QObject
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<SimulatedDeviceController>;
    using DeviceMap_t = QMap<QString, SimulatedDevice::Ptr_t>;
    using DeviceMapLock_t = QSharedPointer<std::unique_lock<std::recursive_mutex>>;

    enum ResponseCode_e
    {
        ResponseOk = 0,
        ResponseInvalidRequest = 3,
        ResponseFailed = 4,
    };
    Q_ENUM(ResponseCode_e)

    using Response_t = QPair<ResponseCode_e, QStringList>;

    // Fixed texts of the responses; the ones with device details are composed per request.
    inline static const QString sFailedToAddDevice = QStringLiteral("Failed to add device");
    inline static const QString sDeviceIdInUse = QStringLiteral("Device id already in use");
    inline static const QString sDeviceAdded = QStringLiteral("Device added successfully");
    inline static const QString sDeviceIdDoesNotExist = QStringLiteral("Device id does not exist");
    inline static const QString sInvalidNestedValue = QStringLiteral("Invalid nested value");
    inline static const QString sConfigValueSet = QStringLiteral("Config item value set successfully");
    inline static const QString sDeviceRemoved = QStringLiteral("Device removed successfully");
    // Separates the alternating list names and element ids of a nested path string.
    inline static const QString sNestedPathSeparator = QStringLiteral(";");

    SimulatedDeviceController();
    ~SimulatedDeviceController() override;

    SimulatedDeviceController(const SimulatedDeviceController &) = delete;
    SimulatedDeviceController &operator=(const SimulatedDeviceController &) = delete;

    // Closes every device and empties the map; no response. The owner calls it.
    virtual void PrepareToQuit();
    virtual QString GetFamily() const = 0;
    // Builds a device from a settings map; null when it cannot.
    virtual SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &settings) = 0;
    // Runs Init on the caller's thread; the device is neither moved nor re-parented.
    virtual bool InitializeDevice(const SimulatedDevice::Ptr_t &pDevice);
    virtual void RemoveDevice(const QString &sDeviceId);

    bool HasDevice(const QString &sDeviceId) const;
    QStringList GetDeviceIds() const;
    // The device under that id, or null (the controller's thread; a host or a test looks at it).
    SimulatedDevice::Ptr_t GetDevice(const QString &sDeviceId) const;
    DeviceMapLock_t GetDeviceMapLock();

    // Always queued to the controller's thread.
    void RequestAddDevice(const QVariantMap &settings);
    void RequestRemoveDevice(const QString &sDeviceId);
    void RequestSetConfig(const QString &sDeviceId, const QString &sNestedPath, const QString &sKey,
                          const QString &sValue);
    // Runs at once on the controller's thread, queued from any other.
    void RequestSendCommand(const QString &sDeviceId, const QString &sNestedPath, const QString &sKey,
                            const QString &sValue);
    // Hands the payload to the devices it names, or to every device when it names none.
    void RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload);
    // Makes every payload of pOther's devices reach this controller's devices.
    void ConnectDevicePayloadAvailable(const QSharedPointer<SimulatedDeviceController> &pOther);

    static bool s_fMetaTypesInitialized;

Q_SIGNALS:
    void DevicePayloadAvailable(const Orvo::DevicePayload::Ptr_t &pPayload);
    void OperationCompleted(const Orvo::SimulatedDeviceController::Response_t &response);

protected:
    void AddDevice(const QVariantMap &settings);
    void SetConfig(const QString &sDeviceId, const QString &sNestedPath, const QString &sKey, const QString &sValue);
    void SendCommand(const QString &sDeviceId, const QString &sNestedPath, const QString &sKey, const QString &sValue);

    // The path named by a nested path string; false for an odd number of parts.
    static bool ParseNestedPath(const QString &sNestedPath, AttributeItem::NestedItems_t &path);

    // Called with every device that has just left the map, on the controller's thread: disconnects and
    // closes it on its own thread (CloseOnItsThread). A family that runs its devices on threads of its
    // own ends such a thread here, after the device has gone.
    virtual void ReleaseDevice(const QString &sDeviceId, SimulatedDevice::Ptr_t pDevice);
    // Disconnects every signal of the device, closes it and drops this reference, then runs after: at
    // once when the device lives on the calling thread, otherwise in a call posted to the device's
    // thread, which holds the reference until then, so that the device is released (and, when that
    // was its last reference, destroyed) on its own thread.
    static void CloseOnItsThread(SimulatedDevice::Ptr_t pDevice, std::function<void()> after = {});

private:
    enum class Request_e
    {
        Config,
        Command
    };
    void ApplyRequest(Request_e request, const QString &sDeviceId, const QString &sNestedPath, const QString &sKey,
                      const QString &sValue);
    void Respond(ResponseCode_e code, const QString &sMessage);
    static void RegisterMetaTypes();

    mutable std::recursive_mutex m_mapLock;
    DeviceMap_t m_deviceMap;
};

} // namespace Orvo

Q_DECLARE_METATYPE(Orvo::SimulatedDeviceController::Response_t)
