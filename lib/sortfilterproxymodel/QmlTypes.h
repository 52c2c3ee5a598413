#pragma once

// The QML module "SortFilterProxyModel" 0.2: the proxy model, its filters and its sorters, declared
// here for qt_add_qml_module (which describes them in the module's .qmltypes for qmllint and
// registers them), so that the classes themselves stay free of QML registration.

#include "lib/sortfilterproxymodel/ExpressionFilter.h"
#include "lib/sortfilterproxymodel/Filter.h"
#include "lib/sortfilterproxymodel/FilterContainer.h"
#include "lib/sortfilterproxymodel/ListValueFilter.h"
#include "lib/sortfilterproxymodel/RangeFilter.h"
#include "lib/sortfilterproxymodel/RegExpFilter.h"
#include "lib/sortfilterproxymodel/RoleFilter.h"
#include "lib/sortfilterproxymodel/RoleSorter.h"
#include "lib/sortfilterproxymodel/Sorter.h"
#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"
#include "lib/sortfilterproxymodel/StringSorter.h"
#include "lib/sortfilterproxymodel/ValueFilter.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace qqsfpm {

// Registers the module's types. Safe to call more than once; call before loading QML. Calling it
// also keeps the registration in a program that links the library statically.
void RegisterQmlTypes();

namespace QmlForeign {

struct SortFilterProxyModelType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::SortFilterProxyModel)
    QML_NAMED_ELEMENT(SortFilterProxyModel)
};

struct FilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::Filter)
    QML_NAMED_ELEMENT(Filter)
    QML_UNCREATABLE("Filter is an abstract type")
};

struct RoleFilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::RoleFilter)
    QML_NAMED_ELEMENT(RoleFilter)
    QML_UNCREATABLE("RoleFilter is an abstract type")
};

struct ValueFilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::ValueFilter)
    QML_NAMED_ELEMENT(ValueFilter)
};

struct ListValueFilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::ListValueFilter)
    QML_NAMED_ELEMENT(ListValueFilter)
};

struct RegExpFilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::RegExpFilter)
    QML_NAMED_ELEMENT(RegExpFilter)
};

struct RangeFilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::RangeFilter)
    QML_NAMED_ELEMENT(RangeFilter)
};

struct ExpressionFilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::ExpressionFilter)
    QML_NAMED_ELEMENT(ExpressionFilter)
};

struct FilterContainerType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::FilterContainer)
    QML_NAMED_ELEMENT(FilterContainer)
    QML_UNCREATABLE("FilterContainer is an abstract type")
};

struct AnyOfFilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::AnyOfFilter)
    QML_NAMED_ELEMENT(AnyOf)
};

struct AllOfFilterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::AllOfFilter)
    QML_NAMED_ELEMENT(AllOf)
};

struct SorterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::Sorter)
    QML_NAMED_ELEMENT(Sorter)
    QML_UNCREATABLE("Sorter is an abstract type")
};

struct RoleSorterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::RoleSorter)
    QML_NAMED_ELEMENT(RoleSorter)
};

struct StringSorterType
{
    Q_GADGET
    QML_FOREIGN(qqsfpm::StringSorter)
    QML_NAMED_ELEMENT(StringSorter)
};

} // namespace QmlForeign

} // namespace qqsfpm
