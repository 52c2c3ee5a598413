/*
 * Filters and sorts the rows of a source model with lists of filter and sorter objects. A change
 * to either list, or an invalidated signal from a member, sets a pending flag and goes through
 * scheduleApply to applyPending, at once or on a queued call when delayed. The base class then
 * calls back into filterAcceptsRow and lessThan, which ask the filters and the active sorters.
 * Those look up roles by name in a cache that is dropped whenever the source may have new role
 * names. Between classBegin and componentComplete changes are just collected, and
 * componentComplete applies them together.
 */
#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"

#include "lib/sortfilterproxymodel/Filter.h"
#include "lib/sortfilterproxymodel/Sorter.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace qqsfpm {

namespace {

// Position matters: [a, b] against [b, a] is a different list. A sorter destroyed since the last
// sort is a null QPointer in the applied list, so a new sorter at the same address is not mistaken
// for it.
bool IsSameSorterList(const QList<Sorter *> &sorters, const QList<QPointer<Sorter>> &applied)
{
    if (sorters.size() != applied.size())
        return false;
    for (qsizetype i = 0; i < sorters.size(); ++i) {
        if (applied.at(i).data() != sorters.at(i))
            return false;
    }
    return true;
}

} // namespace

SortFilterProxyModel::SortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Connected before any view, so that the role cache and the count are current when a view
    // reacts to the same signal.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, &SortFilterProxyModel::clearRoleCache);
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &SortFilterProxyModel::clearRoleCache);
    // These four signals cover the ways in which the number of shown rows can change, filtering
    // included, since the base class reports it as inserted or removed rows.
    connect(this, &QAbstractItemModel::rowsInserted, this, &SortFilterProxyModel::updateCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &SortFilterProxyModel::updateCount);
    connect(this, &QAbstractItemModel::modelReset, this, &SortFilterProxyModel::updateCount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SortFilterProxyModel::updateCount);
}

SortFilterProxyModel::~SortFilterProxyModel()
{
    // The handlers of the filters' and sorters' signals use the member lists, so they are cut off
    // before those lists are torn down.
    for (Filter *filter : std::as_const(m_filters))
        disconnect(filter, nullptr, this, nullptr);
    for (Sorter *sorter : std::as_const(m_sorters))
        disconnect(sorter, nullptr, this, nullptr);
}

void SortFilterProxyModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    // Dropped by handle, so that the base class's own connections to the old source are left for
    // it to manage.
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    clearRoleCache();
    if (sourceModel != nullptr) {
        // Connected ahead of the base class, which filters the new rows from its own handlers: a
        // model may learn its role names only with its first rows.
        m_sourceConnections << connect(sourceModel, &QAbstractItemModel::modelAboutToBeReset, this,
                                       &SortFilterProxyModel::clearRoleCache)
                            << connect(sourceModel, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                       &SortFilterProxyModel::clearRoleCache)
                            << connect(sourceModel, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                       &SortFilterProxyModel::clearRoleCache);
    }
    QSortFilterProxyModel::setSourceModel(sourceModel);
    if (sourceModel != nullptr) {
        // The base class's own handler of data changes is replaced by one that asks it only when
        // a changed role can move or hide a row.
        const bool replaced = disconnect(sourceModel, SIGNAL(dataChanged(QModelIndex, QModelIndex, QList<int>)), this,
                                         SLOT(_q_sourceDataChanged(QModelIndex, QModelIndex, QList<int>)));
        // disconnect returns false when the base class has no connection of this form. Its handler
        // then stays in charge and the own one is not connected, since otherwise one change would
        // be handled twice.
        if (replaced)
            m_sourceConnections << connect(sourceModel, &QAbstractItemModel::dataChanged, this,
                                           &SortFilterProxyModel::onSourceDataChanged);
        else
            qWarning() << "SortFilterProxyModel: the data changes of the source are filtered and sorted in full";
    }
    // Before completion the sort is left to componentComplete. Afterwards it is requested here for
    // the new source.
    if (m_completed) {
        updateActiveSorters();
        applySorters();
    }
}

int SortFilterProxyModel::count() const
{
    return rowCount();
}

bool SortFilterProxyModel::delayed() const
{
    return m_delayed;
}

void SortFilterProxyModel::setDelayed(bool delayed)
{
    if (m_delayed == delayed)
        return;
    m_delayed = delayed;
    Q_EMIT delayedChanged();
    // Changes that wait for the next pass are applied at once when delaying stops.
    if (!m_delayed && m_applyScheduled)
        applyPending();
}

QQmlListProperty<Filter> SortFilterProxyModel::filtersListProperty()
{
    return QQmlListProperty<Filter>(this, nullptr, &SortFilterProxyModel::AppendFilter,
                                    &SortFilterProxyModel::CountFilters, &SortFilterProxyModel::FilterAt,
                                    &SortFilterProxyModel::ClearFilters);
}

QList<Filter *> SortFilterProxyModel::filters() const
{
    return m_filters;
}

void SortFilterProxyModel::appendFilter(Filter *filter)
{
    if (filter == nullptr)
        return;
    // A filter may stand in the list more than once but is connected once, so one signal from it
    // causes one reaction. The test has to come before the append below.
    if (!m_filters.contains(filter)) {
        connect(filter, &Filter::invalidated, this, &SortFilterProxyModel::onFilterInvalidated);
        // By the time destroyed is emitted the Filter part of the object is gone, so the pointer
        // is used just as a value to look for and is not dereferenced.
        connect(filter, &QObject::destroyed, this, [this, filter]() {
            m_filters.removeAll(filter);
            onFilterInvalidated();
        });
        // A filter added before completion gets this call from componentComplete instead.
        if (m_completed)
            filter->proxyModelCompleted(*this);
    }
    m_filters.append(filter);
    onFilterInvalidated();
}

void SortFilterProxyModel::removeFilter(Filter *filter)
{
    // Removes every occurrence, so cutting all connections of the filter afterwards leaves no
    // listed entry unheard.
    if (m_filters.removeAll(filter) == 0)
        return;
    disconnect(filter, nullptr, this, nullptr);
    onFilterInvalidated();
}

void SortFilterProxyModel::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    for (Filter *filter : std::as_const(m_filters))
        disconnect(filter, nullptr, this, nullptr);
    m_filters.clear();
    onFilterInvalidated();
}

QQmlListProperty<Sorter> SortFilterProxyModel::sortersListProperty()
{
    return QQmlListProperty<Sorter>(this, nullptr, &SortFilterProxyModel::AppendSorter,
                                    &SortFilterProxyModel::CountSorters, &SortFilterProxyModel::SorterAt,
                                    &SortFilterProxyModel::ClearSorters);
}

QList<Sorter *> SortFilterProxyModel::sorters() const
{
    return m_sorters;
}

void SortFilterProxyModel::appendSorter(Sorter *sorter)
{
    if (sorter == nullptr)
        return;
    if (!m_sorters.contains(sorter)) {
        connect(sorter, &Sorter::invalidated, this, &SortFilterProxyModel::onSorterInvalidated);
        // The sorter leaves m_sorters before onSorterListChanged rebuilds the active list, which
        // calls enabled() and priority() on the sorters it finds there.
        connect(sorter, &QObject::destroyed, this, [this, sorter]() {
            m_sorters.removeAll(sorter);
            onSorterListChanged();
        });
        if (m_completed)
            sorter->proxyModelCompleted(*this);
    }
    m_sorters.append(sorter);
    onSorterListChanged();
}

void SortFilterProxyModel::removeSorter(Sorter *sorter)
{
    if (m_sorters.removeAll(sorter) == 0)
        return;
    disconnect(sorter, nullptr, this, nullptr);
    onSorterListChanged();
}

void SortFilterProxyModel::clearSorters()
{
    if (m_sorters.isEmpty())
        return;
    for (Sorter *sorter : std::as_const(m_sorters))
        disconnect(sorter, nullptr, this, nullptr);
    m_sorters.clear();
    onSorterListChanged();
}

int SortFilterProxyModel::roleForName(const QString &roleName) const
{
    // Built on the first lookup after clearRoleCache and then reused, because filters and sorters
    // may ask for a role for every row and comparison.
    if (!m_roleCacheValid) {
        m_roleCache.clear();
        const QHash<int, QByteArray> roles = roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            m_roleCache.insert(QString::fromUtf8(it.value()), it.key());
        m_roleCacheValid = true;
    }
    return m_roleCache.value(roleName, -1);
}

QVariant SortFilterProxyModel::sourceData(const QModelIndex &sourceIndex, const QString &roleName) const
{
    const int role = roleForName(roleName);
    if (role < 0)
        return QVariant();
    return sourceIndex.data(role);
}

QVariant SortFilterProxyModel::subKeyValue(const QVariant &value, const QString &subKey)
{
    // A value that is no map converts to an empty one, so the lookup gives an invalid QVariant in
    // that case too.
    return value.toMap().value(subKey);
}

QVariantMap SortFilterProxyModel::get(int row) const
{
    QVariantMap result;
    // No parent is given, so the row counts among the top-level rows.
    const QModelIndex proxyIndex = index(row, 0);
    if (!proxyIndex.isValid())
        return result;
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        result.insert(QString::fromUtf8(it.value()), proxyIndex.data(it.key()));
    return result;
}

QVariant SortFilterProxyModel::get(int row, const QString &roleName) const
{
    const int role = roleForName(roleName);
    const QModelIndex proxyIndex = index(row, 0);
    if (role < 0 || !proxyIndex.isValid())
        return QVariant();
    return proxyIndex.data(role);
}

int SortFilterProxyModel::mapToSource(int proxyRow) const
{
    const QModelIndex proxyIndex = index(proxyRow, 0);
    if (!proxyIndex.isValid())
        return -1;
    return mapToSource(proxyIndex).row();
}

int SortFilterProxyModel::mapFromSource(int sourceRow) const
{
    if (sourceModel() == nullptr)
        return -1;
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0);
    if (!sourceIndex.isValid())
        return -1;
    // A source row that is filtered out maps to an invalid index, whose row() is -1.
    return mapFromSource(sourceIndex).row();
}

void SortFilterProxyModel::classBegin()
{
    // m_completed starts as true, so a proxy created directly in C++ applies changes without these
    // two calls. The QML engine calls classBegin before it sets properties, which holds the work
    // back until componentComplete.
    m_completed = false;
}

void SortFilterProxyModel::componentComplete()
{
    m_completed = true;
    for (Filter *filter : std::as_const(m_filters))
        filter->proxyModelCompleted(*this);
    for (Sorter *sorter : std::as_const(m_sorters))
        sorter->proxyModelCompleted(*this);
    // The first filtering and sorting happens now, not a pass later, so that views bound to the
    // proxy never see the rows unsorted.
    m_filterPending = false;
    m_sortPending = false;
    m_sorterListPending = false;
    // Goes first, because the filtering below may insert rows that are placed by asking the active
    // sorters.
    updateActiveSorters();
    applyFilters();
    applySorters();
}

bool SortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Without filters every row is shown. Otherwise the first filter that refuses the row decides,
    // and the later ones are not asked.
    if (m_filters.isEmpty())
        return true;
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    for (Filter *filter : m_filters) {
        if (!filter->filterAcceptsRow(sourceIndex, *this))
            return false;
    }
    return true;
}

bool SortFilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    // The base class puts a row first when lessThan holds in ascending direction, and when it
    // holds with the rows swapped in descending direction (see applySorters).
    if (sortOrder() == Qt::DescendingOrder)
        return isBefore(sourceRight, sourceLeft);
    return isBefore(sourceLeft, sourceRight);
}

bool SortFilterProxyModel::rolesReadByFiltersOrSorters(const QList<int> &roles) const
{
    // In Qt an empty role list means that any role may have changed.
    if (roles.isEmpty())
        return true;
    for (const int role : roles) {
        for (const Filter *filter : m_filters) {
            if (filter->readsRole(role, *this))
                return true;
        }
        // Goes through all listed sorters, not just the active ones, so a change read by a
        // disabled sorter also takes the full path.
        for (const Sorter *sorter : m_sorters) {
            if (sorter->readsRole(role, *this))
                return true;
        }
    }
    return false;
}

void SortFilterProxyModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                               const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (rolesReadByFiltersOrSorters(roles)) {
        // The base class's slot was disconnected in setSourceModel, so it is called by name here.
        // The direct call finishes before this handler returns, while the source is still
        // reporting the change.
        QMetaObject::invokeMethod(this, "_q_sourceDataChanged", Qt::DirectConnection, Q_ARG(QModelIndex, topLeft),
                                  Q_ARG(QModelIndex, bottomRight), Q_ARG(QList<int>, roles));
        return;
    }
    // The rows stay where they are: each shown row's change is passed on.
    QAbstractItemModel *source = sourceModel();
    const QModelIndex parent = topLeft.parent();
    // One signal for each row, because neighbours in the source may be apart in the proxy or
    // hidden: for source rows 2 to 4 with row 3 filtered out, two signals are sent.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex left = QSortFilterProxyModel::mapFromSource(source->index(row, topLeft.column(), parent));
        if (!left.isValid())
            continue;
        const QModelIndex right =
            QSortFilterProxyModel::mapFromSource(source->index(row, bottomRight.column(), parent));
        emit dataChanged(left, right.isValid() ? right : left, roles);
    }
}

bool SortFilterProxyModel::isBefore(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    // The first result other than 0 decides. compareRows has already applied the sorter's own
    // direction, so a negative value means that the left row comes first.
    for (Sorter *sorter : m_activeSorters) {
        const int order = sorter->compareRows(sourceLeft, sourceRight, *this);
        if (order != 0)
            return order < 0;
    }
    // No sorter tells the rows apart: they keep the source model's order.
    return sourceLeft.row() < sourceRight.row();
}

void SortFilterProxyModel::onFilterInvalidated()
{
    // Set before scheduleApply, which may run applyPending straight away.
    m_filterPending = true;
    scheduleApply();
}

void SortFilterProxyModel::onSorterInvalidated()
{
    // The list of sorters asked is kept current at once (a destroyed sorter must leave it now);
    // only the re-sort waits.
    updateActiveSorters();
    // Asks for a sort even when the active list is unchanged, since a sorter's direction or role
    // may be what changed.
    m_sortPending = true;
    scheduleApply();
}

void SortFilterProxyModel::onSorterListChanged()
{
    updateActiveSorters();
    // A separate flag from m_sortPending, so that applyPending can skip the sort when the list
    // turns out to be the same.
    m_sorterListPending = true;
    scheduleApply();
}

void SortFilterProxyModel::scheduleApply()
{
    if (!m_completed)
        return; // componentComplete applies everything
    if (!m_delayed) {
        applyPending();
        return;
    }
    // One queued call serves all changes made until it runs.
    if (m_applyScheduled)
        return;
    m_applyScheduled = true;
    QMetaObject::invokeMethod(this, &SortFilterProxyModel::applyPending, Qt::QueuedConnection);
}

void SortFilterProxyModel::applyPending()
{
    // This flag and those below are cleared before the work they stand for. Applying emits
    // signals, and a handler that invalidates again would have its request wiped out if they were
    // cleared afterwards.
    m_applyScheduled = false;
    if (m_filterPending) {
        m_filterPending = false;
        applyFilters();
    }
    // Example while delayed: a binding clears the list [a, b] and appends a and b again. When this
    // runs the active list equals the applied one, so no sort follows. Without delay the clearing
    // is applied at once and each append sorts again.
    const bool sorterListChanged = m_sorterListPending && !IsSameSorterList(m_activeSorters, m_appliedSorters);
    m_sorterListPending = false;
    if (m_sortPending || sorterListChanged) {
        m_sortPending = false;
        applySorters();
    }
}

void SortFilterProxyModel::applyFilters()
{
    // Copied: a filter may be destroyed by what a view does in reaction to the re-filter.
    const QList<QPointer<Filter>> filters(m_filters.cbegin(), m_filters.cend());
    for (Filter *filter : filters)
        filter->beginFilterPass();
    // Calls filterAcceptsRow for the rows again, between the begin and end calls that mark one
    // pass for the filters.
    invalidateRowsFilter();
    for (const QPointer<Filter> &filter : filters) {
        if (filter)
            filter->endFilterPass();
    }
}

void SortFilterProxyModel::applySorters()
{
    // Recorded before sorting, so that a list change made in reaction to the sort is compared with
    // the list now in use.
    m_appliedSorters = QList<QPointer<Sorter>>(m_activeSorters.cbegin(), m_activeSorters.cend());
    if (m_activeSorters.isEmpty()) {
        if (sortColumn() != -1)
            sort(-1, sortOrder()); // back to the source model's order
        return;
    }
    // Column 0 stands for sorting as such, since the order comes from the sorters. The first sort
    // goes from column -1 to 0 and keeps the direction; later ones under dynamic sorting reach the
    // turn below, so the direction alternates between ascending and descending.
    if (sortColumn() != 0 || !dynamicSortFilter()) {
        sort(0, sortOrder());
        return;
    }
    // While sorting is dynamic, sort() ignores a request for the column and direction already in
    // force. The direction is turned instead, which sorts every row anew; lessThan answers for
    // either direction so that the order of the rows is the same.
    sort(0, sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Rebuilds the list that isBefore walks. It holds plain pointers, so it has to run after each
// change of m_sorters and before the next comparison.
void SortFilterProxyModel::updateActiveSorters()
{
    m_activeSorters.clear();
    for (Sorter *sorter : std::as_const(m_sorters)) {
        if (sorter->enabled())
            m_activeSorters.append(sorter);
    }
    // The stable sort keeps list order among equal priorities: a, b and c with priorities 0, 5 and
    // 0 are asked as b, a, c.
    std::stable_sort(m_activeSorters.begin(), m_activeSorters.end(),
                     [](const Sorter *left, const Sorter *right) { return left->priority() > right->priority(); });
}

void SortFilterProxyModel::updateCount()
{
    const int rows = rowCount();
    // A layout change or a reset often leaves the number as it was, and then no signal is sent.
    if (rows == m_count)
        return;
    m_count = rows;
    Q_EMIT countChanged();
}

void SortFilterProxyModel::clearRoleCache()
{
    // Just marks the cache as stale. The next roleForName reads the names again, by which time the
    // source may have its new ones.
    m_roleCacheValid = false;
}

void SortFilterProxyModel::AppendFilter(QQmlListProperty<Filter> *list, Filter *filter)
{
    // list->object is the proxy that filtersListProperty or sortersListProperty passed as this,
    // which makes the cast in these functions valid.
    static_cast<SortFilterProxyModel *>(list->object)->appendFilter(filter);
}

qsizetype SortFilterProxyModel::CountFilters(QQmlListProperty<Filter> *list)
{
    return static_cast<SortFilterProxyModel *>(list->object)->m_filters.size();
}

Filter *SortFilterProxyModel::FilterAt(QQmlListProperty<Filter> *list, qsizetype index)
{
    // An index out of range gives nullptr.
    return static_cast<SortFilterProxyModel *>(list->object)->m_filters.value(index, nullptr);
}

void SortFilterProxyModel::ClearFilters(QQmlListProperty<Filter> *list)
{
    static_cast<SortFilterProxyModel *>(list->object)->clearFilters();
}

void SortFilterProxyModel::AppendSorter(QQmlListProperty<Sorter> *list, Sorter *sorter)
{
    static_cast<SortFilterProxyModel *>(list->object)->appendSorter(sorter);
}

qsizetype SortFilterProxyModel::CountSorters(QQmlListProperty<Sorter> *list)
{
    return static_cast<SortFilterProxyModel *>(list->object)->m_sorters.size();
}

Sorter *SortFilterProxyModel::SorterAt(QQmlListProperty<Sorter> *list, qsizetype index)
{
    return static_cast<SortFilterProxyModel *>(list->object)->m_sorters.value(index, nullptr);
}

void SortFilterProxyModel::ClearSorters(QQmlListProperty<Sorter> *list)
{
    static_cast<SortFilterProxyModel *>(list->object)->clearSorters();
}

} // namespace qqsfpm
