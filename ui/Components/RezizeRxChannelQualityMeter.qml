import QtQuick

// The channel quality of a receiver channel as a row of rounded bars of rising height: a quality
// of q lights the q leftmost bars; `unknown` (255), a negative quality and a disabled meter light
// none. The user sets the height; the bars follow it.
Item {
    id: root

    property int quality: 0
    property color onColour: "blue"
    property color offColour: "grey"
    // The two colours as JS values, which the bars read whenever the quality changes (a colour
    // property makes a new JS object on each read).
    readonly property var onColourValue: onColour
    readonly property var offColourValue: offColour
    readonly property int unknown: 255
    property int barCount: 5
    property int barWidth: 6
    property int spacing: 3
    property int firstBarHeight: Math.trunc(height / 2.5)
    readonly property int heightBinSize: barCount > 1 ? Math.trunc((height - firstBarHeight) / (barCount - 1)) : 0

    implicitWidth: barCount > 0 ? barWidth * barCount + spacing * (barCount - 1) : 0

    function barHeight(index) {
        return 2 * Math.round((firstBarHeight + index * heightBinSize) / 2)
    }

    function isLit(index) {
        return enabled && quality !== unknown && quality > index
    }

    Row {
        anchors.fill: parent
        spacing: root.spacing

        Repeater {
            model: Math.max(0, root.barCount)

            Rectangle {
                required property int index

                objectName: "qualityBar" + index
                anchors.verticalCenter: parent.verticalCenter
                width: root.barWidth
                height: root.barHeight(index)
                radius: root.barWidth / 2
                color: root.isLit(index) ? root.onColourValue : root.offColourValue
            }
        }
    }
}
