import QtQuick
import QtTest
import SortFilterProxyModel 0.2
import SortFilterProxyModel.Test 1.0

// Order of several sorters, the sorter list and natural numeric ordering.
TestCase {
    id: testCase
    name: "Sorters"

    function values(proxy, role) {
        var result = []
        for (var i = 0; i < proxy.count; ++i)
            result.push(proxy.get(i, role))
        return result
    }

    MapListModel {
        id: rows
        roles: ["id", "group", "name", "number"]
    }

    RoleSorter { id: groupSorter; roleName: "group" }
    StringSorter { id: nameSorter; roleName: "name" }
    RoleSorter { id: numberSorter; roleName: "number" }
    RoleSorter { id: noRoleSorter; roleName: "-" }

    SortFilterProxyModel {
        id: proxy
        sourceModel: rows
    }

    // A sorter list published as a JavaScript array, as the list views do.
    QtObject {
        id: bookkeeping
        property var sorters: []
    }

    SortFilterProxyModel {
        id: boundProxy
        sourceModel: rows
        delayed: true
        sorters: bookkeeping.sorters
    }

    SortFilterProxyModel {
        id: staticProxy
        dynamicSortFilter: false
        sorters: RoleSorter { id: staticSorter; roleName: "number" }
    }

    Component {
        id: sorterComponent
        RoleSorter { roleName: "number" }
    }

    function init() {
        rows.clear()
        rows.append({ "id": "r0", "group": 2, "name": "b", "number": 1 })
        rows.append({ "id": "r1", "group": 1, "name": "b", "number": 2 })
        rows.append({ "id": "r2", "group": 2, "name": "a", "number": 2 })
        rows.append({ "id": "r3", "group": 1, "name": "a", "number": 1 })
        rows.append({ "id": "r4", "group": 1, "name": "a", "number": 1 })
        var sorters = [groupSorter, nameSorter, numberSorter, noRoleSorter]
        for (var i = 0; i < sorters.length; ++i) {
            sorters[i].enabled = true
            sorters[i].priority = 0
            sorters[i].sortOrder = Qt.AscendingOrder
        }
        proxy.sorters = []
    }

    function test_noSorterKeepsTheSourceOrder() {
        compare(values(proxy, "id"), ["r0", "r1", "r2", "r3", "r4"])
    }

    function test_positionDecidesAmongEqualPriorities() {
        proxy.sorters = [groupSorter, nameSorter]
        // group first, then name; r3 and r4 are equal under both and keep their source order.
        compare(values(proxy, "id"), ["r3", "r4", "r1", "r2", "r0"])
        proxy.sorters = [nameSorter, groupSorter]
        compare(values(proxy, "id"), ["r3", "r4", "r2", "r1", "r0"])
    }

    function test_higherPriorityComesFirst() {
        proxy.sorters = [groupSorter, nameSorter]
        nameSorter.priority = 1
        compare(values(proxy, "id"), ["r3", "r4", "r2", "r1", "r0"])
        groupSorter.priority = 2
        compare(values(proxy, "id"), ["r3", "r4", "r1", "r2", "r0"])
    }

    function test_sortOrderPerSorter() {
        proxy.sorters = [groupSorter, numberSorter]
        groupSorter.sortOrder = Qt.DescendingOrder
        compare(values(proxy, "id"), ["r0", "r2", "r3", "r4", "r1"])
        groupSorter.ascendingOrder = true
        compare(groupSorter.sortOrder, Qt.AscendingOrder)
        compare(values(proxy, "id"), ["r3", "r4", "r1", "r0", "r2"])
    }

    function test_disabledSorterIsSkipped() {
        proxy.sorters = [groupSorter, nameSorter]
        groupSorter.enabled = false
        compare(values(proxy, "id"), ["r2", "r3", "r4", "r0", "r1"])
        nameSorter.enabled = false
        compare(values(proxy, "id"), ["r0", "r1", "r2", "r3", "r4"])
    }

    function test_sorterOfAMissingRoleLeavesTheDecisionToTheNext() {
        proxy.sorters = [noRoleSorter, numberSorter]
        compare(values(proxy, "id"), ["r0", "r3", "r4", "r1", "r2"])
    }

    function test_assigningAnArrayNeitherOwnsNorDeletes() {
        proxy.sorters = [numberSorter]
        compare(proxy.sorters.length, 1)
        proxy.sorters = []
        compare(proxy.sorters.length, 0)
        // The sorter lives on and can be handed over again.
        compare(numberSorter.roleName, "number")
        proxy.sorters = [groupSorter, numberSorter]
        compare(proxy.sorters.length, 2)
        compare(proxy.sorters[1], numberSorter)
    }

    function test_boundArrayIsTakenAnew() {
        bookkeeping.sorters = []
        wait(0)
        var list = [nameSorter]
        bookkeeping.sorters = list
        wait(0)
        compare(values(boundProxy, "id"), ["r2", "r3", "r4", "r0", "r1"])
        // Default sorter at the end, added sorters ahead of it.
        list.unshift(groupSorter)
        bookkeeping.sorters = list
        wait(0)
        compare(boundProxy.sorters.length, 2)
        compare(boundProxy.sorters[0], groupSorter)
        compare(values(boundProxy, "id"), ["r3", "r4", "r1", "r2", "r0"])
        bookkeeping.sorters = []
        wait(0)
        compare(values(boundProxy, "id"), ["r0", "r1", "r2", "r3", "r4"])
    }

    function test_withoutDynamicSortingDataChangesDoNotMoveRows() {
        // Without dynamic sorting the proxy sorts when its source or its sorters change.
        staticProxy.sourceModel = rows
        compare(values(staticProxy, "id"), ["r0", "r3", "r4", "r1", "r2"])
        rows.setValue(0, "number", 5)
        compare(values(staticProxy, "id"), ["r0", "r3", "r4", "r1", "r2"])
        // A change of the sorter still sorts again.
        staticSorter.sortOrder = Qt.DescendingOrder
        compare(values(staticProxy, "id"), ["r0", "r1", "r2", "r3", "r4"])
        staticSorter.sortOrder = Qt.AscendingOrder
        staticProxy.sourceModel = null
    }

    function test_destroyedSorterLeavesTheList() {
        var sorter = sorterComponent.createObject(testCase)
        sorter.sortOrder = Qt.DescendingOrder
        proxy.sorters = [sorter]
        compare(values(proxy, "id"), ["r1", "r2", "r0", "r3", "r4"])
        sorter.destroy()
        wait(0)
        compare(proxy.sorters.length, 0)
        compare(values(proxy, "id"), ["r0", "r1", "r2", "r3", "r4"])
    }

    function test_naturalNumericOrder_data() {
        return [
            { tag: "digit runs", names: ["ch10", "ch2", "ch1"], numeric: true, expected: ["ch1", "ch2", "ch10"] },
            { tag: "decimal numbers", names: ["470.1", "470.05", "470.125", "9"],
              numeric: true, expected: ["9", "470.05", "470.1", "470.125"] },
            { tag: "negative and plain numbers", names: ["2", "-3", "10", "-10"],
              numeric: true, expected: ["-10", "-3", "2", "10"] },
            { tag: "long serial numbers", names: ["12345678901234567891", "12345678901234567890", "999"],
              numeric: true, expected: ["999", "12345678901234567890", "12345678901234567891"] },
            { tag: "case ignored", names: ["beta", "Alpha", "gamma"], numeric: true,
              expected: ["Alpha", "beta", "gamma"] },
            { tag: "without numeric mode", names: ["ch10", "ch2", "ch1"], numeric: false,
              expected: ["ch1", "ch10", "ch2"] },
        ]
    }

    function test_naturalNumericOrder(data) {
        rows.clear()
        for (var i = 0; i < data.names.length; ++i)
            rows.append({ "name": data.names[i] })
        nameSorter.numericMode = data.numeric
        proxy.sorters = [nameSorter]
        compare(values(proxy, "name"), data.expected)
        nameSorter.numericMode = false
    }

    function test_numbersSortByValue() {
        rows.clear()
        rows.append({ "number": 10 })
        rows.append({ "number": 9.5 })
        rows.append({ "number": -1 })
        proxy.sorters = [numberSorter]
        compare(values(proxy, "number"), [-1, 9.5, 10])
    }
}
