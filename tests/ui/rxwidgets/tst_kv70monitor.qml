import QtQuick
import QtTest
import Components
import Views

// The four-channel receiver's monitor over channel rows written into the receiver store: the RF
// LEDs from the first antenna's RSSI, the audio LEDs from the audio level and the "Level" box.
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
            unitUuid: "kv-1"
            channel: "2"
        }
    }
    Component {
        id: unitComponent
        RxUnitLiveData {
            uuid: "kv-1"
        }
    }
    Component {
        id: monitorComponent
        Kv70SlxdReceiverMonitorWidget {
            width: 88
            height: 111
        }
    }
    Component {
        id: rfMeterComponent
        Kv70SlxdRxFrontPanelRfMeter {
            width: 20
        }
    }
    Component {
        id: audioMeterComponent
        Kv70SlxdRxFrontPanelAudioMeter {
            width: 27
        }
    }

    TestCase {
        id: testCase
        name: "Kv70Monitor"
        when: windowShown

        readonly property color blue: "#00AFEF"
        readonly property color grey: "#808080"
        readonly property color green: "#36D936"
        readonly property color yellow: "#FFE500"
        readonly property color red: "#FF0000"
        readonly property var rfLit: [blue, blue, blue, blue, blue]
        readonly property var audioLit: [green, green, green, yellow, red]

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

        function writeChannel(attributes) {
            const row = { family: { value: "kv70SlxdReceiver", attributeType: "property" } }
            for (const key in attributes)
                row[key] = attributes[key]
            verify(StoreRows.setReceiverChannel("kv-1", "2", row))
        }

        function init() {
            verify(StoreRows.setReceiverUnit("kv-1", { family: { value: "kv70SlxdReceiver", attributeType: "property" } }))
            ActionRecorder.clear()
        }

        function cleanup() {
            StoreRows.removeReceiverUnit("kv-1")
        }

        function create() {
            const channel = createTemporaryObject(channelComponent, testCase)
            const unit = createTemporaryObject(unitComponent, testCase)
            const widget = createTemporaryObject(monitorComponent, scene, { rxChannelLiveData: channel, rxUnitLiveData: unit })
            verify(widget)
            return widget
        }

        function centreColour(image, item) {
            const p = item.mapToItem(scene, item.width / 2, item.height / 2)
            return image.pixel(Math.floor(p.x), Math.floor(p.y))
        }

        function verifyLeds(image, column, count, lit, what) {
            compare(column.ledCount, 5)
            for (let i = 0; i < 5; ++i) {
                const colour = centreColour(image, barPart(column, i))
                const expected = i < count ? lit[i] : grey
                verify(Qt.colorEqual(colour, expected), what + " LED " + i + ": " + colour + " not " + expected)
            }
        }

        function rfLeds(widget) {
            return findChild(findChild(widget, "rfMeter"), "kv70RfLeds")
        }

        function audioLeds(widget) {
            return findChild(findChild(widget, "audioMeter"), "kv70AudioLeds")
        }

        function grab(widget) {
            waitForRendering(widget)
            return grabImage(scene)
        }

        function test_meterSizes() {
            const rf = createTemporaryObject(rfMeterComponent, scene)
            const rfColumn = findChild(rf, "kv70RfLeds")
            compare(rfColumn.width, 20)
            compare(rfColumn.height, 59)
            compare(barPart(rfColumn, 0).width, 7)
            compare(barPart(rfColumn, 0).height, 7)
            const audio = createTemporaryObject(audioMeterComponent, scene)
            const audioColumn = findChild(audio, "kv70AudioLeds")
            compare(audioColumn.height, 60)
            compare(barPart(audioColumn, 0).width, 16)
            compare(barPart(audioColumn, 0).height, 8)
            // LED 0 at the bottom.
            verify(barPart(audioColumn, 0).mapToItem(scene, 0, 0).y > barPart(audioColumn, 4).mapToItem(scene, 0, 0).y)
        }

        // The comparisons are strictly greater: -72 lights five, -73 four.
        function test_rssi_data() {
            return [
                { tag: "-72", rssi: -72, leds: 5 },
                { tag: "-73", rssi: -73, leds: 4 },
                { tag: "-78", rssi: -78, leds: 3 },
                { tag: "-92", rssi: -92, leds: 1 },
                { tag: "-93", rssi: -93, leds: 0 },
                { tag: "-120", rssi: -120, leds: 0 },
                { tag: "-40", rssi: -40, leds: 5 },
                { tag: "text -80", rssi: "-80", leds: 3 },
                { tag: "not a number", rssi: "strong", leds: 0 },
                { tag: "null", rssi: null, leds: 0 }
            ]
        }

        function test_rssi(data) {
            writeChannel({ active: true, antennas: [{ rssi: status(data.rssi) }, { rssi: status(-40) }] })
            const widget = create()
            tryCompare(widget, "rxIsActive", true)
            compare(widget.antennaValue, Math.pow(2, data.leds) - 1)
            verifyLeds(grab(widget), rfLeds(widget), data.leds, rfLit, "RF")
        }

        function test_audioLevel_data() {
            return [
                { tag: "-0.5, all five with the red one", level: -0.5, leds: 5 },
                { tag: "-1", level: -1, leds: 4 },
                { tag: "-12", level: -12, leds: 3 },
                { tag: "-25", level: -25, leds: 2 },
                { tag: "-39", level: -39, leds: 1 },
                { tag: "-40", level: -40, leds: 0 },
                { tag: "text -5", level: "-5", leds: 4 },
                { tag: "not a number", level: "loud", leds: 0 }
            ]
        }

        function test_audioLevel(data) {
            writeChannel({ active: true, audioLevelRms: status(data.level) })
            const widget = create()
            tryCompare(widget, "rxIsActive", true)
            compare(widget.audioValue, Math.pow(2, data.leds) - 1)
            verifyLeds(grab(widget), audioLeds(widget), data.leds, audioLit, "audio")
        }

        // "Level": the switch as reported, in a black box that ends 66 px right of the caption.
        function test_levelBox() {
            writeChannel({ active: true, audioOutLvlSwitch: { value: "MIC", attributeType: "config" } })
            const widget = create()
            const text = findChild(widget, "levelText")
            tryCompare(text, "text", "MIC")
            verify(Qt.colorEqual(text.color, "#ffffff"))
            compare(text.font.family, "Play")
            compare(text.font.pixelSize, 9)
            waitForRendering(widget)
            const box = findChild(widget, "levelBox")
            compare(box.width, text.implicitWidth)
            compare(box.height, text.implicitHeight)
            compare(box.radius, 2)
            verify(Qt.colorEqual(box.color, "#000000"))
            const caption = findChild(widget, "levelCaption")
            compare(box.mapToItem(widget, box.width, 0).x - caption.mapToItem(widget, 0, 0).x, 66)
            compare(caption.mapToItem(widget, 0, 0).x, 5 + 4)
            writeChannel({ audioOutLvlSwitch: { value: null } })
            tryCompare(text, "text", "-")
        }

        function test_layout() {
            writeChannel({ active: true })
            const widget = create()
            waitForRendering(widget)
            compare(findChild(widget, "meterArea").height, 86)
            compare(findChild(widget, "levelSection").height, 111 - 86 - 1)
            const divider = findChild(widget, "divider")
            compare(divider.width, 5)
            compare(divider.height, 71)
            compare(divider.mapToItem(widget, 0, divider.height).y, 86)
            compare(findChild(widget, "dividerLine").height, 61)
            compare(findChild(widget, "audioCell").width, 27)
            compare(findChild(widget, "audioCell").mapToItem(widget, 27, 0).x, 88 - 5)
            for (const name of ["uhfCaption", "audioCaption", "levelCaption"]) {
                compare(findChild(widget, name).font.family, "Play")
                compare(findChild(widget, name).font.pixelSize, 9)
            }
        }

        // Inactive with valid readings: every LED off and the level text grey.
        function test_inactive() {
            writeChannel({ active: false, antennas: [{ rssi: status(-50) }], audioLevelRms: status(-0.5),
                           audioOutLvlSwitch: { value: "LINE", attributeType: "config" } })
            const widget = create()
            const text = findChild(widget, "levelText")
            tryCompare(text, "text", "LINE")
            compare(widget.rxIsActive, false)
            const image = grab(widget)
            verifyLeds(image, rfLeds(widget), 0, rfLit, "RF")
            verifyLeds(image, audioLeds(widget), 0, audioLit, "audio")
            verify(Qt.colorEqual(text.color, grey))
            // Activated, the same readings light up.
            writeChannel({ active: true })
            tryCompare(widget, "antennaValue", 31)
            compare(widget.audioValue, 31)
            verify(Qt.colorEqual(text.color, "#ffffff"))
        }

        // No channel row at all: dark meters and "-" in grey.
        function test_noChannel() {
            const widget = create()
            compare(widget.rxIsActive, false)
            compare(widget.antennaValue, 0)
            compare(widget.audioValue, 0)
            compare(findChild(widget, "levelText").text, "-")
            verify(Qt.colorEqual(findChild(widget, "levelText").color, grey))
        }

        // An empty antenna list darkens the RF meter only.
        function test_emptyAntennaList() {
            writeChannel({ active: true, antennas: [{ rssi: status(-50) }], audioLevelRms: status(-15) })
            writeChannel({ antennas: [] })
            const widget = create()
            tryCompare(widget, "audioValue", 7)
            compare(widget.antennaValue, 0)
            const image = grab(widget)
            verifyLeds(image, rfLeds(widget), 0, rfLit, "RF")
            verifyLeds(image, audioLeds(widget), 3, audioLit, "audio")
            // It reads only the first antenna.
            writeChannel({ antennas: [{ rssi: status(-95) }, { rssi: status(-50) }] })
            wait(20)
            compare(widget.antennaValue, 0)
            writeChannel({ antennas: [{ rssi: status(-77) }] })
            tryCompare(widget, "antennaValue", 15)
        }
    }
}
