import QtQuick
import QtTest
import SortFilterProxyModel 0.2
import SortFilterProxyModel.Test 1.0

// A delayed proxy applies all changes of one event-loop pass once, on the next pass.
TestCase {
    id: testCase
    name: "Delayed"

    function values(proxy, role) {
        var result = []
        for (var i = 0; i < proxy.count; ++i)
            result.push(proxy.get(i, role))
        return result
    }

    MapListModel {
        id: rows
        roles: ["id", "group", "name"]
    }

    RoleSorter { id: groupSorter; roleName: "group" }
    RoleSorter { id: nameSorter; roleName: "name" }
    RegExpFilter { id: nameFilter; roleName: "name" }

    SortFilterProxyModel {
        id: proxy
        sourceModel: rows
        delayed: true
        dynamicSortFilter: testCase.dynamic
        filters: [nameFilter]
    }

    property bool dynamic: true

    SignalSpy { id: layoutSpy; target: proxy; signalName: "layoutChanged" }
    SignalSpy { id: countSpy; target: proxy; signalName: "countChanged" }

    function init() {
        proxy.delayed = false
        proxy.sorters = []
        nameFilter.pattern = ""
        groupSorter.sortOrder = Qt.AscendingOrder
        nameSorter.sortOrder = Qt.AscendingOrder
        rows.clear()
        rows.append({ "id": "r0", "group": 2, "name": "b" })
        rows.append({ "id": "r1", "group": 1, "name": "c" })
        rows.append({ "id": "r2", "group": 1, "name": "a" })
        proxy.delayed = true
        layoutSpy.clear()
        countSpy.clear()
    }

    function test_manySorterChangesGiveOneSortOnTheNextPass() {
        proxy.sorters = [groupSorter]
        proxy.sorters = [groupSorter, nameSorter]
        groupSorter.sortOrder = Qt.DescendingOrder
        nameSorter.sortOrder = Qt.DescendingOrder
        // Nothing has moved yet.
        compare(layoutSpy.count, 0)
        compare(values(proxy, "id"), ["r0", "r1", "r2"])
        wait(0)
        compare(layoutSpy.count, 1)
        compare(values(proxy, "id"), ["r0", "r1", "r2"])
        groupSorter.sortOrder = Qt.AscendingOrder
        wait(0)
        compare(layoutSpy.count, 2)
        compare(values(proxy, "id"), ["r1", "r2", "r0"])
    }

    function test_filterChangesWaitForTheNextPass() {
        nameFilter.pattern = "a"
        nameFilter.pattern = "[ab]"
        compare(proxy.count, 3)
        compare(countSpy.count, 0)
        wait(0)
        compare(proxy.count, 2)
        compare(countSpy.count, 1)
        compare(values(proxy, "id"), ["r0", "r2"])
    }

    function test_filterAndSortTogether() {
        proxy.sorters = [nameSorter]
        nameFilter.pattern = "[ac]"
        wait(0)
        compare(values(proxy, "id"), ["r2", "r1"])
    }

    function test_endingTheDelayAppliesAtOnce() {
        proxy.sorters = [nameSorter]
        proxy.delayed = false
        compare(values(proxy, "id"), ["r2", "r0", "r1"])
    }

    function test_unchangedSettingSchedulesNothing() {
        proxy.sorters = [nameSorter]
        wait(0)
        layoutSpy.clear()
        nameSorter.roleName = "name"
        nameSorter.sortOrder = Qt.AscendingOrder
        wait(0)
        compare(layoutSpy.count, 0)
    }

    function test_sameSortersAssignedAgainSortNothing() {
        proxy.sorters = [groupSorter, nameSorter]
        wait(0)
        compare(layoutSpy.count, 1)
        proxy.sorters = []
        proxy.sorters = [groupSorter, nameSorter]
        wait(0)
        compare(layoutSpy.count, 1)
        proxy.sorters = [nameSorter, groupSorter]
        wait(0)
        compare(layoutSpy.count, 2)
        compare(values(proxy, "id"), ["r2", "r0", "r1"])
    }

    function test_resortingKeepsABoundDynamicSortFilter() {
        proxy.sorters = [nameSorter]
        wait(0)
        nameSorter.sortOrder = Qt.DescendingOrder
        wait(0)
        compare(values(proxy, "id"), ["r1", "r0", "r2"])
        testCase.dynamic = false
        compare(proxy.dynamicSortFilter, false)
        testCase.dynamic = true
        compare(proxy.dynamicSortFilter, true)
    }

    function test_rowsStillFollowDataAtOnce() {
        proxy.sorters = [nameSorter]
        wait(0)
        rows.setValue(2, "name", "z")
        compare(values(proxy, "id"), ["r0", "r1", "r2"])
    }
}
