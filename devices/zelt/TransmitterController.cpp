#include "devices/zelt/TransmitterController.h"

#include "core/Utils.h"
#include "devices/DummyConnector.h"
#include "devices/ExternalDevicePayload.h"
#include "devices/WireCodec.h"
#include "devices/zelt/TransmitterDevice.h"

namespace Orvo {
namespace Zelt {

using Item = TransmitterDevice::Attributes::Item;
using ItemView_t = AttributeItem::ItemView_t;

namespace {

// Expiry of a group or broadcast setting when the request names none, in seconds.
constexpr uint8_t kDefaultBroadcastExpireTime = 10;

} // namespace

TransmitterController::TransmitterController() : m_pRangeQueue(RangeExpiryQueue::Ptr_t::create()) {}

TransmitterController::~TransmitterController() = default;

QString TransmitterController::GetFamily() const
{
    return Item::Family::sZeltTransmitter;
}

QSharedPointer<DeviceAttributes> TransmitterController::GetDefaultAttributesMap() const
{
    return Orvo::TransmitterDevice::GetDefaultAttributesMap(QString());
}

void TransmitterController::RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload)
        return;
    // A transmitter heard for the first time gets a device; the creation runs on the pool, so the
    // payload waits for it (the base ignores an id that is known or already being created).
    const QStringList &destinationIds = pPayload->destinationIds;
    Device::Ptr_t pOnlyDestination;
    for (const QString &sId : destinationIds) {
        if (Device::Ptr_t pDevice = FindDevice(sId)) {
            // A relay names one transmitter: the device found here is the one the base would find.
            if (destinationIds.size() == 1)
                pOnlyDestination = std::move(pDevice);
            continue;
        }
        QList<DevicePayload::Ptr_t> &held = m_heldRelays[sId];
        if (held.size() >= s_nMaxHeldRelays)
            held.removeFirst();
        held.append(pPayload);
        OnConnectorFound(Connector::Ptr_t(new DummyConnector(sId)), ExternalDevicePayload::Ptr_t::create());
    }
    if (pOnlyDestination) {
        pOnlyDestination->RequestSendDevicePayload(pPayload);
        return;
    }
    Orvo::TransmitterController::RequestSendDevicePayload(pPayload);
}

void TransmitterController::RequestSetConfig(const QString &sDeviceId, const AttributeItem::ItemViewList_t &list)
{
    const uint16_t id = TransmitterDevice::TransmitterIdFromDeviceId(sDeviceId);
    if (TransmitterDevice::IsBroadcastGroupId(id)) {
        const uint16_t sessionLinkId = Wire::ToU16(ItemView_t::GetValue(list, Item::sSessionLinkId, 0));
        // Seconds, cut to the 8 bits of the gateway's load message.
        const uint8_t expireTime = Wire::ToU8(ItemView_t::GetValue(list, DevicePayload::Settings::sBroadcastExpireTime,
                                                                   uint(kDefaultBroadcastExpireTime)));
        if (ItemView_t::Contains(list, Item::sStopBroadcast)) {
            emit DevicePayloadAvailable(TransmitterDevice::BuildStopBroadcastDevicePayload(id));
            return;
        }
        // Confirmed only by the heartbeats of the transmitters that obey: no device changes here.
        for (const ItemView_t &view : list) {
            if (view.item == Item::sSessionLinkId || view.item == DevicePayload::Settings::sBroadcastExpireTime)
                continue;
            if (const DevicePayload::Ptr_t pPayload = TransmitterDevice::BuildSetConfigBroadcastRelayPayload(
                    view.item, view.value, id, sessionLinkId, expireTime))
                emit DevicePayloadAvailable(pPayload);
        }
        return;
    }
    if (const Device::Ptr_t pDevice = FindDevice(sDeviceId)) {
        pDevice->RequestSetConfig(list);
        return;
    }
    Utils::LogDebug({QStringLiteral("Cannot set config attribute for a unknown device id"), sDeviceId});
}

void TransmitterController::OnDeviceInitialized(const Device::Ptr_t &pDevice)
{
    Orvo::TransmitterController::OnDeviceInitialized(pDevice);
    if (!pDevice)
        return;
    const QList<DevicePayload::Ptr_t> held = m_heldRelays.take(pDevice->GetId());
    // Only to the device that joined the map (none joins once the quit has begun); it lives on this
    // thread now, so each relay is read at once, in the order it came.
    if (FindDevice(pDevice->GetId()) != pDevice)
        return;
    for (const DevicePayload::Ptr_t &pPayload : held)
        pDevice->RequestSendDevicePayload(pPayload);
}

void TransmitterController::OnDeviceInitializationFailure(const Device::Ptr_t &pDevice)
{
    if (pDevice)
        m_heldRelays.remove(pDevice->GetId());
    Orvo::TransmitterController::OnDeviceInitializationFailure(pDevice);
}

void TransmitterController::CreateDevice(const Connector::Ptr_t &pConnector)
{
    const QSharedPointer<DummyConnector> pDummy = pConnector.dynamicCast<DummyConnector>();
    if (!pDummy)
        return;
    auto *pDevice = new TransmitterDevice(pDummy);
    // Only kept on the pool thread; the device uses it on the controller's thread, from its first
    // heartbeat on.
    pDevice->SetRangeQueue(m_pRangeQueue);
    InitializeDevice(Device::Ptr_t(pDevice));
}

} // namespace Zelt
} // namespace Orvo
