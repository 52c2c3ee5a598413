pragma Singleton
import QtQuick
import SortFilterProxyModel

// The frequency list sorted from the lowest frequency up, and the keys of a frequency entry (MHz).
QtObject {
    readonly property string idKey: Stores.modelIdKey
    readonly property string freqKey: "frequency"

    readonly property SortFilterProxyModel model: SortFilterProxyModel {
        sourceModel: FrequencyStore.frequencyInventory
        sorters: RoleSorter {
            roleName: "frequency"
            subKey: "value"
            sortOrder: Qt.AscendingOrder
        }
    }

    function getValue(attribute) {
        return attribute
    }
}
