#pragma once

#include "core/AttributeItem.h"
#include "core/Attributes.h"
#include "core/AttributeWriteCache.h"
#include "devices/zelt/TransmitterDevicePayload.h"

#include <QDateTime>
#include <QList>

#include <cstdint>
#include <vector>

namespace Orvo {
namespace Zelt {

// Turns an accepted Zelt heartbeat into the values of a transmitter tree (the schema of
// Orvo::TransmitterDevice) and into the limits that validate configuration requests.
//
// The four operations run in the order of Apply. Each writes the tree in one or two batches without
// emitting and appends the views that its batches return (the items that changed, each with its
// whole sub-item map), in order, to the caller's list; the caller emits that list once. A batch
// changes only the items whose stored value actually changes, so the list holds only what is new.
// The schema items carry no limits of their own: those of the configuration items come from
// UpdateConfigConstraints alone, and the current value of a property that it copies into a limit is
// the one UpdateProperties has just written, so the limits follow the transmitter's own report.
//
// Each write goes straight to the attribute it names (looked up once, and again whenever attributes
// are added to or removed from the tree) through an AttributeWriteCache, so it is left out when it
// cannot change anything: its input equals the one it wrote last time and the attribute has not
// changed since. Apply goes one step further for a record that follows the one it mapped last: a
// write whose record fields are those of the last record, into an attribute that nothing changed
// since, is left out before its value is even made, so a heartbeat in which only the readings moved
// makes and compares only those; when all of the fields that the writes of UpdateProperties,
// UpdateConfigConstraints and UpdateConfig read are those of the last record and all their attributes
// are known current, those writes are left out together, without a look at each. While nothing but
// the mapping wrote the tree since the last Apply
// (by the tree's count of writes, less the writes that the caller excused with DiscountWrites), an
// attribute that Apply found or left current is known to be so without a look at it, unless another
// write of the mapping goes to the same attribute. An attribute that the tree lacks is written
// through the tree's batch functions, which log it and skip it.
//
// A map that a write of a setting, a version or a limit changed (the first write of an attribute, or
// one after it had settled) is shared with the identical maps of other transmitters before its view
// is made (MapAttributeItem::ShareIdenticalMap): the view, and the store's row that keeps it, then
// hold the shared map, not a copy per transmitter. The values are the same either way.
//
// Ownership and thread: the mapping is a view over a tree that the caller owns and keeps alive for
// the mapping's lifetime (the Zelt transmitter device holds both). What it keeps of its own is that
// look-up table and the inputs of its last writes. It runs on the thread that owns the tree. It
// never fails: a record is always mapped whole; a UI type it does not know gives the reset UI values
// and the codec's "Unknown UI Type" debug line.
class HeartbeatMapping
{
public:
    using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;
    using ItemViewList_t = AttributeItem::ItemViewList_t;

    explicit HeartbeatMapping(Attributes &tree);

    // UpdateProperties, UpdateConfigConstraints, UpdateConfig and UpdateStatus, in that order. now is
    // the time at which the heartbeat arrived ("lastHeartbeat").
    void Apply(const Heartbeat_t &heartbeat, bool fSecured, uint16_t linkId, const QDateTime &now,
               ItemViewList_t &views);

    // Asks the processor to bring the attributes that the next Apply is likely to look at or write
    // into its cache: for a caller that has other work to do before it calls Apply (the memory of
    // hundreds of transmitters' trees is not in the cache between two of one's heartbeats). Changes
    // nothing.
    void Prefetch() const;

    // The caller made nWrites writes (by the tree's count, Attributes::GetItemWrites) into top-level
    // attributes that the mapping never writes (a relay's best RSSI reading): they leave what the
    // mapping knows of its own attributes as it was, so the next Apply need not look at each again.
    // Writes into any attribute that the mapping writes must never be counted here.
    void DiscountWrites(quint64 nWrites);

    // The 25 properties of the record and the frame's secured flag, then the numeric parts of the
    // firmware and hardware versions.
    void UpdateProperties(const Heartbeat_t &heartbeat, bool fSecured, ItemViewList_t &views);
    // The fixed limits (only while "muteMode" has no minimum yet, that is on the first accepted
    // heartbeat), then the limits that follow the product and the transmitter's report.
    void UpdateConfigConstraints(uint8_t productId, ItemViewList_t &views);
    // The 18 configuration values; a value equal to a pending request ends that request.
    void UpdateConfig(const Heartbeat_t &heartbeat, uint16_t linkId, ItemViewList_t &views);
    // The 17 status values, "lastHeartbeat" := now and both range flags true.
    void UpdateStatus(const Heartbeat_t &heartbeat, const QDateTime &now, ItemViewList_t &views);

    // ---- The conversions of single fields (shared with the tests) ----

    // major.minor.revision for products 3 and 4, major.minor for every other product.
    static QString FirmwareVersionText(const Heartbeat_t &heartbeat);
    // The battery temperature byte: reduced by one when positive, unchanged when negative, and an
    // empty value for 0, so that a 0 byte never reads as 0 degrees.
    static QVariant BatteryTemperature(int8_t temperature);

private:
    // One write of the mapping: the attribute (and the sub-item, for limits and version parts) it
    // goes to, and what it wrote last. What every Apply looks at for each write (whether it is known
    // current, left out, settled ...) is kept apart from it, one bit per write in the masks below, so
    // that an Apply reads a few words for all of them and the slots only of the writes that it makes
    // or has to look at: between two heartbeats of one transmitter, those of hundreds of others push
    // its slots out of the processor's cache.
    struct Slot_t
    {
        const QString *pItem = nullptr;
        // Null for the "value".
        const QString *pSubItem = nullptr;
        // The attribute (unbound when the tree lacks it) and the last input (or, for texts built from
        // record fields, those fields as a number).
        AttributeWriteCache write;
        // The attribute's revision when the last Apply ended, and for how many Applies in a row it
        // had not moved (counted up to s_nIdleApplies; m_settled holds whether it got there).
        quint64 nSeenRevision = 0;
        quint8 nIdleApplies = 0;
        // Whether the mapping stored a value through this write before.
        bool fStored = false;
    };
    // One bit per write of the mapping (by SlotId_e).
    class SlotMask_t
    {
    public:
        SlotMask_t() = default;
        bool Test(int id) const { return (m_words[id / 64] >> (id % 64)) & 1u; }
        void Set(int id, bool fOn)
        {
            const quint64 bit = quint64(1) << (id % 64);
            m_words[id / 64] = fOn ? (m_words[id / 64] | bit) : (m_words[id / 64] & ~bit);
        }
        void Clear() { m_words[0] = m_words[1] = 0; }
        bool Any() const { return (m_words[0] | m_words[1]) != 0; }
        SlotMask_t operator&(const SlotMask_t &other) const
        {
            return {m_words[0] & other.m_words[0], m_words[1] & other.m_words[1]};
        }
        SlotMask_t operator|(const SlotMask_t &other) const
        {
            return {m_words[0] | other.m_words[0], m_words[1] | other.m_words[1]};
        }
        SlotMask_t operator~() const { return {~m_words[0], ~m_words[1]}; }
        // Calls fn(id) for every write whose bit is set, in the order of the writes.
        template <typename Fn> void ForEach(Fn fn) const
        {
            for (int nWord = 0; nWord < 2; ++nWord) {
                for (quint64 bits = m_words[nWord]; bits; bits &= bits - 1)
                    fn(nWord * 64 + __builtin_ctzll(bits));
            }
        }

    private:
        SlotMask_t(quint64 low, quint64 high) : m_words{low, high} {}

        quint64 m_words[2] = {};
    };
    // After this many Applies without a write, an attribute lets go of the spare sub-item maps that
    // it keeps for its next writes and shares its map with the identical ones of other transmitters
    // (MapAttributeItem::ShareIdenticalMap): most of a transmitter's attributes change in its first
    // heartbeats only and would keep a map of their own, and spares, for good.
    static constexpr quint8 s_nIdleApplies = 2;
    // For a text that its key alone gives (a version made of record fields): the texts of the last two
    // keys, the latest first, so that a transmitter that goes back and forth builds none again.
    struct TextMemo_t
    {
        quint64 nKeys[2] = {};
        QVariant texts[2];
    };
    enum SlotId_e : int;

    void MapProperties(const Heartbeat_t &heartbeat, bool fSecured, ItemViewList_t &views);
    void MapConfigConstraints(uint8_t productId, ItemViewList_t &views);
    void MapConfig(const Heartbeat_t &heartbeat, uint16_t linkId, ItemViewList_t &views);
    void MapStatus(const Heartbeat_t &heartbeat, const QDateTime &now, ItemViewList_t &views);
    // The writes whose attribute was written by one of the last Applies (or always is).
    SlotMask_t LikelyWritten() const { return m_alwaysNew | ~m_settled; }
    // Whether every attribute was found, written and left alone since.
    bool AllSlotsUnchanged();
    // Reads the UI feature mask of a UI type that the codec does not know, for its debug line, when
    // the writes that would read it are left out.
    static void ReadUnknownUiType(const Heartbeat_t &heartbeat);
    // Counts the Applies in which each attribute was not written and lets the idle ones release
    // their spare maps.
    void NoteIdleSlots();
    // Looks the attributes up again when the tree's top level changed since the last look-up.
    void Resolve();
    Slot_t &SlotOf(SlotId_e id) { return m_slots[id]; }
    void Write(SlotId_e id, const QVariant &value, ItemViewList_t &views);
    // For values built from record fields: key stands for those fields; value is built only when the
    // write is not left out.
    // With a memo, a text built before for the key is taken from it.
    template <typename MakeValue>
    void WriteBuilt(SlotId_e id, quint64 key, MakeValue makeValue, ItemViewList_t &views, TextMemo_t *pMemo = nullptr);
    void Store(SlotId_e id, const QVariant &value, ItemViewList_t &views);
    // Whether the write of slot id can be left out before its value is made: Apply is mapping a
    // record after the one it mapped last (m_pLast), the fields that the value is made of are those of
    // that record (fSameFields), and nothing changed the attribute since the slot's last write. The
    // write cache would leave that same input out; this leaves out making it.
    bool Unchanged(SlotId_e id, bool fSameFields);
    // Whether the attribute of write id is as its cache left it: known so, or looked at (and then known).
    bool IsCurrent(int id);
    // At the end of an Apply that looked at the attributes: notes which of the writes that share an
    // attribute with another find it current, so that the next Apply need not look at those attributes
    // again while nothing else writes the tree, and which attributes the next Apply is likely to look
    // at or write (m_aheadNodes, m_likelyWrittenNodes).
    void NoteAheadOfNextApply();
    // Empties those lists (the attributes were looked up again).
    void ForgetAheadNodes();
    // Forgets what is known of the attributes when the tree was written since the last Apply by anyone
    // but the mapping (and what DiscountWrites excused).
    void CheckForeignWrites();
    // Write(id, makeValue()) unless Unchanged(id, fSameFields).
    template <typename MakeValue>
    void WriteUnlessSame(SlotId_e id, bool fSameFields, MakeValue makeValue, ItemViewList_t &views);
    QVariant CurrentValue(SlotId_e id) const;

    Attributes &m_tree;
    std::vector<Slot_t> m_slots;
    // The writes whose attribute the tree has (bound).
    SlotMask_t m_bound;
    // A value that differs with every accepted heartbeat (the counter, the time): written without
    // comparing its input with the last one first.
    SlotMask_t m_alwaysNew;
    // Another write of the mapping goes to the same attribute (a value and its limits, a version and
    // its parts): each of them changes the revision that the other's cache compares.
    SlotMask_t m_sharesAttribute;
    // Found current (IsCurrent) since the tree's attributes were last written by anyone else. For an
    // attribute that another write of the mapping shares, only as found at the end of an Apply
    // (NoteAheadOfNextApply), and until one of those writes stores into it.
    SlotMask_t m_knownCurrent;
    // Whether the last Apply that reached a write left it out (Unchanged).
    SlotMask_t m_leftOut;
    // The writes whose attribute has not moved for s_nIdleApplies Applies in a row (nIdleApplies).
    SlotMask_t m_settled;
    // The writes of UpdateProperties, UpdateConfigConstraints and UpdateConfig.
    SlotMask_t m_settingWrites;
    TextMemo_t m_firmwareVersionTexts;
    TextMemo_t m_hardwareVersionTexts;
    quint64 m_nStructureVersion = 0;
    bool m_fResolved = false;
    // The last record that Apply mapped, with its frame fields.
    Heartbeat_t m_lastHeartbeat;
    bool m_fLastSecured = false;
    uint16_t m_wLastLinkId = 0;
    bool m_fLastApplied = false;
    // While Apply maps a record after the one it mapped last: that record (else null).
    const Heartbeat_t *m_pLast = nullptr;
    // After a mapping of the counter alone: the tree's count of attribute writes at its end, when all
    // attributes were current (NestedMapAttributeItem::GetItemWrites).
    bool m_fAllCurrentKnown = false;
    quint64 m_nAllCurrentAtWrites = 0;
    // Applies since one that mapped the record in full; after s_nIdleApplies of them every attribute
    // that they leave alone has been let go of its spares, so the short ones need not count.
    quint8 m_nShortApplies = 0;
    // The tree's count of attribute writes when the last Apply ended (plus what DiscountWrites
    // excused since), while the slots' fKnownCurrent hold.
    quint64 m_nWritesAtApplyEnd = 0;
    bool m_fWritesAtApplyEndKnown = false;
    // As of the end of the last Apply that noted them: the attributes that the next one is likely to
    // look at or write, and of those the ones likely written (Prefetch asks for them; only ever read
    // as addresses to fetch, so that one gone meanwhile is harmless, but emptied when the attributes
    // are looked up again).
    std::vector<const MapAttributeItem *> m_aheadNodes;
    std::vector<const MapAttributeItem *> m_likelyWrittenNodes;
};

} // namespace Zelt
} // namespace Orvo
