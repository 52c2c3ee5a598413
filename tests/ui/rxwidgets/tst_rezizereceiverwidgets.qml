import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoStyle
import Views

// The receiver channel's monitor and settings widgets over receiver rows written into the receiver
// store: the front panel drawn from the channel's LED bitmaps, statuses and quality, and the name
// and gain requests of the settings.
Item {
    id: scene
    width: 300
    height: 200

    Rectangle {
        anchors.fill: parent
        color: "#3D3D3D"
    }

    Component {
        id: channelComponent
        RxChannelLiveData {
            unitUuid: "rx-1"
            channel: "1"
        }
    }
    Component {
        id: unitComponent
        RxUnitLiveData {
            uuid: "rx-1"
        }
    }
    Component {
        id: monitorComponent
        RezizeReceiverMonitorWidget {
            width: 88
            height: 111
        }
    }
    Component {
        id: settingsComponent
        RezizeReceiverSettingsWidget {
            width: 150
            height: 111
        }
    }

    TestCase {
        id: testCase
        name: "RezizeReceiverWidgets"
        when: windowShown

        readonly property color orange: "#E98F09"
        readonly property color grey: "#808080"
        readonly property color lightBlue: "#00AFEF"
        readonly property color red: "#FF0000"
        readonly property color green: "#36D936"
        readonly property color yellow: "#FFE500"
        readonly property color white: "#FFFFFF"

        // Bar `index` of a meter that one item draws (RoundedBars), as the item that drew it before:
        // its place and size as drawn, its colour, whether it is lit, and mapToItem from its corner.
        function barPart(meter, index) {
            const r = meter.shownRect(index)
            return {
                x: r.x, y: r.y, width: r.width, height: r.height,
                lit: meter.barLit(index),
                color: meter.barColor(index),
                mapToItem: function (target, x, y, w, h) {
                    return w === undefined ? meter.mapToItem(target, r.x + x, r.y + y)
                                           : meter.mapToItem(target, r.x + x, r.y + y, w, h)
                }
            }
        }

        function status(value) {
            return { value: value, attributeType: "status" }
        }

        function antennas(bitmaps) {
            return bitmaps.map(bitmap => ({ rssi: status(-50), rssiLedBitmap: status(bitmap) }))
        }

        function writeUnit(quadversity, family) {
            verify(StoreRows.setReceiverUnit("rx-1", { family: { value: family || "rezizeReceiver", attributeType: "property" },
                                                       quadversityMode: { value: quadversity ? "ON" : "OFF",
                                                                          attributeType: "config" } }))
        }

        function writeChannel(attributes, family) {
            const row = { family: { value: family || "rezizeReceiver", attributeType: "property" } }
            for (const key in attributes)
                row[key] = attributes[key]
            verify(StoreRows.setReceiverChannel("rx-1", "1", row))
        }

        function cleanup() {
            StoreRows.removeReceiverUnit("rx-1")
        }

        function init() {
            ActionRecorder.clear()
        }

        function create(component) {
            const channel = createTemporaryObject(channelComponent, testCase)
            const unit = createTemporaryObject(unitComponent, testCase)
            const widget = createTemporaryObject(component, scene, { rxChannelLiveData: channel, rxUnitLiveData: unit })
            verify(widget)
            return widget
        }

        function centreColour(image, item) {
            const p = item.mapToItem(scene, item.width / 2, item.height / 2)
            return image.pixel(Math.floor(p.x), Math.floor(p.y))
        }

        // The colours of the LEDs of one column, LED 0 (the bottom one) first.
        function ledColours(image, column) {
            const colours = []
            for (let i = 0; i < column.ledCount; ++i)
                colours.push(centreColour(image, barPart(column, i)))
            return colours
        }

        function verifyLeds(image, column, bitmap, lit, what) {
            const colours = ledColours(image, column)
            for (let i = 0; i < colours.length; ++i) {
                const expected = (bitmap & (1 << i)) !== 0 ? lit[i] : grey
                verify(Qt.colorEqual(colours[i], expected), what + " LED " + i + ": " + colours[i] + " not " + expected)
            }
        }

        readonly property var rfLit: [orange, orange, orange, orange, orange, orange]
        readonly property var audioLit: [green, green, green, green, yellow, yellow, yellow, red]

        function grab(widget) {
            waitForRendering(widget)
            return grabImage(scene)
        }

        // The monitor as the strip shows it: 86 px of meters, the divider, 24 px for the quality.
        function test_monitorLayout() {
            writeUnit(false)
            writeChannel({ active: true, channelQuality: 5 })
            const widget = create(monitorComponent)
            tryCompare(widget, "rxIsActive", true)
            waitForRendering(widget)
            compare(findChild(widget, "topSection").height, 86)
            compare(findChild(widget, "qualityDivider").height, 1)
            compare(findChild(widget, "bottomSection").height, 24)
            const quality = findChild(widget, "qualityMeter")
            tryCompare(quality, "height", 13)
            compare(quality.implicitWidth, 32)
            const heights = []
            for (let i = 0; i < 5; ++i)
                heights.push(barPart(quality, i).height)
            compare(heights, [4, 6, 8, 10, 12])
            // Right-aligned with a margin of 4 inside the widget's margin of 5.
            compare(quality.mapToItem(widget, quality.width, 0).x, 88 - 5 - 4)
            const audio = findChild(widget, "audiobars")
            compare(audio.implicitHeight, 61)
            // The audio area is as wide as its caption or its LEDs, at the right.
            const audioArea = findChild(widget, "audioLabel")
            compare(audioArea.width, Math.ceil(Math.max(findChild(widget, "audioCaption").implicitWidth, 16)))
            compare(audioArea.mapToItem(widget, audioArea.width, 0).x, 88 - 5)
            compare(audio.width, audioArea.width)
            compare(barPart(audio, 0).width, 16)
            compare(barPart(audio, 0).height, 5)
            const rf = findChild(widget, "rfBars")
            compare(rf.width, rf.implicitWidth)
            for (const name of ["uhfCaption", "audioCaption", "qualityCaption"]) {
                const caption = findChild(widget, name)
                compare(caption.font.family, "Play")
                compare(caption.font.pixelSize, 9)
                verify(Qt.colorEqual(caption.color, white))
            }
        }

        // "BR" with bitmaps 7 and 63: A light blue with three lit LEDs, B red with six, "OL" between.
        function test_twoAntennas() {
            writeUnit(false)
            writeChannel({ active: true, antennaStatus: status("BR"), antennas: antennas([7, 63]),
                           audioLedBitmap: status(15), channelQuality: status(3) })
            const widget = create(monitorComponent)
            const rf = findChild(widget, "rfBars")
            tryCompare(rf, "rssiLedBitmapAntenna2", 63)
            compare(rf.quadversity, false)
            compare(rf.statusAntenna1, "B")
            compare(rf.statusAntenna2, "R")
            const image = grab(widget)
            verify(Qt.colorEqual(centreColour(image, findChild(rf, "antennaStatusA")), lightBlue))
            verify(Qt.colorEqual(centreColour(image, findChild(rf, "antennaStatusB")), red))
            verifyLeds(image, findChild(rf, "antennaLedsA"), 7, rfLit, "A")
            verifyLeds(image, findChild(rf, "antennaLedsB"), 63, rfLit, "B")
            verify(!findChild(rf, "antennaColumnC").visible)
            verify(!findChild(rf, "antennaColumnD").visible)
            const ol = findChild(rf, "diversityOlLabel")
            verify(ol.visible)
            verify(ol.x > findChild(rf, "antennaColumnA").x && ol.x < findChild(rf, "antennaColumnB").x)
            verifyLeds(image, findChild(widget, "audiobars"), 15, audioLit, "audio")
            const quality = findChild(widget, "qualityMeter")
            for (let i = 0; i < 5; ++i)
                verify(Qt.colorEqual(centreColour(image, barPart(quality, i)), i < 3 ? lightBlue : grey), "bar " + i)
        }

        // A quadversity unit shows four columns whatever the channel holds; a one-character status
        // and a two-element list leave C and D grey and unlit.
        function test_quadversity() {
            writeUnit(true)
            writeChannel({ active: true, antennaStatus: status("B"), antennas: antennas([63, 63]) })
            const widget = create(monitorComponent)
            const rf = findChild(widget, "rfBars")
            tryCompare(rf, "quadversity", true)
            tryCompare(rf, "rssiLedBitmapAntenna1", 63)
            compare([rf.statusAntenna1, rf.statusAntenna2, rf.statusAntenna3, rf.statusAntenna4], ["B", "X", "X", "X"])
            tryVerify(() => findChild(rf, "antennaColumnD").visible && findChild(rf, "antennaColumnD").x > 0)
            const image = grab(widget)
            verify(Qt.colorEqual(centreColour(image, findChild(rf, "antennaStatusA")), lightBlue))
            for (const letter of ["B", "C", "D"])
                verify(Qt.colorEqual(centreColour(image, findChild(rf, "antennaStatus" + letter)), grey), letter)
            verifyLeds(image, findChild(rf, "antennaLedsB"), 63, rfLit, "B")
            verifyLeds(image, findChild(rf, "antennaLedsC"), 0, rfLit, "C")
            verifyLeds(image, findChild(rf, "antennaLedsD"), 0, rfLit, "D")
            verify(findChild(rf, "quadversityOlLabel").visible)
            // The unit alone decides, also for an inactive channel.
            writeChannel({ active: false })
            tryCompare(widget, "rxIsActive", false)
            compare(rf.quadversity, true)
            writeUnit(false)
            tryCompare(rf, "quadversity", false)
        }

        // An inactive channel keeps its values but shows every dot and LED grey and no quality bar.
        function test_inactiveChannel_data() {
            return [
                { tag: "inactive", row: { active: false } },
                { tag: "active missing", row: {} },
                { tag: "no row", row: null }
            ]
        }

        function test_inactiveChannel(data) {
            writeUnit(false)
            if (data.row !== null) {
                const row = { antennaStatus: status("BR"), antennas: antennas([63, 63]), audioLedBitmap: status(255),
                              channelQuality: status(5) }
                for (const key in data.row)
                    row[key] = data.row[key]
                writeChannel(row)
            }
            const widget = create(monitorComponent)
            compare(widget.rxIsActive, false)
            const rf = findChild(widget, "rfBars")
            const image = grab(widget)
            for (const letter of ["A", "B"]) {
                verify(Qt.colorEqual(centreColour(image, findChild(rf, "antennaStatus" + letter)), grey), letter)
                verifyLeds(image, findChild(rf, "antennaLeds" + letter), 0, rfLit, letter)
            }
            verifyLeds(image, findChild(widget, "audiobars"), 0, audioLit, "audio")
            const quality = findChild(widget, "qualityMeter")
            verify(!quality.enabled)
            for (let i = 0; i < 5; ++i)
                verify(Qt.colorEqual(centreColour(image, barPart(quality, i)), grey), "bar " + i)
            for (const name of ["uhfCaption", "audioCaption", "qualityCaption"])
                verify(Qt.colorEqual(findChild(widget, name).color, white))
            verify(Qt.colorEqual(findChild(rf, "antennaLetterA").color, white))
        }

        // The bitmaps as the receiver reports them: numbers or texts, read by their leading digits.
        function test_bitmapValues_data() {
            return [
                { tag: "12, bits 2 and 3", bitmap: 12, leds: 12 },
                // A number counts by the digits of its text: a fraction is cut, a tiny one is
                // written with an exponent.
                { tag: "fraction", bitmap: 12.9, leds: 12 },
                { tag: "tiny number", bitmap: 3e-7, leds: 3 },
                { tag: "text 12", bitmap: "12", leds: 12 },
                { tag: "leading digits", bitmap: "7 dB", leds: 7 },
                { tag: "no leading digits", bitmap: "x7", leds: 0 },
                { tag: "empty text", bitmap: "", leds: 0 },
                { tag: "null", bitmap: null, leds: 0 }
            ]
        }

        function test_bitmapValues(data) {
            writeUnit(false)
            writeChannel({ active: true, antennas: antennas([data.bitmap, 1]) })
            const widget = create(monitorComponent)
            const rf = findChild(widget, "rfBars")
            tryCompare(rf, "rssiLedBitmapAntenna2", 1)
            compare(rf.rssiLedBitmapAntenna1, data.leds)
            verifyLeds(grab(widget), findChild(rf, "antennaLedsA"), data.leds, rfLit, "A")
        }

        function test_quality_data() {
            return [
                { tag: "255 unknown", quality: 255, lit: 0 },
                { tag: "3", quality: 3, lit: 3 },
                { tag: "0", quality: 0, lit: 0 },
                { tag: "missing", quality: undefined, lit: 0 },
                { tag: "9", quality: 9, lit: 5 }
            ]
        }

        function test_quality(data) {
            writeUnit(false)
            const row = { active: true }
            if (data.quality !== undefined)
                row.channelQuality = status(data.quality)
            writeChannel(row)
            const widget = create(monitorComponent)
            tryCompare(widget, "rxIsActive", true)
            const quality = findChild(widget, "qualityMeter")
            compare(quality.quality, data.quality === undefined ? 0 : data.quality)
            const image = grab(widget)
            for (let i = 0; i < 5; ++i)
                verify(Qt.colorEqual(centreColour(image, barPart(quality, i)), i < data.lit ? lightBlue : grey), "bar " + i)
        }

        // The panel follows the channel's updates.
        function test_followsUpdates() {
            writeUnit(false)
            writeChannel({ active: true, antennaStatus: status("XX"), antennas: antennas([0, 0]) })
            const widget = create(monitorComponent)
            const rf = findChild(widget, "rfBars")
            tryCompare(widget, "rxIsActive", true)
            compare(rf.statusAntenna1, "X")
            writeChannel({ antennaStatus: status("RB"), antennas: antennas([3, 48]), audioLedBitmap: status(128) })
            tryCompare(rf, "statusAntenna1", "R")
            compare(rf.statusAntenna2, "B")
            compare(rf.rssiLedBitmapAntenna1, 3)
            compare(rf.rssiLedBitmapAntenna2, 48)
            compare(findChild(widget, "audiobars").levelBarInput, 128)
            StoreRows.removeReceiverUnit("rx-1")
            tryCompare(widget, "rxIsActive", false)
            compare(rf.statusAntenna1, "X")
            compare(rf.antennaStatus, "XXXX")
            compare(rf.rssiLedBitmapAntenna2, 0)
        }

        // Settings.

        function nameText(widget) {
            return findChild(widget, "channelNameText")
        }

        function nameInput(widget) {
            return findChild(nameText(widget), "editableTextInput")
        }

        function gainSlider(widget) {
            return findChild(widget, "gainSlider").slider
        }

        function writeSettings(name, gain, family) {
            writeUnit(false, family)
            writeChannel({ active: true,
                           channelName: { value: name, attributeType: "config", lengthMax: 8 },
                           audioGain: { value: gain, attributeType: "config", valueMin: -18, valueMax: 42, valueStep: 1 } },
                         family)
        }

        function lastRequest() {
            return ActionRecorder.lastMessage("SetDeviceConfigRequest")
        }

        function verifyRequest(family, key, value) {
            const message = lastRequest()
            compare(message.szFamily, family)
            compare(message.szDeviceId, "rx-1")
            compare(message.nestedItems, { channels: "1" })
            compare(message.szItemKey, key)
            compare(message.value, value)
        }

        function test_settingsRows() {
            writeSettings("Lead", 6)
            const widget = create(settingsComponent)
            tryCompare(widget, "enabled", true)
            const dividers = [findChild(widget, "channelNameDivider"), findChild(widget, "gainDivider")]
            compare(dividers[0].text, "Channel Name")
            compare(dividers[1].text, "Gain")
            compare(dividers[0].textAlign, Qt.AlignLeft)
            const name = nameText(widget)
            compare(name.displayText, "Lead")
            compare(name.maximumLength, 8)
            compare(name.pixelSize, 8)
            compare(name.bold, false)
            compare(name.width, (150 - 10) * 0.9)
            compare(name.height, 12)
            const slider = gainSlider(widget)
            compare(slider.from, -18)
            compare(slider.to, 42)
            compare(slider.stepSize, 1)
            compare(slider.value, 6)
            compare(slider.handleSize, 12)
            compare(slider.railWidth, 3)
            compare(slider.snapMode, Slider.NoSnap)
            compare(findChild(widget, "gainSlider").toolTipText, "6dB")
            // No scroll bar: the rows fit.
            compare(findChild(widget, "deviceSettingsScrollBar").policy, ScrollBar.AlwaysOff)
        }

        // Nothing published: the placeholder, the default name limit and a slider at 0 on 0 to 10.
        function test_settingsWithoutAttributes() {
            writeUnit(false)
            writeChannel({ active: true })
            const widget = create(settingsComponent)
            tryCompare(widget, "enabled", true)
            const name = nameText(widget)
            compare(name.displayText, "")
            compare(name.placeHolderText, "Channel Name")
            compare(findChild(name, "editableTextDisplay").text, "Channel Name")
            compare(name.maximumLength, 8)
            const slider = gainSlider(widget)
            compare(slider.from, 0)
            compare(slider.to, 10)
            compare(slider.value, 0)
        }

        function test_settingsDisabledWhileInactive_data() {
            return [
                { tag: "inactive", row: { active: false } },
                { tag: "no row", row: null }
            ]
        }

        function test_settingsDisabledWhileInactive(data) {
            if (data.row !== null) {
                writeUnit(false)
                writeChannel(data.row)
            }
            const widget = create(settingsComponent)
            compare(widget.enabled, false)
            verify(!nameText(widget).enabled)
            verify(!gainSlider(widget).enabled)
        }

        // Nine characters typed: the ninth is refused; Enter sends the eight.
        function test_nameLimitedToLengthMax() {
            writeSettings("Lead", 6)
            const widget = create(settingsComponent)
            tryCompare(widget, "enabled", true)
            const name = nameText(widget)
            mouseClick(name)
            tryCompare(name, "state", "selected")
            keyClick(Qt.Key_A)
            tryCompare(name, "state", "editable")
            for (const key of "bcdefghi")
                keyClick(key)
            compare(nameInput(widget).text, "Abcdefgh")
            keyClick(Qt.Key_Return)
            tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
            verifyRequest("rezizeReceiver", "channelName", "Abcdefgh")
            verify(name.state !== "editable")
            verify(name.activeFocus)
        }

        // The name is sent as typed, unchanged or empty, on Enter and on Tab.
        function test_nameSentAsTyped_data() {
            return [
                { tag: "Enter on the unchanged name", clear: false, key: Qt.Key_Return, sent: "Lead" },
                { tag: "Tab on the unchanged name", clear: false, key: Qt.Key_Tab, sent: "Lead" },
                { tag: "Enter on an empty name", clear: true, key: Qt.Key_Return, sent: "" }
            ]
        }

        function test_nameSentAsTyped(data) {
            writeSettings("Lead", 6)
            const widget = create(settingsComponent)
            tryCompare(widget, "enabled", true)
            const name = nameText(widget)
            mouseDoubleClickSequence(name)
            tryCompare(name, "state", "editable")
            compare(nameInput(widget).text, "Lead")
            if (data.clear) {
                nameInput(widget).selectAll()
                keyClick(Qt.Key_Delete)
                compare(nameInput(widget).text, "")
            }
            keyClick(data.key)
            tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
            verifyRequest("rezizeReceiver", "channelName", data.sent)
            compare(ActionRecorder.countOf("SetDeviceConfigRequest"), 1)
            verify(name.state !== "editable")
        }

        // A pending name shows the requested one and takes no input until the receiver reports it.
        function test_namePending() {
            writeSettings("Lead", 6)
            const widget = create(settingsComponent)
            const name = nameText(widget)
            tryCompare(name, "enabled", true)
            writeChannel({ channelName: { requestedValue: "Vox" } })
            tryCompare(name, "enabled", false)
            compare(name.displayText, "Vox")
            writeChannel({ channelName: { value: "Vox" } })
            tryCompare(name, "enabled", true)
            compare(name.displayText, "Vox")
        }

        // A drag sends one request, on release, with the slider's value; none while dragging.
        function test_gainDragSendsOnRelease() {
            writeSettings("Lead", 12)
            const widget = create(settingsComponent)
            const slider = gainSlider(widget)
            tryCompare(slider, "enabled", true)
            waitForRendering(widget)
            // The handle's centre: 12 is half-way on -18 to 42.
            const handle = findChild(slider, "orvoSliderHandle")
            const y = slider.height / 2
            const start = handle.x + handle.width / 2
            mousePress(slider, start, y)
            mouseMove(slider, start + 10, y)
            mouseMove(slider, start + 17, y)
            verify(slider.pressed)
            compare(ActionRecorder.countOf("SetDeviceConfigRequest"), 0)
            const dragged = slider.value
            verify(dragged > 12)
            compare(findChild(widget, "gainSlider").toolTipText, dragged + "dB")
            mouseRelease(slider, start + 17, y)
            tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
            verifyRequest("rezizeReceiver", "audioGain", dragged)
            wait(50)
            compare(ActionRecorder.countOf("SetDeviceConfigRequest"), 1)
        }

        // Released where the attribute's value is: nothing is sent.
        function test_gainReleasedAtCurrentValue() {
            writeSettings("Lead", 12)
            const widget = create(settingsComponent)
            const slider = gainSlider(widget)
            tryCompare(slider, "enabled", true)
            waitForRendering(widget)
            const handle = findChild(slider, "orvoSliderHandle")
            const y = slider.height / 2
            const start = handle.x + handle.width / 2
            mousePress(slider, start, y)
            mouseMove(slider, start + 15, y)
            mouseMove(slider, start, y)
            mouseRelease(slider, start, y)
            compare(slider.value, 12)
            wait(50)
            compare(ActionRecorder.countOf("SetDeviceConfigRequest"), 0)
        }

        // At the left end of the receiver's range the tool tip shows -18dB while hovered.
        function test_gainToolTip() {
            writeSettings("Lead", -18)
            const widget = create(settingsComponent)
            const slider = gainSlider(widget)
            tryCompare(slider, "enabled", true)
            compare(slider.value, -18)
            compare(findChild(widget, "gainSlider").toolTipText, "-18dB")
            const tip = findChild(findChild(widget, "gainSlider"), "settingSliderToolTip")
            verify(tip)
            compare(tip.visible, false)
            mouseMove(slider, slider.width / 2, slider.height / 2)
            tryCompare(slider, "hovered", true)
            tryCompare(tip, "visible", true)
            compare(tip.text, "-18dB")
        }

        // A keyboard step sends at once.
        function test_gainKeyboardStep() {
            writeSettings("Lead", 6)
            const widget = create(settingsComponent)
            const slider = gainSlider(widget)
            tryCompare(slider, "enabled", true)
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
            verifyRequest("rezizeReceiver", "audioGain", 7)
        }

        // A pending gain shows the requested value with the slider disabled, until it is reported.
        function test_gainPending() {
            writeSettings("Lead", 6)
            const widget = create(settingsComponent)
            const slider = gainSlider(widget)
            tryCompare(slider, "enabled", true)
            writeChannel({ audioGain: { requestedValue: 20 } })
            tryCompare(slider, "enabled", false)
            compare(slider.value, 20)
            writeChannel({ audioGain: { value: 20 } })
            tryCompare(slider, "enabled", true)
            compare(slider.value, 20)
            // A request that ends without the value (a time-out) shows the reported value again.
            writeChannel({ audioGain: { requestedValue: 30 } })
            tryCompare(slider, "value", 30)
            writeChannel({ audioGain: { requestedValue: null } })
            tryCompare(slider, "enabled", true)
            compare(slider.value, 20)
        }

        // The four-channel receivers take the same settings, with the same range, to their family.
        function test_kv70Channel() {
            writeSettings("Solo", 0, "kv70SlxdReceiver")
            const widget = create(settingsComponent)
            tryCompare(widget, "enabled", true)
            compare(nameText(widget).displayText, "Solo")
            compare(nameText(widget).maximumLength, 8)
            const slider = gainSlider(widget)
            compare(slider.from, -18)
            compare(slider.to, 42)
            slider.forceActiveFocus()
            keyClick(Qt.Key_Left)
            tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
            verifyRequest("kv70SlxdReceiver", "audioGain", -1)
            nameText(widget).accepted("Solo 2")
            tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 2)
            verifyRequest("kv70SlxdReceiver", "channelName", "Solo 2")
        }
    }
}
