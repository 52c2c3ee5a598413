import QtQuick

// The receiver channel's link quality as a row of rising bars: bar i (from 0) lights while the
// meter is enabled and `quality` is greater than i; 255 means no reading and lights none.
//
// Bar heights grow from two fifths of the meter's height to its full height in equal whole-pixel
// steps, each rounded to an even number so that the bars stay centred on one line.
Item {
    id: meter

    readonly property int unknown: 255
    property int quality: 0
    property int barCount: 5
    property int barWidth: 6
    property int spacing: 3
    property color onColour: "blue"
    property color offColour: "grey"

    readonly property int firstBarHeight: Math.trunc(height / 2.5)
    readonly property int heightBinSize: barCount > 1 ? Math.trunc((height - firstBarHeight) / (barCount - 1)) : 0

    implicitWidth: barWidth * barCount + spacing * (barCount - 1)

    function barLit(index) {
        return meter.enabled && meter.quality !== meter.unknown && meter.quality > index
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: meter.spacing

        Repeater {
            model: meter.barCount

            Rectangle {
                required property int index

                objectName: "qualityBar" + index
                anchors.verticalCenter: parent.verticalCenter
                width: meter.barWidth
                height: 2 * Math.round((meter.firstBarHeight + index * meter.heightBinSize) / 2)
                radius: width / 2
                color: meter.barLit(index) ? meter.onColour : meter.offColour
            }
        }
    }
}
