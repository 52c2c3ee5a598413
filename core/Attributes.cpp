/*
 * Resolves a path of list and element ids plus an item id to a node of the attribute tree, and
 * leaves the read, write, type check or removal to that node. Single calls walk down from the
 * root, while batch writes go through a helper that reuses the start of the previous path. The
 * typed add calls end in AddItem, which creates missing lists and elements on the way. A single
 * write lets the item emit, and a connection of the tree to itself turns the nested-map signal
 * into AttributesUpdated; a batch writes without emitting, gathers views of the changed items and
 * emits once at the end.
 */
#include "core/Attributes.h"

#include "core/Utils.h"

#include <algorithm>
#include <cstring>

namespace Orvo {

namespace {

// Whether two texts are the same, cheaply when they share their data (the texts of one batch's paths
// mostly are copies of each other).
bool SameText(const QString &sA, const QString &sB)
{
    // Sizes are compared first, since memcmp below reads nSize characters from both texts. Two
    // empty texts are the same without a look at their data; three characters that do not share
    // data cost a compare of six bytes.
    const qsizetype nSize = sA.size();
    return nSize == sB.size()
           && (nSize == 0 || sA.constData() == sB.constData()
               || std::memcmp(sA.constData(), sB.constData(), size_t(nSize) * sizeof(QChar)) == 0);
}

// The element of the map list that one step of a path names, or null.
const NestedMapAttributeItem *Step(const NestedMapAttributeItem &node, const QPair<QString, QString> &step)
{
    // Looks up only and never creates: a missing list and a missing element both give null, and
    // the callers end their walk there.
    const MapListAttributeItem *pList = node.FindMapList(step.first);
    return pList ? pList->FindNestedMap(step.second) : nullptr;
}

} // namespace

// The nested maps that the previous view of a batch passed on its path, for the next view: the steps
// it shares with the previous path (all of them, when the views of one element share a path, or the
// channel of an antenna) lead to the same nested maps. Writing an "id" may rename an element, so all
// is forgotten then, and the next view looks its whole path up again.
class Attributes::BatchPath
{
public:
    explicit BatchPath(const Attributes &tree) : m_tree(tree) {}

    // Gives the item for one view of the batch, or null when the path or the item is missing, in
    // which case the batch loops skip the view. The pointer is meant for the write that follows at
    // once.
    MapAttributeItem *FindItem(const NestedItems_t &nestedItems, const QString &sItem)
    {
        NestedMapAttributeItem *pNode = FindNode(nestedItems);
        if (!pNode)
            return nullptr;
        // The write itself happens later, in the caller, so the path is forgotten ahead of it,
        // whether or not the id then changes. Setting the count to 0 is enough, because FindNode
        // reads the kept steps and nodes only below m_nKnown. The node already found for this view
        // stays usable.
        if (sItem == MapAttributeItem::Item::sId)
            m_nKnown = 0;
        return pNode->FindMapItem(sItem);
    }

private:
    using Step_t = QPair<QString, QString>;
    // How many steps from the root are kept. With a path of five steps the first four can be
    // reused and the fifth is looked up for each view.
    static constexpr qsizetype s_nDepth = 4;

    // Walks the part shared with the previous path without any lookup, then looks up the rest.
    // Example: after (A,1),(B,1) the path (A,1),(B,2) matches one step, so m_nKnown drops to 1,
    // only (B,2) is looked up, and it takes the second place, which makes m_nKnown 2 again.
    NestedMapAttributeItem *FindNode(const NestedItems_t &nestedItems)
    {
        // An empty path runs neither loop and gives the root itself.
        const NestedMapAttributeItem *pNode = &m_tree;
        qsizetype nStep = 0;
        // Bounded by both lengths, so that neither the kept steps nor the steps of a shorter new
        // path are read past their end.
        const qsizetype nShared = std::min(m_nKnown, nestedItems.size());
        for (; nStep < nShared; ++nStep) {
            const Step_t &step = nestedItems.at(nStep);
            const Step_t *pKnown = m_pSteps[nStep];
            // The address test comes first because paths that share their data have the very same
            // step objects; texts are compared only when the addresses differ.
            if (pKnown != &step && !(SameText(pKnown->first, step.first) && SameText(pKnown->second, step.second)))
                break;
            pNode = m_pNodes[nStep];
        }
        // Cuts the kept path back to the shared part before anything new is added. Nodes below the
        // first differing step belong to another branch and must not be matched against a later
        // path.
        m_nKnown = nStep;
        for (; nStep < nestedItems.size(); ++nStep) {
            const Step_t &step = nestedItems.at(nStep);
            pNode = Step(*pNode, step);
            // The steps found so far stay known, and they are still right for the next view, since
            // they were kept one by one as they were found.
            if (!pNode)
                return nullptr;
            // Both conditions are needed: the kept steps must form an unbroken run from the root,
            // and the arrays hold s_nDepth entries. Once the arrays are full, m_nKnown stays at 4
            // and deeper steps are looked up without being kept.
            if (nStep == m_nKnown && nStep < s_nDepth) {
                // The views of a batch stay where they are while it runs, so their steps can be kept.
                m_pSteps[nStep] = &step;
                // A plain pointer is enough while the batch runs: the batch loops add and remove
                // no elements, and they emit only after the loop, so no receiver can change the
                // tree between two views.
                m_pNodes[nStep] = const_cast<NestedMapAttributeItem *>(pNode);
                ++m_nKnown;
            }
        }
        return const_cast<NestedMapAttributeItem *>(pNode);
    }

    const Attributes &m_tree;
    // Entries from m_nKnown on are left over from earlier paths or null and have no meaning. The
    // steps point into the view list of the caller, so a BatchPath must not outlive that list.
    const Step_t *m_pSteps[s_nDepth] = {};
    NestedMapAttributeItem *m_pNodes[s_nDepth] = {};
    qsizetype m_nKnown = 0;
};

Attributes::Attributes() : NestedMapAttributeItem(QString())
{
    ConnectOwnUpdates();
}

// Copies by way of the plain map: the other tree is converted with GetMap and this one is built
// from the result, as in the constructor that takes a raw dictionary.
Attributes::Attributes(const Attributes &other) : NestedMapAttributeItem(other.GetMap())
{
    ConnectOwnUpdates();
}

Attributes::Attributes(const QVariantMap &rawAttributeDictionary) : NestedMapAttributeItem(rawAttributeDictionary)
{
    ConnectOwnUpdates();
}

Attributes::~Attributes() = default;

// Each constructor calls this, because without the connection a single write that emits would
// change the tree but raise no AttributesUpdated.
void Attributes::ConnectOwnUpdates()
{
    // Sender and receiver are the same object, so the connection ends with the tree. For a write
    // on the tree's own thread the slot runs directly, before the emitting call returns.
    connect(this, &NestedMapAttributeItem::NestedMapAttributeItemUpdated, this,
            &Attributes::OnNestedMapAttributeItemUpdated);
}

// The const result of the walk is cast back so that the const readers and the writers can share
// one lookup. The const readers here take the result as a pointer to const again.
NestedMapAttributeItem *Attributes::FindNestedMap(const NestedItems_t &nestedItems) const
{
    const NestedMapAttributeItem *pNode = this;
    for (const auto &step : nestedItems) {
        pNode = Step(*pNode, step);
        if (!pNode)
            return nullptr;
    }
    return const_cast<NestedMapAttributeItem *>(pNode);
}

// A null result does not tell a missing path from a missing item.
MapAttributeItem *Attributes::FindItem(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const NestedMapAttributeItem *pNode = FindNestedMap(nestedItems);
    return pNode ? pNode->FindMapItem(sItem) : nullptr;
}

// Unlike FindNestedMap, an empty path gives null here and not the root, so GetMapAttributeItem and
// AddItem handle the top level before they rely on a path.
NestedMapAttributeItem::Ptr_t Attributes::GetNestedMapAttributeItem(const NestedItems_t &nestedItems,
                                                                    bool fCreate) const
{
    if (nestedItems.isEmpty())
        return {};

    // Creating lists and elements on the way is part of building a schema through a const tree handle.
    NestedMapAttributeItem *pNode = const_cast<Attributes *>(this);
    NestedMapAttributeItem::Ptr_t pResult;
    for (const auto &step : nestedItems) {
        MapListAttributeItem *pList = pNode->FindMapList(step.first);
        if (!pList) {
            // A missing list ends the walk unless it may be created and its creation succeeds.
            // What was created for earlier steps stays in the tree.
            if (!fCreate || !pNode->AddMapList(step.first))
                return {};
            // AddMapList reports only success, so the new list is fetched by a second lookup.
            pList = pNode->FindMapList(step.first);
        }
        // The shared pointer is taken because the last one is the result; pNode only follows it
        // for the next step.
        pResult = pList->GetNestedMap(step.second);
        if (!pResult) {
            if (!fCreate)
                return {};
            pList->AddNestedMap(step.second);
            pResult = pList->GetNestedMap(step.second);
        }
        pNode = pResult.data();
    }
    return pResult;
}

MapAttributeItem::Ptr_t Attributes::GetMapAttributeItem(const NestedItems_t &nestedItems, const QString &sItem) const
{
    if (nestedItems.isEmpty())
        return GetMapItem(sItem);
    const NestedMapAttributeItem *pNode = FindNestedMap(nestedItems);
    return pNode ? pNode->GetMapItem(sItem) : MapAttributeItem::Ptr_t();
}

bool Attributes::Contains(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const NestedMapAttributeItem *pNode = FindNestedMap(nestedItems);
    return pNode && pNode->Contains(sItem);
}

bool Attributes::Contains(const NestedItems_t &nestedItems) const
{
    // FindNestedMap would find the root for an empty path, but an empty path names no element, so
    // the answer is false.
    return !nestedItems.isEmpty() && FindNestedMap(nestedItems);
}

bool Attributes::IsConfig(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem && pItem->IsTypeConfig();
}

bool Attributes::IsProperty(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem && pItem->IsTypeProperty();
}

bool Attributes::IsStatus(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem && pItem->IsTypeStatus();
}

bool Attributes::IsCommand(const QString &sItem) const
{
    // Contains is asked first so that an unknown id is not looked up with FindMapItem, whose miss
    // would be logged. Commands are sought at the top level only, which is also where AddCommand
    // puts them.
    const MapAttributeItem *pItem = NestedMapAttributeItem::Contains(sItem) ? FindMapItem(sItem) : nullptr;
    return pItem && pItem->IsTypeCommand();
}

AttributeItem::ValueType_e Attributes::GetValueType(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    // Variant is also the type that AddCommand gives, so this result alone does not show that an
    // attribute is missing; Contains does.
    return pItem ? pItem->GetValueType() : Variant;
}

AttributeItem::SubItemMap_t Attributes::GetSubItemMap(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem ? pItem->SubItemMap() : SubItemMap_t();
}

bool Attributes::AddItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sAttributeType,
                         ValueType_e valueType, const QVariant &defaultValue)
{
    if (nestedItems.isEmpty())
        return AddMapItem(sItem, sAttributeType, valueType, defaultValue);

    const NestedMapAttributeItem::Ptr_t pNode = GetNestedMapAttributeItem(nestedItems, true);
    // An item that is already there keeps its type and value, and the caller gets false.
    if (!pNode || pNode->Contains(sItem))
        return false;
    return pNode->AddMapItem(sItem, sAttributeType, valueType, defaultValue);
}

bool Attributes::AddCommand(const QString &sItem)
{
    return AddItem({}, sItem, Item::AttributeType::sCommand, Variant, QVariant());
}

bool Attributes::AddConfig(const QString &sItem, ValueType_e valueType, const QVariant &defaultValue)
{
    return AddItem({}, sItem, Item::AttributeType::sConfig, valueType, defaultValue);
}

bool Attributes::AddConfig(const NestedItems_t &nestedItems, const QString &sItem, ValueType_e valueType,
                           const QVariant &defaultValue)
{
    return AddItem(nestedItems, sItem, Item::AttributeType::sConfig, valueType, defaultValue);
}

bool Attributes::AddProperty(const QString &sItem, ValueType_e valueType, const QVariant &defaultValue)
{
    return AddItem({}, sItem, Item::AttributeType::sProperty, valueType, defaultValue);
}

bool Attributes::AddProperty(const NestedItems_t &nestedItems, const QString &sItem, ValueType_e valueType,
                             const QVariant &defaultValue)
{
    return AddItem(nestedItems, sItem, Item::AttributeType::sProperty, valueType, defaultValue);
}

bool Attributes::AddStatus(const QString &sItem, ValueType_e valueType, const QVariant &defaultValue)
{
    return AddItem({}, sItem, Item::AttributeType::sStatus, valueType, defaultValue);
}

bool Attributes::AddStatus(const NestedItems_t &nestedItems, const QString &sItem, ValueType_e valueType,
                           const QVariant &defaultValue)
{
    return AddItem(nestedItems, sItem, Item::AttributeType::sStatus, valueType, defaultValue);
}

QVariant Attributes::GetValue(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem ? pItem->GetValue() : QVariant();
}

QVariant Attributes::SetValue(const QString &sItem, const QVariant &value)
{
    bool fChanged = false;
    return SetValue({}, sItem, value, fChanged, true);
}

QVariant Attributes::SetValue(const QString &sItem, const QVariant &value, bool &fChanged)
{
    return SetValue({}, sItem, value, fChanged, true);
}

QVariant Attributes::SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value)
{
    bool fChanged = false;
    return SetValue(nestedItems, sItem, value, fChanged, true);
}

QVariant Attributes::SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                              bool &fChanged)
{
    return SetValue(nestedItems, sItem, value, fChanged, true);
}

// The other SetValue overloads end here with fEmit true. When the attribute is missing, fChanged
// is left as the caller set it, so it should be false before the call.
QVariant Attributes::SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                              bool &fChanged, bool fEmit)
{
    MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    if (!pItem)
        return QVariant();
    pItem->SetValue(value, fEmit, fChanged);
    // Read back from the item, so the caller sees what is stored after the write, which need not
    // be the value passed in.
    return pItem->GetValue();
}

AttributeItem::ItemViewList_t Attributes::SetValues(const ItemViewList_t &itemViewList)
{
    return SetValues(itemViewList, true);
}

// Views are written in list order, and those that name a missing attribute are skipped, so the
// result can be shorter than the input. With fEmit false the caller can gather the results of
// several batches and pass them to NotifyUpdated as one signal.
AttributeItem::ItemViewList_t Attributes::SetValues(const ItemViewList_t &itemViewList, bool fEmit)
{
    ItemViewList_t changed;
    // Each view adds at most one entry, so the list does not grow again during the loop.
    changed.reserve(itemViewList.size());
    BatchPath batchPath(*this);
    for (const ItemView_t &view : itemViewList) {
        MapAttributeItem *pItem = batchPath.FindItem(view.path, view.item);
        if (!pItem)
            continue;
        bool fChanged = false;
        pItem->WriteValue(view.value, fChanged);
        // The map is taken right after this write. If two views change the same item from 1 to 2
        // and then to 3, the result has two entries, the first holding 2 and the second 3.
        if (fChanged)
            changed.emplaceBack(view.path, view.item, QVariant(pItem->SubItemMap()));
    }
    if (fEmit && !changed.isEmpty())
        emit AttributesUpdated(GetId(), changed);
    return changed;
}

// The empty check keeps the rule of the batch writes that AttributesUpdated never goes out without
// a view.
void Attributes::NotifyUpdated(const ItemViewList_t &changedViews)
{
    if (!changedViews.isEmpty())
        emit AttributesUpdated(GetId(), changedViews);
}

QVariant Attributes::GetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem) const
{
    const MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem ? pItem->GetRequestedValue(true) : QVariant();
}

QVariant Attributes::SetRequestedValue(const QString &sItem, const QVariant &value)
{
    bool fChanged = false;
    return SetRequestedValue({}, sItem, value, fChanged);
}

QVariant Attributes::SetRequestedValue(const QString &sItem, const QVariant &value, bool &fChanged)
{
    return SetRequestedValue({}, sItem, value, fChanged);
}

QVariant Attributes::SetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value)
{
    bool fChanged = false;
    return SetRequestedValue(nestedItems, sItem, value, fChanged);
}

// As with SetValue, a missing attribute gives an invalid QVariant and leaves fChanged alone;
// otherwise the requested value is read back from the item.
QVariant Attributes::SetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                                       bool &fChanged)
{
    MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    if (!pItem)
        return QVariant();
    pItem->SetRequestedValue(value, true, fChanged);
    return pItem->GetRequestedValue(true);
}

AttributeItem::ItemViewList_t Attributes::SetRequestedValues(const ItemViewList_t &itemViewList)
{
    ItemViewList_t changed;
    BatchPath batchPath(*this);
    for (const ItemView_t &view : itemViewList) {
        MapAttributeItem *pItem = batchPath.FindItem(view.path, view.item);
        if (!pItem)
            continue;
        bool fChanged = false;
        // The item is told not to emit, because its change goes out with the others in the one
        // signal after the loop.
        pItem->SetRequestedValue(view.value, false, fChanged);
        if (!fChanged)
            continue;
        // A batch request fails by time-out like a single one (the item starts it).
        changed.emplaceBack(view.path, view.item, QVariant(pItem->SubItemMap()));
    }
    if (!changed.isEmpty())
        emit AttributesUpdated(GetId(), changed);
    return changed;
}

bool Attributes::AddSubItem(const QString &sItem, const QString &sSubItem, ValueType_e valueType, const QVariant &value)
{
    return AddSubItem({}, sItem, sSubItem, valueType, value);
}

bool Attributes::AddSubItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                            ValueType_e valueType, const QVariant &value)
{
    MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem && pItem->AddSubItem(sSubItem, valueType, value);
}

QVariant Attributes::GetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem,
                                     const QString &sSubItem) const
{
    const MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem ? pItem->GetSubItemValue(sSubItem) : QVariant();
}

QVariant Attributes::SetSubItemValue(const QString &sItem, const QString &sSubItem, const QVariant &value)
{
    bool fChanged = false;
    return SetSubItemValue({}, sItem, sSubItem, value, fChanged);
}

QVariant Attributes::SetSubItemValue(const QString &sItem, const QString &sSubItem, const QVariant &value,
                                     bool &fChanged)
{
    return SetSubItemValue({}, sItem, sSubItem, value, fChanged);
}

QVariant Attributes::SetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                                     const QVariant &value)
{
    bool fChanged = false;
    return SetSubItemValue(nestedItems, sItem, sSubItem, value, fChanged);
}

// The result is whatever the item returns for the write; a missing attribute leaves fChanged
// untouched.
QVariant Attributes::SetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                                     const QVariant &value, bool &fChanged)
{
    MapAttributeItem *pItem = FindItem(nestedItems, sItem);
    return pItem ? pItem->SetSubItemValue(sSubItem, value, fChanged) : QVariant();
}

AttributeItem::ItemViewList_t Attributes::SetSubItemValues(const SubItemViewList_t &subItemViewList)
{
    return SetSubItemValues(subItemViewList, true);
}

AttributeItem::ItemViewList_t Attributes::SetSubItemValues(const SubItemViewList_t &subItemViewList, bool fEmit)
{
    ItemViewList_t changed;
    BatchPath batchPath(*this);
    for (const SubItemView_t &view : subItemViewList) {
        MapAttributeItem *pItem = batchPath.FindItem(view.path, view.item);
        if (!pItem)
            continue;
        bool fChanged = false;
        pItem->WriteSubItemValue(view.subItem, view.value, fChanged);
        // The entry carries the whole map of the item and not just the written sub-item. Two views
        // that change different sub-items of one item give two entries, and the second map also
        // shows the first change.
        if (fChanged)
            changed.emplaceBack(view.path, view.item, QVariant(pItem->SubItemMap()));
    }
    if (fEmit && !changed.isEmpty())
        emit AttributesUpdated(GetId(), changed);
    return changed;
}

bool Attributes::RemoveItem(const QString &sItem)
{
    return NestedMapAttributeItem::RemoveItem(sItem);
}

// False when the path leads nowhere. A non-empty path removes the item from the nested map it
// names and never from the top level.
bool Attributes::RemoveItem(const NestedItems_t &nestedItems, const QString &sItem)
{
    if (nestedItems.isEmpty())
        return RemoveItem(sItem);
    NestedMapAttributeItem *pNode = FindNestedMap(nestedItems);
    return pNode && pNode->RemoveItem(sItem);
}

void Attributes::RemoveAllItems()
{
    NestedMapAttributeItem::RemoveAllItems();
}

QStringList Attributes::GetIdsList(const NestedItems_t &nestedItems, const QString &sListId) const
{
    const NestedMapAttributeItem *pNode = FindNestedMap(nestedItems);
    const MapListAttributeItem *pList = pNode ? pNode->FindMapList(sListId) : nullptr;
    // A missing path, a missing list and a list without elements all give an empty result. An
    // empty path asks for a list at the root.
    return pList ? pList->GetIdsList() : QStringList();
}

// Wraps a single change into a list of one view, so receivers of AttributesUpdated handle single
// and batch writes in the same form. The id is passed on as it came with the signal, whereas the
// batches ask GetId.
void Attributes::OnNestedMapAttributeItemUpdated(const QString &sId, const NestedItems_t &nestedItems,
                                                 const QString &sItem, const SubItemMap_t &subItemMap)
{
    ItemViewList_t views;
    views.emplaceBack(nestedItems, sItem, QVariant(subItemMap));
    emit AttributesUpdated(sId, views);
}

} // namespace Orvo
