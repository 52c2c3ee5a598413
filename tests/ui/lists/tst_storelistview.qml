import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import SortFilterProxyModel
import OrvoStyle
import Components

// The store list view over the transmitter store's model (rows written through the harness): its
// own proxy and tracker, the header row fed by its default property, the overlay footer, the row
// width clear of the scroll bar, and the raw model when not filterable.
TestCase {
    id: testCase
    name: "StoreListView"
    when: windowShown
    width: 600
    height: 400
    // A test case is hidden by default; the list is drawn and clicked in it.
    visible: true

    readonly property var rows: TransmitterStore.connectedTransmitters

    function clearRows() {
        while (rows.count > 0)
            verify(StoreRows.removeTransmitter(rows.get(0).modelUuid))
    }

    // Rows id0, id1, ... named ch<count>, ..., ch1 on rising frequencies.
    function fill(count) {
        clearRows()
        for (let i = 0; i < count; ++i)
            addRow("id" + i, "ch" + (count - i), 470000 + (i + 1) * 25)
    }

    function addRow(id, name, frequency) {
        verify(StoreRows.setTransmitter(id, { "name": name, "frequency": frequency }))
    }

    function cleanupTestCase() {
        clearRows()
    }

    Component {
        id: viewComponent
        StoreListView {
            id: view
            width: 600
            height: 400
            model: rows

            RoleSorter { id: slotSorter; roleName: "frequency"; subKey: "value" }

            Component.onCompleted: setDefaultSorters([slotSorter])

            filters: RegExpFilter {
                roleName: "name"
                subKey: "value"
                pattern: view.pattern
                caseSensitivity: Qt.CaseInsensitive
            }
            property string pattern: ""

            RowLayout {
                objectName: "headerItems"
                anchors.fill: parent
                OrvoStringSortHeader {
                    objectName: "nameHeader"
                    Layout.fillHeight: true
                    Layout.preferredWidth: 150
                    proxyModel: view.proxyModel
                    sortOrderTracker: view.sortOrderTracker
                    roleName: "name"
                    header.text: "Name"
                }
                Item { Layout.fillWidth: true }
            }

            delegate: Rectangle {
                required property int index
                objectName: "row" + index
                width: view.availableDelegateWidth
                height: view.delegateHeight
                radius: view.delegateCornerRadius
                color: "#404040"
            }

            footer: Rectangle {
                objectName: "footer"
                z: 2
                width: view.view.width
                height: view.footerHeight
                color: "#aa0000"
            }
        }
    }

    function makeView(properties) {
        const view = createTemporaryObject(viewComponent, testCase, properties || {})
        verify(view)
        // The default sorter given at completion has been applied.
        tryCompare(view.proxyModel, "canSort", true)
        return view
    }

    function ids(model) {
        const result = []
        for (let i = 0; i < model.count; ++i)
            result.push(model.get(i, "modelUuid"))
        return result
    }

    function init() {
        fill(3)
    }

    function test_ownProxyAndTracker() {
        const a = makeView()
        const b = makeView()
        verify(a.proxyModel !== b.proxyModel)
        verify(a.sortOrderTracker !== b.sortOrderTracker)
        compare(a.proxyModel.sourceModel, rows)
        compare(a.view.model, a.proxyModel)
        compare(a.proxyModel.delayed, true)
        compare(a.proxyModel.dynamicSortFilter, true)
        // The default sorter declared inside orders the rows by slot.
        tryCompare(a, "count", 3)
        compare(ids(a.proxyModel), ["id0", "id1", "id2"])
    }

    function test_headerRowHoldsTheDeclaredItems() {
        const view = makeView()
        const items = findChild(view, "headerItems")
        const row = findChild(view, "storeListHeader")
        compare(items.parent, row)
        compare(row.x, 20)
        compare(row.width, 560)
        compare(row.height, 50)
        const frame = findChild(view, "storeListFrame")
        compare(frame.y, 50)
        compare(frame.x, 10)
        compare(frame.width, 580)
        compare(frame.height, 400 - 50 - 10)
        compare(frame.radius, 15)
        const list = view.view
        compare(list.x, 20)
        compare(list.width, 560)
        compare(list.height, 320)
    }

    function test_sortHeaderAndClearSort() {
        const view = makeView()
        tryCompare(view.proxyModel, "canSort", true)
        const header = findChild(view, "nameHeader")
        mouseClick(header)
        tryCompare(view.proxyModel, "canSort", true)
        // Names ch3, ch2, ch1 for slots 1, 2, 3.
        compare(ids(view.proxyModel), ["id2", "id1", "id0"])
        compare(view.sortOrderTracker.sorters.length, 1)
        // What a window's "Clear Sort" button does.
        view.proxyModel.clearSorters()
        view.sortOrderTracker.clearSorters()
        tryCompare(view.proxyModel, "canSort", true)
        compare(header.isActive, false)
        compare(ids(view.proxyModel), ["id0", "id1", "id2"])
    }

    function test_rowsAddedAppearInTheirSortedPlace() {
        const view = makeView()
        tryCompare(view, "count", 3)
        addRow("late", "ch9", 460000)
        tryCompare(view, "count", 4)
        compare(ids(view.proxyModel), ["late", "id0", "id1", "id2"])
        view.pattern = "ch9"
        tryCompare(view, "count", 1)
        for (const id of ["id0", "id1", "id2"])
            verify(StoreRows.removeTransmitter(id))
        tryCompare(view, "count", 1)
        compare(ids(view.proxyModel), ["late"])
    }

    function test_filterLeavingNoRow() {
        const view = makeView()
        view.pattern = "nothing like it"
        tryCompare(view, "count", 0)
        verify(findChild(view, "headerItems").visible)
        verify(view.view.footerItem.visible)
    }

    function test_availableDelegateWidth() {
        const view = makeView()
        const list = view.view
        const bar = findChild(view, "storeListScrollBar")
        tryCompare(view, "count", 3)
        compare(bar.policy, ScrollBar.AlwaysOff)
        compare(view.availableDelegateWidth, 560)
        compare(findChild(list, "row0").width, 560)
        fill(12)
        tryCompare(view, "count", 12)
        tryVerify(function() { return list.contentHeight > list.height })
        tryCompare(bar, "policy", ScrollBar.AlwaysOn)
        verify(bar.visible)
        verify(bar.width > 0)
        compare(view.availableDelegateWidth, 560 - bar.width - 10)
        compare(findChild(list, "row0").width, 560 - bar.width - 10)
        // Filtered down until the rows fit again, the rows widen.
        view.pattern = "ch1"
        tryCompare(view, "count", 4)
        tryCompare(bar, "policy", ScrollBar.AlwaysOff)
        compare(view.availableDelegateWidth, 560)
    }

    function test_footerStaysOverTheBottom() {
        fill(20)
        const view = makeView()
        const list = view.view
        tryCompare(view, "count", 20)
        const footer = list.footerItem
        compare(footer.height, 40)
        function footerBottom() { return footer.mapToItem(list, 0, footer.height).y }
        tryVerify(function() { return footerBottom() === list.height })
        list.positionViewAtIndex(10, ListView.Beginning)
        verify(list.contentY > 0)
        tryVerify(function() { return footerBottom() === list.height })
        list.positionViewAtEnd()
        tryVerify(function() { return footerBottom() === list.height })
        // Drawn over the rows: the footer's colour shows at the list's bottom.
        const image = grabImage(view)
        const bottom = list.mapToItem(view, 100, list.height - 5)
        verify(Qt.colorEqual(image.pixel(bottom.x, bottom.y), "#aa0000"))
    }

    function test_notFilterableShowsTheRawModel() {
        const view = makeView({ "filterable": false, "pattern": "ch1" })
        compare(view.view.model, rows)
        compare(view.count, 3)
        verify(view.proxyModel.sourceModel !== rows)
        compare(view.proxyModel.count, 0)
        // Neither filter nor sorters act on the raw rows: the model's own order.
        addRow("late", "zz", 460000)
        compare(view.count, 4)
        compare(findChild(view.view, "row3") !== null || view.view.count === 4, true)
        view.filterable = true
        tryCompare(view, "count", 1)
    }

    function test_headerHeightZero() {
        const view = makeView({ "headerHeight": 0, "filterable": false })
        compare(findChild(view, "storeListFrame").y, 0)
        compare(view.view.height, 400 - 10 - 20)
    }
}
