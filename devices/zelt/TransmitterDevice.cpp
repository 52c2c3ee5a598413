#include "devices/zelt/TransmitterDevice.h"

#include "core/MapListAttributeItem.h"
#include "core/NestedMapAttributeItem.h"
#include "core/SteadyClock.h"
#include "core/Utils.h"
#include "devices/DeviceAttributes.h"
#include "devices/WireCodec.h"
#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/zelt/TransmitterPacketParser.h"
#include "lib/valuecompare/ValueCompare.h"

#include <atomic>

namespace Orvo {
namespace Zelt {

using Item = TransmitterDevice::Attributes::Item;
using RssiItem = Item::RssiMap;
using ProductId_e = TransmitterDevicePayload::ProductId_e;
using ItemView_t = AttributeItem::ItemView_t;

namespace {

// Shared by every Zelt transmitter device of the process.
std::atomic<uint16_t> s_wTransactionId{0};

// RSSI below every real reading: the best RSSI when no gateway heard anything better.
constexpr int kNoRssi = -128;

// The keys whose values travel as ConfigSet properties, "name" with its own payload. (The UI feature
// bit mask has a property too, but no item of its own: the five UI settings below carry it.)
bool IsConfigSetKey(const QString &key)
{
    TransmitterPacketBuilder::PropertyId_e propertyId{};
    return key == Item::sName
           || (key != Item::sUiFeatureBitmask && TransmitterPacketBuilder::GetConfigSetPropertyId(key, propertyId));
}

// The five UI settings that travel together in the UI feature bit mask.
bool IsUiFeatureKey(const QString &key)
{
    return key == Item::sOnOffButtonMode || key == Item::sHeartbeatLedEnabled || key == Item::sStatLedBrightness
           || key == Item::sAudioLedsMode || key == Item::sAuxButtonMode;
}

// Read once per relay. The date-time is taken in UTC: the local date-time looks the time zone up on
// every read (several microseconds; the time-zone file is checked each time when TZ is unset). It
// denotes the same moment; whatever shows "timestamp" or "lastHeartbeat" converts it to local time.
TransmitterDevice::Now_t SystemClock()
{
    return {QDateTime::currentDateTimeUtc(), Utils::SteadyMs()};
}

} // namespace

TransmitterDevice::TransmitterDevice(const QSharedPointer<DummyConnector> &pConnector)
    : Orvo::TransmitterDevice(Item::Family::sZeltTransmitter, pConnector ? pConnector->GetId() : QString()),
      m_pConnector(QSharedPointer<DummyConnector>::create(GetId())),
      m_rangeEntry([this]() { OnRangeTimeout(); }),
      m_pTree(GetAttributes().data()),
      m_mapping(*m_pTree),
      m_clock(&SystemClock)
{}

TransmitterDevice::~TransmitterDevice()
{
    if (m_pRangeQueue)
        m_pRangeQueue->Cancel(m_rangeEntry);
}

void TransmitterDevice::SetRangeQueue(const RangeExpiryQueue::Ptr_t &pQueue)
{
    if (m_pRangeQueue == pQueue)
        return;
    if (m_pRangeQueue)
        m_pRangeQueue->Cancel(m_rangeEntry);
    m_pRangeQueue = pQueue;
}

bool TransmitterDevice::Init()
{
    return true;
}

bool TransmitterDevice::IsUpdateable()
{
    return false;
}

bool TransmitterDevice::UpdateFirmware(const FirmwareImages_t &images)
{
    Q_UNUSED(images)
    return false;
}

bool TransmitterDevice::IsConnected()
{
    return true;
}

void TransmitterDevice::Close() {}

Connector::Ptr_t TransmitterDevice::GetConnector() const
{
    return m_pConnector;
}

bool TransmitterDevice::IsBroadcastGroupId(uint16_t id)
{
    return TransmitterDevicePayload::IsBroadcastGroupId(id);
}

uint16_t TransmitterDevice::TransmitterIdFromDeviceId(const QString &sDeviceId)
{
    bool fOk = false;
    const uint nId = sDeviceId.toUInt(&fOk, 10);
    return fOk ? static_cast<uint16_t>(nId & 0xFFFFu) : 0;
}

uint16_t TransmitterDevice::GetNextTransactionId() const
{
    // Computed in a wider type, so that passing the last id wraps to 0 and not through the group ids.
    uint16_t current = s_wTransactionId.load();
    uint16_t next = 0;
    do {
        const uint32_t candidate = uint32_t(current) + 1u;
        next = candidate >= TransmitterDevicePayload::Constants_t::wFirstGroupId ? 0 : static_cast<uint16_t>(candidate);
    } while (!s_wTransactionId.compare_exchange_weak(current, next));
    return next;
}

void TransmitterDevice::SetClock(const Clock_t &clock)
{
    m_clock = clock;
}

uint16_t TransmitterDevice::GetTransmitterId() const
{
    return TransmitterIdFromDeviceId(GetId());
}

uint16_t TransmitterDevice::SessionLinkId(const AttributeItem::ItemViewList_t &itemViewList)
{
    return Wire::ToU16(ItemView_t::GetValue(itemViewList, Item::sSessionLinkId, 0));
}

// ---- Relays and heartbeats ----

void TransmitterDevice::ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload || pPayload->type != DevicePayload::Relay) {
        m_complaints.LogDebug({QStringLiteral("Cannot handle device payload type"),
                               QString::number(pPayload ? pPayload->type : 0), GetId()});
        return;
    }
    // Between two heartbeats of one transmitter, those of hundreds of others push its tree out of the
    // processor's cache: what the relay and its heartbeat are likely to read is asked for all at once
    // first, and arrives while the relay is parsed and the RSSI written.
    m_mapping.Prefetch();
    PrefetchRssi();
    QString sGatewayId;
    int8_t rssi = 0;
    QByteArray frame;
    if (!TransmitterPacketParser::ParseGatewayRelayPayload(pPayload, sGatewayId, rssi, frame, &m_complaints)) {
        m_complaints.LogDebug({QStringLiteral("Invalid ZELT Gateway relay packet"), GetId()});
        return;
    }
    PrefetchRssiWrites();
    // One clock read for the whole relay: its RSSI entry and, for a heartbeat, "lastHeartbeat".
    const Now_t now = m_clock();
    const uint8_t rfChannel = Wire::ToU8(pPayload->settings.value(DevicePayload::Settings::sRfChannel));
    // What the relay changed of the best reading goes out with the heartbeat that the relay carries,
    // in its one update; a relay without an accepted heartbeat emits it on its own, as the tree's
    // update.
    if (!m_fNextRssiListReleased) {
        MapListAttributeItem::ReleaseConvertedValues(m_rssiLists[m_nNextRssiList]);
        m_fNextRssiListReleased = true;
    }
    // The views of the relay and its heartbeat go into the list that the last relay on this thread
    // kept, whose room stays: a fresh list of a heartbeat's views is a few kilobytes, and each request
    // of that size makes the allocator merge every small block freed since. One list for all the
    // transmitters of the thread, so that its memory is still in the processor's cache. Taken out, so
    // that a relay read while this one emits makes a list of its own.
    AttributeItem::ItemViewList_t rssiViews = std::move(SpareViews());
    // The best reading is no attribute that the mapping writes: its writes leave what the mapping knows
    // of its own attributes as it was.
    const quint64 nWritesBefore = m_pTree->GetItemWrites();
    UpdateRssi(sGatewayId, rssi, rfChannel, now, rssiViews);
    m_mapping.DiscountWrites(m_pTree->GetItemWrites() - nWritesBefore);

    TransmitterDevicePayload::CommandId_e command = TransmitterDevicePayload::NoCommand;
    uint16_t transactionId = 0;
    uint16_t linkId = 0;
    bool fSecured = false;
    QByteArray payload;
    bool fEmitted = false;
    if (!TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, fSecured, payload,
                                                   &m_complaints))
        m_complaints.LogDebug({QStringLiteral("Invalid ZELT Transmitter frame packet"), GetId()});
    else if (command == TransmitterDevicePayload::Heartbeat)
        fEmitted = ParseHeartbeatPayload(payload, linkId, fSecured, now.dateTime, rssiViews);
    // The tree's signal is queued and holds what it sends: the few views of the best reading go out as
    // a list of their own, and the kept one stays with this device alone.
    if (!fEmitted && !rssiViews.isEmpty())
        m_pTree->NotifyUpdated(AttributeItem::ItemViewList_t(rssiViews.cbegin(), rssiViews.cend()));
    KeepViews(rssiViews);
}

AttributeItem::ItemViewList_t &TransmitterDevice::SpareViews()
{
    thread_local AttributeItem::ItemViewList_t s_spare;
    return s_spare;
}

void TransmitterDevice::KeepViews(AttributeItem::ItemViewList_t &views)
{
    // Emptied in place while nobody else holds the list (what the update's receivers kept of it they
    // copied); one that a queued receiver still holds is left to it, and the next relay makes another.
    if (views.isDetached() && views.capacity() >= SpareViews().capacity()) {
        views.clear();
        SpareViews() = std::move(views);
    }
}

void TransmitterDevice::PrefetchRssi() const
{
    if (!m_rssi.fBuilt)
        return;
    for (const RssiGateway_t &gateway : m_rssi.gateways) {
        gateway.rssi.Prefetch();
        gateway.rfChannel.Prefetch();
        if (gateway.pTimestamp)
            __builtin_prefetch(gateway.pTimestamp);
    }
    for (const AttributeWriteCache &best : m_rssi.best)
        best.Prefetch();
    // The list whose values the relay lets go of next: its header and its elements.
    if (!m_fNextRssiListReleased) {
        // A list is a pointer to its shared header (its count of holders) first, then one to its
        // elements and its size.
        static_assert(sizeof(QVariantList) == 3 * sizeof(void *));
        const QVariantList &released = m_rssiLists[m_nNextRssiList];
        if (const void *pHeader = *reinterpret_cast<const void *const *>(&released)) {
            __builtin_prefetch(pHeader);
            __builtin_prefetch(released.constData());
        }
    }
}

void TransmitterDevice::PrefetchRssiWrites() const
{
    // The cached nodes are read here, not only asked for: a node that other code removed is gone.
    if (!IsRssiCacheValid())
        return;
    for (const RssiGateway_t &gateway : m_rssi.gateways) {
        gateway.rssi.PrefetchForWrite();
        if (gateway.pTimestamp)
            gateway.pTimestamp->PrefetchForWrite();
    }
    m_rssi.best[0].PrefetchForWrite();
    // The shared data of each element's map in the list let go of next, whose count of holders the
    // release reads first.
    if (!m_fNextRssiListReleased) {
        for (const QVariant &element : m_rssiLists[m_nNextRssiList]) {
            if (element.typeId() == QMetaType::QVariantMap)
                __builtin_prefetch(*static_cast<const void *const *>(element.constData()));
        }
    }
}

int TransmitterDevice::FindHeard(const QString &sGatewayId) const
{
    for (int i = 0; i < m_rssiHeard.size(); ++i) {
        if (m_rssiHeard.at(i).sGatewayId == sGatewayId)
            return i;
    }
    return -1;
}

bool TransmitterDevice::IsRssiCacheValid() const
{
    const Orvo::Attributes &tree = *m_pTree;
    if (!m_rssi.fBuilt || m_rssi.nRootVersion != tree.GetStructureVersion())
        return false;
    if (m_rssi.pList && m_rssi.pList->GetStructureVersion() != m_rssi.nListVersion)
        return false;
    for (const RssiGateway_t &gateway : m_rssi.gateways) {
        if (gateway.pElement->GetStructureVersion() != gateway.nElementVersion)
            return false;
        if (gateway.pIdItem && gateway.pIdItem->GetRevision() != gateway.nIdRevision)
            return false;
    }
    return true;
}

void TransmitterDevice::RebuildRssiCache()
{
    const Orvo::Attributes &tree = *m_pTree;
    // Looked up without the lines of missing attributes: the reads and writes of a relay log them.
    const auto itemOf = [](const NestedMapAttributeItem &node, const QString &sItem) -> MapAttributeItem * {
        return node.Contains(sItem) ? node.FindMapItem(sItem) : nullptr;
    };
    m_rssi.fBuilt = true;
    m_rssi.nRootVersion = tree.GetStructureVersion();
    m_rssi.pList = tree.FindMapList(Item::sRssiList);
    m_rssi.nListVersion = m_rssi.pList ? m_rssi.pList->GetStructureVersion() : 0;
    m_rssi.gateways.clear();
    if (m_rssi.pList) {
        m_rssi.gateways.reserve(m_rssi.pList->GetCount());
        for (const MapListAttributeItem::NestedMapPtr_t &pElement : m_rssi.pList->Elements()) {
            RssiGateway_t gateway;
            gateway.sId = pElement->GetId();
            gateway.pElement = pElement.data();
            gateway.nElementVersion = pElement->GetStructureVersion();
            gateway.pIdItem = pElement->GetIdItem();
            gateway.nIdRevision = gateway.pIdItem ? gateway.pIdItem->GetRevision() : 0;
            gateway.rssi.Bind(itemOf(*pElement, RssiItem::sRssi));
            gateway.pTimestamp = itemOf(*pElement, RssiItem::sTimestamp);
            gateway.rfChannel.Bind(itemOf(*pElement, RssiItem::sRfChannel));
            gateway.nHeard = FindHeard(gateway.sId);
            m_rssi.gateways.append(gateway);
        }
    }
    const QString *bestItems[] = {&Item::sMaxRssi, &Item::sMaxRssiGatewayId, &Item::sMaxRssiGatewayRfChannel};
    for (int i = 0; i < 3; ++i)
        m_rssi.best[i].Bind(itemOf(tree, *bestItems[i]));
}

TransmitterDevice::RssiGateway_t *TransmitterDevice::FindRssiGateway(const QString &sGatewayId)
{
    for (RssiGateway_t &gateway : m_rssi.gateways) {
        if (gateway.sId == sGatewayId)
            return &gateway;
    }
    return nullptr;
}

void TransmitterDevice::UpdateRssi(const QString &sGatewayId, int8_t rssi, uint8_t rfChannel, const Now_t &now,
                                   AttributeItem::ItemViewList_t &rssiViews)
{
    RssiGateway_t *pGateway = FindOrAddRssiGateway(sGatewayId);
    NoteHeard(pGateway, sGatewayId, now.elapsedMs);
    if (pGateway)
        WriteRssiEntry(*pGateway, rssi, rfChannel, now.dateTime);
    bool fExpired = false;
    const BestRssi_t best = FindBestRssi(now.elapsedMs, fExpired);
    if (fExpired)
        RemoveExpiredRssiGateways(now.elapsedMs);
    WriteBestRssi(best, rssiViews);
}

TransmitterDevice::RssiGateway_t *TransmitterDevice::FindOrAddRssiGateway(const QString &sGatewayId)
{
    if (!IsRssiCacheValid())
        RebuildRssiCache();
    if (RssiGateway_t *pGateway = FindRssiGateway(sGatewayId))
        return pGateway;
    // A gateway that this transmitter has no entry for yet.
    Orvo::Attributes &tree = *m_pTree;
    const AttributeItem::NestedItems_t path{{Item::sRssiList, sGatewayId}};
    if (!tree.GetNestedMapAttributeItem(path, false)) {
        tree.AddStatus(path, RssiItem::sRssi, AttributeItem::SignedInteger);
        tree.AddStatus(path, RssiItem::sTimestamp, AttributeItem::Variant);
        tree.AddStatus(path, RssiItem::sRfChannel, AttributeItem::UnsignedInteger);
    }
    RebuildRssiCache();
    return FindRssiGateway(sGatewayId);
}

void TransmitterDevice::NoteHeard(RssiGateway_t *pGateway, const QString &sGatewayId, qint64 nNowMs)
{
    if (pGateway && pGateway->nHeard >= 0) {
        m_rssiHeard[pGateway->nHeard].nMs = nNowMs;
        return;
    }
    const int nHeard = FindHeard(sGatewayId);
    if (nHeard >= 0) {
        m_rssiHeard[nHeard].nMs = nNowMs;
        return;
    }
    m_rssiHeard.append({sGatewayId, nNowMs});
    // Every element of that id (ids need not be unique) finds its time there now.
    for (RssiGateway_t &gateway : m_rssi.gateways) {
        if (gateway.sId == sGatewayId)
            gateway.nHeard = int(m_rssiHeard.size()) - 1;
    }
}

void TransmitterDevice::WriteRssiEntry(RssiGateway_t &gateway, int8_t rssi, uint8_t rfChannel, const QDateTime &time)
{
    const auto writeUncached = [&gateway](MapAttributeItem *pItem, const QString &sItem, const QVariant &value) {
        if (!pItem)
            pItem = gateway.pElement->FindMapItem(sItem);
        if (pItem) {
            bool fChanged = false;
            pItem->WriteValue(value, fChanged);
        }
    };
    if (gateway.rssi.GetNode())
        gateway.rssi.Write(int(rssi));
    else
        writeUncached(nullptr, RssiItem::sRssi, int(rssi));
    writeUncached(gateway.pTimestamp, RssiItem::sTimestamp, time);
    if (gateway.rfChannel.GetNode())
        gateway.rfChannel.Write(uint(rfChannel));
    else
        writeUncached(nullptr, RssiItem::sRfChannel, uint(rfChannel));
}

bool TransmitterDevice::IsRssiExpired(const RssiGateway_t &gateway, qint64 nNowMs) const
{
    const qint64 nHeardMs = gateway.nHeard >= 0 ? m_rssiHeard.at(gateway.nHeard).nMs : nNowMs;
    return nNowMs - nHeardMs > s_nRssiExpiryMs;
}

TransmitterDevice::BestRssi_t TransmitterDevice::FindBestRssi(qint64 nNowMs, bool &fExpired) const
{
    BestRssi_t best;
    best.rssi = kNoRssi;
    const QString *pBestId = nullptr;
    for (const RssiGateway_t &gateway : m_rssi.gateways) {
        if (IsRssiExpired(gateway, nNowMs)) {
            fExpired = true;
            continue;
        }
        const MapAttributeItem *pRssi = gateway.rssi.GetNode();
        if (!pRssi)
            pRssi = gateway.pElement->FindMapItem(RssiItem::sRssi);
        const int elementRssi = pRssi ? int(static_cast<int8_t>(pRssi->Value().toInt())) : kNoRssi;
        // Strictly better only: of equal readings the earlier gateway in the list stays the best.
        if (elementRssi > best.rssi) {
            best.rssi = elementRssi;
            pBestId = &gateway.sId;
            const MapAttributeItem *pChannel = gateway.rfChannel.GetNode();
            if (!pChannel)
                pChannel = gateway.pElement->FindMapItem(RssiItem::sRfChannel);
            best.rfChannel = pChannel ? (pChannel->Value().toUInt() & 0xFFu) : 0;
        }
    }
    if (pBestId)
        best.sGatewayId = *pBestId;
    return best;
}

void TransmitterDevice::RemoveExpiredRssiGateways(qint64 nNowMs)
{
    QStringList expired;
    for (const RssiGateway_t &gateway : std::as_const(m_rssi.gateways)) {
        if (IsRssiExpired(gateway, nNowMs))
            expired.append(gateway.sId);
    }
    for (const QString &sId : std::as_const(expired)) {
        m_rssi.pList->RemoveNestedMap(sId);
        const int nHeard = FindHeard(sId);
        if (nHeard >= 0)
            m_rssiHeard.removeAt(nHeard);
    }
    // The positions in m_rssiHeard moved: found again at the next relay.
    m_rssi.fBuilt = false;
}

void TransmitterDevice::WriteBestRssi(const BestRssi_t &best, AttributeItem::ItemViewList_t &rssiViews)
{
    // A field of the reading that the caches took last, into an attribute that nothing changed since:
    // its write would be left out, so it is not made. Most relays move the RSSI alone, from the same
    // gateway on the same channel, so that only that write goes through.
    RssiCache_t &cache = m_rssi;
    const bool fSame[] = {cache.fBestWritten && best.rssi == cache.lastBest.rssi,
                          cache.fBestWritten && best.sGatewayId == cache.lastBest.sGatewayId,
                          cache.fBestWritten && best.rfChannel == cache.lastBest.rfChannel};
    const QString *bestItems[] = {&Item::sMaxRssi, &Item::sMaxRssiGatewayId, &Item::sMaxRssiGatewayRfChannel};
    // As one batch without a signal would write them.
    for (int i = 0; i < 3; ++i) {
        AttributeWriteCache &write = m_rssi.best[i];
        if (fSame[i] && write.IsCurrent())
            continue;
        // The views of the heartbeat that the relay carries join these in the same list: room for
        // them as well, so that the heartbeat does not move the list to a larger one.
        if (rssiViews.capacity() == 0)
            rssiViews.reserve(m_nLastHeartbeatViews + 4);
        const QVariant input = i == 0   ? QVariant(best.rssi)
                               : i == 1 ? QVariant(best.sGatewayId)
                                        : QVariant(best.rfChannel);
        if (write.GetNode())
            write.Write(*bestItems[i], input, rssiViews);
        else
            rssiViews.append(m_pTree->SetValues({{*bestItems[i], input}}, false));
    }
    cache.lastBest = best;
    cache.fBestWritten = cache.best[0].GetNode() && cache.best[1].GetNode() && cache.best[2].GetNode();
}

bool TransmitterDevice::ParseHeartbeatPayload(const QByteArray &payload, uint16_t linkId, bool fSecured,
                                              const QDateTime &now, AttributeItem::ItemViewList_t &rssiViews)
{
    // Read as exactly one record of the product's layout: bytes past it are cut, and a payload
    // shorter than it is dropped by the parser (debug line), never read as a record whose rest is
    // zeros. An empty payload counts as product 0.
    const uint8_t productId = payload.isEmpty() ? 0 : Wire::ByteAt(payload, 0);
    if (!TransmitterDevicePayload::IsB14HeartbeatProduct(productId)
        && !TransmitterDevicePayload::IsHv320HeartbeatProduct(productId)) {
        m_complaints.LogDebug(
            {QStringLiteral("Invalid heartbeat packet from a ZELT Transmitter: product id is not currently supported"),
             GetId(), QString::number(productId)});
        return false;
    }
    // The reader's own record, read in place: its texts are looked at only by writes that need them.
    const Heartbeat_t *pHeartbeat = m_heartbeatReader.Read(payload, &m_complaints);
    if (!pHeartbeat)
        return false;
    const Heartbeat_t &heartbeat = *pHeartbeat;

    // Every heartbeat of a supported product keeps the transmitter in range, an accepted one or not.
    // Its time is taken before the entry is queued, so that the entry never expires before the
    // interval from it is over.
    m_nLastRangeHeartbeatNs = RangeExpiryQueue::NowNs();
    if (!m_rangeEntry.IsScheduled()) {
        // Made here, on the device's own thread, when no controller gave one.
        if (!m_pRangeQueue)
            m_pRangeQueue = RangeExpiryQueue::Ptr_t::create();
        m_pRangeQueue->Schedule(m_rangeEntry, m_nLastRangeHeartbeatNs + int64_t(m_nRangeIntervalMs) * 1000000);
    }

    // A copy relayed by another gateway carries the same counter, a late copy one or two less. A
    // counter at least three below the last one means that it wrapped or the transmitter restarted.
    const int counter = heartbeat.heartbeatCounter;
    const int last = m_wLastHeartbeatCounter;
    if (!(counter > last || last - counter >= 3))
        return false;
    m_wLastHeartbeatCounter = heartbeat.heartbeatCounter;

    AttributeItem::ItemViewList_t &views = rssiViews;
    views.reserve(views.size() + m_nLastHeartbeatViews + 1);
    const qsizetype nBefore = views.size();
    m_mapping.Apply(heartbeat, fSecured, linkId, now, views);
    m_nLastHeartbeatViews = std::max<qsizetype>(views.size() - nBefore, 4);
    // Every accepted heartbeat also publishes the current RSSI list. A list that nothing changed since
    // the last one was published (no relay changed an entry's values, no gateway came or went) goes
    // out as that same list again, whose shared data the row and the live object find the same at once.
    const MapListAttributeItem *pList = IsRssiCacheValid() ? m_rssi.pList : m_pTree->FindMapList(Item::sRssiList);
    QVariantList &lastRssiList = m_rssiLists[m_nNextRssiList ^ 1];
    const quint64 nRootVersion = m_pTree->GetStructureVersion();
    if (pList && m_pPublishedRssiList == pList && m_nPublishedRssiRootVersion == nRootVersion
        && pList->IsConversionCurrent(m_publishedRssiStamp)) {
        views.append(ItemView_t(Item::sRssiList, QVariant(lastRssiList)));
    } else {
        QVariantList &rssiList = m_rssiLists[m_nNextRssiList];
        if (pList) {
            pList->ConvertInto(rssiList);
            pList->StampConversion(m_publishedRssiStamp);
        } else {
            rssiList = QVariantList();
            m_publishedRssiStamp = MapListAttributeItem::ConversionStamp_t();
        }
        m_pPublishedRssiList = pList;
        m_nPublishedRssiRootVersion = nRootVersion;
        views.append(ItemView_t(Item::sRssiList, QVariant(rssiList)));
        m_nNextRssiList ^= 1;
        m_fNextRssiListReleased = false;
    }
    emit AttributesUpdated(Family(), Id(), views);
    return true;
}

bool TransmitterDevice::IsCurrent(const TextCache_t &cache) const
{
    return cache.fKnown && cache.nRootVersion == m_pTree->GetStructureVersion()
           && (!cache.pItem || cache.pItem->GetRevision() == cache.nRevision);
}

void TransmitterDevice::Take(TextCache_t &cache, const MapAttributeItem *pItem, const QString &sText) const
{
    cache.pItem = pItem;
    cache.nRootVersion = m_pTree->GetStructureVersion();
    cache.nRevision = pItem ? pItem->GetRevision() : 0;
    cache.sText = sText;
    cache.fKnown = true;
}

const QString &TransmitterDevice::Family()
{
    // As DeviceAttributes::GetFamily reads it: the value of the top-level "family" as a text.
    if (!IsCurrent(m_family)) {
        const Orvo::Attributes &tree = *m_pTree;
        const MapAttributeItem *pItem = tree.Contains(DeviceAttributes::Item::sFamily)
                                            ? tree.FindMapItem(DeviceAttributes::Item::sFamily)
                                            : nullptr;
        Take(m_family, pItem, pItem ? pItem->Value().toString() : QString());
    }
    return m_family.sText;
}

const QString &TransmitterDevice::Id()
{
    // GetId reads the tree's id item.
    if (!IsCurrent(m_id))
        Take(m_id, m_pTree->GetIdItem(), GetId());
    return m_id.sText;
}

qint64 TransmitterDevice::RangeRestNs() const
{
    if (m_nLastRangeHeartbeatNs == 0)
        return 0;
    return qint64(m_nRangeIntervalMs) * 1000000 - (RangeExpiryQueue::NowNs() - m_nLastRangeHeartbeatNs);
}

int TransmitterDevice::RangeTimeLeftMs() const
{
    if (!m_rangeEntry.IsScheduled())
        return -1;
    const qint64 nRestNs = RangeRestNs();
    return nRestNs <= 0 ? 0 : int((nRestNs + 999999) / 1000000);
}

void TransmitterDevice::OnRangeTimeout()
{
    // The interval is read each time, so a changed one counts from now on.
    const qint64 nRestNs = RangeRestNs();
    if (nRestNs > 0) {
        m_pRangeQueue->Schedule(m_rangeEntry, RangeExpiryQueue::NowNs() + nRestNs);
        return;
    }
    Orvo::Attributes &tree = *m_pTree;
    tree.SetValue(Item::sInControlRange, false);
    tree.SetValue(Item::sInMonitorRange, false);
}

// ---- Configuration and commands ----

void TransmitterDevice::SetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    const uint16_t linkId = SessionLinkId(itemViewList);
    for (const ItemView_t &view : itemViewList) {
        if (view.item != Item::sSessionLinkId)
            SetConfig(view.path, view.item, view.value, linkId);
    }
}

void TransmitterDevice::SetConfig(const AttributeItem::NestedItems_t &path, const QString &key, const QVariant &value,
                                  uint16_t linkId)
{
    if (!path.isEmpty()) {
        Utils::LogWarning(
            {QStringLiteral("Cannot update the value of ZELT Transmitter nested config attributes"), GetId()});
        return;
    }
    Orvo::Attributes &tree = *m_pTree;
    bool fChanged = false;
    tree.SetRequestedValue(key, value, fChanged);
    // Refused by the tree (a request pending, no such configuration item): nothing goes out.
    if (fChanged)
        SendSetConfigToGateway(key, tree.GetRequestedValue(key), linkId);
}

void TransmitterDevice::SendSetConfigToGateway(const QString &key, const QVariant &value, uint16_t linkId)
{
    const Orvo::Attributes &tree = *m_pTree;
    const auto product = static_cast<ProductId_e>(Wire::ToU8(tree.GetValue(Item::sProductId)));
    const uint16_t destination = GetTransmitterId();
    const bool fSecured = tree.GetValue(Item::sIsSecured).toBool();

    QByteArray frame;
    if (IsConfigSetKey(key)) {
        frame = TransmitterPacketBuilder::BuildConfigSetFramePacket(key, value, product, 0, destination,
                                                                    GetNextTransactionId(), linkId, fSecured);
    } else if (IsUiFeatureKey(key)) {
        // The five settings travel together: the new value for the key being set, the current values
        // of the other four.
        const auto uiValue = [&](const QString &uiKey) { return uiKey == key ? value : tree.GetValue(uiKey); };
        uint32_t mask = 0;
        const uint8_t uiType = Wire::ToU8(tree.GetValue(Item::sUiType));
        if (uiType == TransmitterDevicePayload::NoUiType) {
            Utils::LogDebug({QStringLiteral("ZELT Transmitter has no UI settings"), key, GetId()});
            return;
        }
        if (!TransmitterDevicePayload::Packet::Payload::BuildUiConfigFeatureMask(
                uiType, uiValue(Item::sOnOffButtonMode), uiValue(Item::sHeartbeatLedEnabled),
                uiValue(Item::sStatLedBrightness), uiValue(Item::sAudioLedsMode), uiValue(Item::sAuxButtonMode), mask))
            return; // an unknown UI type: the codec has logged it
        frame = TransmitterPacketBuilder::BuildConfigSetFramePacket(Item::sUiFeatureBitmask, QVariant(uint(mask)),
                                                                    product, 0, destination, GetNextTransactionId(),
                                                                    linkId, fSecured);
    } else if (key == Item::sLinkId) {
        frame =
            TransmitterPacketBuilder::BuildLinkIdSetFramePacket(value, tree.GetValue(Item::sMaxRssiGatewayRfChannel), 0,
                                                                destination, GetNextTransactionId(), linkId, fSecured);
    } else if (key == Item::sPowerMode) {
        frame = TransmitterPacketBuilder::BuildPowerModeSetFramePacket(value, 0, destination, GetNextTransactionId(),
                                                                       linkId, fSecured);
    } else if (key == Item::sMuteMode) {
        frame = TransmitterPacketBuilder::BuildMuteModeSetFramePacket(value, 0, destination, GetNextTransactionId(),
                                                                      linkId, fSecured);
    }
    // A key without a frame, or a frame its builder refused (it has logged why, where it knows).
    if (!SendToGateway(frame))
        Utils::LogDebug({QStringLiteral("Cannot update value for ZELT Transmitter attribute"), key, GetId()});
}

void TransmitterDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    const uint16_t linkId = SessionLinkId(itemViewList);
    for (const ItemView_t &view : itemViewList) {
        if (view.item != Item::sSessionLinkId)
            SendCommand(view.path, view.item, view.value, linkId);
    }
}

void TransmitterDevice::SendCommand(const AttributeItem::NestedItems_t &path, const QString &key, const QVariant &value,
                                    uint16_t linkId)
{
    if (!path.isEmpty()) {
        Utils::LogWarning({QStringLiteral("Cannot send ZELT Transmitter nested command attributes"), GetId()});
        return;
    }
    if (!m_pTree->IsCommand(key)) {
        Utils::LogDebug({QStringLiteral("Unknown ZELT Transmitter command"), key});
        return;
    }
    SendCommandToGateway(key, value, linkId);
}

void TransmitterDevice::SendCommandToGateway(const QString &key, const QVariant &value, uint16_t linkId)
{
    Q_UNUSED(value)
    if (key != Item::sIdentifyMe)
        return;
    const QByteArray frame = TransmitterPacketBuilder::BuildIdentifyMeFramePacket(
        0, GetTransmitterId(), GetNextTransactionId(), linkId, m_pTree->GetValue(Item::sIsSecured).toBool());
    if (!SendToGateway(frame))
        Utils::LogDebug({QStringLiteral("Cannot send ZELT Transmitter command"), key, GetId()});
}

bool TransmitterDevice::SendToGateway(const QByteArray &frame)
{
    if (frame.isEmpty())
        return false;
    const auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = DevicePayload::Unicast;
    pPayload->sourceId = GetId();
    pPayload->data = frame;
    emit DevicePayloadAvailable(pPayload);
    return true;
}

// ---- Group and broadcast payloads ----

Orvo::DevicePayload::Ptr_t
TransmitterDevice::BuildSetConfigBroadcastRelayPayload(const QString &key, const QVariant &value, uint16_t groupId,
                                                       uint16_t sessionLinkId, uint8_t broadcastExpireTime)
{
    const QStringList refusal{QStringLiteral("Cannot broadcast update value for ZELT Transmitter attribute"), key,
                              QString::number(groupId)};
    // Broadcast frames are always secured and carry the group id as their transaction id.
    QByteArray frame;
    if (key == Item::sPowerMode) {
        frame = TransmitterPacketBuilder::BuildPowerModeSetFramePacket(value, 0, groupId, groupId, sessionLinkId, true);
    } else if (key == Item::sMuteMode) {
        frame = TransmitterPacketBuilder::BuildMuteModeSetFramePacket(value, 0, groupId, groupId, sessionLinkId, true);
    } else {
        Utils::LogWarning(refusal);
        return {};
    }
    if (frame.isEmpty()) {
        Utils::LogDebug(refusal);
        return {};
    }
    const auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = DevicePayload::Broadcast;
    pPayload->sourceId = QStringLiteral("0");
    pPayload->targetId = QString::number(groupId);
    pPayload->data = frame;
    pPayload->settings.insert(DevicePayload::Settings::sBroadcastExpireTime, int(broadcastExpireTime));
    return pPayload;
}

Orvo::DevicePayload::Ptr_t TransmitterDevice::BuildStopBroadcastDevicePayload(uint16_t groupId)
{
    const auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = DevicePayload::StopBroadcast;
    pPayload->sourceId = QStringLiteral("0");
    pPayload->targetId = QString::number(groupId);
    return pPayload;
}

} // namespace Zelt
} // namespace Orvo
