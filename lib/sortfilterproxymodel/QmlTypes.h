#pragma once

namespace qqsfpm {

// Registers the proxy model, its filters and its sorters as the QML module
// "SortFilterProxyModel" 0.2. Safe to call more than once; call before loading QML.
void RegisterQmlTypes();

} // namespace qqsfpm
