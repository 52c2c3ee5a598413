import QtQuick
import QtTest
import OrvoStyle
import Components

// The battery gauges, signal bars, LED meter, round label and heartbeat light: their properties
// and, for colours and fills, the pixels they draw.
TestCase {
    id: testCase
    name: "Indicators"
    when: windowShown
    width: 300
    height: 300
    // A test case is hidden by default; the indicators are drawn in it.
    visible: true

    Item {
        id: holder
        width: 300
        height: 300
    }

    Component { id: batteryComponent; Battery { width: 27; height: 12 } }
    Component { id: discreteComponent; DiscreteBattery { width: 27; height: 12 } }
    Component { id: signalComponent; SignalBars { height: 14 } }
    Component { id: ledComponent; LedLevelMeter {} }
    Component { id: roundComponent; RoundLabel { size: 25; state: true } }
    Component { id: heartbeatComponent; HeartbeatIndicator { width: 20; height: 20 } }

    function init() {
        holder.enabled = true
    }

    function make(component, properties) {
        const item = createTemporaryObject(component, holder, properties || {})
        verify(item)
        return item
    }

    function same(actual, expected, what) {
        verify(Qt.colorEqual(actual, expected), (what || "") + ": " + actual + " is not " + expected)
    }

    // The colour of one pixel of the item's image.
    function pixelOf(item, x, y) {
        let image = null
        tryVerify(function() {
            image = grabImage(item)
            return image.width > 0
        })
        return image.pixel(x, y)
    }

    // Battery at 27 x 12: body 24 x 12, usable area 22 x 10 at (1, 1), cap 3 x 6 at (23, 3) whose
    // middle column (x 24) shows its fill inside its 1 px border.
    function test_batteryFill_data() {
        return [
            { tag: "no reading", percentage: 255, width: 0, fill: undefined, cap: "body", text: false },
            { tag: "0 %", percentage: 0, width: 0, fill: undefined, cap: "body", text: true },
            { tag: "29 % orange", percentage: 29, width: 6.38, fill: Style.colors.orangeLEDColor, cap: "body", text: true },
            { tag: "30 % green", percentage: 30, width: 6.6, fill: Style.colors.greenLEDColor, cap: "body", text: true },
            { tag: "57 %", percentage: 57, width: 12.54, fill: Style.colors.greenLEDColor, cap: "body", text: true },
            { tag: "99 %", percentage: 99, width: 21.78, fill: Style.colors.greenLEDColor, cap: "body", text: true },
            { tag: "100 % and a green cap", percentage: 100, width: 22, fill: Style.colors.greenLEDColor,
              cap: Style.colors.greenLEDColor, text: true },
            { tag: "above 100 is capped and grey", percentage: 180, width: 22,
              fill: Style.colors.componentDisabledColor, cap: Style.colors.greenLEDColor, text: true },
            { tag: "negative draws nothing", percentage: -5, width: -1.1, fill: undefined, cap: "body", text: true },
        ]
    }

    function test_batteryFill(data) {
        const battery = make(batteryComponent, { "percentage": data.percentage, "showPercentage": true,
                                                 "noChargeFillColor": "#525252" })
        const body = findChild(battery, "mainBattery")
        const fill = findChild(battery, "batteryFill")
        const cap = findChild(battery, "battCap")
        const text = findChild(battery, "percentageText")
        compare(body.width, 24)
        compare(body.fillWidth, 22)
        compare(body.fillHeight, 10)
        compare(cap.x, 23)
        compare(cap.y, 3)
        compare(cap.height, 6)
        fuzzyCompare(fill.width, data.width, 0.0001)
        compare(text.visible, data.text)
        if (data.text)
            compare(text.text, data.percentage + "%")
        const capColour = data.cap === "body" ? "#525252" : data.cap
        same(cap.color, capColour, "cap")

        // Pixels: text hidden so that it covers nothing.
        battery.showPercentage = false
        same(pixelOf(battery, 24, 6), capColour, "cap pixel")
        same(pixelOf(battery, 3, 6), data.fill !== undefined ? data.fill : "#525252", "left of the body")
        if (data.width < 20)
            same(pixelOf(battery, 21, 6), "#525252", "empty part")
    }

    function test_batteryDisabled() {
        const battery = make(batteryComponent, { "percentage": 80 })
        holder.enabled = false
        const fill = findChild(battery, "batteryFill")
        fuzzyCompare(fill.width, 17.6, 0.0001)
        same(fill.color, Style.colors.componentDisabledColor)
        same(pixelOf(battery, 3, 6), Style.colors.componentDisabledColor)
        battery.percentage = 100
        same(findChild(battery, "battCap").color, Style.colors.componentDisabledColor)
        same(pixelOf(battery, 24, 6), Style.colors.componentDisabledColor)
        holder.enabled = true
        same(findChild(battery, "battCap").color, Style.colors.greenLEDColor)
    }

    function test_battColorSelect() {
        const battery = make(batteryComponent)
        compare(battery.battColorSelect(0), battery.midChargeFillColor)
        compare(battery.battColorSelect(29), battery.midChargeFillColor)
        compare(battery.battColorSelect(30), battery.fullChargeFillColor)
        compare(battery.battColorSelect(100), battery.fullChargeFillColor)
        compare(battery.battColorSelect(101), battery.disabledFillColor)
        compare(battery.battColorSelect(-1), battery.disabledFillColor)
        compare(battery.battColorSelect(255), battery.disabledFillColor)
    }

    function test_batteryResizes() {
        const battery = make(batteryComponent, { "percentage": 50 })
        battery.width = 40.7
        const body = findChild(battery, "mainBattery")
        fuzzyCompare(body.width, 37.7, 0.0001)
        compare(body.fillWidth, 35)
        compare(findChild(battery, "batteryFill").width, 17.5)
        fuzzyCompare(findChild(battery, "battCap").x, 36.7, 0.0001)
    }

    function test_discreteBars_data() {
        return [
            { tag: "no reading", bars: 255, lit: 0, cap: false },
            { tag: "none", bars: 0, lit: 0, cap: false },
            { tag: "negative", bars: -2, lit: 0, cap: false },
            { tag: "three", bars: 3, lit: 3, cap: false },
            { tag: "five and the cap", bars: 5, lit: 5, cap: true },
            { tag: "above five", bars: 9, lit: 5, cap: true },
        ]
    }

    function test_discreteBars(data) {
        const gauge = make(discreteComponent, { "noOfBars": data.bars, "noChargeFillColor": "#525252" })
        const xs = [0, 4.6, 9.2, 13.8, 18.4]
        const bars = findChild(gauge, "bars")
        for (let i = 0; i < 5; ++i) {
            const bar = barOf(bars, i)
            fuzzyCompare(bar.x, xs[i], 0.0001)
            fuzzyCompare(bar.width, 3.6, 0.0001)
            compare(bar.height, 10)
            const colour = i < data.lit ? Style.colors.greenLEDColor : Style.colors.offLEDColor
            same(bar.color, colour, "bar " + i)
            // The middle of bar i in the gauge: 1 + x + 1.8.
            same(pixelOf(gauge, Math.floor(1 + xs[i] + 1.8), 6), colour, "pixel of bar " + i)
        }
        const capColour = data.cap ? Style.colors.greenLEDColor : "#525252"
        same(findChild(gauge, "battCap").color, capColour)
        same(pixelOf(gauge, 24, 6), capColour, "cap pixel")

        holder.enabled = false
        for (let j = 0; j < 5; ++j)
            same(bars.barColor(j),
                 j < data.lit ? Style.colors.offLEDColor : Style.colors.componentDisabledColor, "disabled bar " + j)
        if (data.cap)
            same(findChild(gauge, "battCap").color, Style.colors.componentDisabledColor)
        holder.enabled = true
    }

    function test_discreteWideGauge() {
        const gauge = make(discreteComponent, { "width": 54, "noOfBars": 2 })
        const bars = findChild(gauge, "bars")
        for (let i = 0; i < 5; ++i) {
            compare(bars.barRect(i).x, i * 10)
            compare(bars.barRect(i).width, 9)
        }
    }

    function test_signalBarsThresholds_data() {
        return [
            { tag: "defaults light three", minimum: 0, maximum: 100, value: 50, lit: 3 },
            { tag: "below the minimum", minimum: -95, maximum: -55, value: -96, lit: 0 },
            { tag: "at the minimum", minimum: -95, maximum: -55, value: -95, lit: 1 },
            { tag: "just below a threshold", minimum: -95, maximum: -55, value: -75.5, lit: 2 },
            { tag: "on a threshold", minimum: -95, maximum: -55, value: -75, lit: 3 },
            { tag: "at the maximum", minimum: -95, maximum: -55, value: -55, lit: 5 },
            { tag: "above the maximum", minimum: -95, maximum: -55, value: 0, lit: 5 },
            { tag: "link status 1.25", minimum: 0, maximum: 5, value: 1.25, lit: 2 },
            { tag: "link status 3.7", minimum: 0, maximum: 5, value: 3.7, lit: 3 },
            { tag: "not a number", minimum: 0, maximum: 5, value: NaN, lit: 0 },
        ]
    }

    // Bar `index` of a row of signal bars (drawn by one item): its place, size and corner radius
    // before any turn, and its colour.
    function barOf(bars, index) {
        const r = bars.barRect(index)
        return { x: r.x, y: r.y, width: r.width, height: r.height, radius: bars.radius, color: bars.barColor(index) }
    }

    function test_signalBarsThresholds(data) {
        const bars = make(signalComponent, { "minimum": data.minimum, "maximum": data.maximum, "value": data.value,
                                             "firstBarHeight": 3, "spacing": 2 })
        compare(bars.implicitWidth, 23)
        const heights = [3, 5.75, 8.5, 11.25, 14]
        for (let i = 0; i < 5; ++i) {
            const bar = barOf(bars, i)
            compare(bar.x, i * 5)
            fuzzyCompare(bar.height, heights[i], 0.0001)
            fuzzyCompare(bar.y, 14 - heights[i], 0.0001)
            compare(bar.radius, 1.5)
            const colour = i < data.lit ? Style.colors.signalColor : Style.colors.offLEDColor
            same(bar.color, colour, "bar " + i)
            same(pixelOf(bars, i * 5 + 1, 13), colour, "pixel of bar " + i)
        }
        holder.enabled = false
        for (let j = 0; j < 5; ++j)
            same(bars.barColor(j),
                 j < data.lit ? Style.colors.componentDisabledColor : Style.colors.offLEDColor, "disabled bar " + j)
        holder.enabled = true
    }

    function test_signalBarsFollowTheValue_data() {
        return [
            { tag: "five bars", bars: 5, minimum: -95, maximum: -55, values: [-96, -75, -55, -80, NaN, -95],
              lit: [0, 3, 5, 2, 0, 1] },
            // Beyond the 31st bar each bar compares the value itself.
            { tag: "forty bars", bars: 40, minimum: 0, maximum: 39, values: [30, 35, 39, 0, -1],
              lit: [31, 36, 40, 1, 0] }
        ]
    }

    // A bar changes when the value crosses its threshold, in both directions.
    function test_signalBarsFollowTheValue(data) {
        const bars = make(signalComponent, { "numberOfBars": data.bars, "minimum": data.minimum,
                                             "maximum": data.maximum, "lineWeight": 1, "spacing": 0 })
        for (let k = 0; k < data.values.length; ++k) {
            bars.value = data.values[k]
            for (let i = 0; i < data.bars; ++i)
                compare(bars.barLit(i), i < data.lit[k], "value " + data.values[k] + ", bar " + i)
        }
    }

    function test_signalBarsDefaults() {
        const bars = make(signalComponent)
        compare(bars.implicitWidth, 19)
        compare(bars.valueBinSize, 25)
        fuzzyCompare(bars.firstBarHeight, 5.6, 0.0001)
    }

    function test_ledBits_data() {
        return [
            { tag: "none", input: 0, lit: [] },
            { tag: "all", input: 255, lit: [0, 1, 2, 3, 4, 5, 6, 7] },
            { tag: "bits 0 and 2", input: 5, lit: [0, 2] },
            { tag: "bits above the count are ignored", input: 0x300, lit: [] },
        ]
    }

    function test_ledBits(data) {
        const meter = make(ledComponent, { "levelBarInput": data.input })
        compare(meter.ledCount, 8)
        compare(meter.implicitWidth, 5)
        compare(meter.implicitHeight, 61)
        for (let i = 0; i < 8; ++i) {
            const on = data.lit.indexOf(i) >= 0
            same(meter.barColor(i), on ? "green" : "grey", "led " + i)
            // Laid out from the top before the turn.
            compare(meter.barRect(i).y, i * 8)
            // After the base turn of 180 degrees LED i is drawn at 61 - 8 i - 5 from the top.
            const image = grabImage(holder)
            same(image.pixel(2, 61 - 8 * i - 3), on ? "green" : "grey", "pixel of led " + i)
        }
    }

    function test_ledTurn_data() {
        return [
            { tag: "0: LED 0 at the bottom", angle: 0, x: 2, y: 58 },
            { tag: "90: LED 0 on the left", angle: 90, x: -26, y: 30 },
            { tag: "180: LED 0 at the top", angle: 180, x: 2, y: 2 },
            { tag: "270: LED 0 on the right", angle: 270, x: 30, y: 30 },
        ]
    }

    function test_ledTurn(data) {
        const meter = make(ledComponent, { "levelBarInput": 1, "rotationAngle": data.angle, "x": 100, "y": 100 })
        // The base turn of 180 degrees is drawn by the meter itself, the extra turn by the item.
        compare(meter.rotation, data.angle)
        verify(meter.flipped)
        // The layout box stays unturned.
        compare(meter.width, 5)
        compare(meter.height, 61)
        const image = grabImage(holder)
        same(image.pixel(100 + data.x, 100 + data.y), "green", "LED 0")
    }

    function test_ledPatternLength() {
        const meter = make(ledComponent, { "ledPattern": ["green", "yellow", "red"], "levelBarInput": 7 })
        compare(meter.ledCount, 3)
        compare(meter.implicitHeight, 5 * 3 + 3 * 2)
        same(meter.barColor(2), "red")
        meter.ledPattern = []
        compare(meter.ledCount, 0)
        compare(meter.count, 0)
    }

    function test_roundLabel_data() {
        return [
            { tag: "on", state: true, enabled: true, dimmed: false, text: "ON", disc: Style.colors.highlightColor,
              textColor: Style.colors.textColor, veil: false },
            { tag: "off", state: false, enabled: true, dimmed: false, text: "OFF",
              disc: Style.colors.componentDisabledColor, textColor: Style.colors.backgroudColor, veil: false },
            { tag: "on but disabled", state: true, enabled: false, dimmed: false, text: "OFF",
              disc: Style.colors.componentDisabledColor, textColor: Style.colors.backgroudColor, veil: false },
            { tag: "dimmed", state: true, enabled: true, dimmed: true, text: "ON", disc: Style.colors.highlightColor,
              textColor: Style.colors.textColor, veil: true },
            { tag: "dimmed and disabled", state: true, enabled: false, dimmed: true, text: "OFF",
              disc: Style.colors.componentDisabledColor, textColor: Style.colors.backgroudColor, veil: false },
        ]
    }

    function test_roundLabel(data) {
        const label = make(roundComponent, { "state": data.state, "dimmed": data.dimmed })
        holder.enabled = data.enabled
        compare(label.width, 29)
        compare(label.height, 29)
        compare(findChild(label, "label").text, data.text)
        same(findChild(label, "stateDisc").color, data.disc, "disc")
        same(findChild(label, "label").color, data.textColor, "text")
        compare(findChild(label, "veil").visible, data.veil)
        // The ring at the edge, the disc inside it (below the word), dark under the veil.
        same(pixelOf(label, 14, 1), "black", "ring")
        const disc = pixelOf(label, 14, 5)
        if (data.veil)
            verify(disc.r < 0.2 && disc.g < 0.3 && disc.b < 0.3, "veiled disc " + disc)
        else
            same(disc, data.disc, "disc pixel")
        holder.enabled = true
    }

    function test_roundLabelTexts() {
        const label = make(roundComponent, { "onText": "LIVE", "offText": "MUTE", "onColor": Style.colors.greenLEDColor,
                                             "offColor": Style.colors.redLEDColor })
        compare(findChild(label, "label").text, "LIVE")
        label.state = false
        compare(findChild(label, "label").text, "MUTE")
        same(pixelOf(label, 14, 5), Style.colors.redLEDColor)
        const tiny = make(roundComponent, { "size": 0 })
        compare(tiny.width, 4)
    }

    function test_heartbeatFlashesAndFades() {
        const light = make(heartbeatComponent, { "offTime": 400 })
        const icon = findChild(light, "onIcon")
        const anim = findChild(light, "anim") || icon.resources[0]
        compare(icon.width, 20)
        compare(icon.radius, 10)
        same(icon.color, "#000000", "at rest")
        same(pixelOf(light, 10, 10), "#000000", "pixel at rest")

        light.trigger = 1
        verify(icon.color.g > 0.5, "flash starts at the on colour: " + icon.color)
        tryCompare(anim, "running", false, 2000)
        same(icon.color, "#000000", "faded")
        same(pixelOf(light, 10, 10), "#000000", "pixel faded")
    }

    function test_heartbeatRestartsOnEachChange() {
        const light = make(heartbeatComponent, { "offTime": 10000 })
        const icon = findChild(light, "onIcon")
        light.trigger = 1
        for (let beat = 2; beat <= 4; ++beat) {
            wait(100)
            light.trigger = beat
            // Each change starts the fade again from the on colour.
            same(icon.color, Style.colors.greenLEDColor, "beat " + beat)
        }
        wait(100)
        // 100 ms of a 10 s fade: still close to the on colour.
        const green = Qt.color(Style.colors.greenLEDColor)
        verify(icon.color.g > green.g * 0.9, "light " + icon.color)
        verify(pixelOf(light, 10, 10).g > green.g * 0.85)

        // undefined puts it out at once; a value flashes it again.
        light.trigger = undefined
        same(icon.color, "#000000", "out")
        same(pixelOf(light, 10, 10), "#000000", "pixel out")
        light.trigger = 5
        same(icon.color, Style.colors.greenLEDColor, "again")
        light.trigger = null
        same(icon.color, "#000000", "null puts it out")
    }

    function test_heartbeatSizes() {
        const light = make(heartbeatComponent, { "width": 50, "height": 15.7, "indicatorWidth": 15, "indicatorHeight": 15 })
        const icon = findChild(light, "onIcon")
        compare(icon.width, 15)
        compare(icon.height, 15)
        const pill = make(heartbeatComponent, { "width": 30.9, "height": 12.4 })
        compare(findChild(pill, "onIcon").width, 30)
        compare(findChild(pill, "onIcon").height, 12)
    }
}
