#include "lib/sortfilterproxymodel/QmlTypes.h"

#include "lib/sortfilterproxymodel/ExpressionFilter.h"
#include "lib/sortfilterproxymodel/FilterContainer.h"
#include "lib/sortfilterproxymodel/RangeFilter.h"
#include "lib/sortfilterproxymodel/RegExpFilter.h"
#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"
#include "lib/sortfilterproxymodel/StringSorter.h"
#include "lib/sortfilterproxymodel/ValueFilter.h"

#include <QtQml>

namespace qqsfpm {

void RegisterQmlTypes()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;

    const char *uri = "SortFilterProxyModel";
    const int major = 0;
    const int minor = 2;
    qmlRegisterType<SortFilterProxyModel>(uri, major, minor, "SortFilterProxyModel");

    qmlRegisterUncreatableType<Filter>(uri, major, minor, "Filter", QStringLiteral("Filter is an abstract type"));
    qmlRegisterUncreatableType<RoleFilter>(uri, major, minor, "RoleFilter",
                                           QStringLiteral("RoleFilter is an abstract type"));
    qmlRegisterType<ValueFilter>(uri, major, minor, "ValueFilter");
    qmlRegisterType<RegExpFilter>(uri, major, minor, "RegExpFilter");
    qmlRegisterType<RangeFilter>(uri, major, minor, "RangeFilter");
    qmlRegisterType<ExpressionFilter>(uri, major, minor, "ExpressionFilter");
    qmlRegisterUncreatableType<FilterContainer>(uri, major, minor, "FilterContainer",
                                                QStringLiteral("FilterContainer is an abstract type"));
    qmlRegisterType<AnyOfFilter>(uri, major, minor, "AnyOf");
    qmlRegisterType<AllOfFilter>(uri, major, minor, "AllOf");

    qmlRegisterUncreatableType<Sorter>(uri, major, minor, "Sorter", QStringLiteral("Sorter is an abstract type"));
    qmlRegisterType<RoleSorter>(uri, major, minor, "RoleSorter");
    qmlRegisterType<StringSorter>(uri, major, minor, "StringSorter");
}

} // namespace qqsfpm
