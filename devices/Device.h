#pragma once

#include "core/AttributeItem.h"
#include "devices/Connector.h"
#include "devices/ConnectorAttributes.h"
#include "devices/DeviceAttributes.h"
#include "devices/DevicePayload.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <istream>

namespace Orvo {

// The abstract base of every piece of equipment the system talks to. A device owns its attribute
// tree, reaches its equipment through the connector its family supplies, re-emits every change of
// its tree with its family and id, and takes requests through operations that hop onto its thread.
class Device : public QObject
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<Device>;
    // Firmware images keyed by name.
    using FirmwareImages_t = QMap<QString, QSharedPointer<std::istream>>;

    // The device gets its own copy of the template tree, with sId as its id. Without a template it
    // gets an empty family and a generated id, and a warning is logged.
    Device(const QSharedPointer<DeviceAttributes> &pAttributes, const QString &sId);
    ~Device() override;

    // Opens the transport and brings the device to a usable state (on a worker thread).
    virtual bool Init() = 0;
    virtual bool IsUpdateable() = 0;
    virtual bool UpdateFirmware(const FirmwareImages_t &images) = 0;
    // The keep-alive state; a controller removes a device that reports false.
    virtual bool IsConnected();
    // Shuts the transport.
    virtual void Close() = 0;

protected Q_SLOTS:
    virtual void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) = 0;
    virtual void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) = 0;
    virtual void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) = 0;
    // The family connects its connector's incoming-data signal here.
    virtual void OnIncomingData();
    // The family connects its connector's disconnection signal here: emits Disconnected.
    virtual void OnDisconnected();

public:
    virtual Connector::Ptr_t GetConnector() const = 0;

    QString GetId() const;
    QString GetFamily() const;
    QVariant GetValue(const QString &sKey) const;
    // The device's own tree, shared.
    QSharedPointer<DeviceAttributes> GetAttributes() const { return m_pAttributes; }

    // The connector's id, protocol, values and tree; empty results when there is no connector.
    QString GetConnectorId() const;
    QString GetConnectorProtocol() const;
    QVariant GetConnectorValue(const QString &sKey) const;
    ConnectorAttributes::Ptr_t GetConnectorAttributes() const;

    // Callable from any thread; each returns before the work is done. Configuration and commands are
    // always queued to the device's thread, also when called there; a payload is read at once when
    // the caller already runs on that thread, otherwise queued. The payload is shared, not copied.
    void RequestSetConfig(const AttributeItem::ItemViewList_t &itemViewList);
    void RequestSendCommand(const AttributeItem::ItemViewList_t &itemViewList);
    void RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload);

Q_SIGNALS:
    void AttributesUpdated(const QString &szFamily, const QString &sDeviceId,
                           const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void DevicePayloadAvailable(const Orvo::DevicePayload::Ptr_t &pPayload);
    void Disconnected(const QString &sDeviceId);

public Q_SLOTS:
    void OnAttributesUpdated(const QString &sDeviceId, const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);

private:
    // Owned by the shared pointer. The tree has the device as QObject parent for thread affinity only
    // (Utils::SetAffinityParent), so that it follows the device to the controller's thread; the
    // device gives it up again before Qt's own child clean-up could delete it (see the destructor).
    QSharedPointer<DeviceAttributes> m_pAttributes;
};

} // namespace Orvo

Q_DECLARE_METATYPE(Orvo::Device::Ptr_t)
