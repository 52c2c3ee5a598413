import QtQuick
import OrvoStyle
import Components

// A receiver channel's audio deviation as one vertical bar at the right edge on a linear scale from
// 0 to 150 percent: green up to 100 %, yellow up to 125 %, red above; the labels ("PEAK" at the top)
// stand at the left.
//
// A pure view of its properties. The scale factors are computed once, on completion, from the
// height the meter has then; later height changes move the scale marks but not the bar. With a
// `cacheZoom` above 0 (the zoom at which the screen shows the meter) the scale (its lines and
// labels, which no reading changes) is kept as one picture (DrawingCache).
Item {
    id: root

    property int barWidth: 10
    property int lineWidth: 1
    property string axisColor: Style.colors.chartAxisColor
    property int barRadius: 1
    property int value: 150
    property real gradient: 0
    property int greenBarHeightMax: 0
    property int yellowBarHeightMax: 0
    readonly property var axisMarks: [
        { value: 150, label: "PEAK" },
        { value: 100, label: "100" },
        { value: 50, label: "50" },
        { value: 0, label: "%" }
    ]
    property int axisLabelWidth: 16
    readonly property int axisMarkWidth: width - axisLabelWidth
    property real cacheZoom: 0

    implicitWidth: barWidth + axisLabelWidth + 2
    implicitHeight: 60

    // The height above the meter's bottom at which a level of dev percent stands, within the meter.
    // Typed, so that the bar's binding that calls it on every reading is compiled ahead of time.
    function getBarHeight(dev: real): real {
        if (axisMarks.length === 0)
            return 0
        if (dev > axisMarks[0].value)
            return height
        if (dev < axisMarks[axisMarks.length - 1].value)
            return 0
        return gradient * dev
    }

    Component.onCompleted: {
        if (axisMarks.length === 0)
            return
        gradient = height / axisMarks[0].value
        greenBarHeightMax = Math.trunc(getBarHeight(100))
        yellowBarHeightMax = Math.trunc(getBarHeight(125))
    }

    // The bar's three segments, stacked so that the later ones lie over the earlier ones. They are
    // not in the window: `bar` paints them (a rounded segment shown as a Rectangle item makes a new
    // pixmap of its corners whenever its height changes, with every reading).
    readonly property Rectangle redBar: Rectangle {
        objectName: "audioBarRed"
        x: root.width - width
        y: root.height - height
        width: root.barWidth
        height: Math.max(0, root.getBarHeight(root.value))
        radius: root.barRadius
        color: Style.colors.redLEDColor
        visible: height > 0
    }

    readonly property Rectangle yellowBar: Rectangle {
        objectName: "audioBarYellow"
        x: root.width - width
        y: root.height - height
        width: root.barWidth
        height: Math.min(root.redBar.height, root.yellowBarHeightMax)
        radius: root.barRadius
        color: Style.colors.yellowLEDColor
        visible: height > 0
    }

    readonly property Rectangle greenBar: Rectangle {
        objectName: "audioBarGreen"
        x: root.width - width
        y: root.height - height
        width: root.barWidth
        height: Math.min(root.redBar.height, root.greenBarHeightMax)
        radius: root.barRadius
        color: Style.colors.greenLEDColor
        visible: height > 0
    }

    PaintedRectangles {
        objectName: "audioBar"
        width: root.width
        height: root.height
        rectangles: [root.redBar, root.yellowBar, root.greenBar]
    }

    // The scale: "PEAK" at the top, "%" at the bottom, the marks a third of the height apart.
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
            objectName: "audioScale"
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
                    objectName: "audioScaleMark" + index
                    width: root.width
                    height: root.lineWidth

                    Text {
                        objectName: "audioScaleLabel"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.top
                        width: root.axisLabelWidth - 2
                        horizontalAlignment: Text.AlignRight
                        text: mark.modelData.label
                        textFormat: Text.PlainText
                        color: root.axisColor
                        font.family: Style.headingFont
                        font.pixelSize: 8
                    }
                    Rectangle {
                        objectName: "audioScaleLine"
                        anchors.right: parent.right
                        anchors.bottom: parent.top
                        width: root.axisMarkWidth
                        height: root.lineWidth
                        color: Style.solidFill(root.axisColor)
                    }
                }
            }
        }
    }
}
