#pragma once

#include "core/AttributeItem.h"

#include <QObject>
#include <QVarLengthArray>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace Orvo {

class NestedMapAttributeItem;

// One attribute: a map of sub-items (value, value type, attribute type and, for "config" items, the
// pending and failed request and the value limits). Writes are converted to the declared type and
// validated against the limits; a request that the device does not confirm fails after a time-out
// of its own.
//
// The item is a plain object, not a QObject. The nested maps that hold it hear of every update by a
// direct call (the first holder through a pointer of its own, further ones from a list made when
// there are any); a holder tells the item when it lets go of it. Update listeners (AddUpdateListener)
// hear of it after them. The time-out of a pending request runs on a small timer object made for it
// and kept until the item goes; the object is a QObject child of the item's first holder, so that it
// follows the tree to another thread; an item that no container holds keeps it on the thread that
// started the request.
//
// Ownership: shared pointers only. Thread: the thread of the tree that holds it. Failure: writes of
// a missing sub-item change nothing and log a debug line.
class MapAttributeItem : public AttributeItem
{
public:
    using Ptr_t = QSharedPointer<MapAttributeItem>;
    // Hears of every update that the item announces: its id and its whole sub-item map.
    using UpdateListener_t = std::function<void(const QString &sItem, const SubItemMap_t &subItemMap)>;

    struct Item
    {
        // The id attribute of a nested map (not a sub-item).
        inline static const QString sId = QStringLiteral("id");

        struct SubItem
        {
            inline static const QString sValue = QStringLiteral("value");
            inline static const QString sAttributeType = QStringLiteral("attributeType");
            inline static const QString sValueType = QStringLiteral("valueType");
            inline static const QString sRequestedValue = QStringLiteral("requestedValue");
            inline static const QString sFailedRequestValue = QStringLiteral("failedRequestValue");
            inline static const QString sLengthMax = QStringLiteral("lengthMax");
            inline static const QString sValueMax = QStringLiteral("valueMax");
            inline static const QString sValueMin = QStringLiteral("valueMin");
            inline static const QString sValueStep = QStringLiteral("valueStep");
        };

        struct AttributeType
        {
            inline static const QString sConfig = QStringLiteral("config");
            inline static const QString sProperty = QStringLiteral("property");
            inline static const QString sStatus = QStringLiteral("status");
            inline static const QString sCommand = QStringLiteral("command");
        };
    };

    // Default time-out of a pending request before it moves to "failedRequestValue".
    static constexpr int s_nDefaultRequestTimeoutMs = 10000;

    MapAttributeItem(const QString &sId, const QString &sAttributeType, ValueType_e valueType);
    MapAttributeItem(const QString &sId, const QString &sAttributeType, ValueType_e valueType,
                     const QVariant &defaultValue);
    // Rebuilds an item from a sub-item map as written by Convert.
    MapAttributeItem(const QString &sId, const QVariantMap &rawSubItemMap);
    // The item that the constructor would make of an id, a kind and a value, made once and shared: a
    // nested map keeps it in the place of each attribute of that id, kind and value that nobody has
    // asked for yet (in any device), and makes the attribute (a copy under its own id) when it is
    // first asked for, so that the many attributes that a device never writes cost no object of their
    // own. One table serves every thread (behind a lock), so a device whose tree is built on a pool
    // thread shares the prototypes of every other device. Null for a value that is no plain number,
    // boolean or text and for a kind that would start a request time-out. A prototype is never
    // written, so any thread may read it and make an attribute of it.
    static Ptr_t SharedPrototype(const QString &sId, const QString &sAttributeType, ValueType_e valueType,
                                 const QVariant &defaultValue);
    // The shared prototype of sId whose sub-item map is identical to subItemMap (the same keys, values
    // of the same kind and bits): the item that a kind and a value give, holding that very map. Null
    // for any other map (one with limits, a request, extra sub-items, a "valueType" that is not an
    // unsigned number, a value that is no plain one).
    static Ptr_t SharedPrototypeOf(const QString &sId, const SubItemMap_t &subItemMap);
    // Whether the item is nothing but what a prototype of its map would be: only its first holder
    // knows of it (no other holder, no listener, no request timer) and it keeps no spare maps. Its
    // owner may then hold SharedPrototypeOf its map in its place.
    bool IsPlainItem() const { return !m_pExtra && !m_pSpare && !m_fRequestPending; }
    // The item made of a prototype under the id sId: what the constructor would have made of the same
    // id, kind and value (the same shared sub-item map, facts, limits and revision).
    MapAttributeItem(const QString &sId, const MapAttributeItem &prototype);
    ~MapAttributeItem() override;

    QString GetId() const { return m_sId; }
    // The id without a copy.
    const QString &Id() const { return m_sId; }

    void BuildDefaultSubItems(const QString &sAttributeType, ValueType_e valueType, const QVariant &defaultValue);

    bool Contains(const QString &sSubItem) const { return m_subItemMap.contains(sSubItem); }

    QString GetType() const;
    bool IsTypeConfig() const { return m_fConfig; }
    bool IsTypeProperty() const { return IsType(Item::AttributeType::sProperty); }
    bool IsTypeStatus() const { return IsType(Item::AttributeType::sStatus); }
    bool IsTypeCommand() const { return IsType(Item::AttributeType::sCommand); }

    SubItemMap_t GetSubItemMap() const { return m_subItemMap; }
    // The sub-item map without a copy, for readers inside the tree.
    const SubItemMap_t &SubItemMap() const { return m_subItemMap; }

    ValueType_e GetValueType() const;

    bool AddSubItem(const QString &sSubItem, ValueType_e valueType, const QVariant &value = QVariant());

    static QVariant ConvertToValueType(ValueType_e valueType, const QVariant &value);
    // Whether ConvertToValueType gives the value itself: it has the type's meta type already, or the
    // type is Variant.
    static bool IsOfValueType(ValueType_e valueType, const QVariant &value);

    ValueType_e GetSubItemValueType(const QString &sSubItem) const;

    QVariant GetSubItemValue(const QString &sSubItem) const { return m_subItemMap.value(sSubItem); }

    QVariant SetSubItemValue(const QString &sSubItem, const QVariant &value);
    // Adds and sets every sub-item of the raw map, in key order, as AddSubItem (for one the item
    // lacks) and SetSubItemValue would one by one; no signal. Within a MergeScope on this thread, the
    // merge of a stored map into a fresh item of a kind (one that holds the map that its kind's
    // defaults or prototype hold) is remembered, and an item of the same map that gets the same
    // stored map (shared, as a reader of a file shares identical objects) takes up the merged map
    // instead of merging again: the same sub-items, facts and revision.
    void MergeSubItems(const QVariantMap &rawSubItemMap);
    // While one exists on a thread, MergeSubItems on that thread remembers its merges (a few hundred)
    // and holds the maps of them; the last one to go lets go of them. For a loader that merges many
    // stored maps into new items (a session's inventories). Lives on the stack of one thread.
    class MergeScope
    {
    public:
        MergeScope();
        ~MergeScope();
        MergeScope(const MergeScope &) = delete;
        MergeScope &operator=(const MergeScope &) = delete;
    };
    QVariant SetSubItemValue(const QString &sSubItem, const QVariant &value, bool &fChanged);

    QVariant GetValue() const { return m_pValue ? *m_pValue : QVariant(); }
    // The "value" sub-item without a copy (an empty value when the item has none); valid until the next
    // write of the item.
    const QVariant &Value() const { return m_pValue ? *m_pValue : s_empty; }

    QVariant SetValue(const QVariant &value);
    QVariant SetValue(const QVariant &value, bool fEmit, bool &fChanged);
    // SetValue(value, false, fChanged) and SetSubItemValue(sSubItem, value, fChanged) for a writer that
    // does not read the result back: the same writes, without a copy of the stored value.
    void WriteValue(const QVariant &value, bool &fChanged);
    void WriteSubItemValue(const QString &sSubItem, const QVariant &value, bool &fChanged)
    {
        WriteSubItem(sSubItem, value, fChanged);
    }

    QVariant SetRequestedValue(const QVariant &requestedValue);
    QVariant SetRequestedValue(const QVariant &requestedValue, bool fEmit, bool &fChanged);

    // Restarts the time-out of the pending request (nothing when none is pending); its expiry calls
    // OnRequestTimeout. A request gets its time-out by itself whenever it becomes pending, written by
    // SetRequestedValue, merged from raw data or rebuilt with the item, and loses it when it is
    // fulfilled or cleared: an expiry fails only the request it was started for.
    void StartRequestTimeout();

    // The pending request; with fFallBackToValue, the value when no request is pending.
    QVariant GetRequestedValue(bool fFallBackToValue = false) const;

    QVariant Convert() const override;
    // A "value" or "requestedValue" brought to the limits: raised to "valueMin", snapped to
    // "valueStep" and capped at "valueMax". Integer limits are read as signed 64-bit numbers and the
    // result stays in the range of the value's own type (an unsigned item never goes below 0); a step
    // of zero or less counts as absent.
    virtual QVariant Validate(const QString &sSubItem, const QVariant &value) const;

    // Lets go of the maps that the item keeps for its next writes into a map that others hold (they
    // spare those writes an allocation): for a writer that knows the item is not written often.
    // Changes no value and no revision.
    void ReleaseSpareMaps() { m_pSpare.reset(); }
    // ReleaseSpareMaps, and the sub-item map replaced by an identical one (the same keys, values of the
    // same type and bits) that other items share, on any thread (one table behind a lock), when the
    // map holds only plain values (numbers, booleans, texts, empty ones): items of many devices that
    // report the same hold one map. Changes no value and no revision; the next write copies the
    // shared map.
    void ShareIdenticalMap();
    // Asks the processor to bring into its cache what the next write of the "value" reads besides the
    // item itself: the stored value, the shared data of the sub-item map (whose count of holders tells
    // whether the write may go in place) and the spare maps. For a writer that knows which items it is
    // about to write and has other work to do first; the item itself should be in the cache by then
    // (AttributeWriteCache::Prefetch), or this waits for it. Changes nothing.
    void PrefetchForWrite() const;

    // Counts the changes of the sub-item map: it moves on every write that stores a sub-item and on
    // nothing else, so a holder that remembers it knows whether the item changed since. Each move
    // also moves the item-write count of the nested maps that hold the item
    // (NestedMapAttributeItem::GetItemWrites).
    quint64 GetRevision() const { return m_nRevision; }

    // Test seam: the time-out of requests started from now on. The default is 10,000 ms.
    static void SetRequestTimeoutMs(int nTimeoutMs);
    static int GetRequestTimeoutMs();

    // Fails the pending request now, as its time-out does: the request moves to "failedRequestValue".
    void OnRequestTimeout();

    // Adds a listener of the item's updates (called on the item's thread, after its holders); the
    // number returned takes it off again.
    int AddUpdateListener(UpdateListener_t listener);
    void RemoveUpdateListener(int nListener);

    // The thread-bound part of the item: its request timer object, or null while it has none.
    const QObject *AffinityObject() const;

private:
    friend class NestedMapAttributeItem;
    class RequestTimer;
    // What few items need: holders after the first one, listeners, the request timer. Made at the
    // first need.
    struct Extra_t;
    Extra_t &Extra();

    // Tells the holding nested maps, then the listeners.
    void NotifyUpdated(const SubItemMap_t &subItemMap);
    // Called by a nested map when it takes the item up and when it lets go of it.
    void HeldBy(NestedMapAttributeItem *pContainer);
    void ReleasedBy(NestedMapAttributeItem *pContainer);

    // What an item of one attribute type and value type holds once BuildDefaultSubItems has made it
    // with no value, made once for the process so that every item of that kind, on any thread, shares
    // it (DefaultsOf); never changed once made.
    struct Defaults_t;
    // An item without sub-items, for DefaultsOf to build on.
    explicit MapAttributeItem(const QString &sId);
    // The value type that a sub-item other than the value and the requests holding this keeps.
    static ValueType_e ValueTypeOfHeld(const QVariant &held);
    static Defaults_t &DefaultsOf(const QString &sAttributeType, ValueType_e valueType);
    // The map of such an item holding the value: a map made before for an identical value, shared.
    static SubItemMap_t DefaultSubItemMap(const Defaults_t &defaults, const QVariant &value);

    void StopRequestTimeout();
    // MergeSubItems without the memo.
    void MergeInto(const QVariantMap &rawSubItemMap);
    // For a fresh item (see MergeSubItems): the raw map held in place of the map held now, when that is
    // what MergeInto would make of it (a new "value" and nothing else); false, with nothing changed,
    // otherwise.
    bool TakeUpStoredMap(const QVariantMap &rawSubItemMap);
    bool IsType(const QString &sType) const;
    // Every write of the sub-item map goes through here, so that the cached facts stay true.
    // Returns the stored sub-item.
    const QVariant *Store(const QString &sSubItem, const QVariant &value);
    // SetSubItemValue without the copy of its result: the sub-item as stored after the write, or null
    // (logged) when the item has no such sub-item.
    const QVariant *WriteSubItem(const QString &sSubItem, const QVariant &value, bool &fChanged);
    // Whether Validate could return anything but the value itself (or log): false for the kinds it
    // passes through as they are, and for numbers and texts while the item has no limits.
    bool MayValidate(const QString &sSubItem, const QVariant &value) const;
    // Points m_pValue at the "value" sub-item of the map held now.
    void FindValue();
    void NoteWrittenSinceSpare(const QString &sSubItem);
    // Moves the item-write count of every nested map that holds the item (after m_nRevision moved).
    void NoteHoldersOfWrite();
    // Before a write into a map that others hold: makes m_subItemMap a map of the item's own with the
    // same content, so that what the others hold stays as it is.
    void LeaveSharedMap();
    // Part of LeaveSharedMap: whether one of the older maps was free to become the map held now.
    bool TakeUpOlderMap();
    // pStored: the sub-item as stored now, when the caller has it.
    void UpdateCachedFacts(const QString &sSubItem, const QVariant *pStored = nullptr);
    void UpdateCachedLimits();
    // One limit (sSubItem names it) as it is now.
    void UpdateCachedLimit(const QString &sSubItem, const QVariant &limit);
    // The limits of a signed or unsigned value.
    QVariant ValidateInteger(const QVariant &value) const;
    QVariant ValidateReal(const QVariant &value) const;
    QVariant ValidateString(const QVariant &value) const;

    const QString m_sId;
    SubItemMap_t m_subItemMap;
    // What an item keeps for its writes into a shared map, made at the first one that sets a map aside:
    // most items never get there, or once at most, and keep nothing.
    static constexpr qsizetype s_nOlderKept = 3;
    static constexpr qsizetype s_nWrittenKept = 2;
    struct Spare_t
    {
        // The map that m_subItemMap was before its last write into a shared map: once its holders
        // have let go of it, the next such write reuses its nodes instead of copying the whole map.
        SubItemMap_t subItemMap;
        // The "value" sub-item in subItemMap, set with it (null when it has none).
        QVariant *pValue = nullptr;
        // Maps of still earlier writes, held by views when they were set aside; one that its holders
        // have let go of is taken up when the spare map is still held.
        QVarLengthArray<SubItemMap_t, s_nOlderKept> older;
        quint32 nNextOlder = 0;
        // The sub-items written since the spare map was set aside (all of them when outdated).
        // (A fixed array with a count: forgetting them on every write into a shared map costs nothing.)
        std::array<QString, s_nWrittenKept> written;
        qsizetype nWritten = 0;
        bool fOutdated = false;
    };
    std::unique_ptr<Spare_t> m_pSpare;
    // The map held now came from the defaults of the kind or from raw data, whose holders keep it:
    // the first write into it copies it and keeps no spare.
    bool m_fMapOfOthers = false;
    // The "value" sub-item in m_subItemMap (null when it has none), found again after every write.
    const QVariant *m_pValue = nullptr;

    // Facts read on every write, kept beside the map instead of looked up each time.
    ValueType_e m_valueType = Variant;
    bool m_fConfig = false;
    bool m_fHasLimits = false;
    // Whether "requestedValue" holds a request.
    bool m_fRequestPending = false;
    // The limits as the validation reads them, kept in step with the sub-items (empty: no limit).
    struct Limits_t
    {
        std::optional<__int128> nMin, nStep, nMax;
        // The same in 64 bits, when every integer limit lies within +-2^61: a 32-bit value is then
        // brought to them without an overflow in 64 bits, with the result of the 128-bit rules.
        std::optional<qint64> nMin64, nStep64, nMax64;
        bool fNarrow = false;
        // Which limits hold a value (an empty one is no limit).
        static constexpr quint8 s_nMin = 1, s_nStep = 2, s_nMax = 4, s_nLengthMax = 8;
        quint8 nPresent = 0;
        std::optional<double> dMin, dStep, dMax;
        std::optional<uint> nLengthMax;
    };
    // Null while the item has no limit, as most items never have one.
    std::unique_ptr<Limits_t> m_pLimits;
    quint64 m_nRevision = 0;
    // The nested map that holds the item and hears of its updates by a direct call; set and cleared
    // by it (further holders go into the extra part).
    NestedMapAttributeItem *m_pContainer = nullptr;
    std::unique_ptr<Extra_t> m_pExtra;

    static std::atomic<int> s_nRequestTimeoutMs;
    static const QVariant s_empty;
};

} // namespace Orvo
