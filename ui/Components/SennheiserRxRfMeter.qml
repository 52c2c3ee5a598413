import QtQuick
import OrvoStyle
import Components

// The RF level of a receiver channel's two antennas as two vertical bars on a logarithmic scale
// from 1 to 300 uV: antenna 1 at the left edge, antenna 2 at the right edge, the scale between
// them. The squelch threshold is marked on both bars (markers only while the meter is enabled), and
// a bar whose level stays below it is drawn in the error colour.
//
// A pure view of its properties. The scale factors are computed once, on completion, from the
// height the meter has then; later height changes move the scale marks but not the bars.
//
// A level of 0 uV (a missing reading, an inactive channel, the lowest squelch) has no finite place
// on a logarithmic scale: every height is kept at or above 0, and a bar, segment or marker with no
// height is not drawn. With a `cacheZoom` above 0 (the zoom at which the screen shows the meter)
// the scale (its lines and labels, which no reading changes) is kept as one picture (DrawingCache).
Item {
    id: root

    property int barWidth: 10
    property int lineWidth: 1
    property string axisColor: Style.colors.chartAxisColor
    property int barRadius: 1
    property int rssiAntenna1: 100
    property int rssiAntenna2: 100
    property int squelch: 30
    property real gradient: 0
    property real intercept: 0
    readonly property var axisMarks: [
        { value: 300, label: "300" },
        { value: 100, label: "100" },
        { value: 30, label: "30" },
        { value: 10, label: "10" },
        { value: 3, label: "3" },
        { value: 1, label: "uV" }
    ]
    property int axisLabelWidth: 16
    readonly property int axisMarkWidth: Math.trunc((width - axisLabelWidth) / 2)
    property real cacheZoom: 0
    readonly property real squelchHeight: drawnHeight(squelch)

    implicitWidth: (barWidth + 2) * 2 + axisLabelWidth
    implicitHeight: 60

    // The height above the meter's bottom at which a level of uV microvolts stands; not finite for
    // 0 uV and below.
    // Typed, so that the bars' bindings that call them are compiled ahead of time with them (they
    // run on every reading).
    function getBarHeight(uV: real): real {
        return gradient * Math.log(uV) + intercept
    }

    // The height that is drawn for a level: never below 0, 0 where the scale has no place for it.
    function drawnHeight(uV: real): real {
        const height = getBarHeight(uV)
        return height > 0 && height < Infinity ? height : 0
    }

    Component.onCompleted: {
        if (axisMarks.length === 0)
            return
        const lowest = axisMarks[axisMarks.length - 1].value
        const highest = axisMarks[0].value
        gradient = height / Math.log(highest / lowest)
        intercept = -gradient * Math.log(lowest)
    }

    // The bars: antenna 1 at the left edge, antenna 2 at the right edge, each with its squelch
    // segment. They are not in the window: `bars` paints them (a rounded bar shown as a Rectangle
    // item makes a new pixmap of its corners whenever its height changes, with every reading). The
    // component reads only its own properties, which each bar binds to the meter's: the ids of the
    // document are out of an inline component's reach for the ahead-of-time compiler, and a binding
    // that names one runs as script on every reading.
    component AntennaBar: Rectangle {
        id: bar

        required property int index
        property int level: 0
        property int squelch: 0
        property real squelchHeight: 0
        property real meterHeight: 0
        readonly property bool squelchFail: level < squelch
        readonly property alias segment: segment

        objectName: "rssiBarAntenna" + (index + 1)
        y: meterHeight - height
        color: Style.colors.highlightColor
        visible: height > 0

        Rectangle {
            id: segment
            objectName: "squelchSegment"
            y: bar.height - height
            width: bar.width
            height: bar.squelchFail ? bar.height : Math.min(bar.squelchHeight, bar.height)
            radius: bar.radius
            color: bar.squelchFail ? Style.colors.errorColor : Style.colors.brandColor
            visible: height > 0
        }
    }

    readonly property AntennaBar bar1: AntennaBar {
        index: 0
        level: root.rssiAntenna1
        squelch: root.squelch
        squelchHeight: root.squelchHeight
        meterHeight: root.height
        x: 0
        width: root.barWidth
        height: root.drawnHeight(level)
        radius: root.barRadius
    }
    readonly property AntennaBar bar2: AntennaBar {
        index: 1
        level: root.rssiAntenna2
        squelch: root.squelch
        squelchHeight: root.squelchHeight
        meterHeight: root.height
        x: root.width - width
        width: root.barWidth
        height: root.drawnHeight(level)
        radius: root.barRadius
    }

    PaintedRectangles {
        objectName: "rssiBars"
        width: root.width
        height: root.height
        rectangles: [root.bar1, root.bar1.segment, root.bar2, root.bar2.segment]
    }

    // The scale: mark k lies k fifths of the height below the top; its lines end on that place.
    // The scale's picture reaches past the meter on every side, where the top line and the labels
    // of the top and bottom marks stand, and a label wider than its place ("PEAK").
    Item {
        id: scaleLayer
        readonly property int margin: 8
        x: -margin
        y: -margin
        width: root.width + 2 * margin
        height: root.height + 2 * margin
        DrawingCache.zoom: root.cacheZoom
        // Over the picture of the panel under it, which keeps the opaque part.
        DrawingCache.opaquePart: false

        Column {
            objectName: "rfScale"
            x: scaleLayer.margin
            y: scaleLayer.margin
            width: root.width
            height: root.height
            spacing: root.axisMarks.length < 2 ? 0 : root.height / (root.axisMarks.length - 1) - root.lineWidth

            Repeater {
                model: root.axisMarks

                delegate: Item {
                    id: mark
                    required property var modelData
                    required property int index
                    objectName: "rfScaleMark" + index
                    width: root.width
                    height: root.lineWidth

                    Rectangle {
                        objectName: "rfScaleLeftLine"
                        anchors.left: parent.left
                        anchors.bottom: parent.top
                        width: root.axisMarkWidth
                        height: root.lineWidth
                        color: Style.solidFill(root.axisColor)
                    }
                    Rectangle {
                        objectName: "rfScaleRightLine"
                        anchors.right: parent.right
                        anchors.bottom: parent.top
                        width: root.axisMarkWidth
                        height: root.lineWidth
                        color: Style.solidFill(root.axisColor)
                    }
                    Text {
                        objectName: "rfScaleLabel"
                        width: root.width
                        anchors.verticalCenter: parent.top
                        horizontalAlignment: Text.AlignHCenter
                        text: mark.modelData.label
                        textFormat: Text.PlainText
                        color: root.axisColor
                        font.family: Style.headingFont
                        font.pixelSize: 8
                    }
                }
            }
        }
    }

    // The squelch markers, over everything, flush with the bars' outer edges.
    Repeater {
        model: 2

        delegate: Rectangle {
            required property int index

            objectName: "squelchMarkerAntenna" + (index + 1)
            x: index === 0 ? 0 : root.width - width
            y: root.height - root.squelchHeight - root.lineWidth
            width: root.barWidth
            height: root.lineWidth
            color: Style.colors.textColor
            visible: root.enabled && root.squelchHeight > 0
        }
    }
}
