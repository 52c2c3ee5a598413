#include "devices/rezize/TransmitterController.h"

#include "core/Utils.h"
#include "devices/DummyConnector.h"
#include "devices/ExternalDevicePayload.h"
#include "devices/rezize/DevicePayload.h"
#include "devices/rezize/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"

namespace Orvo {
namespace Rezize {

using Item = TransmitterDevice::Attributes::Item;

TransmitterController::TransmitterController() = default;

TransmitterController::~TransmitterController() = default;

QString TransmitterController::GetFamily() const
{
    return Item::Family::sRezizeTransmitter;
}

QSharedPointer<DeviceAttributes> TransmitterController::GetDefaultAttributesMap() const
{
    return Orvo::TransmitterDevice::GetDefaultAttributesMap(QString());
}

bool TransmitterController::IsModelCompatible(const Orvo::DevicePayload::Ptr_t &pPayload) const
{
    if (!pPayload)
        return false;
    const QMap<QString, QVariant> attributes = ParseAttributePayload(pPayload->data);
    const auto it = attributes.constFind(Item::sModel);
    return it != attributes.cend() && !it.value().isNull()
           && !Utils::IsSameValue(it.value(), QVariant(Item::Model::sUnknown));
}

bool TransmitterController::IsTxSlotEmpty(const Orvo::DevicePayload::Ptr_t &pPayload) const
{
    if (!pPayload)
        return false;
    const QMap<QString, QVariant> attributes = ParseAttributePayload(pPayload->data);
    const auto it = attributes.constFind(Item::sSlotStatus);
    return it != attributes.cend() && Utils::IsSameValue(it.value(), QVariant(Item::Status::sEmpty));
}

void TransmitterController::RequestSendDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload) {
        Utils::LogWarning({QStringLiteral("Ignoring an empty device payload"), GetFamily()});
        return;
    }
    // Receivers name exactly one transmitter; a payload naming none is never spread to all of them.
    if (pPayload->destinationIds.isEmpty() || pPayload->destinationIds.first().isEmpty()) {
        Utils::LogWarning(
            {QStringLiteral("Ignoring a device payload without destination"), GetFamily(), pPayload->sourceId});
        return;
    }
    const QString sTransmitterId = pPayload->destinationIds.first();
    if (!FindDevice(sTransmitterId) && IsModelCompatible(pPayload)) {
        // The base ignores an id that is already being created, so a second payload for it while the
        // device is made on the pool starts nothing and is dropped; it does tell that the receiver
        // (back under its id, if it went meanwhile) still has the transmitter.
        m_orphaned.remove(sTransmitterId);
        m_creating.insert(sTransmitterId);
        OnConnectorFound(QSharedPointer<DummyConnector>::create(sTransmitterId),
                         ExternalDevicePayload::Ptr_t::create());
        return;
    }
    if (IsTxSlotEmpty(pPayload)) {
        RemoveKnownDevice(sTransmitterId);
        return;
    }
    Orvo::TransmitterController::RequestSendDevicePayload(pPayload);
}

void TransmitterController::RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &list)
{
    if (const Device::Ptr_t pDevice = FindDevice(sDeviceId))
        pDevice->RequestSetConfig(list);
}

void TransmitterController::OnGatewayRemoved(const QString &sGatewayId)
{
    QStringList removed;
    const QStringList ids = GetDeviceIds();
    for (const QString &sId : ids) {
        if (TransmitterDevice::IsTransmitterOf(sId, sGatewayId))
            removed.append(sId);
    }
    for (const QString &sId : qAsConst(removed))
        RemoveKnownDevice(sId);
    // A transmitter still being made would join the map after its receiver has gone, and stay.
    for (const QString &sId : qAsConst(m_creating)) {
        if (TransmitterDevice::IsTransmitterOf(sId, sGatewayId))
            m_orphaned.insert(sId);
    }
}

void TransmitterController::CreateDevice(const Connector::Ptr_t &pConnector)
{
    const QSharedPointer<DummyConnector> pDummy = pConnector.dynamicCast<DummyConnector>();
    if (!pDummy) {
        Utils::LogWarning({QStringLiteral("Rezize transmitter connector is not a dummy connector"),
                           pConnector ? pConnector->GetId() : QString()});
        return;
    }
    InitializeDevice(QSharedPointer<TransmitterDevice>::create(pDummy));
}

void TransmitterController::OnDeviceInitialized(const Device::Ptr_t &pDevice)
{
    const QString sId = pDevice ? pDevice->GetId() : QString();
    m_creating.remove(sId);
    if (m_orphaned.remove(sId)) {
        Utils::LogDebug({QStringLiteral("Rezize transmitter dropped: its receiver has gone"), sId});
        pDevice->Close();
        // Forgets the connector, so that the receiver's next payload for the slot makes it anew.
        Orvo::TransmitterController::OnDeviceInitializationFailure(pDevice);
        return;
    }
    Orvo::TransmitterController::OnDeviceInitialized(pDevice);
    const QSharedPointer<TransmitterDevice> pTransmitter = pDevice.dynamicCast<TransmitterDevice>();
    if (!pTransmitter) {
        Utils::LogWarning({QStringLiteral("Initialized device is not an Rezize transmitter"), GetFamily(),
                           pDevice ? pDevice->GetId() : QString()});
        return;
    }
    // Not when the base turned it away (the application is quitting).
    if (FindDevice(pTransmitter->GetId()) != pDevice)
        return;
    pTransmitter->LoadTxAttributes();
}

void TransmitterController::OnDeviceInitializationFailure(const Device::Ptr_t &pDevice)
{
    if (pDevice) {
        m_creating.remove(pDevice->GetId());
        m_orphaned.remove(pDevice->GetId());
    }
    Orvo::TransmitterController::OnDeviceInitializationFailure(pDevice);
}

} // namespace Rezize
} // namespace Orvo
