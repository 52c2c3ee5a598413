/*
 * Implements what device families have in common: the attribute tree, its change signal, lookups
 * through the connector and requests from other threads. A change in the tree is queued to
 * OnAttributesUpdated, which adds the family and emits the device's own signal. Requests are
 * passed to the device's thread and end in the family's SetConfig, SendCommand or
 * ReadDevicePayload. Both ways need a running event loop on that thread, except for a payload sent
 * from the thread itself.
 */
#include "devices/Device.h"

#include "core/ThreadAffinity.h"
#include "core/ThreadHandOff.h"
#include "core/Utils.h"

#include <QThread>

namespace Orvo {

Device::Device(const QSharedPointer<DeviceAttributes> &pAttributes, const QString &sId) : QObject(nullptr)
{
    if (pAttributes) {
        // A template handed by a family schema is never shared with the device.
        m_pAttributes = QSharedPointer<DeviceAttributes>::create(*pAttributes);
        m_pAttributes->SetId(sId);
    } else {
        // sId is not used on this path: the device is known by the generated id, which the warning
        // also logs.
        const QString sUuid = Utils::GenerateUuid();
        m_pAttributes = QSharedPointer<DeviceAttributes>::create(QString());
        m_pAttributes->SetId(sUuid);
        Utils::LogWarning({QStringLiteral("Device created with invalid connector or attributes"), sUuid});
    }
    Utils::SetAffinityParent(this, m_pAttributes.data());

    // Queued: every change reaches the device's signal from the device's own event loop, after the
    // code that made it has returned, whatever thread made it.
    connect(m_pAttributes.data(), &Attributes::AttributesUpdated, this, &Device::OnAttributesUpdated,
            Qt::QueuedConnection);
}

Device::~Device()
{
    // The tree may outlive the device through other shared pointers; QObject must not delete it.
    if (m_pAttributes)
        Utils::ClearAffinityParent(this, m_pAttributes.data());
}

bool Device::IsConnected()
{
    // Unless a family overrides this, the controller's validation never finds its devices lost and
    // so does not remove them.
    return true;
}

void Device::OnIncomingData() {}

void Device::OnDisconnected()
{
    emit Disconnected(GetId());
}

QString Device::GetId() const
{
    return m_pAttributes->GetId();
}

QString Device::GetFamily() const
{
    return m_pAttributes->GetFamily();
}

QVariant Device::GetValue(const QString &sKey) const
{
    return m_pAttributes->GetValue(sKey);
}

QString Device::GetConnectorId() const
{
    // Fetched once and held in a local pointer, so the connector tested is the one used and it
    // lives until the return.
    const Connector::Ptr_t pConnector = GetConnector();
    return pConnector ? pConnector->GetId() : QString();
}

QString Device::GetConnectorProtocol() const
{
    const Connector::Ptr_t pConnector = GetConnector();
    return pConnector ? pConnector->GetProtocol() : QString();
}

QVariant Device::GetConnectorValue(const QString &sKey) const
{
    const Connector::Ptr_t pConnector = GetConnector();
    return pConnector ? pConnector->GetValue(sKey) : QVariant();
}

ConnectorAttributes::Ptr_t Device::GetConnectorAttributes() const
{
    const Connector::Ptr_t pConnector = GetConnector();
    return pConnector ? pConnector->GetAttributes() : ConnectorAttributes::Ptr_t();
}

void Device::RequestSetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    // The list is captured by value because the caller's may be gone when the queued call runs.
    Utils::PostToThread(this, [this, itemViewList]() { SetConfig(itemViewList); });
}

void Device::RequestSendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    Utils::PostToThread(this, [this, itemViewList]() { SendCommand(itemViewList); });
}

void Device::RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload)
{
    // On the device's own thread the payload has been handled by the time this returns, including
    // whatever the read set off.
    if (QThread::currentThread() == thread()) {
        ReadDevicePayload(pPayload);
        return;
    }
    Utils::PostToThread(this, [this, pPayload]() { ReadDevicePayload(pPayload); });
}

void Device::OnAttributesUpdated(const QString &sDeviceId, const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    emit AttributesUpdated(GetFamily(), sDeviceId, subItemMapViewList);
}

} // namespace Orvo
