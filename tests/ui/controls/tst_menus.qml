import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoStyle

// The scroll bar's bar, the menu's panel and fades, and the menu items' highlight and label.
Item {
    id: scene
    width: 400
    height: 400

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
    }

    Component {
        id: flickableComponent
        Flickable {
            width: 200
            height: 200
            contentWidth: 200
            contentHeight: 800
            ScrollBar.vertical: OrvoScrollBar {
                objectName: "verticalBar"
                scrollbarWidth: 10
                policy: ScrollBar.AlwaysOn
            }
        }
    }
    Component {
        id: horizontalBarComponent
        OrvoScrollBar {
            orientation: Qt.Horizontal
            scrollbarWidth: 4
        }
    }

    Component {
        id: menuComponent
        OrvoMenu {
            x: 10
            y: 10
            width: 220
            delegate: OrvoMenuItem {}
            Action { text: "New Session" }
            Action { text: "Save Session"; enabled: false }
            Action { text: "Lock"; checkable: true }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "Menus"
        when: windowShown

        function test_scrollBarGeometry() {
            const flickable = createTemporaryObject(flickableComponent, scene)
            const bar = flickable.ScrollBar.vertical
            const handle = findChild(bar, "orvoScrollBarBar")
            compare(handle.implicitWidth, 10)
            compare(handle.implicitHeight, 100)
            compare(handle.radius, 5)
            compare(bar.width, 10)
            tryCompare(handle, "opacity", 1.0)
            const horizontal = createTemporaryObject(horizontalBarComponent, scene)
            const horizontalHandle = findChild(horizontal, "orvoScrollBarBar")
            compare(horizontalHandle.implicitWidth, 100)
            compare(horizontalHandle.implicitHeight, 4)
            compare(horizontalHandle.radius, 2)
            compare(findChild(bar, "orvoScrollBarBackground").visible !== undefined, true)
        }

        function test_scrollBarColours() {
            const flickable = createTemporaryObject(flickableComponent, scene)
            const bar = flickable.ScrollBar.vertical
            const handle = findChild(bar, "orvoScrollBarBar")
            tryCompare(handle, "opacity", 1.0)
            verify(Qt.colorEqual(handle.color, Style.colors.brandColor))
            mouseMove(bar, bar.width / 2, 20)
            tryVerify(function () { return bar.hovered })
            verify(Qt.colorEqual(handle.color, Style.colors.highlightColor))
            mouseMove(scene, 390, 390)
            tryVerify(function () { return !bar.hovered })
            verify(Qt.colorEqual(handle.color, Style.colors.brandColor))
            // Dragging the bar.
            mousePress(bar, bar.width / 2, 20)
            verify(bar.pressed)
            mouseMove(bar, bar.width / 2, 60)
            verify(Qt.colorEqual(handle.color, Style.colors.highlightColor))
            mouseRelease(bar, bar.width / 2, 60)
            verify(!bar.pressed)
            verify(flickable.contentY > 0)
        }

        function test_menuPanel() {
            const menu = createTemporaryObject(menuComponent, scene)
            const panel = menu.background
            compare(panel.objectName, "orvoMenuBackground")
            compare(menu.count, 3)
            compare(panel.radius, 5)
            compare(panel.border.width, 2)
            verify(Qt.colorEqual(panel.border.color, Style.colors.highlightColor))
            verify(Qt.colorEqual(panel.color, Style.colors.backgroudColor))
            menu.radius = 8
            compare(menu.background.radius, 8)
        }

        // Opened and closed at once, the menu runs both 100 ms fades: it is still shown while the
        // closing fade runs and gone only after it.
        function test_menuFades() {
            const menu = createTemporaryObject(menuComponent, scene)
            const opening = Date.now()
            menu.open()
            verify(menu.opacity < 1.0)
            tryCompare(menu, "opened", true)
            verify(Date.now() - opening >= 90, "opened after " + (Date.now() - opening) + " ms")
            compare(menu.opacity, 1.0)
            const closing = Date.now()
            menu.close()
            verify(menu.visible)
            tryCompare(menu, "visible", false)
            verify(Date.now() - closing >= 90, "closed after " + (Date.now() - closing) + " ms")

            menu.open()
            menu.close()
            tryCompare(menu, "visible", false)
        }

        function test_menuItems() {
            const menu = createTemporaryObject(menuComponent, scene)
            menu.open()
            tryCompare(menu, "opened", true)
            const plain = menu.itemAt(0)
            const disabled = menu.itemAt(1)
            const checkable = menu.itemAt(2)
            compare(plain.height, 41)
            compare(plain.font.family, Style.paragraphFont)
            compare(plain.font.pixelSize, 14)
            const plainLabel = findChild(plain, "orvoMenuItemLabel")
            compare(plainLabel.text, "New Session")
            verify(Qt.colorEqual(plainLabel.color, Style.colors.textColor))
            compare(plainLabel.horizontalAlignment, Text.AlignLeft)
            verify(Qt.colorEqual(findChild(disabled, "orvoMenuItemLabel").color, Style.colors.componentDisabledColor))
            // A checkable item's text starts after its check indicator.
            const checkableLabel = findChild(checkable, "orvoMenuItemLabel")
            compare(checkableLabel.leftPadding, checkable.indicator.width + checkable.spacing)
            compare(plainLabel.leftPadding, 0)

            // The highlight under the pointer is inset by the small margin on every side.
            const highlight = plain.background
            compare(highlight.radius, 3)
            verify(Qt.colorEqual(highlight.color, "transparent"))
            mouseMove(plain, plain.width / 2, plain.height / 2)
            tryVerify(function () { return plain.highlighted })
            verify(Qt.colorEqual(highlight.color, Style.colors.secondaryBackgroundColor))
            compare(highlight.x, Style.smallMargin)
            compare(highlight.y, Style.smallMargin)
            compare(highlight.width, plain.width - 2 * Style.smallMargin)
            compare(highlight.height, plain.height - 2 * Style.smallMargin)
            const image = grabImage(scene)
            const edge = plain.mapToItem(scene, 2, plain.height / 2)
            const inside = plain.mapToItem(scene, plain.width / 2, Style.smallMargin + 1)
            verify(!Qt.colorEqual(image.pixel(edge.x, edge.y), Style.colors.secondaryBackgroundColor))
            verify(Qt.colorEqual(image.pixel(inside.x, inside.y), Style.colors.secondaryBackgroundColor))

            // Triggering an item runs its action.
            const triggered = createTemporaryObject(spyComponent, testCase,
                                                    { target: menu.actionAt(0), signalName: "triggered" })
            mouseClick(plain)
            compare(triggered.count, 1)
            tryCompare(menu, "visible", false)
        }

        function test_menuItemAlignmentAndRadius() {
            const menu = createTemporaryObject(menuComponent, scene)
            menu.open()
            tryCompare(menu, "opened", true)
            const item = menu.itemAt(0)
            item.horizontalAlignment = Text.AlignHCenter
            compare(findChild(item, "orvoMenuItemLabel").horizontalAlignment, Text.AlignHCenter)
            item.radius = 6
            compare(item.background.radius, 6)
        }
    }
}
