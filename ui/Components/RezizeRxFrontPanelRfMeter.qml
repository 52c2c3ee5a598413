import QtQuick
import QtQuick.Layouts
import OrvoStyle
// The module's own C++ types (DrawingCache) come only through its import.
import Components

// The RF meter of a receiver channel's front panel: one column per antenna (A and B, or A to D in
// quadversity), each a status dot, the antenna's letter and six LEDs lit by the bits of its LED
// bitmap (bit 0 the bottom LED), with the "OL" caption level with the top LEDs. A display only: it
// draws its properties as they come. With a `cacheZoom` above 0 (the zoom at which the screen shows
// the meter) everything but the LEDs (the status dots, the letters and the caption, which change
// seldom) is kept as one picture (DrawingCache); the LED columns lie over it in their places.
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
    property real cacheZoom: 0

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
        // The place of the column's LEDs.
        readonly property alias ledPlace: ledPlace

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
        Item {
            id: ledPlace
            width: root.ledSize
            height: root.ledSize * root.ledPattern.length + root.ledSpacing * (root.ledPattern.length - 1)
        }
    }

    // The LEDs of one column, over the picture in their column's place.
    component AntennaLeds: LedLevelMeter {
        required property Item column
        required property int bitmap

        x: row.x + column.x + column.ledPlace.x
        y: row.y + column.y + column.ledPlace.y
        visible: column.visible
        width: root.ledSize
        levelBarInput: bitmap
        ledWidth: root.ledSize
        ledHeight: root.ledSize
        ledPattern: root.ledPattern
        ledSpacing: root.ledSpacing
        rotationAngle: root.meterRotation
        offColor: Style.colors.offLEDColor
    }

    component Spacer: Item {
        Layout.preferredWidth: root.horizontalSpacing
        Layout.minimumWidth: root.horizontalSpacing
        Layout.maximumWidth: root.horizontalSpacing
        Layout.fillHeight: true
    }

    // The meter without its LEDs: the holder of the picture.
    Item {
        objectName: "staticPart"
        anchors.fill: parent
        DrawingCache.zoom: root.cacheZoom
        // Over the picture of the panel under it, which keeps the opaque part.
        DrawingCache.opaquePart: false

        RowLayout {
            id: row
            anchors.fill: parent
            spacing: 0

            AntennaColumn {
                id: antennaColumnA
                letter: "A"
                status: root.statusAntenna1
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
                id: antennaColumnB
                letter: "B"
                status: root.statusAntenna2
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
                id: antennaColumnC
                letter: "C"
                status: root.statusAntenna3
                visible: root.quadversity
            }
            Spacer {
                objectName: "spacerCD"
                visible: root.quadversity
            }
            AntennaColumn {
                id: antennaColumnD
                letter: "D"
                status: root.statusAntenna4
                visible: root.quadversity
            }
            // What the meter has beyond its columns stays at the right.
            Item {
                Layout.fillWidth: true
            }
        }
    }

    AntennaLeds {
        objectName: "antennaLedsA"
        column: antennaColumnA
        bitmap: root.rssiLedBitmapAntenna1
    }

    AntennaLeds {
        objectName: "antennaLedsB"
        column: antennaColumnB
        bitmap: root.rssiLedBitmapAntenna2
    }

    AntennaLeds {
        objectName: "antennaLedsC"
        column: antennaColumnC
        bitmap: root.rssiLedBitmapAntenna3
    }

    AntennaLeds {
        objectName: "antennaLedsD"
        column: antennaColumnD
        bitmap: root.rssiLedBitmapAntenna4
    }
}
