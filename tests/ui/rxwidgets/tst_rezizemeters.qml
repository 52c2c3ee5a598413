import QtQuick
import QtTest
import Components
import OrvoStyle

// The front-panel meters of a receiver channel, drawn from plain values: the RF columns with their
// status dots and "OL" caption, the audio column and the quality bars, checked on grabbed pixels.
Item {
    id: scene
    width: 300
    height: 200

    Rectangle {
        anchors.fill: parent
        color: Style.colors.backgroudColor
    }

    Component {
        id: rfMeterComponent
        RezizeRxFrontPanelRfMeter {
            ledSize: 5
            ledSpacing: 3
            horizontalSpacing: 3
        }
    }
    Component {
        id: audioMeterComponent
        RezizeRxFrontPanelAudioMeter {}
    }
    Component {
        id: qualityMeterComponent
        RezizeRxChannelQualityMeter {}
    }

    TestCase {
        id: testCase
        name: "RezizeMeters"
        when: windowShown

        readonly property color orange: "#E98F09"
        readonly property color grey: "#808080"
        readonly property color lightBlue: "#00AFEF"
        readonly property color red: "#FF0000"
        readonly property color green: "#36D936"
        readonly property color yellow: "#FFE500"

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

        function create(component, properties) {
            const item = createTemporaryObject(component, scene, properties)
            verify(item)
            return item
        }

        // The colour at the centre of an item, on the grabbed scene (the meters sit at its origin).
        function centreColour(image, item) {
            const p = item.mapToItem(scene, item.width / 2, item.height / 2)
            return image.pixel(Math.floor(p.x), Math.floor(p.y))
        }

        function sceneRect(item) {
            return item.mapToItem(scene, 0, 0, item.width, item.height)
        }

        // The colours of the LEDs of a column, LED 0 first, and their places from the bottom.
        function ledColours(image, column) {
            const colours = []
            for (let i = 0; i < column.ledCount; ++i)
                colours.push(centreColour(image, barPart(column, i)))
            return colours
        }

        function compareColours(actual, expected, what) {
            compare(actual.length, expected.length, what)
            for (let i = 0; i < expected.length; ++i)
                verify(Qt.colorEqual(actual[i], expected[i]), what + " LED " + i + ": " + actual[i] + " not " + expected[i])
        }

        function bitmapColours(bitmap, count, lit) {
            const colours = []
            for (let i = 0; i < count; ++i)
                colours.push((bitmap & (1 << i)) !== 0 ? lit[i] : grey)
            return colours
        }

        function test_rfBitmap_data() {
            return [
                { tag: "0, all grey", bitmap: 0 },
                { tag: "63, all orange", bitmap: 63 },
                { tag: "7, the bottom three", bitmap: 7 },
                { tag: "32, the top one", bitmap: 32 },
                { tag: "12, the third and fourth", bitmap: 12 },
                { tag: "64, bit 6 has no LED", bitmap: 64 },
                { tag: "65, the bottom one", bitmap: 65 }
            ]
        }

        function test_rfBitmap(data) {
            const meter = create(rfMeterComponent, { rssiLedBitmapAntenna1: data.bitmap, rssiLedBitmapAntenna2: 63 - (data.bitmap & 63) })
            waitForRendering(meter)
            const image = grabImage(scene)
            const columnA = findChild(meter, "antennaLedsA")
            const lit = [orange, orange, orange, orange, orange, orange]
            compareColours(ledColours(image, columnA), bitmapColours(data.bitmap, 6, lit), "A")
            // Each column on its own: B shows the complement.
            compareColours(ledColours(image, findChild(meter, "antennaLedsB")), bitmapColours(63 - (data.bitmap & 63), 6, lit), "B")
            // LED 0 at the bottom, LED 5 at the top, level with the "OL" caption.
            const bottom = sceneRect(barPart(columnA, 0))
            const top = sceneRect(barPart(columnA, 5))
            verify(bottom.y > top.y)
            const olText = findChild(meter, "diversityOlText")
            const olTop = olText.mapToItem(scene, 0, olText.topPadding).y
            verify(Math.abs(olTop - top.y) <= 1, "caption at " + olTop + ", top LED at " + top.y)
            // Six round 5 px LEDs, 3 apart: 61 px from the dot to the bottom LED.
            compare(top.width, 5)
            compare(top.height, 5)
            compare(bottom.y + bottom.height - sceneRect(findChild(meter, "antennaStatusA")).y, 61)
        }

        function test_statusDots_data() {
            return [
                { tag: "B", status: "B", colour: "#00AFEF" },
                { tag: "R", status: "R", colour: "#FF0000" },
                { tag: "X", status: "X", colour: "#808080" },
                { tag: "lower-case b", status: "b", colour: "#808080" },
                { tag: "empty", status: "", colour: "#808080" },
                { tag: "other text", status: "BR", colour: "#808080" }
            ]
        }

        function test_statusDots(data) {
            const meter = create(rfMeterComponent, { quadversity: true, statusAntenna3: data.status })
            verify(Qt.colorEqual(meter.getAntennaStatusColor(data.status), data.colour))
            waitForRendering(meter)
            const image = grabImage(scene)
            verify(Qt.colorEqual(centreColour(image, findChild(meter, "antennaStatusC")), data.colour))
            verify(Qt.colorEqual(centreColour(image, findChild(meter, "antennaStatusA")), grey))
        }

        function visibleOrder(meter) {
            const names = ["antennaColumnA", "spacerAB", "diversityOlLabel", "antennaColumnB", "spacerBC",
                           "quadversityOlLabel", "antennaColumnC", "spacerCD", "antennaColumnD"]
            const shown = []
            for (const name of names) {
                const item = findChild(meter, name)
                if (item.visible)
                    shown.push({ name: name, x: item.x, width: item.width })
            }
            shown.sort((a, b) => a.x - b.x)
            return shown
        }

        // The columns and the caption left to right, each starting where the one before ends.
        function test_layout_data() {
            return [
                { tag: "two antennas", quadversity: false, ol: true,
                  order: ["antennaColumnA", "diversityOlLabel", "antennaColumnB"] },
                { tag: "two antennas, no caption", quadversity: false, ol: false,
                  order: ["antennaColumnA", "spacerAB", "antennaColumnB"] },
                { tag: "four antennas", quadversity: true, ol: true,
                  order: ["antennaColumnA", "spacerAB", "antennaColumnB", "quadversityOlLabel", "antennaColumnC",
                          "spacerCD", "antennaColumnD"] },
                { tag: "four antennas, no caption", quadversity: true, ol: false,
                  order: ["antennaColumnA", "spacerAB", "antennaColumnB", "spacerBC", "antennaColumnC",
                          "spacerCD", "antennaColumnD"] }
            ]
        }

        function test_layout(data) {
            const meter = create(rfMeterComponent, { quadversity: data.quadversity, showOlLabel: data.ol,
                                                     statusAntenna3: "B", statusAntenna4: "R",
                                                     rssiLedBitmapAntenna3: 63, rssiLedBitmapAntenna4: 63 })
            const labelWidth = findChild(meter, "diversityOlLabel").labelWidth
            const olWidth = Math.trunc(findChild(meter, "diversityOlText").implicitWidth + (data.quadversity ? 5 : 10))
            compare(labelWidth, olWidth)
            const n = data.quadversity ? 4 : 2
            compare(meter.implicitWidth, 5 * n + 3 * (n - 1) + (data.ol ? labelWidth : 5))
            compare(meter.implicitHeight, 75)
            tryVerify(() => visibleOrder(meter).length === data.order.length)
            waitForRendering(meter)
            const shown = visibleOrder(meter)
            let x = 0
            for (let i = 0; i < shown.length; ++i) {
                compare(shown[i].name, data.order[i])
                compare(shown[i].x, x, shown[i].name)
                const expected = shown[i].name.startsWith("antenna") ? 5 : shown[i].name.startsWith("spacer") ? 3 : labelWidth
                compare(shown[i].width, expected, shown[i].name)
                x += shown[i].width
            }
        }

        // Switching quadversity on moves the caption from between A and B to between B and C, 5 narrower.
        function test_quadversitySwitch() {
            const meter = create(rfMeterComponent, {})
            const twoWidth = findChild(meter, "diversityOlLabel").labelWidth
            compare(meter.implicitWidth, 2 * 5 + 3 + twoWidth)
            const twoOrder = visibleOrder(meter).map(entry => entry.name)
            compare(twoOrder, ["antennaColumnA", "diversityOlLabel", "antennaColumnB"])
            meter.quadversity = true
            compare(findChild(meter, "diversityOlLabel").labelWidth, twoWidth - 5)
            tryVerify(() => visibleOrder(meter).map(entry => entry.name + ":" + entry.width).join(" ")
                      === "antennaColumnA:5 spacerAB:3 antennaColumnB:5 quadversityOlLabel:" + (twoWidth - 5)
                          + " antennaColumnC:5 spacerCD:3 antennaColumnD:5",
                      1000, visibleOrder(meter).map(entry => entry.name + ":" + entry.width).join(" "))
        }

        function test_audioBitmap_data() {
            return [
                { tag: "255, all eight", bitmap: 255 },
                { tag: "128, only the red top", bitmap: 128 },
                { tag: "15, the four green", bitmap: 15 },
                { tag: "112, the three yellow", bitmap: 112 },
                { tag: "256, none", bitmap: 256 }
            ]
        }

        function test_audioBitmap(data) {
            const meter = create(audioMeterComponent, { levelBarInput: data.bitmap, ledWidth: 16, ledHeight: 5 })
            compare(meter.implicitWidth, 16)
            compare(meter.implicitHeight, 61)
            waitForRendering(meter)
            const image = grabImage(scene)
            compareColours(ledColours(image, meter),
                           bitmapColours(data.bitmap, 8, [green, green, green, green, yellow, yellow, yellow, red]), "audio")
            verify(sceneRect(barPart(meter, 7)).y < sceneRect(barPart(meter, 0)).y)
        }

        function test_audioDefaults() {
            const meter = create(audioMeterComponent, {})
            compare(meter.ledWidth, 15)
            compare(meter.ledHeight, 6)
            compare(meter.ledSpacing, 3)
            compare(meter.ledCount, 8)
            compare(meter.implicitHeight, 8 * 6 + 7 * 3)
        }

        function barHeights(meter) {
            const heights = []
            for (let i = 0; i < meter.barCount; ++i)
                heights.push(barPart(meter, i).height)
            return heights
        }

        function test_qualityBarSizes_data() {
            return [
                { tag: "13 high, first bar 4", properties: { height: 13, barWidth: 4, spacing: 3, firstBarHeight: 4 },
                  bin: 2, heights: [4, 6, 8, 10, 12], width: 32 },
                { tag: "5 high, default first bar", properties: { height: 5 }, first: 2, bin: 0,
                  heights: [2, 2, 2, 2, 2], width: 42 },
                { tag: "30 high, default first bar", properties: { height: 30 }, first: 12, bin: 4,
                  heights: [12, 16, 20, 24, 28], width: 42 },
                { tag: "odd heights round up", properties: { height: 14, firstBarHeight: 3 }, bin: 2,
                  heights: [4, 6, 8, 10, 12], width: 42 }
            ]
        }

        function test_qualityBarSizes(data) {
            const meter = create(qualityMeterComponent, data.properties)
            if (data.first !== undefined)
                compare(meter.firstBarHeight, data.first)
            compare(meter.heightBinSize, data.bin)
            compare(barHeights(meter), data.heights)
            compare(meter.implicitWidth, data.width)
        }

        function test_qualityBarsLit_data() {
            return [
                { tag: "0", quality: 0, lit: 0 },
                { tag: "3", quality: 3, lit: 3 },
                { tag: "5", quality: 5, lit: 5 },
                { tag: "7", quality: 7, lit: 5 },
                { tag: "255 unknown", quality: 255, lit: 0 },
                { tag: "negative", quality: -1, lit: 0 },
                { tag: "5, disabled", quality: 5, lit: 0, disabled: true }
            ]
        }

        function test_qualityBarsLit(data) {
            const meter = create(qualityMeterComponent, { width: 32, height: 13, barWidth: 4, firstBarHeight: 4,
                                                          quality: data.quality, onColour: lightBlue,
                                                          offColour: grey, enabled: !data.disabled })
            waitForRendering(meter)
            const image = grabImage(scene)
            for (let i = 0; i < 5; ++i) {
                const bar = barPart(meter, i)
                verify(Qt.colorEqual(centreColour(image, bar), i < data.lit ? lightBlue : grey), "bar " + i)
                compare(bar.x, i * 7)
                // Centred vertically in the meter (on whole pixels).
                verify(Math.abs(bar.y - (13 - bar.height) / 2) <= 0.5, "bar " + i + " at " + bar.y)
            }
        }
    }
}
