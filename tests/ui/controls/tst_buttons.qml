import QtQuick
import QtQuick.Controls
import QtTest
import Qt5Compat.GraphicalEffects
import Components
import OrvoStyle

// The push button, the icon button and the tab button: geometry, colours by state, keyboard
// activation, cursor, tool tip timing and the drop shadow switch.
Item {
    id: scene
    width: 400
    height: 300

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
    }

    Component {
        id: buttonComponent
        OrvoButton {
            x: 20
            y: 20
            text: "Apply"
        }
    }
    Component {
        id: bareButtonComponent
        OrvoButton {}
    }
    Component {
        id: iconButtonComponent
        OrvoIconButton {
            x: 20
            y: 20
            font.family: Style.iconFont
            font.pixelSize: 20
            text: Style.icons.gear
        }
    }
    Component {
        id: tabButtonComponent
        OrvoTabButton {
            x: 20
            y: 20
            width: 86
            height: 55
            font.family: Style.iconFont
            font.pixelSize: 28
            text: Style.icons.gear
            tabBackground.radiusAlignment: Qt.AlignBottom
            tabBackground.radius: 15
            tabBackground.color: "#606060"
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "Buttons"
        when: windowShown

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
        }

        function leave() {
            mouseMove(scene, scene.width - 1, scene.height - 1)
        }

        function init() {
            leave()
        }

        function test_implicitSize() {
            const button = createTemporaryObject(buttonComponent, scene)
            const label = findChild(button, "orvoButtonLabel")
            compare(button.font.family, Style.headingFont)
            compare(button.font.pixelSize, 15)
            compare(button.font.bold, false)
            compare(button.implicitWidth, label.implicitWidth + 20)
            compare(button.implicitHeight, label.implicitHeight + 7.5)
            compare(button.width, button.implicitWidth)
            compare(button.radius, 10)
            compare(button.borderWidth, 2)
            compare(findChild(button, "orvoButtonFrame").border.width, 2)
            button.buttonType = Style.buttonTypes.circularBg
            compare(button.implicitHeight, label.implicitHeight + 15)
            compare(createTemporaryObject(bareButtonComponent, scene).text, "Button")
        }

        function test_circularIsSquare_data() {
            return [ { tag: "26", height: 26 }, { tag: "30", height: 30 } ]
        }

        function test_circularIsSquare(data) {
            const button = createTemporaryObject(buttonComponent, scene,
                                                 { buttonType: Style.buttonTypes.circularBg, height: data.height,
                                                   text: Style.icons.gear })
            compare(button.width, data.height)
            compare(button.radius, data.height)
            button.height = data.height + 4
            compare(button.width, data.height + 4)
            button.height = data.height
            const image = grabImage(button)
            const h = data.height
            compare(image.width, h)
            compare(image.height, h)
            // A circle: the box corners lie outside it, the middle of each side on its border.
            for (const p of [[1, 1], [h - 2, 1], [1, h - 2], [h - 2, h - 2]])
                verify(Qt.colorEqual(image.pixel(p[0], p[1]), "#ffffff"), "corner " + p)
            for (const p of [[h / 2, 1], [1, h / 2], [h - 2, h / 2], [h / 2, h - 2]])
                verify(Qt.colorEqual(image.pixel(p[0], p[1]), Style.colors.brandColor), "side " + p)
        }

        function test_roundedForms_data() {
            return [
                { tag: "squareBg", type: Style.buttonTypes.squareBg },
                { tag: "basicIcon", type: Style.buttonTypes.basicIcon }
            ]
        }

        // The other forms draw the same rectangle with corner radius 10: the corner tip lies
        // outside, a point 10 px along the edge is on the border.
        function test_roundedForms(data) {
            const button = createTemporaryObject(buttonComponent, scene,
                                                 { buttonType: data.type, width: 100, height: 40 })
            compare(button.width, 100)
            compare(button.radius, 10)
            const image = grabImage(button)
            verify(Qt.colorEqual(image.pixel(0, 0), "#ffffff"))
            verify(Qt.colorEqual(image.pixel(1, 1), "#ffffff"))
            verify(Qt.colorEqual(image.pixel(12, 0), Style.colors.brandColor))
            verify(Qt.colorEqual(image.pixel(5, 20), Style.colors.backgroudColor))
        }

        function test_colours() {
            const button = createTemporaryObject(buttonComponent, scene)
            const frame = findChild(button, "orvoButtonFrame")
            const label = findChild(button, "orvoButtonLabel")
            verify(Qt.colorEqual(frame.border.color, Style.colors.brandColor))
            verify(Qt.colorEqual(frame.color, Style.colors.backgroudColor))
            verify(Qt.colorEqual(label.color, Style.colors.textColor))

            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(function () { return button.hovered })
            verify(Qt.colorEqual(frame.border.color, Style.colors.highlightColor))
            mousePress(button, button.width / 2, button.height / 2)
            verify(Qt.colorEqual(frame.color, Style.colors.secondaryBackgroundColor))
            mouseRelease(button, button.width / 2, button.height / 2)
            verify(Qt.colorEqual(frame.color, Style.colors.backgroudColor))

            // Disabled: border and label grey, hovering changes nothing.
            button.enabled = false
            verify(Qt.colorEqual(frame.border.color, Style.colors.componentDisabledColor))
            verify(Qt.colorEqual(label.color, Style.colors.componentDisabledColor))
            leave()
            mouseMove(button, button.width / 2, button.height / 2)
            verify(Qt.colorEqual(frame.border.color, Style.colors.componentDisabledColor))

            // An assigned label colour stays, enabled or not.
            button.buttonTextColor = "#123456"
            verify(Qt.colorEqual(label.color, "#123456"))
            button.enabled = true
            verify(Qt.colorEqual(label.color, "#123456"))
            button.enabled = false
            verify(Qt.colorEqual(label.color, "#123456"))
        }

        function test_keyboardFocusShowsHoverBorder() {
            const button = createTemporaryObject(buttonComponent, scene)
            const frame = findChild(button, "orvoButtonFrame")
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(button.visualFocus)
            verify(Qt.colorEqual(frame.border.color, Style.colors.highlightColor))
        }

        function test_returnAndEnterClickOnce_data() {
            return [
                { tag: "button, Return", component: buttonComponent, key: Qt.Key_Return },
                { tag: "button, keypad Enter", component: buttonComponent, key: Qt.Key_Enter },
                { tag: "icon button, Return", component: iconButtonComponent, key: Qt.Key_Return },
                { tag: "icon button, keypad Enter", component: iconButtonComponent, key: Qt.Key_Enter },
                { tag: "tab button, Return", component: tabButtonComponent, key: Qt.Key_Return }
            ]
        }

        function test_returnAndEnterClickOnce(data) {
            const button = createTemporaryObject(data.component, scene)
            const clicked = spy(button, "clicked")
            const pressed = spy(button, "pressed")
            const released = spy(button, "released")
            button.forceActiveFocus()
            keyClick(data.key)
            compare(clicked.count, 1)
            compare(pressed.count, 0)
            compare(released.count, 0)
        }

        function test_handCursorLetsClicksThrough_data() {
            return [
                { tag: "button", component: buttonComponent, area: "orvoButtonCursorArea" },
                { tag: "icon button", component: iconButtonComponent, area: "orvoIconButtonCursorArea" }
            ]
        }

        function test_handCursorLetsClicksThrough(data) {
            const button = createTemporaryObject(data.component, scene)
            const area = findChild(button, data.area)
            compare(area.cursorShape, Qt.PointingHandCursor)
            compare(area.acceptedButtons, Qt.NoButton)
            compare(area.width, button.width)
            compare(area.height, button.height)
            const clicked = spy(button, "clicked")
            mouseClick(button)
            compare(clicked.count, 1)
            mouseMove(button, 2, 2)
            tryVerify(function () { return button.hovered })
        }

        // The tool tip shows 250 ms after the pointer comes to rest on the button and hides
        // 5000 ms later.
        function test_toolTipTiming_data() {
            return [
                { tag: "button", component: buttonComponent },
                { tag: "icon button", component: iconButtonComponent }
            ]
        }

        function test_toolTipTiming(data) {
            const button = createTemporaryObject(data.component, scene, { toolTip: "Open the settings" })
            compare(button.ToolTip.delay, Style.tooltip.delay)
            compare(button.ToolTip.timeout, Style.tooltip.timeout)
            const shared = button.ToolTip.toolTip
            verify(!shared.visible)
            const start = Date.now()
            mouseMove(button, 3, 3)
            tryVerify(function () { return shared.visible }, 2000)
            const shownAfter = Date.now() - start
            verify(shownAfter >= Style.tooltip.delay - 20, "shown after " + shownAfter + " ms")
            compare(shared.text, "Open the settings")
            tryVerify(function () { return !shared.visible }, Style.tooltip.timeout + 3000)
            const hiddenAfter = Date.now() - start
            // The base tool tip's own time-out logic decides the moment it starts counting; the
            // tool tip stays up at least the time-out after the pointer came to rest.
            verify(hiddenAfter >= Style.tooltip.timeout - 20, "hidden after " + hiddenAfter + " ms")
        }

        function test_noToolTipWithoutText() {
            const button = createTemporaryObject(iconButtonComponent, scene)
            mouseMove(button, 3, 3)
            tryVerify(function () { return button.hovered })
            verify(!button.ToolTip.visible)
            wait(Style.tooltip.delay + 100)
            verify(!button.ToolTip.toolTip.visible)
        }

        function test_shadowFollowsRaisedAndStyle_data() {
            return [ { tag: "raised", raised: true }, { tag: "flat", raised: false } ]
        }

        function test_shadowFollowsRaisedAndStyle(data) {
            const button = createTemporaryObject(buttonComponent, scene, { raised: data.raised })
            const frame = findChild(button, "orvoButtonFrame")
            compare(frame.layer.enabled, data.raised && Style.dropShadowEnabled)
            const effect = frame.layer.effect.createObject(null)
            verify(effect instanceof DropShadow)
            compare(effect.verticalOffset, 2)
            compare(effect.horizontalOffset, 0)
            compare(effect.radius, 5)
            compare(effect.samples, 11)
            verify(Qt.colorEqual(effect.color, Style.colors.shadowColor))
            effect.destroy()
        }

        function test_iconButtonColours() {
            const button = createTemporaryObject(iconButtonComponent, scene)
            const glyph = findChild(button, "orvoIconButtonGlyph")
            verify(button.contentTextItem === glyph)
            compare(button.implicitWidth, glyph.implicitWidth)
            compare(button.implicitHeight, glyph.implicitHeight)
            compare(glyph.width, button.width)
            compare(glyph.height, button.height)
            compare(glyph.font.family, Style.iconFont)
            verify(Qt.colorEqual(glyph.color, Style.colors.iconColor))
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(function () { return button.hovered })
            verify(Qt.colorEqual(glyph.color, Style.colors.hoverColor))
            leave()
            tryVerify(function () { return !button.hovered })
            verify(Qt.colorEqual(glyph.color, Style.colors.iconColor))
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(Qt.colorEqual(glyph.color, Style.colors.hoverColor))
            button.enabled = false
            verify(Qt.colorEqual(glyph.color, Style.colors.componentDisabledColor))
            button.disabledColor = "#010203"
            verify(Qt.colorEqual(glyph.color, "#010203"))
            // Nothing is drawn behind the glyph.
            compare(button.background, null)
        }

        // Bottom alignment with radius 15: lower corners rounded, upper corners square.
        function test_tabButtonShape() {
            const button = createTemporaryObject(tabButtonComponent, scene)
            verify(button.tabBackground === button.background)
            const image = grabImage(button)
            const w = button.width
            const h = button.height
            const tab = "#606060"
            verify(Qt.colorEqual(image.pixel(0, 0), tab), "upper left square")
            verify(Qt.colorEqual(image.pixel(w - 1, 0), tab), "upper right square")
            verify(Qt.colorEqual(image.pixel(2, h - 3), "#ffffff"), "lower left rounded")
            verify(Qt.colorEqual(image.pixel(w - 3, h - 3), "#ffffff"), "lower right rounded")
        }
    }
}
