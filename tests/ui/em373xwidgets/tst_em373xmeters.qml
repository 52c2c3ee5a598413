import QtQuick
import QtTest
import Components
import OrvoStyle

// The EM 3732 RF and audio meters: their scales, bar heights and colours, the squelch segments and
// markers, and the levels that have no place on the RF meter's logarithmic scale.
Item {
    id: scene
    width: 200
    height: 200

    Rectangle {
        anchors.fill: parent
        color: "#000000"
    }

    Component {
        id: rfComponent
        SennheiserRxRfMeter { x: 20; y: 70 }
    }
    Component {
        id: audioComponent
        SennheiserRxAudioMeter { x: 20; y: 70 }
    }

    TestCase {
        id: testCase
        name: "Em373xMeters"
        when: windowShown

        // The colour drawn h px above the bottom of an item of the meter, in its middle column.
        function colourAt(image, meter, x, heightAboveBottom) {
            return image.pixel(x, Math.floor(meter.height - heightAboveBottom))
        }

        function near(actual, expected, tag) {
            verify(Math.abs(actual - expected) < 0.01, (tag || "") + " " + actual + " against " + expected)
        }

        function test_rfScale() {
            const meter = createTemporaryObject(rfComponent, scene)
            compare(meter.width, 40)
            compare(meter.height, 60)
            near(meter.gradient, 60 / Math.log(300))
            compare(meter.intercept, 0)
            compare(meter.getBarHeight(1), 0)
            near(meter.getBarHeight(300), 60)
            near(meter.getBarHeight(100), 48.44)
            near(meter.getBarHeight(30), 35.78)
            near(meter.getBarHeight(10), 24.22)
            near(meter.getBarHeight(3), 11.56)
            compare(meter.getBarHeight(0), -Infinity)
            compare(meter.axisMarks.map(function(mark) { return mark.label }), ["300", "100", "30", "10", "3", "uV"])
            // Lines 12 px long at both edges, reaching 2 px past the bars; labels centred between them.
            compare(meter.axisMarkWidth, 12)
            for (let k = 0; k < 6; ++k) {
                const mark = findChild(meter, "rfScaleMark" + k)
                compare(mark.y, k * 12, "mark " + k)
                const left = findChild(mark, "rfScaleLeftLine")
                const right = findChild(mark, "rfScaleRightLine")
                compare(left.mapToItem(meter, 0, 0).x, 0)
                compare(left.width, 12)
                compare(right.mapToItem(meter, 0, 0).x, 28)
                compare(right.width, 12)
                compare(left.mapToItem(meter, 0, left.height).y, k * 12, "line bottom " + k)
                const label = findChild(mark, "rfScaleLabel")
                compare(label.width, 40)
                compare(label.horizontalAlignment, Text.AlignHCenter)
                compare(label.font.pixelSize, 8)
                compare(label.font.family, Style.headingFont)
                verify(Qt.colorEqual(label.color, "#707070"))
            }
            const bar1 = findChild(meter, "rssiBarAntenna1")
            const bar2 = findChild(meter, "rssiBarAntenna2")
            compare(bar1.x, 0)
            compare(bar2.x, 30)
            compare(bar1.width, 10)
            // The scale is computed once: a new height moves the marks, not the bars.
            const heightBefore = bar1.height
            meter.height = 120
            compare(bar1.height, heightBefore)
            tryCompare(findChild(meter, "rfScaleMark1"), "y", 24)
        }

        // a, b: the levels; squelch; then per bar whether it is drawn, its squelch segment's colour
        // (or null when none is drawn), and whether the markers show.
        function test_rfBars_data() {
            return [
                { tag: "missing reading (0 uV) and 1 uV", a: 0, b: 1, squelch: 3,
                  drawn: [false, false], segment: [null, null], markers: true },
                { tag: "below the squelch", a: 10, b: 29, squelch: 30,
                  drawn: [true, true], segment: ["#DD3131", "#DD3131"], markers: true },
                { tag: "equal to the squelch passes", a: 30, b: 100, squelch: 30,
                  drawn: [true, true], segment: ["#0069B1", "#0069B1"], markers: true },
                { tag: "lowest squelch (0 uV)", a: 5, b: 0, squelch: 0,
                  drawn: [true, false], segment: [null, null], markers: false },
                { tag: "squelch 1 uV", a: 5, b: 300, squelch: 1,
                  drawn: [true, true], segment: [null, null], markers: false },
                { tag: "negative readings", a: -5, b: 20, squelch: -3,
                  drawn: [false, true], segment: [null, null], markers: false }
            ]
        }

        function test_rfBars(data) {
            const meter = createTemporaryObject(rfComponent, scene,
                                                { rssiAntenna1: data.a, rssiAntenna2: data.b, squelch: data.squelch })
            const levels = [data.a, data.b]
            verify(isFinite(meter.squelchHeight) && meter.squelchHeight >= 0, "squelch height " + meter.squelchHeight)
            for (let i = 0; i < 2; ++i) {
                const bar = findChild(meter, "rssiBarAntenna" + (i + 1))
                verify(isFinite(bar.height) && bar.height >= 0, "bar height " + bar.height)
                compare(bar.visible, data.drawn[i], "bar " + i)
                compare(bar.squelchFail, levels[i] < data.squelch)
                const segment = findChild(bar, "squelchSegment")
                verify(isFinite(segment.height) && segment.height >= 0)
                compare(segment.visible && bar.visible, data.segment[i] !== null, "segment " + i)
                if (data.segment[i] !== null)
                    verify(Qt.colorEqual(segment.color, data.segment[i]), "segment colour " + i)
                const marker = findChild(meter, "squelchMarkerAntenna" + (i + 1))
                compare(marker.visible, data.markers, "marker " + i)
            }
        }

        // Colours on the drawn meter, in each bar's middle column, away from the scale lines.
        function test_rfColours() {
            const meter = createTemporaryObject(rfComponent, scene, { rssiAntenna1: 10, rssiAntenna2: 200, squelch: 15 })
            let image = grabImage(meter)
            // Left bar below the squelch: all of it in the error colour.
            const low = meter.getBarHeight(10)
            for (const h of [2, 8, 18, low - 2])
                verify(Qt.colorEqual(colourAt(image, meter, 5, h), "#DD3131"), "left bar at " + h)
            verify(!Qt.colorEqual(colourAt(image, meter, 5, low + 3), "#DD3131"))
            // Right bar above it: the brand colour up to the squelch, the highlight above.
            const threshold = meter.squelchHeight
            verify(Qt.colorEqual(colourAt(image, meter, 35, 5), Style.colors.brandColor))
            verify(Qt.colorEqual(colourAt(image, meter, 35, threshold - 3), Style.colors.brandColor))
            verify(Qt.colorEqual(colourAt(image, meter, 35, threshold + 3), Style.colors.highlightColor))
            verify(Qt.colorEqual(colourAt(image, meter, 35, meter.getBarHeight(200) - 2), Style.colors.highlightColor))
            // The squelch markers: a white line on both bars just above the threshold.
            const markerRow = Math.floor(meter.height - threshold - 1 + 0.5)
            verify(Qt.colorEqual(image.pixel(5, markerRow), Style.colors.textColor))
            verify(Qt.colorEqual(image.pixel(35, markerRow), Style.colors.textColor))
            // Disabled: no markers.
            meter.enabled = false
            image = grabImage(meter)
            verify(!Qt.colorEqual(image.pixel(35, markerRow), Style.colors.textColor))
            // A level of 0 uV draws nothing at all, not even at the bottom.
            meter.rssiAntenna1 = 0
            image = grabImage(meter)
            verify(Qt.colorEqual(colourAt(image, meter, 5, 2), "#000000"))
            verify(Qt.colorEqual(colourAt(image, meter, 5, 6), "#000000"))
        }

        // Above 300 uV the bar is not limited: it rises past the top of the scale.
        function test_rfAboveTheScale() {
            const meter = createTemporaryObject(rfComponent, scene, { rssiAntenna1: 1000 })
            const bar = findChild(meter, "rssiBarAntenna1")
            verify(bar.height > 60)
            compare(bar.y + bar.height, 60)
            verify(!meter.clip)
        }

        function test_audioScale() {
            const meter = createTemporaryObject(audioComponent, scene)
            compare(meter.width, 28)
            compare(meter.height, 60)
            near(meter.gradient, 0.4)
            compare(meter.greenBarHeightMax, 40)
            compare(meter.yellowBarHeightMax, 50)
            compare(meter.axisMarkWidth, 12)
            compare(meter.axisMarks.map(function(mark) { return mark.label }), ["PEAK", "100", "50", "%"])
            for (let k = 0; k < 4; ++k) {
                const mark = findChild(meter, "audioScaleMark" + k)
                compare(mark.y, k * 20, "mark " + k)
                const line = findChild(mark, "audioScaleLine")
                compare(line.mapToItem(meter, 0, 0).x, 16)
                compare(line.width, 12)
                const label = findChild(mark, "audioScaleLabel")
                compare(label.x, 0)
                compare(label.width, 14)
                compare(label.horizontalAlignment, Text.AlignRight)
            }
        }

        // Heights of the red, yellow and green segments.
        function test_audioBar_data() {
            return [
                { tag: "default 150", value: undefined, red: 60, yellow: 50, green: 40 },
                { tag: "above 150", value: 400, red: 60, yellow: 50, green: 40 },
                { tag: "125", value: 125, red: 50, yellow: 50, green: 40 },
                { tag: "110", value: 110, red: 44, yellow: 44, green: 40 },
                { tag: "exactly 100", value: 100, red: 40, yellow: 40, green: 40 },
                { tag: "50", value: 50, red: 20, yellow: 20, green: 20 },
                { tag: "0", value: 0, red: 0, yellow: 0, green: 0 },
                { tag: "below 0", value: -20, red: 0, yellow: 0, green: 0 }
            ]
        }

        function test_audioBar(data) {
            const meter = createTemporaryObject(audioComponent, scene,
                                                data.value === undefined ? {} : { value: data.value })
            const red = findChild(meter, "audioBarRed")
            const yellow = findChild(meter, "audioBarYellow")
            const green = findChild(meter, "audioBarGreen")
            near(red.height, data.red, "red")
            near(yellow.height, data.yellow, "yellow")
            near(green.height, data.green, "green")
            compare(red.visible, data.red > 0)
            compare(red.x, 18)
            compare(red.y + red.height, 60)
            compare(green.y + green.height, 60)
        }

        function test_audioColours_data() {
            return [
                { tag: "full", value: 150, colours: [[10, "#36D936"], [38, "#36D936"], [42, "#FFE500"],
                                                     [48, "#FFE500"], [52, "#FF0000"], [58, "#FF0000"]] },
                { tag: "exactly 100", value: 100, colours: [[10, "#36D936"], [38, "#36D936"], [42, "#000000"],
                                                            [52, "#000000"]] },
                { tag: "below 0", value: -1, colours: [[2, "#000000"], [10, "#000000"]] }
            ]
        }

        function test_audioColours(data) {
            const meter = createTemporaryObject(audioComponent, scene, { value: data.value })
            const image = grabImage(meter)
            for (const entry of data.colours)
                verify(Qt.colorEqual(colourAt(image, meter, 23, entry[0]), entry[1]), "at " + entry[0])
        }
    }
}
