#pragma once

#include "core/AttributeItem.h"

#include <QListIterator>
#include <QStringList>

namespace Orvo {

class NestedMapAttributeItem;

// An ordered list of nested maps, each identified by the value of its own "id" attribute. Element
// ids need not be unique: lookups take the first element with the id asked for.
class MapListAttributeItem : public QObject, public AttributeItem
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<MapListAttributeItem>;
    using NestedMapPtr_t = QSharedPointer<NestedMapAttributeItem>;

    explicit MapListAttributeItem(const QString &sId);
    ~MapListAttributeItem() override;

    QString GetId() const { return m_sId; }
    // The id without a copy.
    const QString &Id() const { return m_sId; }
    qsizetype GetCount() const { return m_nestedMaps.size(); }
    // Moves whenever an element is added or removed, so that a holder of element pointers knows when
    // to look them up again.
    quint64 GetStructureVersion() const { return m_nStructureVersion; }
    // The elements in list order, without a copy of the list.
    const QList<NestedMapPtr_t> &Elements() const { return m_nestedMaps; }

    QStringList GetIdsList() const;
    // A read-only iterator over a copy of the element list.
    QListIterator<NestedMapPtr_t> GetMapListIterator() const;
    NestedMapPtr_t GetNestedMap(const QString &sId) const;
    // The first element with the id, without touching reference counts.
    NestedMapAttributeItem *FindNestedMap(const QString &sId) const;

    // Appends a new element with that id unless one exists already (true in both cases).
    bool AddNestedMap(const QString &sId);
    // Appends the element whatever its id.
    bool AddNestedMap(const NestedMapPtr_t &pNestedMap);
    // Builds an element from a raw attribute dictionary and appends it whatever its id.
    bool AddNestedMap(const QVariantMap &rawAttributeDictionary);
    bool RemoveNestedMap(const QString &sId);

    QVariant Convert() const override;
    QVariantList ConvertList() const;
    // For a holder that converts the list again and again: brings converted, a list that ConvertList
    // made before and that nothing else holds (nor any of its elements), up to date in place when it
    // has the same elements with the same keys, so that nothing is allocated; otherwise makes it anew.
    // Either way converted then equals ConvertList().
    void ConvertInto(QVariantList &converted) const;
    // Lets go of the values that converted holds (keeping its elements and keys for ConvertInto) when
    // nothing else holds it, so that it keeps no attribute's sub-item map from being reused.
    static void ReleaseConvertedValues(QVariantList &converted);

    // What a conversion of the list is made of: the list's structure version and, per element, the
    // element itself, its structure version and its count of attribute writes (GetItemWrites). While
    // IsConversionCurrent holds for the stamp taken with a conversion, that conversion still equals
    // ConvertList(), so a holder that publishes the list again and again can publish the same list
    // (the same shared data) instead of converting and comparing it anew. A stamp of a list whose
    // elements hold lists of their own (whose writes those counts do not see) is never current.
    struct ConversionStamp_t
    {
        struct Element_t
        {
            const NestedMapAttributeItem *pElement = nullptr;
            quint64 nStructureVersion = 0;
            quint64 nItemWrites = 0;
        };
        quint64 nListVersion = 0;
        QList<Element_t> elements;
        bool fValid = false;
    };
    // Makes stamp the stamp of the list as it is now (reusing the room it has).
    void StampConversion(ConversionStamp_t &stamp) const;
    bool IsConversionCurrent(const ConversionStamp_t &stamp) const;

Q_SIGNALS:
    void MapListAttributeItemUpdated(const Orvo::AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                     const Orvo::AttributeItem::SubItemMap_t &subItemMap);

public Q_SLOTS:
    void OnNestedMapAttributeItemUpdated(const QString &sId, const Orvo::AttributeItem::NestedItems_t &nestedItems,
                                         const QString &sItem, const Orvo::AttributeItem::SubItemMap_t &subItemMap);

private:
    const QString m_sId;
    QList<NestedMapPtr_t> m_nestedMaps;
    quint64 m_nStructureVersion = 0;
};

} // namespace Orvo
