import QtQuick
import QtQuick.Layouts
import OrvoStyle

// The RF meter of a receiver channel's front panel: one column per antenna (A and B, or A to D in
// quadversity), each a status dot, the antenna's letter and six LEDs lit by the bits of its LED
// bitmap (bit 0 the bottom LED), with the "OL" caption level with the top LEDs. A display only: it
// draws its properties as they come.
Item {
    id: root

    property int ledSize: 5
    property int ledSpacing: 2
    property int horizontalSpacing: 2
    property int meterRotation: 0
    readonly property var ledPattern: [Style.colors.orangeLEDColor, Style.colors.orangeLEDColor,
        Style.colors.orangeLEDColor, Style.colors.orangeLEDColor, Style.colors.orangeLEDColor,
        Style.colors.orangeLEDColor]
    property bool quadversity: false
    property bool showOlLabel: true
    property int rssiLedBitmapAntenna1: 0
    property int rssiLedBitmapAntenna2: 0
    property int rssiLedBitmapAntenna3: 0
    property int rssiLedBitmapAntenna4: 0
    property string statusAntenna1: "X"
    property string statusAntenna2: "X"
    property string statusAntenna3: "X"
    property string statusAntenna4: "X"

    readonly property int antennaCount: quadversity ? 4 : 2

    // "B" light blue, "R" red, anything else grey; case-sensitive.
    function getAntennaStatusColor(status) {
        if (status === "B")
            return Style.orvoLightBlue
        if (status === "R")
            return Style.colors.redLEDColor
        return Style.colors.offLEDColor
    }

    implicitWidth: ledSize * antennaCount + horizontalSpacing * (antennaCount - 1)
                   + (showOlLabel ? diversityOlLabel.labelWidth : ledSize)
    implicitHeight: ledSize * (2 * (ledPattern.length + 2) - 1)

    component AntennaColumn: Column {
        id: antennaColumn

        required property string letter
        required property string status
        required property int bitmap

        objectName: "antennaColumn" + letter
        Layout.preferredWidth: root.ledSize
        Layout.minimumWidth: root.ledSize
        Layout.maximumWidth: root.ledSize
        Layout.fillHeight: true
        spacing: root.ledSpacing

        Rectangle {
            objectName: "antennaStatus" + antennaColumn.letter
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.ledSize
            height: root.ledSize
            radius: width / 2
            color: root.getAntennaStatusColor(antennaColumn.status)
        }
        Text {
            objectName: "antennaLetter" + antennaColumn.letter
            width: root.ledSize
            height: root.ledSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: antennaColumn.letter
            textFormat: Text.PlainText
            color: Style.colors.foregroundColor
            font.family: Style.paragraphFont
            font.pixelSize: root.ledSize
        }
        LedLevelMeter {
            objectName: "antennaLeds" + antennaColumn.letter
            width: root.ledSize
            levelBarInput: antennaColumn.bitmap
            ledWidth: root.ledSize
            ledHeight: root.ledSize
            ledPattern: root.ledPattern
            ledSpacing: root.ledSpacing
            rotationAngle: root.meterRotation
            offColor: Style.colors.offLEDColor
        }
    }

    component Spacer: Item {
        Layout.preferredWidth: root.horizontalSpacing
        Layout.minimumWidth: root.horizontalSpacing
        Layout.maximumWidth: root.horizontalSpacing
        Layout.fillHeight: true
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        AntennaColumn {
            letter: "A"
            status: root.statusAntenna1
            bitmap: root.rssiLedBitmapAntenna1
        }
        Spacer {
            objectName: "spacerAB"
            visible: root.quadversity || !root.showOlLabel
        }
        Item {
            id: diversityOlLabel
            objectName: "diversityOlLabel"

            readonly property int labelWidth: Math.trunc(olText.implicitWidth + (root.quadversity ? 5 : 10))

            Layout.preferredWidth: labelWidth
            Layout.minimumWidth: labelWidth
            Layout.maximumWidth: labelWidth
            Layout.fillHeight: true
            visible: !root.quadversity && root.showOlLabel

            Text {
                id: olText
                objectName: "diversityOlText"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignTop
                topPadding: 2 * (root.ledSize + root.ledSpacing) - 1
                text: "OL"
                textFormat: Text.PlainText
                color: Style.colors.foregroundColor
                font.family: Style.paragraphFont
                font.pixelSize: root.ledSize
            }
        }
        AntennaColumn {
            letter: "B"
            status: root.statusAntenna2
            bitmap: root.rssiLedBitmapAntenna2
        }
        Spacer {
            objectName: "spacerBC"
            visible: root.quadversity && !root.showOlLabel
        }
        Item {
            objectName: "quadversityOlLabel"
            Layout.preferredWidth: diversityOlLabel.labelWidth
            Layout.minimumWidth: diversityOlLabel.labelWidth
            Layout.maximumWidth: diversityOlLabel.labelWidth
            Layout.fillHeight: true
            visible: root.quadversity && root.showOlLabel

            Text {
                objectName: "quadversityOlText"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignTop
                topPadding: olText.topPadding
                text: olText.text
                textFormat: Text.PlainText
                color: olText.color
                font.family: olText.font.family
                font.pixelSize: olText.font.pixelSize
            }
        }
        AntennaColumn {
            letter: "C"
            status: root.statusAntenna3
            bitmap: root.rssiLedBitmapAntenna3
            visible: root.quadversity
        }
        Spacer {
            objectName: "spacerCD"
            visible: root.quadversity
        }
        AntennaColumn {
            letter: "D"
            status: root.statusAntenna4
            bitmap: root.rssiLedBitmapAntenna4
            visible: root.quadversity
        }
        // What the meter has beyond its columns stays at the right.
        Item {
            Layout.fillWidth: true
        }
    }
}
