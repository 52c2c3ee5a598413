import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The home-tab widget of a transmitter in an Rezize receiver slot that cannot be commanded (its
// show link is down or it is out of control range): whether it is in range, its audio state, its
// output power, its talk switch and its battery, read only. It sends nothing.
Item {
    id: root
    objectName: "RezizeTransmitterCommandWidgetNoShowlink"

    required property TxLiveData txLiveData

    // The width of one half of a row split in two (the column has margins of 5).
    readonly property real halfWidth: Math.max(0, (width - 10) / 2)
    readonly property var deviceAttributes: txLiveData ? txLiveData.deviceAttributes : undefined
    readonly property bool inMonitorRange: txLiveData ? txLiveData.inMonitorRange : false

    readonly property var muteModeValue: readingOf(Devices.tx.muteModeKey)
    readonly property var paPowerLevelValue: readingOf(Devices.tx.paPowerLevelSelectedKey)
    readonly property var talkSwitchValue: readingOf(Devices.tx.talkSwitchKey)

    function readingOf(key) {
        return deviceAttributes ? Attributes.getValue(deviceAttributes[key]) : undefined
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 0

        // Range and live labels.
        RowLayout {
            id: labelRow
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Layout.fillHeight: false
            spacing: 0

            Item {
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: root.halfWidth

                RoundLabel {
                    objectName: "rangeLabel"
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.topMargin: 3
                    size: 25
                    onText: "ON"
                    offText: "OFF"
                    state: root.inMonitorRange
                }
            }

            Item {
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: root.halfWidth

                RoundLabel {
                    objectName: "liveLabel"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: 3
                    size: 25
                    onText: "LIVE"
                    offText: "MUTE"
                    onColor: Style.colors.greenLEDColor
                    offColor: Style.colors.redLEDColor
                    onTextColor: Style.colors.textColor
                    offTextColor: Style.colors.textColor
                    state: Devices.tx.isAudioLive(root.muteModeValue)
                    enabled: root.inMonitorRange
                }
            }
        }

        // Output power.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 20

            Rectangle {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: paPowerText.implicitWidth + 10
                height: paPowerText.implicitHeight + 4
                radius: 2
                color: Style.colors.backgroudColor

                Text {
                    id: paPowerText
                    objectName: "paPowerText"

                    // The output power in milliwatts, "-" while it is not reported.
                    function getDisplayText() {
                        const level = root.paPowerLevelValue
                        return Utils.isValueValid(level) ? Number(level) + "mW" : "-"
                    }

                    x: 5
                    y: 2
                    text: getDisplayText()
                    textFormat: Text.PlainText
                    font.family: "Play"
                    font.pixelSize: 10
                    color: root.inMonitorRange ? Style.colors.textColor : Style.colors.offLEDColor
                }
            }
        }

        // Talk switch, lit whatever the range.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            Layout.bottomMargin: 5

            Text {
                objectName: "talkSwitchText"
                anchors.centerIn: parent
                text: "Talk Switch"
                textFormat: Text.PlainText
                font.family: "Play"
                font.pixelSize: 8
                color: Utils.isValueValid(root.talkSwitchValue)
                       && root.talkSwitchValue === Devices.tx.rezizeTalkSwitchMode.on.mode
                       ? Style.colors.yellowLEDColor : Style.colors.offLEDColor
            }
        }

        TextDivider {
            Layout.fillWidth: true
            text: "Battery"
        }

        RowLayout {
            id: batteryRow
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 5

            RezizeTxBatteries {
                id: batteries
                objectName: "batteries"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: (2 * root.halfWidth - batteryRow.spacing) / 2
                batteryWidth: 27
                discreteBatteryWidth: 54
                symbolHeight: Math.min(height, 12)
                soc: root.readingOf(Devices.tx.batterySocKey)
                bars: root.readingOf(Devices.tx.batteryBarsKey)
                enabled: root.inMonitorRange
            }

            Text {
                objectName: "chargeText"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: (2 * root.halfWidth - batteryRow.spacing) / 2
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                visible: !batteries.showsDiscreteBattery
                enabled: root.inMonitorRange
                text: batteries.percentage === batteries.battery.unknownSocValue ? "?" : batteries.percentage + "%"
                textFormat: Text.PlainText
                font.family: Style.headingFont
                font.pixelSize: 10
                font.bold: false
                color: enabled ? Style.colors.textColor : Style.colors.componentDisabledColor
            }
        }
    }
}
