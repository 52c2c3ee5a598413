#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QSortFilterProxyModel>
#include <QVariantMap>

namespace qqsfpm {

class Filter;
class Sorter;

// Sorting and filtering proxy for QML views.
//
// A source row is shown when every enabled filter of `filters` keeps it. Rows are ordered by the
// enabled sorters of `sorters`: higher priority first, equal priorities by their place in the
// list; the first sorter that tells two rows apart decides, and rows that no sorter tells apart
// keep the order of the source model. Neither list owns or deletes its filters or sorters; one
// that is destroyed leaves its list.
//
// While `delayed` is true, every change of filters or sorters within one pass of the event loop
// is applied once, on the next pass.
//
// A change of source data in roles that no filter and no sorter reads (a live value of a device
// row) is passed on to the views without filtering or sorting the row again; any other change,
// one without roles included, is filtered and sorted as the base class does.
class SortFilterProxyModel : public QSortFilterProxyModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool delayed READ delayed WRITE setDelayed NOTIFY delayedChanged)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Sorter> sorters READ sortersListProperty)

public:
    explicit SortFilterProxyModel(QObject *parent = nullptr);
    ~SortFilterProxyModel() override;

    void setSourceModel(QAbstractItemModel *sourceModel) override;

    int count() const;

    bool delayed() const;
    void setDelayed(bool delayed);

    QQmlListProperty<Filter> filtersListProperty();
    QList<Filter *> filters() const;
    void appendFilter(Filter *filter);
    void removeFilter(Filter *filter);
    void clearFilters();

    QQmlListProperty<Sorter> sortersListProperty();
    QList<Sorter *> sorters() const;
    void appendSorter(Sorter *sorter);
    void removeSorter(Sorter *sorter);
    void clearSorters();

    // The role number of a role name of the source model, -1 when it has no such role.
    Q_INVOKABLE int roleForName(const QString &roleName) const;
    // The source model's data of an index for a role name; invalid for an unknown role.
    QVariant sourceData(const QModelIndex &sourceIndex, const QString &roleName) const;
    // The entry under a sub-key of a value read as a map; invalid when it is no map or lacks it.
    static QVariant subKeyValue(const QVariant &value, const QString &subKey);

    // Every role of a proxy row by name (empty for a row out of range), or one role.
    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE QVariant get(int row, const QString &roleName) const;

    using QSortFilterProxyModel::mapFromSource;
    using QSortFilterProxyModel::mapToSource;
    // Row numbers between proxy and source, -1 for a row that is not there.
    Q_INVOKABLE int mapToSource(int proxyRow) const;
    Q_INVOKABLE int mapFromSource(int sourceRow) const;

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void countChanged();
    void delayedChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

private:
    // The order of the sorters: the left row comes first.
    bool isBefore(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const;
    // A change of the source's data: passed on as it is when no filter and no sorter reads a
    // changed role, otherwise handed to the base class, which filters and sorts the rows again.
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    bool rolesReadByFiltersOrSorters(const QList<int> &roles) const;
    void onFilterInvalidated();
    void onSorterInvalidated();
    void onSorterListChanged();
    void scheduleApply();
    void applyPending();
    void applyFilters();
    void applySorters();
    void updateActiveSorters();
    void updateCount();
    void clearRoleCache();

    static void AppendFilter(QQmlListProperty<Filter> *list, Filter *filter);
    static qsizetype CountFilters(QQmlListProperty<Filter> *list);
    static Filter *FilterAt(QQmlListProperty<Filter> *list, qsizetype index);
    static void ClearFilters(QQmlListProperty<Filter> *list);
    static void AppendSorter(QQmlListProperty<Sorter> *list, Sorter *sorter);
    static qsizetype CountSorters(QQmlListProperty<Sorter> *list);
    static Sorter *SorterAt(QQmlListProperty<Sorter> *list, qsizetype index);
    static void ClearSorters(QQmlListProperty<Sorter> *list);

    QList<Filter *> m_filters;
    QList<Sorter *> m_sorters;
    // The enabled sorters in the order in which they are asked.
    QList<Sorter *> m_activeSorters;
    // The same list as of the last sort: a list assigned anew with the same enabled sorters (a
    // binding re-evaluated) needs no sort.
    QList<QPointer<Sorter>> m_appliedSorters;
    QList<QMetaObject::Connection> m_sourceConnections;
    mutable QHash<QString, int> m_roleCache;
    mutable bool m_roleCacheValid = false;
    bool m_completed = true;
    bool m_delayed = false;
    bool m_applyScheduled = false;
    bool m_filterPending = false;
    bool m_sortPending = false;
    bool m_sorterListPending = false;
    int m_count = 0;
};

} // namespace qqsfpm
