import QtQuick
import QtTest
import Components
import OrvoStyle

// The switch's sizes, knob places and label colours, the check box's mark and colours, and the
// slider's fill, checked on the items and on grabbed pixels.
Item {
    id: scene
    width: 400
    height: 400

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
    }

    Component {
        id: switchComponent
        OrvoSwitch { x: 10; y: 10 }
    }
    Component {
        id: checkBoxComponent
        OrvoCheckBox { x: 10; y: 10; text: "" }
    }
    Component {
        id: sliderComponent
        OrvoSlider { x: 10; y: 10 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "ValueControls"
        when: windowShown

        // The colour of a point of an item on the grabbed scene (the test's grab copies the item's
        // rectangle in its parent's coordinates, so children are looked up through the scene).
        function pixelOf(image, item, x, y) {
            const p = item.mapToItem(scene, x, y)
            return image.pixel(Math.floor(p.x), Math.floor(p.y))
        }

        function test_switchSizes_data() {
            return [
                { tag: "vertical, size 25, border 2", orientation: Qt.Vertical, size: 25, border: 2,
                  width: 29, height: 54, textSize: 7 },
                { tag: "horizontal, size 20, default border", orientation: Qt.Horizontal, size: 20,
                  width: 46, height: 26, textSize: 6 }
            ]
        }

        function test_switchSizes(data) {
            const properties = { orientation: data.orientation, size: data.size }
            if (data.border !== undefined)
                properties.border = data.border
            const control = createTemporaryObject(switchComponent, scene, properties)
            compare(control.width, data.width)
            compare(control.height, data.height)
            compare(control.textSize, data.textSize)
            compare(findChild(control, "orvoSwitchOnLabel").font.pixelSize, data.textSize)
            compare(findChild(control, "orvoSwitchOffLabel").font.pixelSize, data.textSize)
            const image = grabImage(control)
            compare(image.width, data.width)
            compare(image.height, data.height)
        }

        // Vertical, size 25, border 2: checked, the knob sits 2 px below the top under the on
        // label; unchecked, 2 px above the bottom under the off label.
        function test_switchKnobPlaces_data() {
            return [
                { tag: "vertical on", orientation: Qt.Vertical, checked: true, x: 2, y: 2 },
                { tag: "vertical off", orientation: Qt.Vertical, checked: false, x: 2, y: 54 - 2 - 25 },
                { tag: "horizontal on", orientation: Qt.Horizontal, checked: true, x: 54 - 2 - 25, y: 2 },
                { tag: "horizontal off", orientation: Qt.Horizontal, checked: false, x: 2, y: 2 }
            ]
        }

        function test_switchKnobPlaces(data) {
            const control = createTemporaryObject(switchComponent, scene,
                                                  { orientation: data.orientation, size: 25, border: 2,
                                                    checked: data.checked })
            const knob = findChild(control, "orvoSwitchKnob")
            compare(knob.x, data.x)
            compare(knob.y, data.y)
            compare(knob.width, 25)
            compare(knob.radius, 12.5)
            verify(Qt.colorEqual(knob.color, data.checked ? Style.colors.highlightColor : Style.colors.foregroundColor))
            const onLabel = findChild(control, "orvoSwitchOnLabel")
            const offLabel = findChild(control, "orvoSwitchOffLabel")
            compare(onLabel.font.bold, data.checked)
            compare(offLabel.font.bold, !data.checked)
            compare(offLabel.lineHeight, 0.75)
            // The label of the current position lies over the knob.
            const current = data.checked ? onLabel : offLabel
            const centre = current.mapToItem(control, current.width / 2, current.height / 2)
            verify(Math.abs(centre.x - (knob.x + 12.5)) <= 1, "label centre x " + centre.x)
            verify(Math.abs(centre.y - (knob.y + 12.5)) <= 1, "label centre y " + centre.y)
            verify(Qt.colorEqual(onLabel.color, data.checked ? Style.colors.secondaryBackgroundColor : Style.colors.foregroundColor))
            verify(Qt.colorEqual(offLabel.color, Style.colors.foregroundColor))
            // The knob's colour on the grabbed image, away from the label's glyphs.
            const image = grabImage(control)
            verify(Qt.colorEqual(image.pixel(knob.x + 12, knob.y + 2), knob.color))
        }

        function test_switchDisabled() {
            const control = createTemporaryObject(switchComponent, scene,
                                                  { orientation: Qt.Vertical, size: 25, border: 2, checked: true })
            control.enabled = false
            const knob = findChild(control, "orvoSwitchKnob")
            verify(Qt.colorEqual(knob.color, Style.colors.componentDisabledColor))
            verify(Qt.colorEqual(findChild(control, "orvoSwitchOnLabel").color, Style.colors.backgroudColor))
            const image = grabImage(control)
            verify(Qt.colorEqual(image.pixel(knob.x + 12, knob.y + 2), Style.colors.componentDisabledColor))
            control.checked = false
            verify(Qt.colorEqual(findChild(control, "orvoSwitchOffLabel").color, Style.colors.backgroudColor))
            verify(Qt.colorEqual(findChild(control, "orvoSwitchOnLabel").color, Style.colors.foregroundColor))
        }

        function test_switchTrackAndClick() {
            const control = createTemporaryObject(switchComponent, scene, { size: 20 })
            const track = findChild(control, "orvoSwitchTrack")
            compare(track.radius, control.height / 2)
            verify(Qt.colorEqual(track.color, "#111111"))
            compare(track.border.width, 1)
            compare(control.onText, "ON")
            compare(control.offText, "OFF")
            const clicked = createTemporaryObject(spyComponent, testCase, { target: control, signalName: "clicked" })
            mouseClick(control)
            compare(clicked.count, 1)
            verify(control.checked)
            compare(findChild(control, "orvoSwitchKnob").x, control.width - 3 - 20)
        }

        function test_checkBoxMark_data() {
            return [
                { tag: "unchecked", state: Qt.Unchecked, mark: false },
                { tag: "partly checked", state: Qt.PartiallyChecked, mark: true },
                { tag: "checked", state: Qt.Checked, mark: true }
            ]
        }

        // A partly checked box shows the same full mark as a checked one: 40 % of the box,
        // centred.
        function test_checkBoxMark(data) {
            const box = createTemporaryObject(checkBoxComponent, scene, { tristate: true })
            box.checkState = data.state
            const indicator = findChild(box, "orvoCheckBoxBox")
            const mark = findChild(box, "orvoCheckBoxMark")
            compare(indicator.width, 26)
            compare(indicator.height, 26)
            compare(mark.visible, data.mark)
            compare(mark.width, 26 * 0.4)
            const image = grabImage(scene)
            const centre = pixelOf(image, indicator, 13, 13)
            verify(Qt.colorEqual(centre, data.mark ? Style.colors.foregroundColor : Style.colors.backgroudColor),
                   "centre " + centre)
            verify(Qt.colorEqual(pixelOf(image, indicator, 5, 13), Style.colors.backgroudColor))
            verify(Qt.colorEqual(pixelOf(image, indicator, 0, 13), Style.colors.brandColor))
        }

        function test_checkBoxPressAndHover() {
            const box = createTemporaryObject(checkBoxComponent, scene, { text: "Select" })
            const indicator = findChild(box, "orvoCheckBoxBox")
            const mark = findChild(box, "orvoCheckBoxMark")
            const label = findChild(box, "orvoCheckBoxLabel")
            verify(Qt.colorEqual(label.color, Style.colors.brandColor))
            compare(label.leftPadding, indicator.width + box.spacing)
            box.checked = true
            mouseMove(box, 5, box.height / 2)
            tryVerify(function () { return box.hovered })
            mousePress(box, 5, box.height / 2)
            verify(Qt.colorEqual(mark.color, Style.colors.highlightColor))
            verify(Qt.colorEqual(label.color, Style.colors.highlightColor))
            verify(Qt.colorEqual(indicator.border.color, Style.colors.highlightColor))
            mouseRelease(box, 5, box.height / 2)
            verify(Qt.colorEqual(mark.color, Style.colors.foregroundColor))
            verify(Qt.colorEqual(label.color, Style.colors.brandColor))
            verify(!box.checked)
            mouseMove(scene, 390, 390)
            tryVerify(function () { return !box.hovered })
            verify(Qt.colorEqual(indicator.border.color, Style.colors.brandColor))
            box.enabled = false
            compare(label.opacity, 0.3)
            compare(createTemporaryObject(bareCheckBoxComponent, scene).text, "Text")
        }

        function test_sliderFill_data() {
            return [
                { tag: "horizontal half", orientation: Qt.Horizontal, from: 0, to: 10, value: 5, fill: 0.5 },
                { tag: "horizontal empty", orientation: Qt.Horizontal, from: -10, to: 10, value: -10, fill: 0 },
                { tag: "vertical quarter", orientation: Qt.Vertical, from: 0, to: 100, value: 25, fill: 0.25 }
            ]
        }

        function test_sliderFill(data) {
            const slider = createTemporaryObject(sliderComponent, scene,
                                                 { orientation: data.orientation, from: data.from, to: data.to,
                                                   value: data.value })
            const rail = findChild(slider, "orvoSliderRail")
            const fill = findChild(slider, "orvoSliderFill")
            const handle = findChild(slider, "orvoSliderHandle")
            compare(slider.padding, 0)
            compare(handle.width, 10)
            if (data.orientation === Qt.Horizontal) {
                compare(slider.implicitWidth, 200)
                compare(slider.implicitHeight, 10)
                compare(rail.height, 3)
                compare(fill.width, data.fill * rail.width)
                compare(fill.height, rail.height)
                compare(handle.x, data.fill * (slider.width - 10))
            } else {
                compare(slider.implicitWidth, 10)
                compare(slider.implicitHeight, 200)
                compare(rail.width, 3)
                compare(fill.height, data.fill * rail.height)
                // The fill grows upward from the bottom of the rail.
                compare(fill.y + fill.height, rail.height)
            }
            verify(Qt.colorEqual(fill.color, Style.colors.highlightColor))
            if (data.fill > 0) {
                // The handle covers the rail around the value; the points lie clear of it.
                handle.visible = false
                const image = grabImage(scene)
                if (data.orientation === Qt.Horizontal) {
                    verify(Qt.colorEqual(pixelOf(image, rail, 2, 1), Style.colors.highlightColor))
                    verify(Qt.colorEqual(pixelOf(image, rail, rail.width / 2 - 3, 1), Style.colors.highlightColor))
                    verify(Qt.colorEqual(pixelOf(image, rail, rail.width / 2 + 3, 1), Style.colors.offLEDColor))
                    verify(Qt.colorEqual(pixelOf(image, rail, rail.width - 3, 1), Style.colors.offLEDColor))
                } else {
                    verify(Qt.colorEqual(pixelOf(image, rail, 1, rail.height - 3), Style.colors.highlightColor))
                    verify(Qt.colorEqual(pixelOf(image, rail, 1, 3), Style.colors.offLEDColor))
                    verify(Qt.colorEqual(pixelOf(image, rail, 1, rail.height * 0.75 + 3), Style.colors.highlightColor))
                    verify(Qt.colorEqual(pixelOf(image, rail, 1, rail.height * 0.75 - 3), Style.colors.offLEDColor))
                }
            }
        }

        function test_sliderDisabledAndHover() {
            const slider = createTemporaryObject(sliderComponent, scene, { from: 0, to: 10, value: 5 })
            const fill = findChild(slider, "orvoSliderFill")
            const handle = findChild(slider, "orvoSliderHandle")
            verify(Qt.colorEqual(handle.border.color, Style.colors.brandColor))
            mouseMove(slider, handle.x + 5, 5)
            tryVerify(function () { return slider.hovered })
            verify(Qt.colorEqual(handle.border.color, Style.colors.highlightColor))
            slider.enabled = false
            verify(Qt.colorEqual(fill.color, Style.colors.componentDisabledColor))
            verify(Qt.colorEqual(handle.border.color, Style.colors.offLEDColor))
            const image = grabImage(scene)
            verify(Qt.colorEqual(pixelOf(image, findChild(slider, "orvoSliderRail"), 2, 1), Style.colors.componentDisabledColor))
        }

        function test_sliderKeyboardMoves() {
            const slider = createTemporaryObject(sliderComponent, scene, { from: 0, to: 10, stepSize: 1, value: 5 })
            const moved = createTemporaryObject(spyComponent, testCase, { target: slider, signalName: "moved" })
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(slider.value, 6)
            compare(moved.count, 1)
        }
    }

    Component {
        id: bareCheckBoxComponent
        OrvoCheckBox {}
    }
}
