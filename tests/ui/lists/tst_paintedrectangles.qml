import QtQuick
import QtTest
import Components

// PaintedRectangles paints Rectangle items that are not in the window as one item: it must show
// exactly the pixels that the same rectangles show as Rectangle items in the window (what the
// EM 3732 meters' bars were before), follow every change of them in the next frame, and leave out
// what is hidden, empty, transparent or no Rectangle. Each case draws the rectangles both ways on
// the same background, side by side at whole pixels, and compares the grabbed images pixel for pixel.
TestCase {
    id: testCase
    name: "PaintedRectangles"
    when: windowShown
    width: 300
    height: 120
    visible: true

    Rectangle {
        id: background
        width: 300
        height: 120
        color: "#3D3D3D"
    }

    Item {
        id: paintedHolder
        x: 10
        y: 10
        width: 80
        height: 100
    }

    Item {
        id: referenceHolder
        x: 110
        y: 10
        width: 80
        height: 100
    }

    // A bar with a segment on its bottom edge inside it, as the RF meter's bars are: the painted
    // side's are out of the window (properties of the holder), the reference's are in it.
    component Bar: Rectangle {
        id: bar
        property real segmentHeight
        property color segmentColor
        readonly property alias segment: segment
        Rectangle {
            id: segment
            y: bar.height - height
            width: bar.width
            height: Math.min(bar.segmentHeight, bar.height)
            radius: bar.radius
            color: bar.segmentColor
            visible: height > 0
        }
    }

    component Painted: Item {
        id: painted
        property real barHeight: 35.78
        property real segmentHeight: 11.56
        property real radius: 1
        property color barColor: "#00AFEF"
        property color segmentColor: "#0069B1"
        property bool barVisible: true
        property bool wideVisible: true
        width: 80
        height: 100

        readonly property Bar bar: Bar {
            x: 3
            y: 60 - height
            width: 10
            height: painted.barHeight
            radius: painted.radius
            color: painted.barColor
            visible: painted.barVisible && height > 0
            segmentHeight: painted.segmentHeight
            segmentColor: painted.segmentColor
        }
        readonly property Rectangle wide: Rectangle {
            x: 30.5
            y: 20.25
            width: 37.5
            height: 50
            radius: 6
            color: "#80FF0000"
            visible: painted.wideVisible
        }

        readonly property PaintedRectangles drawing: drawing

        PaintedRectangles {
            id: drawing
            anchors.fill: parent
            rectangles: [painted.wide, painted.bar, painted.bar.segment]
        }
    }

    Component {
        id: paintedComponent
        Painted {}
    }

    Component {
        id: referenceComponent
        Item {
            id: reference
            required property Painted painted
            width: 80
            height: 100

            Rectangle {
                x: reference.painted.wide.x
                y: reference.painted.wide.y
                width: reference.painted.wide.width
                height: reference.painted.wide.height
                radius: reference.painted.wide.radius
                color: reference.painted.wide.color
                visible: reference.painted.wide.visible
            }
            Rectangle {
                id: bar
                x: reference.painted.bar.x
                y: reference.painted.bar.y
                width: reference.painted.bar.width
                height: reference.painted.bar.height
                radius: reference.painted.bar.radius
                color: reference.painted.bar.color
                visible: reference.painted.bar.visible

                Rectangle {
                    y: reference.painted.bar.segment.y
                    width: reference.painted.bar.segment.width
                    height: reference.painted.bar.segment.height
                    radius: reference.painted.bar.segment.radius
                    color: reference.painted.bar.segment.color
                    visible: reference.painted.bar.segment.visible
                }
            }
        }
    }

    Component {
        id: strangerComponent
        PaintedRectangles {
            width: 20
            height: 20
            rectangles: [stranger]
            Item {
                id: stranger
            }
        }
    }

    // No pixel of the two holders differs; something is drawn unless `empty`.
    function compareHolders(what, empty) {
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
                if (!Qt.colorEqual(painted.pixel(x, y), expected.pixel(x, y))) {
                    if (differences === 0)
                        first = "(" + x + ", " + y + "): " + painted.pixel(x, y) + " instead of " + expected.pixel(x, y)
                    ++differences
                }
            }
        }
        compare(differences, 0, what + ": differing pixels, the first at " + first)
        verify(empty ? drawn === 0 : drawn > 0, what + ": " + drawn + " pixels drawn")
    }

    // Each row changes the painted rectangles after the first frame; `count` is how many of the
    // three the item then paints.
    function test_sameAsRectangles_data() {
        return [
            { tag: "as made", change: {}, count: 3 },
            { tag: "a new height of the bar", change: { barHeight: 48.44 }, count: 3 },
            { tag: "the segment as high as the bar", change: { segmentHeight: 80 }, count: 3 },
            { tag: "new colours", change: { barColor: "#DD3131", segmentColor: "#FFE500" }, count: 3 },
            { tag: "square corners", change: { radius: 0 }, count: 3 },
            { tag: "the bar hidden, and its segment with it", change: { barVisible: false }, count: 1 },
            { tag: "no segment", change: { segmentHeight: 0 }, count: 2 },
            { tag: "nothing left, which is then wiped", change: { barVisible: false, wideVisible: false }, count: 0 },
            { tag: "above its holder", change: { barHeight: 95.5 }, count: 3 }
        ]
    }

    function test_sameAsRectangles(data) {
        const painted = createTemporaryObject(paintedComponent, paintedHolder)
        verify(painted)
        const reference = createTemporaryObject(referenceComponent, referenceHolder, { painted: painted })
        verify(reference)
        try {
            waitForRendering(painted)
            compareHolders("as made")
            for (const key in data.change)
                painted[key] = data.change[key]
            waitForRendering(painted)
            compareHolders(data.tag, data.count === 0)
            compare(painted.drawing.painted, data.count)
        } finally {
            // Destroyed first: its bindings read the painted side's rectangles.
            reference.destroy()
        }
    }

    // A listed item that is no Rectangle is left out, with a warning.
    function test_noRectangle() {
        ignoreWarning(/Not a Rectangle, left out/)
        const item = createTemporaryObject(strangerComponent, paintedHolder)
        verify(item)
        compare(item.rectangles.length, 0)
    }
}
