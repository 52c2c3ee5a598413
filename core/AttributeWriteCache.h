#pragma once

#include "core/AttributeItem.h"
#include "core/MapAttributeItem.h"
#include "lib/valuecompare/ValueCompare.h"

namespace Orvo {

// One writer's repeated writes into one attribute, each left out when it cannot change anything: its
// input equals the input of the last write that went through, and the attribute has not changed
// since (MapAttributeItem::GetRevision, which every write that stores a sub-item moves, whoever makes
// it). Such a write would convert and validate the same input against the same sub-items and find
// the stored value equal, so leaving it out changes no value, no view and no log line. A write of
// other code in between moves the revision, and the next write goes through again.
//
// The input is what the writer makes the value of: the value itself (Write, WriteSubItem), or a key
// that stands for the fields a value is built from (Accept, then Store), so that the value is built
// only for a write that goes through. Inputs are the same when they are of the same type and
// Utils::IsSameValue holds.
//
// Ownership and thread: a view of a node that its tree owns. The holder keeps the node alive while the
// cache is bound to it and binds again (Bind) when the tree's structure changed, for example when the
// structure version of the node's container moved. What the cache keeps of its own is the last input
// and the node's revision after the last write. Used on the thread of the node only. It never fails:
// an unbound cache writes nothing and reports no view.
class AttributeWriteCache
{
public:
    using ItemViewList_t = AttributeItem::ItemViewList_t;

    AttributeWriteCache() = default;
    explicit AttributeWriteCache(MapAttributeItem *pNode) : m_pNode(pNode) {}

    // Binds the cache to pNode (null for none) and forgets the last write.
    void Bind(MapAttributeItem *pNode)
    {
        m_pNode = pNode;
        m_last = QVariant();
        m_nRevision = 0;
        m_fWritten = false;
    }
    MapAttributeItem *GetNode() const { return m_pNode; }

    // Asks the processor to bring the node into its cache ahead of the check or write that follows, so
    // that a writer that checks many nodes in a row waits for their memory about once, not once per
    // node. Changes nothing.
    void Prefetch() const { Prefetch(m_pNode); }
    // The same for any node (null: nothing).
    static void Prefetch(const MapAttributeItem *pNode)
    {
        if (pNode)
            PrefetchBytes(pNode, sizeof(MapAttributeItem));
    }
    // The same for nBytes of any memory from p, one cache line at a time.
    static void PrefetchBytes(const void *p, size_t nBytes)
    {
        const char *pBytes = static_cast<const char *>(p);
        for (size_t nOffset = 0; nOffset < nBytes; nOffset += s_nCacheLineBytes)
            __builtin_prefetch(pBytes + nOffset);
    }

    // The second step of Prefetch, for a write that is likely to follow: what the node's write reads
    // besides the node (MapAttributeItem::PrefetchForWrite). Best made a while after Prefetch. Changes
    // nothing.
    void PrefetchForWrite() const
    {
        if (m_pNode)
            m_pNode->PrefetchForWrite();
    }

    // Whether the node was written through this cache and nothing wrote it since.
    bool IsCurrent() const { return m_pNode && m_fWritten && m_nRevision == m_pNode->GetRevision(); }

    // Whether a write made of input must go through (true) or may be left out (false). A write that
    // must go through remembers input as the last accepted one; the caller then Stores its value.
    bool Accept(const QVariant &input)
    {
        if (IsCurrent() && Utils::TypeIdOf(m_last) == Utils::TypeIdOf(input) && Utils::IsSameValue(m_last, input))
            return false;
        Utils::AssignValue(m_last, input);
        return true;
    }

    // Writes value into the node's "value" without emitting, whatever the last input was; true when the
    // stored sub-item map changed.
    bool Store(const QVariant &value)
    {
        if (!m_pNode)
            return false;
        bool fChanged = false;
        m_pNode->WriteValue(value, fChanged);
        Written();
        return fChanged;
    }
    // The same for the sub-item sSubItem.
    bool StoreSubItem(const QString &sSubItem, const QVariant &value)
    {
        if (!m_pNode)
            return false;
        bool fChanged = false;
        m_pNode->WriteSubItemValue(sSubItem, value, fChanged);
        Written();
        return fChanged;
    }
    // What a store that changed the sub-item map does with the map before its view goes out.
    enum class Share_e
    {
        // The view holds the node's own map.
        Own,
        // The map is replaced by an identical one that other items share (ShareIdenticalMap) first, so
        // that whoever keeps the view (a store's row) holds the shared map as well, not a copy of its
        // own: for a write whose value is likely to stay for long.
        Identical
    };
    // Store, and when the sub-item map changed the view (sItem, the whole sub-item map) appended to views.
    bool Store(const QString &sItem, const QVariant &value, ItemViewList_t &views, Share_e share = Share_e::Own)
    {
        return Report(sItem, Store(value), views, share);
    }
    bool StoreSubItem(const QString &sItem, const QString &sSubItem, const QVariant &value, ItemViewList_t &views,
                      Share_e share = Share_e::Own)
    {
        return Report(sItem, StoreSubItem(sSubItem, value), views, share);
    }

    // Accept(value), then Store: the value written unless the write can be left out.
    bool Write(const QVariant &value) { return Accept(value) && Store(value); }
    bool Write(const QString &sItem, const QVariant &value, ItemViewList_t &views)
    {
        return Accept(value) && Store(sItem, value, views);
    }
    bool WriteSubItem(const QString &sItem, const QString &sSubItem, const QVariant &value, ItemViewList_t &views)
    {
        return Accept(value) && StoreSubItem(sItem, sSubItem, value, views);
    }

private:
    void Written()
    {
        m_nRevision = m_pNode->GetRevision();
        m_fWritten = true;
    }
    bool Report(const QString &sItem, bool fChanged, ItemViewList_t &views, Share_e share = Share_e::Own) const
    {
        if (!fChanged)
            return false;
        // (No value, no revision and nothing that IsCurrent reads changes.)
        if (share == Share_e::Identical)
            m_pNode->ShareIdenticalMap();
        views.emplaceBack(sItem, QVariant(m_pNode->SubItemMap()));
        return true;
    }

    static constexpr size_t s_nCacheLineBytes = 64;

    MapAttributeItem *m_pNode = nullptr;
    QVariant m_last;
    quint64 m_nRevision = 0;
    bool m_fWritten = false;
};

} // namespace Orvo
