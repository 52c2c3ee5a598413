pragma Singleton
import QtQuick
import SortFilterProxyModel
import OrvoShared

// The channel groups sorted by number (rows "0" to "16", row "0" standing for no group), the value
// and text of no group, the text by which a group is shown, and the keys of a group entry.
QtObject {
    readonly property int s_nNoGroup: 0
    readonly property string s_sNoGroupDisplay: "None"
    readonly property string idKey: Stores.modelIdKey
    readonly property string nameKey: "name"
    readonly property string colorKey: "color"
    readonly property string numberKey: "number"

    readonly property SortFilterProxyModel model: SortFilterProxyModel {
        sourceModel: GroupStore.groupInventory
        // The row id is a plain text: no sub-key; numeric mode puts "2" before "10".
        sorters: StringSorter {
            roleName: "modelUuid"
            numericMode: true
            sortOrder: Qt.AscendingOrder
        }
    }

    // "None" for no group or a number outside the model; else the name, or "Group <n>".
    function createDisplayText(nGroupNumber, sGroupName) {
        if (!Utils.isValueValid(nGroupNumber) || nGroupNumber === s_nNoGroup || !(nGroupNumber < model.count))
            return s_sNoGroupDisplay
        if (!Utils.isValueValid(sGroupName) || sGroupName === "")
            return "Group " + nGroupNumber
        return sGroupName
    }

    // The group's row id: the number as decimal text.
    function getIdFromGroupNumber(nGroupNumber) {
        if (!Utils.isValueValid(nGroupNumber))
            return undefined
        return String(nGroupNumber)
    }

    function getValue(attribute) {
        return attribute
    }
}
