#include "lib/sortfilterproxymodel/QmlTypes.h"

// Made by qt_add_qml_module from the declarations in QmlTypes.h
// (sortfilterproxymodel_qmltyperegistrations.cpp).
void qml_register_types_SortFilterProxyModel();

namespace qqsfpm {

void RegisterQmlTypes()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    qml_register_types_SortFilterProxyModel();
}

} // namespace qqsfpm
