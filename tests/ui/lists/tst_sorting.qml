import QtQuick
import QtTest
import SortFilterProxyModel
import OrvoStyle
import Components

// The two-tier sorter list and busy flag of the proxy, the sort order tracker and the sort headers'
// off, ascending, descending, off cycle with their ranks, over the transmitter store's model with
// rows written through the harness.
TestCase {
    id: testCase
    name: "Sorting"
    when: windowShown
    width: 600
    height: 200
    // A test case is hidden by default; the headers are clicked in it.
    visible: true

    readonly property var rows: TransmitterStore.connectedTransmitters

    function clearRows() {
        while (rows.count > 0)
            verify(StoreRows.removeTransmitter(rows.get(0).modelUuid))
    }

    // Transmitters given as [id, name, battery bars, frequency in kHz], in this order in the model.
    function fill(list) {
        clearRows()
        for (let i = 0; i < list.length; ++i)
            verify(StoreRows.setTransmitter(list[i][0], { "name": list[i][1], "batteryBars": list[i][2],
                                                          "frequency": list[i][3] }))
        compare(rows.count, list.length)
    }

    function cleanupTestCase() {
        clearRows()
    }

    function ids(model) {
        const result = []
        for (let i = 0; i < model.count; ++i)
            result.push(model.get(i, "modelUuid"))
        return result
    }

    OrvoSortFilterProxyModel {
        id: proxy
        sourceModel: rows
    }

    OrvoSortOrderTracker { id: tracker }

    RoleSorter { id: slotDefault; roleName: "frequency"; subKey: "value" }
    RoleSorter { id: groupSorter; roleName: "batteryBars"; subKey: "value" }
    StringSorter { id: nameSorter; roleName: "name"; subKey: "value"; numericMode: true }
    RoleSorter { id: otherDefault; roleName: "modelUuid" }

    Row {
        id: headerRow
        OrvoStringSortHeader {
            id: nameHeader
            objectName: "nameHeader"
            width: 150
            height: 40
            proxyModel: proxy
            sortOrderTracker: tracker
            roleName: "name"
            header.text: "Name"
        }
        OrvoRoleSortHeader {
            id: groupHeader
            objectName: "groupHeader"
            width: 150
            height: 40
            proxyModel: proxy
            sortOrderTracker: tracker
            roleName: "batteryBars"
            header.text: "Bars"
        }
        OrvoRoleSortHeader {
            id: slotHeader
            width: 150
            height: 40
            proxyModel: proxy
            sortOrderTracker: tracker
            roleName: "frequency"
            header.text: "Frequency"
        }
    }

    // How often the proxy announced its sorter list.
    property int announced: 0
    Connections {
        target: proxy.internal
        function onSortersChanged() { ++testCase.announced }
    }

    function settle() {
        tryCompare(proxy, "canSort", true)
    }

    function init() {
        fill([["a", "ch10", 2, 470300], ["b", "ch2", 1, 470100], ["c", "ch1", 2, 470200], ["d", "ch2", 2, 470400]])
        proxy.clearSorters()
        tracker.clearSorters()
        proxy.setDefaultSorters([slotDefault])
        settle()
        for (const header of [nameHeader, groupHeader, slotHeader]) {
            header.sortOrder = Qt.AscendingOrder
            header.sortEnabled = true
        }
        announced = 0
    }

    function test_defaultSortersDecideLast() {
        compare(ids(proxy), ["b", "c", "a", "d"])
        proxy.addSorters([groupSorter])
        proxy.addSorters([nameSorter])
        compare(proxy.internal.sorters, [groupSorter, nameSorter, slotDefault])
        settle()
        // Group first, then the name in numeric order, then the slot.
        compare(ids(proxy), ["b", "c", "d", "a"])
    }

    function test_canSortTurnsFalseUntilTheNextPass_data() {
        return [
            { tag: "add", call: function() { proxy.addSorters([groupSorter]) }, announced: 1 },
            { tag: "add one already there", call: function() { proxy.addSorters([slotDefault]) }, announced: 0 },
            { tag: "remove one not there", call: function() { proxy.removeSorters([nameSorter]) }, announced: 0 },
            { tag: "clear without added sorters", call: function() { proxy.clearSorters() }, announced: 1 },
            { tag: "external change", call: function() { proxy.externalSortStart(); proxy.externalSortEnd() },
              announced: 0 },
        ]
    }

    function test_canSortTurnsFalseUntilTheNextPass(data) {
        data.call()
        compare(proxy.canSort, false)
        compare(announced, data.announced)
        settle()
        compare(proxy.internal.sorters[proxy.internal.sorters.length - 1], slotDefault)
    }

    function test_canSortTurnsTrueAfterTheRowsAreSorted() {
        let sortedWhenFree = null
        const check = function() {
            if (proxy.canSort && sortedWhenFree === null)
                sortedWhenFree = ids(proxy)
        }
        proxy.canSortChanged.connect(check)
        proxy.addSorters([nameSorter])
        settle()
        proxy.canSortChanged.disconnect(check)
        compare(sortedWhenFree, ["c", "b", "d", "a"])
    }

    function test_externalSortStartHoldsTheFlag() {
        proxy.externalSortStart()
        wait(20)
        compare(proxy.canSort, false)
        proxy.externalSortEnd()
        settle()
    }

    function test_clearSortersKeepsTheDefaults() {
        proxy.setDefaultSorters([slotDefault, otherDefault])
        proxy.addSorters([nameSorter, groupSorter])
        compare(proxy.internal.sorters, [nameSorter, groupSorter, slotDefault, otherDefault])
        proxy.clearSorters()
        compare(proxy.internal.sorters, [slotDefault, otherDefault])
        settle()
        compare(ids(proxy), ["b", "c", "a", "d"])
    }

    function test_setDefaultSortersAgainReplacesThem() {
        proxy.addSorters([groupSorter])
        proxy.setDefaultSorters([otherDefault])
        compare(proxy.internal.sorters, [groupSorter, otherDefault])
        compare(proxy.internal.defaultSorters, [otherDefault])
        settle()
        compare(ids(proxy), ["b", "a", "c", "d"])
        proxy.addSorters([nameSorter])
        compare(proxy.internal.sorters, [groupSorter, nameSorter, otherDefault])
    }

    function test_includesSorters() {
        verify(proxy.includesSorters([]))
        verify(proxy.includesSorters([slotDefault]))
        verify(!proxy.includesSorters([slotDefault, nameSorter]))
        // Asking changes nothing.
        compare(proxy.canSort, true)
    }

    function test_addingWhenTheListIsShorterThanTheDefaults() {
        // Only a list changed behind the proxy's back can be shorter than its defaults.
        proxy.internal.sorters = []
        ignoreWarning("Proxymodel sorter length < Proxymodel default sorter length!")
        proxy.addSorters([nameSorter])
        compare(proxy.internal.sorters, [])
        compare(proxy.canSort, false)
        settle()
        proxy.internal.sorters = [slotDefault]
    }

    function test_trackerOrder() {
        const a = [nameSorter]
        const b = [groupSorter]
        tracker.addSorters(a)
        tracker.addSorters(b)
        tracker.addSorters(a)
        tracker.addSorters(undefined)
        compare(tracker.indexOfSorters(a), 0)
        compare(tracker.indexOfSorters(b), 1)
        // Groups are told apart by identity, not content.
        compare(tracker.indexOfSorters([nameSorter]), -1)
        tracker.removeSorters(a)
        compare(tracker.indexOfSorters(b), 0)
        tracker.clearSorters()
        compare(tracker.sorters.length, 0)
    }

    function rankOf(header) {
        return findChild(header, "sortRank").text
    }

    function arrows(header) {
        const up = findChild(header, "sortUp").color
        const down = findChild(header, "sortDown").color
        return (Qt.colorEqual(up, Style.orvoLightBlue) ? "up" : "-") + (Qt.colorEqual(down, Style.orvoLightBlue) ? "down" : "-")
    }

    function clickHeader(header) {
        mouseClick(header)
        settle()
    }

    function test_headerCycle() {
        compare(nameHeader.isActive, false)
        compare(nameHeader.indexOfSorters, -1)
        compare(arrows(nameHeader), "--")

        clickHeader(nameHeader)
        compare(nameHeader.isActive, true)
        compare(nameHeader.sortOrder, Qt.AscendingOrder)
        compare(nameHeader.indexOfSorters, 1)
        compare(rankOf(nameHeader), "1")
        compare(arrows(nameHeader), "up-")
        compare(ids(proxy), ["c", "b", "d", "a"])

        clickHeader(nameHeader)
        compare(nameHeader.sortOrder, Qt.DescendingOrder)
        compare(rankOf(nameHeader), "1")
        compare(arrows(nameHeader), "-down")
        // Equal names (ch2) keep the order of the default sorter.
        compare(ids(proxy), ["a", "b", "d", "c"])

        clickHeader(nameHeader)
        compare(nameHeader.isActive, false)
        compare(rankOf(nameHeader), "")
        compare(arrows(nameHeader), "--")
        compare(ids(proxy), ["b", "c", "a", "d"])
        compare(proxy.internal.sorters, [slotDefault])

        // Switched on again, it starts ascending.
        clickHeader(nameHeader)
        compare(nameHeader.sortOrder, Qt.AscendingOrder)
        compare(arrows(nameHeader), "up-")
    }

    function test_ranksAndARankMovingUp() {
        clickHeader(groupHeader)
        clickHeader(nameHeader)
        compare(rankOf(groupHeader), "1")
        compare(rankOf(nameHeader), "2")
        compare(ids(proxy), ["b", "c", "d", "a"])
        // Off with the first: the second moves up to 1 and decides alone before the default.
        clickHeader(groupHeader)
        clickHeader(groupHeader)
        compare(groupHeader.isActive, false)
        compare(rankOf(groupHeader), "")
        compare(rankOf(nameHeader), "1")
        compare(ids(proxy), ["c", "b", "d", "a"])
        // Switched on again it ranks last.
        clickHeader(groupHeader)
        compare(rankOf(groupHeader), "2")
        compare(ids(proxy), ["c", "b", "d", "a"])
    }

    function test_clearSortMakesEveryHeaderInactive() {
        clickHeader(groupHeader)
        clickHeader(slotHeader)
        proxy.clearSorters()
        tracker.clearSorters()
        settle()
        compare(groupHeader.isActive, false)
        compare(slotHeader.isActive, false)
        compare(rankOf(groupHeader), "")
        compare(rankOf(slotHeader), "")
        compare(proxy.internal.sorters, [slotDefault])
    }

    function test_clickWhileBusyOrDisabledDoesNothing() {
        proxy.externalSortStart()
        compare(nameHeader.enabled, false)
        mouseClick(nameHeader)
        compare(nameHeader.isActive, false)
        proxy.externalSortEnd()
        settle()
        nameHeader.sortEnabled = false
        verify(!findChild(nameHeader, "sortIndicator").visible)
        mouseClick(nameHeader)
        settle()
        compare(nameHeader.isActive, false)
    }

    function test_headerLook() {
        const text = findChild(nameHeader, "sortHeaderText")
        compare(text.font.pixelSize, 20)
        compare(text.font.family, Style.headingFont)
        compare(text.text, "Name")
        compare(nameHeader.implicitWidth, text.implicitWidth + findChild(nameHeader, "sortUp").implicitWidth)
        compare(findChild(nameHeader, "stringSorter").numericMode, true)
        compare(findChild(nameHeader, "stringSorter").subKey, "value")
        compare(findChild(groupHeader, "roleSorter").subKey, "value")
    }
}
