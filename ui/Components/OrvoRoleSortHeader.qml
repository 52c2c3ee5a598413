import QtQuick
import SortFilterProxyModel
import OrvoShared

// A sort header with one role sorter on the "value" sub-key of its role.
OrvoSortHeader {
    id: root

    property alias roleName: sorter.roleName

    sorters: [sorter]

    RoleSorter {
        id: sorter
        objectName: "roleSorter"
        subKey: Attributes.valueSubKey
        enabled: true
        ascendingOrder: root.sortOrder === Qt.AscendingOrder
    }
}
