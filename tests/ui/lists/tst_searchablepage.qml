import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import SortFilterProxyModel
import OrvoStyle
import Components

// The page frame of the tool windows, its search box, and how the windows search: an any-of group
// of case-insensitive regular-expression filters on the "value" sub-key, bound to the page's
// search text.
TestCase {
    id: testCase
    name: "SearchablePage"
    when: windowShown
    width: 800
    height: 500
    // A test case is hidden by default; the page is typed into and clicked in it.
    visible: true

    Component {
        id: pageComponent
        SearchablePage {
            width: 800
            height: 400
            title: "Channels"
        }
    }

    Component {
        id: controlsComponent
        SearchablePage {
            width: 800
            height: 400
            title: "Channels"
            headerControls: RowLayout {
                height: 30
                spacing: Style.mediumMargin
                Rectangle { objectName: "control1"; Layout.preferredWidth: 150; Layout.fillHeight: true }
                Rectangle { Layout.preferredWidth: 150; Layout.fillHeight: true }
            }
            footerControls: RowLayout {
                height: 30
                Rectangle { Layout.preferredWidth: 100; Layout.fillHeight: true }
            }
        }
    }

    function makePage(component, properties) {
        const page = createTemporaryObject(component || pageComponent, testCase, properties || {})
        verify(page)
        return page
    }

    function test_layout() {
        const page = makePage()
        const bar = findChild(page, "titleBar")
        compare(bar.height, 80)
        const box = findChild(page, "searchBox")
        compare(box.width, 200)
        compare(box.height, 30)
        compare(box.mapToItem(page, box.width, 0).x, 800 - 30)
        compare(findChild(page, "title").horizontalAlignment, Text.AlignHCenter)
        compare(findChild(page, "title").font.pixelSize, 38)
        // Without footer controls the footer bar is 20 px high.
        compare(page.footerHeight, 20)
    }

    function test_minimumWidth() {
        const page = makePage()
        const title = findChild(page, "title")
        compare(page.minimumWidth, Math.floor(title.implicitWidth + 2 * (30 + 200 + 10)))
        const before = page.minimumWidth
        page.title = "Channels and a far longer title than before"
        verify(page.minimumWidth > before)
        compare(page.minimumWidth, Math.floor(title.implicitWidth + 2 * (30 + 200 + 10)))
        page.searchBoxVisible = false
        compare(findChild(page, "searchBox").width, 0)
        verify(!findChild(page, "searchBox").visible)
        compare(page.minimumWidth, Math.floor(title.implicitWidth + 2 * (30 + 0 + 10)))
    }

    function test_headerAndFooterControls() {
        const page = makePage(controlsComponent)
        const title = findChild(page, "title")
        const controls = findChild(page, "headerControls")
        compare(controls.width, 310)
        compare(controls.x, 30)
        // The wider side item, the search box or the controls, counts on both sides.
        compare(page.minimumWidth, Math.floor(title.implicitWidth + 2 * (30 + 310 + 10)))
        page.searchBoxVisible = false
        compare(page.minimumWidth, Math.floor(title.implicitWidth + 2 * (30 + 310 + 10)))
        compare(page.footerHeight, 50)
        compare(findChild(page, "footerControls").x, 30)
    }

    function test_titleAlignment() {
        const page = makePage(pageComponent, { "titleAlignment": Text.AlignLeft })
        compare(findChild(page, "title").horizontalAlignment, Text.AlignLeft)
        ignoreWarning(new RegExp("Invalid title alignment. Must be AlignHCenter or AlignLeft"))
        page.titleAlignment = Text.AlignRight
        compare(findChild(page, "title").horizontalAlignment, Text.AlignHCenter)
        const withControls = makePage(controlsComponent)
        ignoreWarning(new RegExp("Header Button is visible - Title must be centered."))
        withControls.titleAlignment = Text.AlignLeft
        compare(findChild(withControls, "title").horizontalAlignment, Text.AlignHCenter)
    }

    function test_typingAndEscape() {
        const page = makePage()
        const field = findChild(page, "searchField")
        const glyph = findChild(page, "clearGlyph")
        const box = findChild(page, "searchBox")
        mouseClick(box, 20, 15)
        verify(box.activeFocus)
        verify(Qt.colorEqual(findChild(page, "searchBackground").border.color, Style.colors.highlightColor))
        keyClick(Qt.Key_C)
        compare(page.searchString, "c")
        keyClick(Qt.Key_H)
        compare(page.searchString, "ch")
        verify(box.searchActive)
        compare(box.state, "hasText")
        tryCompare(glyph, "opacity", 1.0)
        verify(field.rightPadding >= glyph.width + 20)

        keyClick(Qt.Key_Escape)
        compare(page.searchString, "")
        verify(!box.activeFocus)
        verify(!box.searchActive)
        tryCompare(glyph, "opacity", 0.0)
        verify(Qt.colorEqual(findChild(page, "searchBackground").border.color, Style.colors.brandColor))
    }

    function test_clearGlyph() {
        const page = makePage()
        const box = findChild(page, "searchBox")
        const area = findChild(page, "clearArea")
        // Over an empty text the transparent glyph still takes the focus.
        mouseClick(area)
        verify(box.activeFocus)
        page.searchString = "rx"
        tryCompare(findChild(page, "clearGlyph"), "opacity", 1.0)
        box.focus = false
        mouseClick(area)
        compare(page.searchString, "")
        verify(box.activeFocus)
    }

    // A window's list: rows of attribute maps filtered by the page's search text.
    Component {
        id: windowComponent
        SearchablePage {
            id: windowPage
            property alias list: storeList
            width: 800
            height: 400
            title: "Channels"
            StoreListView {
                id: storeList
                anchors.fill: parent
                model: ChannelStore.channelInventory
                filters: AnyOf {
                    RegExpFilter { roleName: "name"; subKey: "value"; pattern: windowPage.searchString; caseSensitivity: Qt.CaseInsensitive }
                    RegExpFilter { roleName: "txId"; subKey: "value"; pattern: windowPage.searchString; caseSensitivity: Qt.CaseInsensitive }
                    RegExpFilter { roleName: "slotIndex"; subKey: "value"; pattern: windowPage.searchString; caseSensitivity: Qt.CaseInsensitive }
                }
                delegate: Item { width: 100; height: 20 }
            }
        }
    }

    // Channel rows written into the channel store's model, as the channel list shows them.
    function initTestCase() {
        const rows = [["Lead Vocal", "1001", 1], ["Guitar", "1002", 2], ["Keys", "2010", 3], ["lead back", "1003", 12]]
        for (const row of rows)
            verify(StoreRows.setRow(ChannelStore.channelInventory, row[0],
                                    { "name": row[0], "txId": row[1], "slotIndex": row[2] }))
        compare(ChannelStore.channelInventory.count, 4)
    }

    function cleanupTestCase() {
        for (const id of ["Lead Vocal", "Guitar", "Keys", "lead back"])
            StoreRows.removeRow(ChannelStore.channelInventory, id)
    }

    function shown(list) {
        const result = []
        for (let i = 0; i < list.proxyModel.count; ++i)
            result.push(list.proxyModel.get(i, "modelUuid"))
        return result
    }

    function test_windowSearch_data() {
        return [
            { tag: "empty keeps every row", pattern: "", rows: ["Lead Vocal", "Guitar", "Keys", "lead back"] },
            { tag: "case-insensitive", pattern: "LEAD", rows: ["Lead Vocal", "lead back"] },
            { tag: "any of the roles", pattern: "2", rows: ["Guitar", "Keys", "lead back"] },
            { tag: "a number read as text", pattern: "^12$", rows: ["lead back"] },
            { tag: "a regular expression", pattern: "^(gu|ke)", rows: ["Guitar", "Keys"] },
            { tag: "invalid keeps none", pattern: "lead[", rows: [] },
            { tag: "no match", pattern: "drums", rows: [] },
        ]
    }

    function test_windowSearch(data) {
        const page = createTemporaryObject(windowComponent, testCase)
        page.searchString = data.pattern
        tryCompare(page.list, "count", data.rows.length)
        compare(shown(page.list), data.rows)
        // Completing or clearing the text shows the rows again.
        page.searchString = ""
        tryCompare(page.list, "count", 4)
    }

    function test_typedSearchFilters() {
        const page = createTemporaryObject(windowComponent, testCase)
        mouseClick(findChild(page, "searchBox"), 20, 15)
        keyClick(Qt.Key_Y)
        tryCompare(page.list, "count", 1)
        compare(shown(page.list), ["Keys"])
        keyClick(Qt.Key_Escape)
        tryCompare(page.list, "count", 4)
    }
}
