import QtQuick
import QtTest
import Components

// The filter parameter panel: the default title and empty list, and one 26-high bar per entry,
// 3 apart, scrolling when the bars are taller than the area.
TestCase {
    id: testCase
    name: "FilterParameter"
    when: windowShown
    width: 300
    height: 400
    visible: true

    Component {
        id: panelComponent
        FilterParameter {}
    }

    ListModel {
        id: fiveEntries
        ListElement { name: "a" }
        ListElement { name: "b" }
        ListElement { name: "c" }
        ListElement { name: "d" }
        ListElement { name: "e" }
    }

    function test_defaults() {
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(panel.implicitWidth, 100)
        compare(panel.implicitHeight, 100)
        compare(panel.filterTitle, "Title")
        compare(findChild(panel, "filterList").count, 0)
    }

    function test_bars_data() {
        return [
            { tag: "fits", height: 300, interactive: false },
            { tag: "scrolls", height: 120, interactive: true }
        ]
    }

    function test_bars(data) {
        const panel = createTemporaryObject(panelComponent, testCase,
                                            { "width": 200, "height": data.height, "filterListModel": fiveEntries, "filterTitle": "Bands" })
        compare(findChild(panel, "filterTitle").text, "Bands")
        const list = findChild(panel, "filterList")
        tryCompare(list, "count", 5)
        compare(list.contentHeight, 5 * 26 + 4 * 3)
        const bar = list.itemAtIndex(0)
        verify(bar)
        compare(bar.height, 26)
        compare(bar.width, 200 - 2 * 10 - 2 * 10)
        compare(list.contentHeight > list.height, data.interactive)
    }
}
