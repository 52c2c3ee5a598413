#pragma once

#include "core/AttributeItem.h"
#include "devices/Connector.h"
#include "devices/Device.h"
#include "devices/DeviceAttributes.h"
#include "devices/DevicePayload.h"
#include "devices/ExternalDevicePayload.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <memory>

namespace Orvo {

// The hub of one device family. It turns connectors found by the family's scanners into initialised
// devices (created and initialised on its own thread pool, then handed back to the controller's
// thread), keeps them in a map keyed by device id, removes those that disconnect or fail the
// keep-alive pass, routes requests from the stores to a device and forwards every device's
// attribute updates and payloads under its own signals.
//
// The device map is the only owner of a device: devices are never QObject children of the
// controller, they only live on its thread.
//
// Destruction: the controller's destructor waits for the thread pool, but a family's own members are
// already gone by then. A family whose CreateDevice (or whose devices' Init) uses members of the
// family class must call WaitForPoolTasks() first thing in its own destructor.
class DeviceController : public QObject
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<DeviceController>;
    using DeviceMap_t = QMap<QString, Device::Ptr_t>;
    // Keeps the device-map lock held until its last copy is released.
    using DeviceMapLock_t = QSharedPointer<QMutexLocker<QRecursiveMutex>>;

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
    // Keep-alive pass; families connect their scanners' ValidateConnectors here.
    void ValidateDevices();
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
    bool IsConnectorKnown(const Connector::Ptr_t &pConnector) const;
    void AddNewDevice(const Connector::Ptr_t &pConnector);
    void RemoveDevice(const QString &sDeviceId, bool fForce);
    // The device under that id, or null. Reads the map without the lock (controller's thread).
    Device::Ptr_t FindDevice(const QString &sDeviceId) const;
    // Drops the pool tasks that have not started and waits for the running ones. Families call it
    // first in their destructors (see the class comment); calling it again is harmless.
    void WaitForPoolTasks();

    static void RegisterMetaTypes();

private:
    // Hands the device (and its connector, when it was made on this pool thread) over to the
    // controller's thread. Runs on the pool thread that owns the device.
    void HandOverToControllerThread(const Device::Ptr_t &pDevice);

    mutable QRecursiveMutex m_mapLock;
    // Serialises the pool threads' DeviceInitialized / DeviceInitializationFailed emissions. Qt's own
    // locking inside signal emission is not visible to the thread sanitizer; with this lock the
    // sanitizer runs of the controller stay free of reports that are none of ours.
    QMutex m_poolSignalLock;
    const QSharedPointer<DeviceMap_t> m_pDeviceMap;
    const QSharedPointer<QStringList> m_pKnownConnectors;
    const std::unique_ptr<QThreadPool> m_pThreadPool;
};

} // namespace Orvo
