/*
 * Groups child filters and lets them act as one filter, combined by "any" or "all" in the two
 * subclasses. Children arrive from QML through the static list callbacks or through appendFilter,
 * and their invalidated() signals are passed on as the group's own. Completion and pass brackets
 * go to every child, enabled or not, while the row tests ask only the enabled ones. Nested groups
 * work the same way, since a group is itself a filter.
 */
#include "lib/sortfilterproxymodel/FilterContainer.h"

namespace qqsfpm {

FilterContainer::FilterContainer(QObject *parent) : Filter(parent) {}

QQmlListProperty<Filter> FilterContainer::filtersListProperty()
{
    return QQmlListProperty<Filter>(this, nullptr, &FilterContainer::AppendFilter, &FilterContainer::CountFilters,
                                    &FilterContainer::FilterAt, &FilterContainer::ClearFilters);
}

QList<Filter *> FilterContainer::filters() const
{
    return m_filters;
}

void FilterContainer::appendFilter(Filter *filter)
{
    // A group containing itself would recurse without end in the calls it forwards to its
    // children.
    if (filter == nullptr || filter == this)
        return;
    // The same filter may be listed twice, but it is connected once, so one change in it gives one
    // invalidation.
    if (!m_filters.contains(filter)) {
        connect(filter, &Filter::invalidated, this, &FilterContainer::invalidate);
        // By the time destroyed is emitted the Filter part of the object is gone, so the pointer
        // is only compared, never dereferenced.
        connect(filter, &QObject::destroyed, this, [this, filter]() {
            m_filters.removeAll(filter);
            invalidate();
        });
    }
    m_filters.append(filter);
    invalidate();
}

void FilterContainer::removeFilter(Filter *filter)
{
    if (m_filters.removeAll(filter) == 0)
        return;
    // Drops both connections, the destroyed handler included, since this is the receiver of each.
    disconnect(filter, nullptr, this, nullptr);
    invalidate();
}

void FilterContainer::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    for (Filter *filter : std::as_const(m_filters))
        disconnect(filter, nullptr, this, nullptr);
    m_filters.clear();
    invalidate();
}

void FilterContainer::proxyModelCompleted(const SortFilterProxyModel &proxyModel)
{
    for (Filter *filter : std::as_const(m_filters))
        filter->proxyModelCompleted(proxyModel);
}

void FilterContainer::beginFilterPass()
{
    for (Filter *filter : std::as_const(m_filters))
        filter->beginFilterPass();
}

void FilterContainer::endFilterPass()
{
    for (Filter *filter : std::as_const(m_filters))
        filter->endFilterPass();
}

bool FilterContainer::readsRole(int role, const SortFilterProxyModel &proxyModel) const
{
    // Disabled children are asked as well, which can only make the answer more cautious. An empty
    // group reads no role.
    for (const Filter *filter : m_filters) {
        if (filter->readsRole(role, proxyModel))
            return true;
    }
    return false;
}

QList<Filter *> FilterContainer::enabledFilters() const
{
    QList<Filter *> result;
    for (Filter *filter : m_filters) {
        if (filter->enabled())
            result.append(filter);
    }
    return result;
}

void FilterContainer::AppendFilter(QQmlListProperty<Filter> *list, Filter *filter)
{
    static_cast<FilterContainer *>(list->object)->appendFilter(filter);
}

qsizetype FilterContainer::CountFilters(QQmlListProperty<Filter> *list)
{
    return static_cast<FilterContainer *>(list->object)->m_filters.size();
}

Filter *FilterContainer::FilterAt(QQmlListProperty<Filter> *list, qsizetype index)
{
    // An index out of range gives null.
    return static_cast<FilterContainer *>(list->object)->m_filters.value(index, nullptr);
}

void FilterContainer::ClearFilters(QQmlListProperty<Filter> *list)
{
    static_cast<FilterContainer *>(list->object)->clearFilters();
}

AnyOfFilter::AnyOfFilter(QObject *parent) : FilterContainer(parent) {}

bool AnyOfFilter::filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    const QList<Filter *> filters = enabledFilters();
    // Without this check the loop would find no match and drop every row.
    if (filters.isEmpty())
        return true;
    for (Filter *filter : filters) {
        // matches() is enough, as disabled children are already left out; filterAcceptsRow would
        // accept for a disabled one. Children after the first match are not evaluated for this
        // row.
        if (filter->matches(sourceIndex, proxyModel))
            return true;
    }
    return false;
}

AllOfFilter::AllOfFilter(QObject *parent) : FilterContainer(parent) {}

bool AllOfFilter::filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    // Stops at the first child that refuses; with no enabled child the row is kept.
    for (Filter *filter : enabledFilters()) {
        if (!filter->matches(sourceIndex, proxyModel))
            return false;
    }
    return true;
}

} // namespace qqsfpm
