import QtQuick
import QtTest
import Components

// RoundedBars draws a row or column of bars as one item, ShadowBands a button's four shadow bands;
// each must show exactly the pixels that the same shapes show as separate Rectangle items (what
// the meters and the shadow were made of before). Each case draws the shapes both ways on the same
// background, side by side at whole pixels, and compares the two grabbed images pixel for pixel;
// the geometry and the lit states are checked as properties.
TestCase {
    id: testCase
    name: "ShapeItems"
    when: windowShown
    width: 400
    height: 200
    visible: true

    Rectangle {
        id: background
        width: 400
        height: 200
        color: "#3D3D3D"
    }

    Item {
        id: paintedHolder
        x: 10
        y: 10
        width: 80
        height: 80
    }

    Item {
        id: referenceHolder
        x: 110
        y: 10
        width: 80
        height: 80
    }

    Component {
        id: paintedComponent
        RoundedBars {}
    }

    // The bars as Rectangle items, each where the painted item says it draws it.
    Component {
        id: referenceComponent
        Item {
            id: reference
            required property RoundedBars bars
            width: bars.width
            height: bars.height
            x: bars.x
            y: bars.y
            transformOrigin: Item.Center
            rotation: bars.flipped ? 180 : 0

            Repeater {
                model: reference.bars.count

                Rectangle {
                    required property int index
                    readonly property rect place: reference.bars.barRect(index)
                    x: place.x
                    y: place.y
                    width: place.width
                    height: place.height
                    radius: reference.bars.radius
                    color: reference.bars.barColor(index)
                }
            }
        }
    }

    Component {
        id: bandsComponent
        ShadowBands {}
    }

    // The four bands as the Rectangle items the button drew before (its shadow's old form).
    Component {
        id: bandsReferenceComponent
        Item {
            id: bands
            required property color shadowColor
            function shade(alpha) {
                return Qt.rgba(shadowColor.r, shadowColor.g, shadowColor.b, alpha)
            }
            readonly property Gradient sideFalloff: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: bands.shade(0.5) }
                GradientStop { position: 0.2; color: bands.shade(0.29) }
                GradientStop { position: 0.6; color: bands.shade(0.05) }
                GradientStop { position: 1.0; color: bands.shade(0) }
            }
            Rectangle {
                y: parent.height
                width: parent.width
                height: 7
                gradient: Gradient {
                    GradientStop { position: 0.0; color: bands.shade(0.867) }
                    GradientStop { position: 1 / 7; color: bands.shade(0.711) }
                    GradientStop { position: 3 / 7; color: bands.shade(0.289) }
                    GradientStop { position: 5 / 7; color: bands.shade(0.048) }
                    GradientStop { position: 1.0; color: bands.shade(0) }
                }
            }
            Rectangle {
                y: -height
                width: parent.width
                height: 2
                gradient: Gradient {
                    GradientStop { position: 0.0; color: bands.shade(0.013) }
                    GradientStop { position: 0.5; color: bands.shade(0.048) }
                    GradientStop { position: 1.0; color: bands.shade(0.135) }
                }
            }
            Rectangle {
                x: parent.width
                y: 2
                width: 5
                height: parent.height
                gradient: bands.sideFalloff
            }
            Rectangle {
                x: -width
                y: 2
                width: 5
                height: parent.height
                rotation: 180
                gradient: bands.sideFalloff
            }
        }
    }

    // Whether two pixels differ by more than `tolerance` levels in a channel.
    function differ(a, b, tolerance) {
        return Math.abs(a.r - b.r) * 255 > tolerance + 0.01 || Math.abs(a.g - b.g) * 255 > tolerance + 0.01
               || Math.abs(a.b - b.b) * 255 > tolerance + 0.01
    }

    // No pixel of the two holders differs (beyond `tolerance` levels); something is drawn.
    function compareHolders(what, tolerance) {
        const painted = grabImage(paintedHolder)
        const expected = grabImage(referenceHolder)
        compare(painted.width, expected.width)
        let differences = 0
        let drawn = 0
        let first = ""
        for (let y = 0; y < expected.height; ++y) {
            for (let x = 0; x < expected.width; ++x) {
                if (!Qt.colorEqual(painted.pixel(x, y), background.color))
                    ++drawn
                if (differ(painted.pixel(x, y), expected.pixel(x, y), tolerance || 0)) {
                    if (differences === 0)
                        first = "(" + x + ", " + y + "): " + painted.pixel(x, y) + " instead of " + expected.pixel(x, y)
                    ++differences
                }
            }
        }
        compare(differences, 0, what + ": differing pixels, the first at " + first)
        verify(drawn > 0, what + ": nothing drawn")
    }

    function test_shadowBandsSameAsRectangles_data() {
        return [
            { tag: "hide button", x: 20, y: 20, width: 40, height: 14, tolerance: 0 },
            // Off the pixel grid the gradients are sampled from other coordinates: a level at most.
            { tag: "fractional place", x: 20.5, y: 30.25, width: 37.5, height: 14, tolerance: 1 },
            { tag: "wide", x: 8, y: 10, width: 64, height: 22, tolerance: 0 }
        ]
    }

    function test_shadowBandsSameAsRectangles(data) {
        const geometry = { x: data.x, y: data.y, width: data.width, height: data.height }
        const bands = createTemporaryObject(bandsComponent, paintedHolder, geometry)
        bands.color = "#000000"
        geometry.shadowColor = "#000000"
        const reference = createTemporaryObject(bandsReferenceComponent, referenceHolder, geometry)
        verify(bands && reference)
        waitForRendering(bands)
        compareHolders(data.tag, data.tolerance)
    }

    function compareDrawing(properties) {
        const bars = createTemporaryObject(paintedComponent, paintedHolder, properties)
        verify(bars)
        const reference = createTemporaryObject(referenceComponent, referenceHolder, { bars: bars })
        verify(reference)
        try {
            waitForRendering(bars)
            compareHolders("bars", 0)
        } finally {
            // The test case destroys its temporary objects in the order of their creation: the
            // reference goes here first, or its bindings would read the bars it copies as null.
            reference.destroy()
        }
        return bars
    }

    function test_sameAsRectangles_data() {
        return [
            { tag: "LED column, turned", properties: { width: 5, height: 61, vertical: true, flipped: true,
                  alignment: RoundedBars.Middle, count: 8, barWidth: 5, barHeight: 5, spacing: 3, radius: 2.5,
                  litMask: 0x2D, colors: ["#36D936", "#36D936", "#FFE500", "#FF0000"], litColor: "#E98F09",
                  unlitColor: "#808080" } },
            { tag: "wide LEDs off centre", properties: { x: 3, y: 2, width: 21, height: 69, vertical: true,
                  flipped: true, alignment: RoundedBars.Middle, count: 8, barWidth: 6, barHeight: 16, spacing: 3,
                  radius: 3, litMask: 0xF0, litColor: "#36D936", unlitColor: "#525252" } },
            { tag: "signal bars of fractional heights", properties: { width: 23, height: 14, count: 5, barWidth: 3,
                  barHeight: 3, heightStep: 2.75, spacing: 2, radius: 1.5, alignment: RoundedBars.End,
                  litMask: 7, litColor: "#9B59F5", unlitColor: "#525252" } },
            { tag: "quality bars, centred", properties: { width: 32, height: 13, count: 5, barWidth: 4,
                  barHeight: 4, heightStep: 2, evenLengths: true, spacing: 3, radius: 2,
                  alignment: RoundedBars.Center, litMask: 3, litColor: "#00AFEF", unlitColor: "#808080" } },
            { tag: "battery segments of fractional widths", properties: { x: 1, y: 1, width: 22, height: 10,
                  count: 5, barWidth: 3.6, barHeight: 10, spacing: 1, radius: 1, alignment: RoundedBars.End,
                  litMask: 7, litColor: "#36D936", unlitColor: "#525252" } },
            { tag: "large radius, translucent", properties: { width: 60, height: 40, count: 3, barWidth: 17,
                  barHeight: 30, heightStep: 5, spacing: 4, radius: 8, alignment: RoundedBars.Start,
                  litMask: 5, litColor: "#80FF0000", unlitColor: "#4000FF00" } }
        ]
    }

    function test_sameAsRectangles(data) {
        compareDrawing(data.properties)
    }

    // Bars at a fractional place in the window: each edge rounds where it stands, as a Rectangle's.
    function test_barsOffThePixelGrid() {
        compareDrawing({ x: 2.5, y: 3.25, width: 23, height: 14, count: 5, barWidth: 3, barHeight: 3,
                         heightStep: 2.75, spacing: 2, radius: 1.5, alignment: RoundedBars.End, litMask: 5,
                         litColor: "#9B59F5", unlitColor: "#525252" })
    }

    // A display that goes back to a state it showed before (its image is kept) shows it as drawn
    // the first time, and each other state as its own (lit bars, colours, size and place): in each
    // state it looks as new bars made in that state.
    function test_statesShownAgain() {
        const properties = { x: 2, y: 2, width: 5, height: 61, vertical: true, flipped: true,
                             alignment: RoundedBars.Middle, count: 8, barWidth: 5, barHeight: 5, spacing: 3,
                             radius: 2.5, litMask: 0x2D, litColor: "#E98F09", unlitColor: "#808080" }
        const bars = createTemporaryObject(paintedComponent, paintedHolder, properties)
        verify(bars)
        const states = [
            { litMask: 0x03 }, { litMask: 0x2D }, { litMask: 0x03 }, { litColor: "#36D936" }, { litMask: 0x2D },
            { litColor: "#E98F09" }, { x: 2.5 }, { x: 2 }, { height: 69, barHeight: 6 }, { height: 61, barHeight: 5 },
            { litMask: 0 }, { litMask: 0x2D }
        ]
        for (let i = 0; i < states.length; ++i) {
            for (const name in states[i]) {
                bars[name] = states[i][name]
                properties[name] = states[i][name]
            }
            const fresh = createTemporaryObject(paintedComponent, referenceHolder, properties)
            verify(fresh)
            waitForRendering(bars)
            compareHolders("state " + i + " " + JSON.stringify(states[i]), 0)
            fresh.destroy()
        }
    }

    function test_geometry() {
        const bars = createTemporaryObject(paintedComponent, paintedHolder, {
            width: 20, height: 13, count: 3, barWidth: 4, barHeight: 3, heightStep: 2, evenLengths: true,
            spacing: 2, alignment: RoundedBars.Center })
        // Lengths 3, 5, 7 rounded up to even: 4, 6, 8; centred in 13 as an anchor centres (on whole
        // pixels): 7 - 2, 7 - 3, 7 - 4.
        compare(bars.barRect(0), Qt.rect(0, 5, 4, 4))
        compare(bars.barRect(1), Qt.rect(6, 4, 4, 6))
        compare(bars.barRect(2), Qt.rect(12, 3, 4, 8))
        compare(bars.barRect(3), Qt.rect(0, 0, 0, 0))
        bars.flipped = true
        compare(bars.shownRect(0), Qt.rect(16, 4, 4, 4))
        bars.vertical = true
        bars.alignment = RoundedBars.Middle
        compare(bars.barRect(1), Qt.rect(7, 6, 6, 4))
    }

    function test_lit_data() {
        return [
            { tag: "mask", properties: { count: 4, litMask: 5 }, lit: [true, false, true, false], mask: 5 },
            { tag: "mask beyond the count", properties: { count: 2, litMask: 7 }, lit: [true, true], mask: 3 },
            { tag: "thresholds", properties: { count: 5, thresholds: true, minimum: -95, valueStep: 10, value: -75 },
              lit: [true, true, true, false, false], mask: 7 },
            { tag: "no number", properties: { count: 3, thresholds: true, minimum: 0, valueStep: 1, value: NaN },
              lit: [false, false, false], mask: 0 },
            { tag: "40 thresholds", properties: { count: 40, thresholds: true, minimum: 0, valueStep: 1, value: 35 },
              litCount: 36, mask: 0x7FFFFFFF }
        ]
    }

    function test_lit(data) {
        const bars = createTemporaryObject(paintedComponent, paintedHolder, data.properties)
        compare(bars.litMask, data.mask)
        if (data.lit) {
            for (let i = 0; i < data.lit.length; ++i)
                compare(bars.barLit(i), data.lit[i], "bar " + i)
        } else {
            for (let j = 0; j < bars.count; ++j)
                compare(bars.barLit(j), j < data.litCount, "bar " + j)
        }
    }

    // Lit bars take their own colour where the list has one, else the lit colour; a name that is no
    // colour counts as none.
    function test_colours() {
        const bars = createTemporaryObject(paintedComponent, paintedHolder, {
            count: 4, litMask: 7, colors: ["red", "not a colour"], litColor: "blue", unlitColor: "grey" })
        verify(Qt.colorEqual(bars.barColor(0), "red"))
        verify(Qt.colorEqual(bars.barColor(1), "blue"))
        verify(Qt.colorEqual(bars.barColor(2), "blue"))
        verify(Qt.colorEqual(bars.barColor(3), "grey"))
    }

    // A reading that lights no other bar does not repaint; one that does, does.
    function test_repaintOnlyOnChange() {
        const bars = createTemporaryObject(paintedComponent, paintedHolder, {
            count: 5, thresholds: true, minimum: 0, valueStep: 10, value: 15 })
        litMaskChanges.clear()
        litMaskChanges.target = bars
        bars.value = 18
        compare(litMaskChanges.count, 0)
        bars.value = 21
        compare(litMaskChanges.count, 1)
        compare(bars.litMask, 7)
        litMaskChanges.target = null
    }

    SignalSpy {
        id: litMaskChanges
        signalName: "litMaskChanged"
    }
}
