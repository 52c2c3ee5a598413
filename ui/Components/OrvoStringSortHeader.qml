import QtQuick
import SortFilterProxyModel
import OrvoShared

// A sort header with one string sorter in numeric mode on the "value" sub-key of its role, so
// that "ch2" comes before "ch10".
OrvoSortHeader {
    id: root

    property alias roleName: sorter.roleName

    sorters: [sorter]

    StringSorter {
        id: sorter
        objectName: "stringSorter"
        subKey: Attributes.valueSubKey
        enabled: true
        ascendingOrder: root.sortOrder === Qt.AscendingOrder
        numericMode: true
    }
}
