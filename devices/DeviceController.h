#pragma once

#include "core/AttributeItem.h"
#include "core/TextIndex.h"
#include "devices/Connector.h"
#include "devices/Device.h"
#include "devices/DeviceAttributes.h"
#include "devices/DevicePayload.h"
#include "devices/ExternalDevicePayload.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>
#include <QWeakPointer>

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace Orvo {

// The hub of one device family. It turns connectors found by the family's scanners into initialised
// devices (created and initialised on its own thread pool, then handed back to the controller's
// thread), keeps them in a map keyed by device id, removes those that disconnect or fail the
// keep-alive pass, routes requests from the stores to a device and forwards every device's
// attribute updates and payloads under its own signals.
//
// The device map is the only owner of a device: devices are never QObject children of the
// controller, they only live on its thread. What a device emits reaches the controller's listeners
// only while that very device object is in the map under its id: updates, payloads and
// disconnections that a removed or replaced device queued are dropped.
//
// Forwarding: a device's updates and payloads reach the controller's listeners queued, from the
// controller's event loop. A family whose listeners queue what they hear themselves (the stores'
// paced queues), or take it as it comes without calling back into the device (the receiver store's
// rows), may forward them at once instead (ForwardsAtOnce): what a device emits on the controller's
// thread then reaches the listeners while the device emits it, without a pass of the event loop per
// update; what it emits on another thread still comes queued. Disconnections always come queued, so
// that no device is removed inside its own code.
//
// Devices and connectors are deleted on the thread they live on: every device that InitializeDevice
// handed over (initialised or failed), and the connector the creation was ordered for, are kept by
// the creation task until it ends and then released on the controller's thread, so that the pool
// thread never drops the last reference.
//
// Construction and destruction: a family controller is abstract until it is wrapped in
// Controller<Family> (below), the only form that can be instantiated. The wrapper's destructor waits
// for the pool tasks before the family's own members go, so that no CreateDevice or Init still runs
// on the family's members while they are destroyed; families need not (and cannot forget to) wait
// themselves. A family is declared as a plain subclass, and made as
//     auto pController = Controller<Zelt::GatewayController>::Create(arguments...);
// (a QSharedPointer<Zelt::GatewayController>), or as a local Controller<Family> object.
class DeviceController : public QObject
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<DeviceController>;
    using DeviceMap_t = QMap<QString, Device::Ptr_t>;
    // Keeps the device-map lock held until its last copy is released.
    using DeviceMapLock_t = QSharedPointer<std::unique_lock<std::recursive_mutex>>;

    DeviceController();
    ~DeviceController() override;

    DeviceController(const DeviceController &) = delete;
    DeviceController &operator=(const DeviceController &) = delete;

    // The family identifier of the controller and of its devices.
    virtual QString GetFamily() const = 0;
    // Families forward these to their scanners; empty here.
    virtual void SetScannerPeriod(unsigned int period);
    virtual void StartScanner();
    virtual void StopScanner();

    // The path forms build a one-element list and call the list forms, so a family that overrides
    // only the list form also receives the path form.
    virtual void RequestSetConfig(const QString &sDeviceId, const AttributeItem::NestedItems_t &path,
                                  const QString &sKey, const QVariant &value);
    virtual void RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &list);
    virtual void RequestSendCommand(const QString &sDeviceId, const AttributeItem::NestedItems_t &path,
                                    const QString &sKey, const QVariant &value);
    virtual void RequestSendCommand(const QString &sDeviceId, const AttributeItem::ItemViewList_t &list);
    // Hands the payload to every device it names, or to every device when it names none.
    virtual void RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload);

public Q_SLOTS:
    virtual void OnDeviceInitialized(const Orvo::Device::Ptr_t &pDevice);
    virtual void OnConnectorFound(const Orvo::Connector::Ptr_t &pConnector,
                                  const Orvo::ExternalDevicePayload::Ptr_t &pPayload);
    virtual void OnDeviceInitializationFailure(const Orvo::Device::Ptr_t &pDevice);

public:
    // The family's default attribute tree (its schema for an empty id).
    virtual QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const = 0;

protected:
    // Runs on a pool thread: builds the family's device for the connector and passes it to
    // InitializeDevice.
    virtual void CreateDevice(const Connector::Ptr_t &pConnector) = 0;

public Q_SLOTS:
    // For the application's about-to-quit signal: sets the process-wide flag, stops the scanners and
    // removes every device, generic ones included, in ascending id order.
    void PrepareToQuit();
    // Keep-alive pass: every device that fails IsConnected is removed.
    void ValidateDevices();
    // The same pass in turns, for the scanners' ValidateConnectors: one device per pass of the event
    // loop, each on a zero-interval timer, so that timers and input are served between two devices (a
    // family whose keep-alive sends datagrams to every device otherwise holds the thread for all of
    // them at once). The devices are those of the moment it starts; one that has left the map by its
    // turn is skipped. A pass that starts while one runs replaces what is left of it.
    void ValidateDevicesInTurns();
    // Removes the device unless it is a generic device.
    void RemoveKnownDevice(const QString &sDeviceId);

public:
    // The device's own tree, or the family default for an id the map does not hold.
    QSharedPointer<DeviceAttributes> GetAttributes(const QString &sDeviceId) const;
    QVariantMap GetAttributesMap(const QString &sDeviceId) const;
    QStringList GetDeviceIds() const;
    DeviceMapLock_t GetDeviceMapLock();

    // Called by a family's CreateDevice on the pool thread.
    void InitializeDevice(const Device::Ptr_t &pDevice);

    // Whether the framework's cross-thread types have been registered in this process.
    static bool s_fMetaTypesInitialized;

Q_SIGNALS:
    void DeviceAdded(const QString &sFamily, const QString &sDeviceId);
    void DeviceRemoved(const QString &sFamily, const QString &sDeviceId);
    void AttributesUpdated(const QString &sFamily, const QString &sDeviceId,
                           const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void DevicePayloadAvailable(const Orvo::DevicePayload::Ptr_t &pPayload);
    void DeviceInitialized(const Orvo::Device::Ptr_t &pDevice);
    void DeviceInitializationFailed(const Orvo::Device::Ptr_t &pDevice);

protected:
    // Whether a device of the map uses the connector, or its creation is under way (notes once a
    // load that has taken longer than s_nSlowLoadMs).
    bool IsConnectorKnown(const Connector::Ptr_t &pConnector) const;
    // Orders the device's creation on the pool. Among creations still waiting for a pool thread, one
    // of a higher priority starts first (equal ones in order).
    void AddNewDevice(const Connector::Ptr_t &pConnector, int nPriority = 0);
    void RemoveDevice(const QString &sDeviceId, bool fForce);
    // The device under that id, or null. Reads the map without the lock (controller's thread).
    Device::Ptr_t FindDevice(const QString &sDeviceId) const;
    // Whether the devices' updates and payloads emitted on the controller's thread are forwarded at
    // once rather than queued (see the class comment); false here. Asked as each device joins the map.
    virtual bool ForwardsAtOnce() const;
    // Drops the pool tasks that have not started and waits for the running ones. Controller<Family>
    // calls it first in its destructor (see the class comment); calling it again is harmless.
    void WaitForPoolTasks();

    static void RegisterMetaTypes();

    static constexpr qint64 s_nSlowLoadMs = 10000;

    // Hands the device (and its connector, when it was made on this pool thread) over to the
    // controller's thread. Runs on the pool thread that owns the device. A family whose devices are
    // reached from another thread while they load overrides it to hold that thread off meanwhile.
    virtual void HandOverToControllerThread(const Device::Ptr_t &pDevice);

private:
    // Implemented by Controller<Family> alone, so that only the wrapped form of a family can exist.
    virtual void WaitsForPoolTasksOnDestruction() const = 0;

    // The pool task of one creation: runs CreateDevice, then releases on the controller's thread what
    // it kept of the devices it handed over and the connector.
    void RunCreation(Connector::Ptr_t pConnector);
    // Records pDevice as the one the map now holds under sDeviceId and returns its mark: true for
    // as long as the map holds that very object under the id. The mark of a device it replaces turns
    // false. The connections of a device read its mark instead of looking the device up.
    QSharedPointer<bool> MarkCurrent(const QString &sDeviceId, const Device::Ptr_t &pDevice);
    // One order of the connector's creation has ended (in the map or in a failure).
    void ForgetLoad(const QString &sConnectorId);
    // Makes m_deviceIndex anew from the map, after a device left it.
    void RebuildDeviceIndex();
    // One turn of ValidateDevicesInTurns.
    void ValidateNextDevice();

    // The queued ends of a creation task on the controller's thread: take over what the pool thread
    // did to the device, then the virtual OnDeviceInitialized / OnDeviceInitializationFailure.
    void TakeOverInitializedDevice(const Device::Ptr_t &pDevice);
    void TakeOverFailedDevice(const Device::Ptr_t &pDevice);

    mutable std::recursive_mutex m_mapLock;
    // Serialises the pool threads' DeviceInitialized / DeviceInitializationFailed emissions, so that
    // they reach the controller's thread one at a time and in the order they were made, also where
    // Qt's own locking inside signal emission is not visible to a thread sanitizer (a Qt not built
    // with it).
    std::mutex m_poolSignalLock;
    const QSharedPointer<DeviceMap_t> m_pDeviceMap;
    // The devices of m_pDeviceMap by id as well, for FindDevice: a hash look-up instead of a text
    // comparison per level of the ordered map. Changed with the map, under the same lock.
    TextIndex<Device::Ptr_t> m_deviceIndex;
    // The connectors whose creation has been ordered and has not yet ended in the map or in a
    // failure, with the number of orders and since when; controller's thread only. A load still under
    // way after s_nSlowLoadMs is noted in the debug log once, at the next report of its connector.
    struct LoadUnderWay_t
    {
        int nOrders = 0;
        QElapsedTimer since;
        bool fNoted = false;
    };
    mutable QHash<QString, LoadUnderWay_t> m_loadsUnderWay;
    // For every id the map has held, the device last put there and its mark (MarkCurrent); used on
    // the controller's thread only.
    struct CurrentDevice_t
    {
        QWeakPointer<Device> pDevice;
        QSharedPointer<bool> pCurrent;
    };
    QHash<QString, CurrentDevice_t> m_currentDevices;
    // The devices that ValidateDevicesInTurns has yet to check, and the timer of the next turn.
    QStringList m_devicesToValidate;
    QTimer m_validationTimer;
    const std::unique_ptr<QThreadPool> m_pThreadPool;
};

// The instantiable form of a family controller (see DeviceController): final, so that nothing
// derives past it, and its destructor waits for the family's pool tasks before the family's members
// are destroyed. The family's constructors are reached with the arguments given.
template <class Family> class Controller final : public Family
{
    static_assert(std::is_base_of_v<DeviceController, Family>, "Controller<Family> wraps device controllers");

public:
    template <typename... Arguments>
    explicit Controller(Arguments &&...arguments) : Family(std::forward<Arguments>(arguments)...)
    {}
    ~Controller() override { this->WaitForPoolTasks(); }

    // A new controller of the family, held by the shared pointer that the stores keep.
    template <typename... Arguments> static QSharedPointer<Family> Create(Arguments &&...arguments)
    {
        return QSharedPointer<Controller<Family>>::create(std::forward<Arguments>(arguments)...);
    }

private:
    void WaitsForPoolTasksOnDestruction() const final {}
};

} // namespace Orvo
