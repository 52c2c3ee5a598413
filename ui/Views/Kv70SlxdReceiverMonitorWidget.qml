import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The home tab of a four-channel receiver's channel, in the style of the receiver's front panel:
// five RF LEDs from the channel's RSSI under "UHF", five audio LEDs from its audio level under
// "Audio" and its audio output level setting under "Level". It only reads; an inactive channel
// shows every LED off and the level in grey.
Item {
    id: root
    objectName: "Kv70SlxdReceiverMonitorWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    // Above 0, everything but the two LED meters (the captions, the divider and the level row) is
    // kept as one picture at this zoom (the strip's; DrawingCache): no sample of the levels changes
    // it.
    property real cacheZoom: 0
    // An item in the widget's place in which to draw the part that the picture holds (a panel's
    // frame, which keeps it in its own picture); null: the widget itself.
    property Item staticParent: null

    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive
    readonly property var channelAttributes: rxChannelLiveData !== null && rxChannelLiveData.deviceAttributes
                                             ? rxChannelLiveData.deviceAttributes : ({})

    // The RSSI above which all five RF LEDs light, and the RSSI step between two LEDs.
    property int maxRf: -73
    property int rfStep: 5
    property int rfLedCount: 5
    // The audio levels above which five, four, three, two and one audio LEDs light.
    property var audioLedThresholds: [-1, -12, -20, -30, -40]

    // The lowest LEDs lit for an RSSI: five above -73, one less per 5 below, none at -93 or less.
    readonly property int antennaValue: {
        if (!rxIsActive)
            return 0
        const antennas = channelAttributes[Devices.rx.channel.antennasKey]
        if (!Utils.isValueValid(antennas) || !(antennas.length > 0) || !Utils.isValueValid(antennas[0]))
            return 0
        const rssiValue = Attributes.getValue(antennas[0][Devices.rx.channel.antenna.rssiKey])
        // A number in the range where its text is plain digits is cut without making that text.
        const plainNumber = typeof rssiValue === "number" && Math.abs(rssiValue) < 1e21
                            && (rssiValue === 0 || Math.abs(rssiValue) >= 1e-6)
        const rssi = plainNumber ? Math.trunc(rssiValue)
                                 : Utils.isValueValid(rssiValue) ? parseInt(String(rssiValue), 10) : NaN
        if (isNaN(rssi))
            return 0
        for (let ledNum = 0; ledNum < rfLedCount; ++ledNum) {
            if (rssi > maxRf - ledNum * rfStep)
                return Math.pow(2, rfLedCount - ledNum) - 1
        }
        return 0
    }

    readonly property int audioValue: {
        if (!rxIsActive)
            return 0
        const levelValue = Attributes.getValue(channelAttributes[Devices.rx.channel.audioLevelRmsKey])
        // A number is its own text read back.
        const level = typeof levelValue === "number" ? levelValue
                                                     : Utils.isValueValid(levelValue) ? parseFloat(String(levelValue)) : NaN
        if (isNaN(level))
            return 0
        const count = audioLedThresholds.length
        for (let i = 0; i < count; ++i) {
            if (level > audioLedThresholds[i])
                return Math.pow(2, count - i) - 1
        }
        return 0
    }

    function getDisplayText() {
        const level = Attributes.getValue(channelAttributes[Devices.rx.channel.audioOutLvlSwitchKey])
        return Utils.isValueValid(level) ? String(level) : "-"
    }

    component Caption: Text {
        textFormat: Text.PlainText
        color: Style.colors.foregroundColor
        font.family: "Play"
        font.pixelSize: 9
    }

    // The widget as laid out, the meters only places: the holder of the picture.
    Item {
        id: staticPart
        objectName: "staticPart"
        parent: root.staticParent ? root.staticParent : root
        anchors.fill: parent
        enabled: root.enabled
        DrawingCache.zoom: root.staticParent ? 0 : root.cacheZoom

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.leftMargin: 5
            anchors.rightMargin: 5
            spacing: 0

            RowLayout {
                id: meterArea
                objectName: "meterArea"
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.preferredHeight: 86
                spacing: 10

                ColumnLayout {
                    id: rfCell
                    objectName: "rfCell"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignLeft
                    spacing: 4

                    Caption {
                        objectName: "uhfCaption"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("UHF")
                    }
                    // The RF meter's place; the meter lies over the picture.
                    Item {
                        id: rfMeterPlace
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
                Item {
                    id: divider
                    objectName: "divider"

                    property int bottomOffset: 10

                    Layout.preferredWidth: 5
                    Layout.preferredHeight: 71
                    Layout.alignment: Qt.AlignBottom

                    Rectangle {
                        objectName: "dividerLine"
                        x: 0
                        y: 0
                        width: 1
                        height: divider.height - divider.bottomOffset
                        color: Style.solidFill(Style.colors.placeHolderTextColor)
                    }
                }
                ColumnLayout {
                    id: audioCell
                    objectName: "audioCell"
                    Layout.fillWidth: false
                    Layout.preferredWidth: 27
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignRight
                    spacing: 4

                    Caption {
                        objectName: "audioCaption"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Audio")
                    }
                    // The audio meter's place.
                    Item {
                        id: audioMeterPlace
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
            Divider {
                objectName: "levelDivider"
                Layout.fillWidth: true
            }
            Item {
                objectName: "levelSection"
                Layout.fillWidth: true
                Layout.fillHeight: true

                // A row of two cells without width, 66 apart: the caption starts at the first, the
                // value box ends at the second.
                Item {
                    id: levelCaptionCell
                    x: 4
                    width: 0
                    height: parent.height

                    Caption {
                        objectName: "levelCaption"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignLeft
                        font.bold: false
                        text: qsTr("Level")
                    }
                }
                Item {
                    id: audioOutlevelDisplay
                    objectName: "audioOutlevelDisplay"
                    x: levelCaptionCell.x + levelCaptionCell.width + 66
                    width: 0
                    height: 15
                    anchors.verticalCenter: parent.verticalCenter

                    Rectangle {
                        objectName: "levelBox"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: levelText.implicitWidth
                        height: levelText.implicitHeight
                        radius: 2
                        color: Style.colors.backgroudColor

                        Text {
                            id: levelText
                            objectName: "levelText"
                            anchors.fill: parent
                            topPadding: 2
                            bottomPadding: 2
                            leftPadding: 5
                            rightPadding: 5
                            text: root.getDisplayText()
                            textFormat: Text.PlainText
                            color: root.rxIsActive ? Style.colors.textColor : Style.colors.offLEDColor
                            font.family: "Play"
                            font.pixelSize: 9
                        }
                    }
                }
            }
        }
    }

    Kv70SlxdRxFrontPanelRfMeter {
        id: rfMeter
        objectName: "rfMeter"
        x: column.x + meterArea.x + rfCell.x + rfMeterPlace.x
        y: column.y + meterArea.y + rfCell.y + rfMeterPlace.y
        width: rfMeterPlace.width
        levelBarInput: root.antennaValue
        offColor: Style.colors.offLEDColor
    }

    Kv70SlxdRxFrontPanelAudioMeter {
        id: audioMeter
        objectName: "audioMeter"
        x: column.x + meterArea.x + audioCell.x + audioMeterPlace.x
        y: column.y + meterArea.y + audioCell.y + audioMeterPlace.y
        width: audioMeterPlace.width
        enabled: root.rxIsActive
        levelBarInput: root.audioValue
    }
}
