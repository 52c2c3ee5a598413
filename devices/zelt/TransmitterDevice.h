#pragma once

#include "core/AttributeWriteCache.h"
#include "core/LogRateLimiter.h"
#include "devices/DummyConnector.h"
#include "devices/TransmitterDevice.h"
#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/HeartbeatMapping.h"
#include "devices/zelt/RangeExpiryQueue.h"
#include "devices/zelt/TransmitterDevicePayload.h"
#include "devices/zelt/TransmitterPacketParser.h"

#include <QDateTime>
#include <QHash>

#include <cstdint>
#include <functional>

namespace Orvo {
namespace Zelt {

// One of the maker's transmitters as the application sees it (family "zeltTransmitter"). It has no
// connection of its own: it exists because gateways relay its frames, and everything it sends leaves
// as a device payload that the transmitter store hands to the gateway controller.
//
// It reads the relay payloads of the gateways (the RSSI at which each gateway heard it, kept per
// gateway for 10,000 ms, and the best of them), decodes its heartbeats, drops the copies that several
// gateways relay of one heartbeat, maps each new heartbeat into its tree (HeartbeatMapping) and emits
// the changes once. "inControlRange" and "inMonitorRange" fall one range interval (10,000 ms) after
// the last heartbeat of a supported product, accepted or not: a heartbeat only notes its time on a
// steady clock and queues the device's range entry when it is not queued, and an expiry that finds a
// later heartbeat queues it again for the rest of the interval from that one (so a heartbeat costs
// no timer restart). The entries of all the transmitters of a controller share the controller's one
// range expiry queue (SetRangeQueue); a device without one makes its own at its first heartbeat.
// Configuration requests and commands become unicast frames; the static builders make the group and
// broadcast payloads of the controller.
//
// Ownership and thread: the controller's device map owns the device (shared pointer); the device
// owns its dummy connector (shared pointer, id = device id) and its tree, and shares the range expiry
// queue, from which it takes its entry out before it goes. It is created on a pool thread of the
// controller and lives on the controller's thread from its initialisation on; every slot and the
// queue run there. Failure: bad relays, frames and heartbeats are logged (debug; one line a minute
// per kind of fault, with the number not logged) and dropped without changing anything; a frame that its builder
// refuses is never sent (debug line), so a gateway never gets an empty payload.
class TransmitterDevice : public Orvo::TransmitterDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        // The schema keys of every transmitter, and the keys this family adds. These name request
        // parameters, not attributes of the tree.
        struct Item : public Orvo::TransmitterDevice::Attributes::Item
        {
            // In a configuration or command request: the link id to put into the frames (0 when absent).
            inline static const QString sSessionLinkId = QStringLiteral("sessionLinkId");
            // In a group or broadcast request: stop the broadcast in progress.
            inline static const QString sStopBroadcast = QStringLiteral("stopBroadcast");
            // The ConfigSet property that carries the five UI settings together.
            inline static const QString sUiFeatureBitmask = QStringLiteral("uiFeatureBitMask");

            struct Family
            {
                inline static const QString sZeltTransmitter = QStringLiteral("zeltTransmitter");
            };
        };
    };

    using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;
    // The time of a relay: the date-time it is shown with ("timestamp" of its RSSI entry,
    // "lastHeartbeat"), and a monotonic reading in milliseconds that times the RSSI expiry, so that a
    // wall clock set back or forward neither keeps a silent gateway nor drops a live one.
    struct Now_t
    {
        QDateTime dateTime;
        qint64 elapsedMs = 0;
    };
    using Clock_t = std::function<Now_t()>;

    // A gateway that relayed nothing for longer than this leaves the RSSI list.
    static constexpr qint64 s_nRssiExpiryMs = 10000;
    // Without a heartbeat for this long, the transmitter is out of range.
    static constexpr int s_nRangeTimeoutMs = 10000;

    // The connector only supplies the id; the device makes its own dummy connector with that id.
    explicit TransmitterDevice(const QSharedPointer<DummyConnector> &pConnector);
    ~TransmitterDevice() override;

    bool Init() override;
    bool IsUpdateable() override;
    bool UpdateFirmware(const FirmwareImages_t &images) override;
    // Always true: a transmitter is never dropped by the keep-alive pass.
    bool IsConnected() override;
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    // True for the sixteen group ids 0xFF00-0xFF0F and for 0xFFFF (every transmitter).
    static bool IsBroadcastGroupId(uint16_t id);
    // A device id (the transmitter id in decimal) as the 16-bit id of its frames: 0 when it is not a
    // decimal number or does not fit in 32 bits, else its low 16 bits.
    static uint16_t TransmitterIdFromDeviceId(const QString &sDeviceId);

    // The payload that sets power mode or mute mode on a group or on every transmitter: a secured
    // frame with the group id as destination and transaction id. Null for any other key (warning) and
    // for a frame the builder refuses (debug).
    static Orvo::DevicePayload::Ptr_t BuildSetConfigBroadcastRelayPayload(const QString &key, const QVariant &value,
                                                                          uint16_t groupId, uint16_t sessionLinkId,
                                                                          uint8_t broadcastExpireTime);
    static Orvo::DevicePayload::Ptr_t BuildStopBroadcastDevicePayload(uint16_t groupId);

    // Advances the process-wide transaction counter of unicast frames: 1, 2, ..., 0xFEFF, 0, 1, ...
    // (never 0xFF00-0xFFFF, the group and broadcast ids).
    uint16_t GetNextTransactionId() const;

    // Test seam: the clock of the relays (by default the date-time in UTC and a steady clock).
    void SetClock(const Clock_t &clock);

    // The milliseconds until "inControlRange" and "inMonitorRange" fall (rounded up; 0 when they are
    // due): the range interval less the time since the last heartbeat, -1 when no heartbeat keeps them
    // up.
    int RangeTimeLeftMs() const;
    // The range interval (s_nRangeTimeoutMs; tests shorten it); a changed one counts from the next
    // expiry on.
    int RangeIntervalMs() const { return m_nRangeIntervalMs; }
    void SetRangeIntervalMs(int nIntervalMs) { m_nRangeIntervalMs = nIntervalMs; }
    // The queue that the device's range entry joins; set before the first heartbeat (by the
    // controller, while it makes the device).
    void SetRangeQueue(const RangeExpiryQueue::Ptr_t &pQueue);

protected Q_SLOTS:
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;

private:
    // The range entry expired: the flags fall unless a heartbeat came since, which queues the entry
    // again for the rest of the interval from that heartbeat.
    void OnRangeTimeout();

    // The best reading of the gateways heard within the expiry: the RSSI (kNoRssi when none), its
    // gateway (the first in list order of equal readings) and that gateway's RF channel.
    struct BestRssi_t
    {
        int rssi = 0;
        QString sGatewayId;
        uint rfChannel = 0;
    };
    // Writes the relaying gateway's entry of "rssiList", prunes the list and writes the best reading,
    // without emitting: the views of what the best reading changed are appended to rssiViews.
    void UpdateRssi(const QString &sGatewayId, int8_t rssi, uint8_t rfChannel, const Now_t &now,
                    AttributeItem::ItemViewList_t &rssiViews);
    // The steps of UpdateRssi. The gateway's element of "rssiList", made when the list has none
    // (null when the tree has no such list).
    struct RssiGateway_t;
    RssiGateway_t *FindOrAddRssiGateway(const QString &sGatewayId);
    // Notes that the gateway was heard now.
    void NoteHeard(RssiGateway_t *pGateway, const QString &sGatewayId, qint64 nNowMs);
    // Writes the gateway's three values, as a batch without a signal would: a missing one is logged
    // and skipped.
    static void WriteRssiEntry(RssiGateway_t &gateway, int8_t rssi, uint8_t rfChannel, const QDateTime &time);
    bool IsRssiExpired(const RssiGateway_t &gateway, qint64 nNowMs) const;
    // The best reading of the gateways not expired; fExpired tells whether any is.
    BestRssi_t FindBestRssi(qint64 nNowMs, bool &fExpired) const;
    // Removes the expired gateways from "rssiList" and from the times they were heard.
    void RemoveExpiredRssiGateways(qint64 nNowMs);
    void WriteBestRssi(const BestRssi_t &best, AttributeItem::ItemViewList_t &rssiViews);
    // Maps an accepted heartbeat and emits its views, appended to the views of the relay's RSSI; true
    // when it emitted.
    bool ParseHeartbeatPayload(const QByteArray &payload, uint16_t linkId, bool fSecured, const QDateTime &now,
                               AttributeItem::ItemViewList_t &rssiViews);
    void SetConfig(const AttributeItem::NestedItems_t &path, const QString &key, const QVariant &value,
                   uint16_t linkId);
    void SendSetConfigToGateway(const QString &key, const QVariant &value, uint16_t linkId);
    void SendCommand(const AttributeItem::NestedItems_t &path, const QString &key, const QVariant &value,
                     uint16_t linkId);
    void SendCommandToGateway(const QString &key, const QVariant &value, uint16_t linkId);
    // Emits the frame as a unicast payload for every gateway; false (nothing sent) for a null frame.
    bool SendToGateway(const QByteArray &frame);

    // The id of this transmitter in its frames.
    uint16_t GetTransmitterId() const;
    static uint16_t SessionLinkId(const AttributeItem::ItemViewList_t &itemViewList);

    const QSharedPointer<DummyConnector> m_pConnector;
    uint16_t m_wLastHeartbeatCounter = 0;
    // The shared queue of the range entries, and this device's entry in it (queued while a heartbeat
    // keeps the flags up).
    RangeExpiryQueue::Ptr_t m_pRangeQueue;
    RangeExpiryQueue::Entry m_rangeEntry;
    int m_nRangeIntervalMs = s_nRangeTimeoutMs;
    // The last heartbeat of a supported product, on the queue's steady clock (0 before the first).
    int64_t m_nLastRangeHeartbeatNs = 0;
    // The nanoseconds left of the range interval from the last heartbeat (<= 0 when it is over).
    qint64 RangeRestNs() const;
    // The device's tree, which the device holds for its whole life (GetAttributes without the copy
    // of a shared pointer, whose count a relay would otherwise move several times).
    DeviceAttributes *const m_pTree;
    HeartbeatMapping m_mapping;
    // Reads the heartbeat payloads (a record repeated but for its counter is not decoded again).
    HeartbeatReader m_heartbeatReader;
    Clock_t m_clock;
    // Holds a flood of one kind of bad relay to one log line a minute.
    Utils::LogRateLimiter m_complaints;
    // When each gateway of "rssiList" last relayed, on the monotonic clock, by gateway id (a few
    // gateways: searched in order).
    struct Heard_t
    {
        QString sGatewayId;
        qint64 nMs = 0;
    };
    QList<Heard_t> m_rssiHeard;
    int FindHeard(const QString &sGatewayId) const;

    // What a relay reads and writes of the tree, found once and again whenever the structure of the
    // tree, of "rssiList" or of one of its elements changed (their structure versions), or the id of an
    // element did (its revision).
    struct RssiGateway_t
    {
        QString sId;
        NestedMapAttributeItem *pElement = nullptr;
        quint64 nElementVersion = 0;
        const MapAttributeItem *pIdItem = nullptr;
        quint64 nIdRevision = 0;
        // The entry's values (unbound, respectively null, when the element lacks one). The time of a
        // relay is new every time: written without a cache.
        AttributeWriteCache rssi;
        MapAttributeItem *pTimestamp = nullptr;
        AttributeWriteCache rfChannel;
        // In m_rssiHeard, -1 when that gateway was never heard.
        int nHeard = -1;
    };
    struct RssiCache_t
    {
        bool fBuilt = false;
        quint64 nRootVersion = 0;
        MapListAttributeItem *pList = nullptr;
        quint64 nListVersion = 0;
        // The elements of "rssiList" in list order.
        QList<RssiGateway_t> gateways;
        // The best reading's three attributes (unbound when the tree lacks one).
        AttributeWriteCache best[3];
        // The best reading that went through those three caches last (valid with fBestWritten).
        BestRssi_t lastBest;
        bool fBestWritten = false;
    };
    RssiCache_t m_rssi;
    bool IsRssiCacheValid() const;
    // Asks the processor for the attributes of the RSSI entries and the best reading ahead of a relay's
    // writes (those that the cache knows). Changes nothing.
    void PrefetchRssi() const;
    // Its second step, a while after the first (once the attributes themselves are in): what the
    // writes of the relaying gateway's entry and of the best RSSI read besides the attributes, and the
    // maps of the list whose values the relay lets go of. Changes nothing.
    void PrefetchRssiWrites() const;
    void RebuildRssiCache();
    RssiGateway_t *FindRssiGateway(const QString &sGatewayId);
    // The family and the id of the emitted updates, each the text of a top-level item (GetFamily,
    // GetId), read again when the tree's structure or the item changed: a heartbeat looks at the
    // item's revision only, not at its value and the text's shared data.
    struct TextCache_t
    {
        const MapAttributeItem *pItem = nullptr;
        quint64 nRootVersion = 0;
        quint64 nRevision = 0;
        QString sText;
        bool fKnown = false;
    };
    TextCache_t m_family;
    TextCache_t m_id;
    bool IsCurrent(const TextCache_t &cache) const;
    void Take(TextCache_t &cache, const MapAttributeItem *pItem, const QString &sText) const;
    const QString &Family();
    const QString &Id();
    // The "rssiList" published by the last two accepted heartbeats. The one before last is let go of by
    // the model row and the live object once the last one reaches them; the next heartbeat then
    // converts the list into it again in place (MapListAttributeItem::ConvertInto) instead of making a
    // new one. Its values are let go of at the start of every relay, so that it holds no sub-item map
    // that an attribute would reuse for its next write.
    QVariantList m_rssiLists[2];
    int m_nNextRssiList = 0;
    bool m_fNextRssiListReleased = false;
    // The list that the last published conversion was made of (compared only: while the tree's
    // structure version stays, the tree holds that same list) and what it was made of then: while all
    // three hold, that conversion is published again.
    const MapListAttributeItem *m_pPublishedRssiList = nullptr;
    quint64 m_nPublishedRssiRootVersion = 0;
    MapListAttributeItem::ConversionStamp_t m_publishedRssiStamp;
    // The views of the last accepted heartbeat, for the room the next one reserves.
    qsizetype m_nLastHeartbeatViews = 64;
    // The list of a relay's views that the relays of this thread share, empty between relays with the
    // room of the last one (KeepViews).
    static AttributeItem::ItemViewList_t &SpareViews();
    // Makes the list the spare one, emptied, when nothing else holds it and it has at least the room
    // of the spare one.
    static void KeepViews(AttributeItem::ItemViewList_t &views);
};

} // namespace Zelt
} // namespace Orvo
