#pragma once

#include <QQmlListProperty>
#include <QQuickItem>

// The QML list property of items that a C++ item keeps (`items: [a, b]`): the owner's own
// Append(QQuickItem *), ItemCount(), ItemAt(index) and Clear() serve it, so that each owner keeps
// its list as it needs (weak pointers, connections) and none repeats the list's four callbacks.
//
// Ownership: the property refers to its owner, which outlives it (QML reads it from the owner).
// Thread: the owner's, the GUI thread. Failure: none; what the owner does with a null item is its own.
template <typename Owner> QQmlListProperty<QQuickItem> ItemListProperty(Owner *pOwner)
{
    using List = QQmlListProperty<QQuickItem>;
    return List(
        pOwner, nullptr, [](List *pList, QQuickItem *pItem) { static_cast<Owner *>(pList->object)->Append(pItem); },
        [](List *pList) { return static_cast<Owner *>(pList->object)->ItemCount(); },
        [](List *pList, qsizetype index) { return static_cast<Owner *>(pList->object)->ItemAt(index); },
        [](List *pList) { static_cast<Owner *>(pList->object)->Clear(); });
}
