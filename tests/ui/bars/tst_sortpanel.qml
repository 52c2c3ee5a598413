import QtQuick
import QtQuick.Controls
import QtTest
import OrvoStyle
import Sonavik
import Views

// The sort panel over the channel store's three sorters: what each choice, each click on the
// arrows and "Clear Sort" send and in which order, the brackets round them, and what the rows show.
TestCase {
    id: testCase
    name: "ChannelStripsSortPanel"
    width: 600
    height: 500
    visible: true
    when: windowShown

    property var panel: null

    readonly property var sorters: ChannelStore.SorterInventory

    Component {
        id: panelComponent
        ChannelStripsSortPanel {
            x: 20
            y: 20
        }
    }

    function sorterId(position) {
        return sorters.get(position).modelUuid
    }

    function setSorter(position, roleName, order, enabled) {
        const id = sorterId(position)
        AppActions.SorterConfigSetRequest(id, "roleName", roleName)
        AppActions.SorterConfigSetRequest(id, "sortOrder", order)
        AppActions.SorterConfigSetRequest(id, "enabled", enabled)
        tryCompare(sorters.get(position).enabled, "value", enabled)
    }

    // The row of a sorter, once the list has made it.
    function row(position) {
        tryVerify(function () { return findChild(panel.sorterList, "sorterRow" + position) !== null }, 3000,
                  "row " + position)
        return findChild(panel.sorterList, "sorterRow" + position)
    }

    function combo(position) {
        return row(position).comboBox
    }

    // The arrows of a row, once the row's layout has placed them.
    function arrows(position) {
        const area = findChild(row(position), "sortOrderArrows")
        tryVerify(function () { return area.width > 0 }, 3000, "arrows of row " + position)
        return area
    }

    function arrowColours(position) {
        return [findChild(row(position), "sortAscendingArrow").color, findChild(row(position), "sortDescendingArrow").color]
    }

    function openList(position) {
        const box = combo(position)
        // The row's layout has placed its items (a new display text lays it out again).
        arrows(position)
        mouseClick(box)
        tryCompare(box.popup, "opened", true)
        return box
    }

    // Opens the role list of a row and picks the entry at that table index.
    function choose(position, index) {
        const box = openList(position)
        const entry = findChild(box.popup.contentItem, "comboItem" + index)
        verify(entry, "entry " + index)
        mouseClick(entry)
        tryCompare(box.popup, "visible", false)
        waitForSort()
    }

    // Opens the role list of a row and closes it without a choice.
    function openAndDismiss(position) {
        const box = openList(position)
        keyClick(Qt.Key_Escape)
        tryCompare(box.popup, "visible", false)
        waitForSort()
    }

    function waitForSort() {
        tryCompare(panel.proxyModel, "canSort", true)
    }

    function sent() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const message = ActionRecorder.messageAt(i)
            list.push([ActionRecorder.typeAt(i), message.szId === undefined ? "*" : message.szId, message.szItem,
                       message.value])
        }
        return list
    }

    function init() {
        compare(sorters.count, 3)
        AppActions.SorterConfigSetRequestAll("enabled", false)
        AppActions.SorterConfigSetRequestAll("sortOrder", Qt.AscendingOrder)
        AppActions.SorterConfigSetRequestAll("roleName", "-")
        panel = createTemporaryObject(panelComponent, testCase)
        verify(panel)
        panel.open()
        tryCompare(panel, "opened", true)
        ActionRecorder.clear()
    }

    function cleanup() {
        panel = null
    }

    function test_layout() {
        compare(panel.width, 430)
        compare(panel.height, 306)
        compare(panel.page.title, "Arrange Channels")
        compare(panel.sorterList.view.count, 3)
        compare(findChild(panel.sorterList, "storeListScrollBar").policy, ScrollBar.AlwaysOff)
        compare(findChild(row(0), "sorterLabel").text, "First sort by:")
        compare(findChild(row(1), "sorterLabel").text, "Then by:")
        compare(findChild(row(2), "sorterLabel").text, "Then by:")
        for (let i = 0; i < 3; ++i) {
            compare(row(i).height, 40)
            // Label, role list and arrows take 32, 58 and 10 % of the row's room.
            const label = findChild(row(i), "sorterLabel")
            const share = label.width + combo(i).width + arrows(i).width
            fuzzyCompare(label.width / share, 0.32, 0.005)
            fuzzyCompare(combo(i).width / share, 0.58, 0.005)
            fuzzyCompare(arrows(i).width / share, 0.1, 0.005)
            compare(combo(i).height, 25)
            compare(combo(i).displayText, "No Role")
        }
        const clear = findChild(panel, "clearSortButton")
        compare(clear.width, 100)
        compare(clear.height, 30)
        compare(clear.text, "Clear Sort")
    }

    function test_clearSort() {
        setSorter(0, "name", Qt.DescendingOrder, true)
        setSorter(2, "frequency", Qt.AscendingOrder, true)
        ActionRecorder.clear()
        const firstArrows = arrows(0)
        mouseClick(findChild(panel, "clearSortButton"))
        // The brackets hold until the event loop has run once after the last action.
        compare(panel.proxyModel.canSort, false)
        compare(findChild(panel, "sortCursorArea").cursorShape, Qt.WaitCursor)
        verify(!firstArrows.enabled)
        compare(sent(), [["SorterConfigSetRequestAll", "*", "enabled", false],
                         ["SorterConfigSetRequestAll", "*", "sortOrder", Qt.AscendingOrder],
                         ["SorterConfigSetRequestAll", "*", "roleName", "-"]])
        waitForSort()
        compare(findChild(panel, "sortCursorArea").cursorShape, Qt.ArrowCursor)
        for (let i = 0; i < 3; ++i) {
            tryCompare(combo(i), "displayText", "No Role")
            compare(arrowColours(i), [Qt.color(Style.orvoDarkBlue), Qt.color(Style.orvoDarkBlue)])
        }
    }

    function test_chooseNoRoleInEnabledRow() {
        setSorter(1, "txId", Qt.DescendingOrder, true)
        ActionRecorder.clear()
        choose(1, 0)
        const id = sorterId(1)
        compare(sent(), [["SorterConfigSetRequest", id, "enabled", false],
                         ["SorterConfigSetRequest", id, "sortOrder", Qt.AscendingOrder],
                         ["SorterConfigSetRequest", id, "roleName", "-"]])
        tryCompare(combo(1), "displayText", "No Role")
    }

    function test_chooseCurrentRoleSendsNothing() {
        setSorter(0, "group", Qt.AscendingOrder, true)
        ActionRecorder.clear()
        choose(0, 7)
        compare(ActionRecorder.count, 0)
        compare(combo(0).displayText, "Group")
    }

    function test_chooseRole_data() {
        return [
            { tag: "disabled row", enabled: false, index: 2,
              expected: [["roleName", "name"], ["enabled", true]], text: "Channel Name" },
            { tag: "enabled row, other role", enabled: true, index: 6,
              expected: [["roleName", "frequency"]], text: "Frequency" }
        ]
    }

    function test_chooseRole(data) {
        setSorter(0, data.enabled ? "rxId" : "-", Qt.DescendingOrder, data.enabled)
        ActionRecorder.clear()
        choose(0, data.index)
        const id = sorterId(0)
        compare(sent(), data.expected.map(function (e) { return ["SorterConfigSetRequest", id, e[0], e[1]] }))
        tryCompare(combo(0), "displayText", data.text)
        // The direction stays.
        compare(sorters.get(0).sortOrder.value, Qt.DescendingOrder)
        compare(arrowColours(0), [Qt.color(Style.orvoDarkBlue), Qt.color(Style.orvoLightBlue)])
    }

    function test_openAndDismiss_data() {
        return [
            { tag: "disabled row", role: "-", enabled: false, resend: true },
            { tag: "enabled row", role: "slotIndex", enabled: true, resend: false },
            { tag: "unknown role", role: "colour", enabled: true, resend: false }
        ]
    }

    function test_openAndDismiss(data) {
        setSorter(2, data.role, Qt.AscendingOrder, data.enabled)
        ActionRecorder.clear()
        openAndDismiss(2)
        const id = sorterId(2)
        if (data.resend) {
            compare(sent(), [["SorterConfigSetRequest", id, "enabled", false],
                             ["SorterConfigSetRequest", id, "sortOrder", Qt.AscendingOrder],
                             ["SorterConfigSetRequest", id, "roleName", "-"]])
        } else {
            compare(ActionRecorder.count, 0)
        }
    }

    // An enabled row whose role the table lacks shows "-".
    function test_unknownRoleShowsDash() {
        setSorter(1, "colour", Qt.AscendingOrder, true)
        tryCompare(combo(1), "displayText", "-")
        compare(combo(1).getSortRoleIndex(), -1)
    }

    function test_arrows_data() {
        return [
            { tag: "disabled", enabled: false, order: Qt.AscendingOrder, expected: [] },
            { tag: "ascending", enabled: true, order: Qt.AscendingOrder, expected: [Qt.DescendingOrder] },
            { tag: "descending", enabled: true, order: Qt.DescendingOrder, expected: [Qt.AscendingOrder] }
        ]
    }

    function test_arrows(data) {
        setSorter(0, "name", data.order, data.enabled)
        const lit = Qt.color(Style.orvoLightBlue)
        const dark = Qt.color(Style.orvoDarkBlue)
        if (!data.enabled)
            compare(arrowColours(0), [dark, dark])
        else
            compare(arrowColours(0), data.order === Qt.AscendingOrder ? [lit, dark] : [dark, lit])
        ActionRecorder.clear()
        mouseClick(arrows(0))
        const id = sorterId(0)
        compare(sent(), data.expected.map(function (o) { return ["SorterConfigSetRequest", id, "sortOrder", o] }))
        waitForSort()
        if (data.enabled) {
            tryCompare(sorters.get(0).sortOrder, "value", data.expected[0])
            compare(arrowColours(0), data.expected[0] === Qt.AscendingOrder ? [lit, dark] : [dark, lit])
        }
    }

    // While a group of actions is under way the arrows send nothing.
    function test_arrowsInertWhileSorting() {
        setSorter(0, "name", Qt.AscendingOrder, true)
        ActionRecorder.clear()
        panel.proxyModel.externalSortStart()
        verify(!arrows(0).enabled)
        row(0).toggleSortOrder()
        compare(ActionRecorder.count, 0)
        panel.proxyModel.externalSortEnd()
        waitForSort()
        verify(arrows(0).enabled)
    }

    function test_twoRowsMayHoldTheSameRole() {
        setSorter(0, "name", Qt.AscendingOrder, true)
        ActionRecorder.clear()
        choose(1, 2)
        tryCompare(sorters.get(1).roleName, "value", "name")
        compare(combo(0).displayText, "Channel Name")
        compare(combo(1).displayText, "Channel Name")
    }

    function test_closesOnEscape() {
        keyClick(Qt.Key_Escape)
        tryCompare(panel, "visible", false)
    }
}
