import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The home-tab widget of a transmitter in an Rezize receiver slot while its show link is up and
// it is in control range: the RF on/mute switch, the audio state, the PA power list (which shows
// the output power in milliwatts), the transmission mode, the talk switch, the show-link bars and
// the battery.
//
// Every request goes through `txLiveData.setConfigRequest`, which drops it out of control range or
// when the transmitter is not authorised; the writing controls are disabled then too, and while a
// request on their attribute is pending (they show the requested value meanwhile). Missing
// readings show as "-" (PA power), no highlight (mode and talk switch), one lit bar (show link) or
// an empty battery.
Item {
    id: root
    objectName: "RezizeTransmitterCommandWidget"

    required property TxLiveData txLiveData

    // The width of one half of a row split in two (the column has margins of 5).
    readonly property real halfWidth: Math.max(0, (width - 10) / 2)
    readonly property var deviceAttributes: txLiveData ? txLiveData.deviceAttributes : undefined
    readonly property bool inControlRange: txLiveData ? txLiveData.inControlRange : false
    readonly property bool canCommand: inControlRange && txLiveData.isAuthorized

    readonly property var powerModeAttribute: deviceAttributes ? deviceAttributes[Devices.tx.powerModeKey] : undefined
    readonly property var paPowerSelectedAttribute: deviceAttributes
                                                    ? deviceAttributes[Devices.tx.paPowerSelectedKey] : undefined
    readonly property var muteModeValue: readingOf(Devices.tx.muteModeKey)
    readonly property var paPowerLevelValue: readingOf(Devices.tx.paPowerLevelSelectedKey)
    readonly property var transmissionModeValue: readingOf(Devices.tx.txTransmissionModeKey)
    readonly property var talkSwitchValue: readingOf(Devices.tx.talkSwitchKey)
    readonly property var showlinkValue: readingOf(Devices.tx.showlinkStatusKey)
    readonly property var socValue: readingOf(Devices.tx.batterySocKey)
    readonly property var barsValue: readingOf(Devices.tx.batteryBarsKey)

    function readingOf(key) {
        return deviceAttributes ? Attributes.getValue(deviceAttributes[key]) : undefined
    }

    // The colour of a mode text: lit while the reading equals its value, grey out of range.
    function modeColor(reading, value) {
        if (!inControlRange)
            return Style.colors.componentDisabledColor
        return Utils.isValueValid(reading) && reading === value ? Style.colors.highlightColor
                                                                : Style.colors.offLEDColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 0

        // RF switch and live label; the PA power list under the label.
        RowLayout {
            id: switchRow
            Layout.fillWidth: true
            Layout.preferredHeight: 59
            Layout.fillHeight: false
            spacing: 0

            Item {
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: root.halfWidth

                OrvoSwitch {
                    id: rfSwitch
                    objectName: "rfSwitch"

                    readonly property bool isUhfOn: Devices.tx.isUhfOn(Attributes.getValue(root.powerModeAttribute))

                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.topMargin: 3
                    size: 25
                    border: 2
                    orientation: Qt.Vertical
                    checkable: true
                    offText: "RF\nMUTE"
                    onColor: Style.colors.highlightColor
                    offColor: Style.colors.foregroundColor
                    onTextColor: Style.colors.foregroundColor
                    offTextColor: Style.colors.brandColor
                    checked: isUhfOn
                    enabled: root.canCommand && !Attributes.isRequestPending(root.powerModeAttribute)

                    onClicked: {
                        const mode = isUhfOn ? Devices.tx.powerModes.standby.mode : Devices.tx.powerModes.on.mode
                        root.txLiveData.setConfigRequest(Devices.tx.powerModeKey, mode)
                    }
                }
            }

            ColumnLayout {
                id: liveColumn
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: root.halfWidth
                spacing: 3

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    RoundLabel {
                        id: liveLabel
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
                        enabled: root.inControlRange
                        dimmed: !rfSwitch.isUhfOn
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 20

                    OrvoComboBox {
                        id: paPowerList
                        objectName: "paPowerList"

                        // The output power in milliwatts, "-" while it is not reported.
                        function getDisplayText() {
                            const level = root.paPowerLevelValue
                            return Utils.isValueValid(level) ? Number(level) + "mW" : "-"
                        }

                        // The position of the selected power among the entries, -1 when unknown.
                        function getIndexFromAttribute() {
                            const value = Attributes.getValue(root.paPowerSelectedAttribute)
                            if (!Utils.isValueValid(value))
                                return -1
                            const entries = Devices.tx.rezizePaPowerSelectedModesLookup
                            for (let i = 0; i < entries.length; ++i) {
                                if (entries[i].mode === value)
                                    return i
                            }
                            return -1
                        }

                        anchors.centerIn: parent
                        width: liveColumn.width + 5
                        height: 15
                        font.family: Style.headingFont
                        font.pixelSize: 7
                        delayedModel: Devices.tx.rezizePaPowerSelectedModesLookup
                        textRole: "display"
                        valueRole: "mode"
                        enabled: root.canCommand && !Attributes.isRequestPending(root.paPowerSelectedAttribute)
                                 && !root.txLiveData.isRezizeInHdTransmissionMode

                        Component.onCompleted: displayText = Qt.binding(function() { return getDisplayText() })
                        onPopupAboutToShow: {
                            // The list may not hold its entries yet when this runs before its own
                            // preparation.
                            paPowerList.model = paPowerList.delayedModel
                            paPowerList.currentIndex = paPowerList.getIndexFromAttribute()
                        }
                        onActivated: function(index) {
                            const entries = Devices.tx.rezizePaPowerSelectedModesLookup
                            if (index < 0 || index >= entries.length)
                                return
                            const mode = entries[index].mode
                            if (!Utils.isValueValid(mode) || mode === Attributes.getValue(root.paPowerSelectedAttribute))
                                return
                            root.txLiveData.setConfigRequest(Devices.tx.paPowerSelectedKey, mode)
                        }
                    }
                }
            }
        }

        // Transmission mode and talk switch.
        RowLayout {
            id: modeRow
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            Layout.fillHeight: false
            spacing: 0

            Item {
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: root.halfWidth

                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1.5

                    Text {
                        objectName: "stdText"
                        text: "STD"
                        textFormat: Text.PlainText
                        font.family: "Play"
                        font.pixelSize: 8
                        verticalAlignment: Text.AlignVCenter
                        color: root.modeColor(root.transmissionModeValue, Devices.tx.rezizeTransmitionMode.std.mode)
                    }
                    Text {
                        objectName: "modeSeparatorText"
                        text: "|"
                        textFormat: Text.PlainText
                        font.family: "Play"
                        font.pixelSize: 8
                        verticalAlignment: Text.AlignVCenter
                        color: root.inControlRange ? Style.colors.offLEDColor : Style.colors.componentDisabledColor
                    }
                    Text {
                        objectName: "hdText"
                        text: "HD"
                        textFormat: Text.PlainText
                        font.family: "Play"
                        font.pixelSize: 8
                        verticalAlignment: Text.AlignVCenter
                        color: root.modeColor(root.transmissionModeValue, Devices.tx.rezizeTransmitionMode.hd.mode)
                    }
                }
            }

            Item {
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: root.halfWidth

                Text {
                    objectName: "talkSwitchText"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Talk Switch"
                    textFormat: Text.PlainText
                    font.family: "Play"
                    font.pixelSize: 8
                    verticalAlignment: Text.AlignVCenter
                    color: root.modeColor(root.talkSwitchValue, Devices.tx.rezizeTalkSwitchMode.on.mode)
                }
            }
        }

        // Show link and battery.
        RowLayout {
            id: linkRow
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ColumnLayout {
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: root.halfWidth
                spacing: 2

                TextDivider {
                    Layout.fillWidth: true
                    text: "Link"
                }
                Item {
                    id: barsCell
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    SignalBars {
                        id: rssiSignalBars
                        objectName: "rssiSignalBars"
                        anchors.left: parent.left
                        anchors.leftMargin: 5
                        anchors.verticalCenter: parent.verticalCenter
                        width: implicitWidth
                        height: Math.min(barsCell.height, 14)
                        lineWeight: 3
                        spacing: 2
                        numberOfBars: 5
                        firstBarHeight: lineWeight
                        minimum: Devices.tx.rezizeRssiNoBars
                        maximum: Devices.tx.rezizeRssiFullBars
                        value: Utils.isValueValid(root.showlinkValue) && !isNaN(Number(root.showlinkValue))
                               ? Number(root.showlinkValue) : 0
                        enabled: root.inControlRange
                    }
                }
            }

            ColumnLayout {
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: root.halfWidth
                spacing: 4

                TextDivider {
                    Layout.fillWidth: true
                    text: "Battery"
                }
                Item {
                    id: batteryCell
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    RezizeTxBatteries {
                        id: batteries
                        objectName: "batteries"
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 27
                        height: Math.min(batteryCell.height, 12)
                        soc: root.socValue
                        bars: root.barsValue
                        showPercentage: true
                        enabled: root.inControlRange
                    }
                }
            }
        }
    }
}
