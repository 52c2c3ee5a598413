import QtQuick
import OrvoStyle

// The receiver channel's RF as the receiver's front panel shows it: one column per antenna (A and
// B, and C and D with `quadversity`), each a status dot, the antenna's letter and six RSSI LEDs lit
// from the antenna's LED bitmap (bit i lights LED i, from the bottom). The status dot is blue for
// "B", red for "R" and unlit for anything else. An "OL" label stands in the middle of the columns.
Item {
    id: meter

    property bool quadversity: false
    property string statusAntenna1: "X"
    property string statusAntenna2: "X"
    property string statusAntenna3: "X"
    property string statusAntenna4: "X"
    property int rssiLedBitmapAntenna1: 0
    property int rssiLedBitmapAntenna2: 0
    property int rssiLedBitmapAntenna3: 0
    property int rssiLedBitmapAntenna4: 0
    property bool showOlLabel: true
    property int ledSize: 5
    property int ledSpacing: 2
    property int horizontalSpacing: 2

    readonly property int antennaCount: quadversity ? 4 : 2
    readonly property var statuses: [statusAntenna1, statusAntenna2, statusAntenna3, statusAntenna4]
    readonly property var bitmaps: [rssiLedBitmapAntenna1, rssiLedBitmapAntenna2, rssiLedBitmapAntenna3,
        rssiLedBitmapAntenna4]
    readonly property var letters: ["A", "B", "C", "D"]
    readonly property var rssiPattern: [Style.colors.orangeLEDColor, Style.colors.orangeLEDColor,
        Style.colors.orangeLEDColor, Style.colors.orangeLEDColor, Style.colors.orangeLEDColor,
        Style.colors.orangeLEDColor]

    function statusColor(status) {
        if (status === "B")
            return Style.orvoLightBlue
        if (status === "R")
            return Style.colors.redLEDColor
        return Style.colors.offLEDColor
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: meter.horizontalSpacing

        Repeater {
            // The "OL" label takes the middle place: after A without quadversity, after B with it.
            model: meter.antennaCount + 1

            Item {
                id: cell

                required property int index

                readonly property int olIndex: meter.antennaCount / 2
                readonly property bool isOlLabel: index === olIndex
                readonly property int antenna: index < olIndex ? index : index - 1

                width: isOlLabel ? olLabel.implicitWidth : column.implicitWidth
                height: column.implicitHeight
                visible: !isOlLabel || meter.showOlLabel

                Text {
                    id: olLabel
                    objectName: cell.isOlLabel ? "rfMeterOlLabel" : ""
                    visible: cell.isOlLabel
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    text: "OL"
                    textFormat: Text.PlainText
                    color: Style.colors.textColor
                    font.family: Style.headingFont
                    font.pixelSize: 7
                }

                Column {
                    id: column
                    visible: !cell.isOlLabel
                    spacing: meter.ledSpacing

                    Rectangle {
                        objectName: cell.isOlLabel ? "" : "rfStatusDot" + cell.antenna
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: meter.ledSize
                        height: meter.ledSize
                        radius: width / 2
                        color: meter.statusColor(meter.statuses[cell.antenna])
                    }

                    Text {
                        objectName: cell.isOlLabel ? "" : "rfAntennaLetter" + cell.antenna
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: meter.letters[cell.antenna]
                        textFormat: Text.PlainText
                        color: Style.colors.textColor
                        font.family: Style.headingFont
                        font.pixelSize: 7
                    }

                    LedLevelMeter {
                        objectName: cell.isOlLabel ? "" : "rfRssiMeter" + cell.antenna
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: implicitWidth
                        height: implicitHeight
                        ledPattern: meter.rssiPattern
                        offColor: Style.colors.offLEDColor
                        ledSize: meter.ledSize
                        ledSpacing: meter.ledSpacing
                        levelBarInput: meter.bitmaps[cell.antenna]
                    }
                }
            }
        }
    }
}
