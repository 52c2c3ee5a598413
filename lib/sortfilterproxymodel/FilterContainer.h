#pragma once

#include "lib/sortfilterproxymodel/Filter.h"

#include <QList>
#include <QQmlListProperty>

namespace qqsfpm {

// A filter made of other filters, declared inside it in QML. The container neither owns nor
// deletes them; a child that is destroyed leaves the group.
class FilterContainer : public qqsfpm::Filter
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    explicit FilterContainer(QObject *parent = nullptr);

    QQmlListProperty<Filter> filtersListProperty();
    QList<Filter *> filters() const;
    void appendFilter(Filter *filter);
    void removeFilter(Filter *filter);
    void clearFilters();

    void proxyModelCompleted(const SortFilterProxyModel &proxyModel) override;
    void beginFilterPass() override;
    void endFilterPass() override;
    // Any of its filters reads the role.
    bool readsRole(int role, const SortFilterProxyModel &proxyModel) const override;

protected:
    // The children that are switched on.
    QList<Filter *> enabledFilters() const;

private:
    static void AppendFilter(QQmlListProperty<Filter> *list, Filter *filter);
    static qsizetype CountFilters(QQmlListProperty<Filter> *list);
    static Filter *FilterAt(QQmlListProperty<Filter> *list, qsizetype index);
    static void ClearFilters(QQmlListProperty<Filter> *list);

    QList<Filter *> m_filters;
};

// Keeps a row when at least one of its enabled filters keeps it; with no enabled filter every row
// passes.
class AnyOfFilter : public qqsfpm::FilterContainer
{
    Q_OBJECT

public:
    explicit AnyOfFilter(QObject *parent = nullptr);

protected:
    bool filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const override;
};

// Keeps a row when every one of its enabled filters keeps it.
class AllOfFilter : public qqsfpm::FilterContainer
{
    Q_OBJECT

public:
    explicit AllOfFilter(QObject *parent = nullptr);

protected:
    bool filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const override;
};

} // namespace qqsfpm
