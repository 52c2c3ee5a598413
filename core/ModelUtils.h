#pragma once

#include "core/QSListModel.h"

#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

namespace Orvo {
namespace Utils {

// Writes values into the row of the model whose uuid (the model's uuid key) is szUuid, with one
// dataChanged for all of them. Returns false and changes nothing when no row has that uuid; true
// otherwise, also for an empty map.
bool SetModelValue(QSListModel *model, const QString &szUuid, const QVariantMap &values);

// Removes the row whose uuid is szUuid; a uuid that no row holds changes nothing.
void RemoveFromModel(QSListModel *model, const QString &szUuid);

namespace Detail {
// The row of the uuid, or -1.
int FindModelRow(const QSListModel *model, const QString &szUuid);
void WarnNestedAttribute(const QString &szListName);
} // namespace Detail

// Writes a list of attribute views into the row whose uuid is szUuid: the role named by each
// top-level view's item id receives the view's value (the attribute's whole sub-item map as the
// attribute tree reports it), a later view of the same item replacing an earlier one, all in one
// dataChanged. Views inside nested lists have no role of their own in a row: each is skipped with
// a warning naming its outermost list. Returns false and changes nothing when no row has that uuid.
//
// Any list of views works whose elements carry `path` (a list of (list id, element id) pairs,
// empty at the top level), `item` (the attribute id) and `value`.
template <typename ViewList>
auto SetModelValue(QSListModel *model, const QString &szUuid, const ViewList &views)
    -> decltype(std::declval<const ViewList &>().begin()->path.isEmpty(),
                std::declval<const ViewList &>().begin()->item, std::declval<const ViewList &>().begin()->value, bool())
{
    const int row = Detail::FindModelRow(model, szUuid);
    if (row < 0)
        return false;

    // The views' own ids and values go to the model as they are, without a map of them first.
    QSListModel::PropertyRefList_t properties;
    properties.reserve(views.size());
    for (const auto &view : views) {
        if (!view.path.isEmpty()) {
            Detail::WarnNestedAttribute(view.path.first().first);
            continue;
        }
        properties.append({&view.item, &view.value});
    }
    model->setProperties(row, properties);
    return true;
}

// Letting go later: what a reload or a reset replaces (the item trees and rows of the session
// before, the stored entries of the session just loaded) is destroyed after the current event has
// been handled, in slices of a few milliseconds on the application's event loop, so that the reload
// itself does not wait for it. The queue only destroys what it is handed, never reads or changes
// it; what is handed over must be no part of a live model or store any more (shared immutable
// values excepted). Off the application thread, or without an application object, the value goes
// at once. Ownership: the queue owns what it holds until a slice, ReleasePendingNow or the
// destruction of the application object lets go of it. Application thread only.
namespace Detail {
void QueueRelease(std::shared_ptr<void> pHeld);
} // namespace Detail

template <typename T> void ReleaseLater(T &&held)
{
    using Held_t = std::decay_t<T>;
    Detail::QueueRelease(std::make_shared<Held_t>(std::forward<T>(held)));
}

// The same for a long list, let go of nPerGroup entries at a time, each group a value of its own
// (so that one slice never destroys the whole list). The list is taken; its entries are only moved.
template <typename List> void ReleaseLaterInGroups(List &&items, qsizetype nPerGroup)
{
    using List_t = std::decay_t<List>;
    List_t all = std::forward<List>(items);
    for (qsizetype nFirst = 0; nFirst < all.size(); nFirst += nPerGroup) {
        const qsizetype nEnd = std::min(all.size(), nFirst + nPerGroup);
        List_t group;
        group.reserve(nEnd - nFirst);
        for (qsizetype i = nFirst; i < nEnd; ++i)
            group.append(std::move(all[i]));
        ReleaseLater(std::move(group));
    }
}

// How many values wait to be let go of; destroys them all now (for a caller that must measure or
// shut down without the event loop).
qsizetype PendingReleases();
void ReleasePendingNow();

} // namespace Utils
} // namespace Orvo
