import QtQuick
import QtTest
import SortFilterProxyModel 0.2
import SortFilterProxyModel.Test 1.0

// Sorting and filtering on one entry of map-valued roles.
TestCase {
    id: testCase
    name: "SubKey"

    function attribute(value) {
        return { "value": value, "attributeType": 2, "valueType": 4 }
    }

    function values(proxy, role) {
        var result = []
        for (var i = 0; i < proxy.count; ++i) {
            var data = proxy.get(i, role)
            result.push(data !== null && typeof data === "object" ? data.value : data)
        }
        return result
    }

    MapListModel {
        id: channels
        roles: ["modelUuid", "name", "slotIndex", "active"]
    }

    SortFilterProxyModel {
        id: sortedProxy
        sourceModel: channels
        sorters: RoleSorter { id: slotSorter; roleName: "slotIndex"; subKey: "value" }
    }

    SortFilterProxyModel {
        id: stringProxy
        sourceModel: channels
        sorters: StringSorter { id: nameSorter; roleName: "name"; subKey: "value"; numericMode: true }
    }

    SortFilterProxyModel {
        id: regExpProxy
        sourceModel: channels
        filters: RegExpFilter { id: nameFilter; roleName: "name"; subKey: "value"; caseSensitivity: Qt.CaseInsensitive }
    }

    SortFilterProxyModel {
        id: valueProxy
        sourceModel: channels
        filters: ValueFilter { id: activeFilter; roleName: "active"; subKey: "value"; value: true }
    }

    SortFilterProxyModel {
        id: rangeProxy
        sourceModel: channels
        filters: RangeFilter { id: slotRange; roleName: "slotIndex"; subKey: "value"; minimumValue: 2; maximumValue: 3 }
    }

    SignalSpy { id: subKeySpy; target: slotSorter; signalName: "subKeyChanged" }
    SignalSpy { id: layoutSpy; target: sortedProxy; signalName: "layoutChanged" }
    SignalSpy { id: filterSubKeySpy; target: nameFilter; signalName: "subKeyChanged" }

    function init() {
        channels.clear()
        channels.append({ "modelUuid": "a", "name": attribute("Vox 10"), "slotIndex": attribute(3), "active": attribute(true) })
        channels.append({ "modelUuid": "b", "name": attribute("vox 2"), "slotIndex": attribute(1), "active": attribute(false) })
        channels.append({ "modelUuid": "c", "name": attribute("Drum"), "slotIndex": attribute(2), "active": attribute(true) })
        slotSorter.subKey = "value"
        slotSorter.sortOrder = Qt.AscendingOrder
        nameFilter.subKey = "value"
        nameFilter.pattern = ""
        subKeySpy.clear()
        layoutSpy.clear()
        filterSubKeySpy.clear()
    }

    function test_roleSorterOrdersByTheSubKeyEntry() {
        compare(values(sortedProxy, "slotIndex"), [1, 2, 3])
        slotSorter.sortOrder = Qt.DescendingOrder
        compare(values(sortedProxy, "slotIndex"), [3, 2, 1])
    }

    function test_roleSorterWithoutSubKeyComparesTheMaps() {
        // Maps cannot be ordered: every pair is equal and the source order stays.
        slotSorter.subKey = ""
        compare(values(sortedProxy, "modelUuid"), ["a", "b", "c"])
    }

    function test_sameSubKeyChangesNothing() {
        slotSorter.subKey = "value"
        compare(subKeySpy.count, 0)
        compare(layoutSpy.count, 0)
    }

    function test_changedSubKeySortsAtOnce() {
        slotSorter.subKey = "attributeType" // equal for every row: source order
        compare(subKeySpy.count, 1)
        compare(layoutSpy.count, 1)
        compare(values(sortedProxy, "modelUuid"), ["a", "b", "c"])
        slotSorter.subKey = "value"
        compare(values(sortedProxy, "modelUuid"), ["b", "c", "a"])
    }

    function test_emptySubKeyUsesThePlainValue() {
        channels.append({ "modelUuid": "0" })
        slotSorter.roleName = "modelUuid"
        slotSorter.subKey = ""
        compare(values(sortedProxy, "modelUuid"), ["0", "a", "b", "c"])
        slotSorter.sortOrder = Qt.DescendingOrder
        compare(values(sortedProxy, "modelUuid"), ["c", "b", "a", "0"])
        slotSorter.roleName = "slotIndex"
    }

    function test_missingEntryIsInvalidAndEqual() {
        channels.append({ "modelUuid": "d", "slotIndex": { "attributeType": 2 } })
        channels.append({ "modelUuid": "e", "slotIndex": 7 })
        // The invalid values cannot be ordered against the numbers: the rows only keep their
        // place relative to each other, and the numbers are still ordered among themselves.
        var uuids = values(sortedProxy, "modelUuid")
        compare(uuids.indexOf("d") < uuids.indexOf("e"), true)
        var numbered = uuids.filter(function (uuid) { return uuid !== "d" && uuid !== "e" })
        compare(numbered, ["b", "c", "a"])
    }

    function test_stringSorterReadsTheSubKey() {
        compare(values(stringProxy, "name"), ["Drum", "vox 2", "Vox 10"])
    }

    function test_regExpFilterMatchesTheSubKeyEntry() {
        nameFilter.pattern = "vox"
        compare(values(regExpProxy, "modelUuid"), ["a", "b"])
        nameFilter.pattern = "^vox 2$"
        compare(values(regExpProxy, "modelUuid"), ["b"])
    }

    function test_regExpFilterTestsAnInvalidValueForRowsWithoutTheEntry() {
        channels.append({ "modelUuid": "d", "name": "plain text" })
        channels.append({ "modelUuid": "e", "name": { "attributeType": 2 } })
        // The text form of an invalid value is empty.
        nameFilter.pattern = "^$"
        compare(values(regExpProxy, "modelUuid"), ["d", "e"])
        nameFilter.pattern = "plain"
        compare(values(regExpProxy, "modelUuid"), [])
    }

    function test_regExpFilterSameSubKeyEmitsNothing() {
        nameFilter.subKey = "value"
        compare(filterSubKeySpy.count, 0)
        nameFilter.pattern = "drum"
        nameFilter.subKey = "attributeType"
        compare(filterSubKeySpy.count, 1)
        compare(regExpProxy.count, 0)
        nameFilter.subKey = ""
        // The map itself has no text form.
        compare(regExpProxy.count, 0)
        nameFilter.subKey = "value"
        compare(values(regExpProxy, "modelUuid"), ["c"])
    }

    function test_valueFilterComparesTheSubKeyEntry() {
        compare(values(valueProxy, "modelUuid"), ["a", "c"])
        activeFilter.value = false
        compare(values(valueProxy, "modelUuid"), ["b"])
        // A string is never equal to a boolean.
        activeFilter.value = "true"
        compare(values(valueProxy, "modelUuid"), [])
        activeFilter.value = true
    }

    function test_rangeFilterComparesTheSubKeyEntry() {
        compare(values(rangeProxy, "modelUuid"), ["a", "c"])
        slotRange.minimumInclusive = false
        compare(values(rangeProxy, "modelUuid"), ["a"])
        slotRange.minimumInclusive = true
    }

    function test_dynamicSortFollowsDataChanges() {
        channels.setValue(1, "slotIndex", attribute(9)) // "b" moves to the end
        compare(values(sortedProxy, "modelUuid"), ["c", "a", "b"])
        channels.setValue(0, "active", attribute(false))
        compare(values(valueProxy, "modelUuid"), ["c"])
    }
}
