import QtQuick
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The home tab of the grid element: the receiver channel's quality, RF and audio meters, the
// channel's frequency, the transmitter's UHF and audio switches, its battery and charge state, and
// the way to the transmitter's RSSI monitor. One layout for every device family: what a device does
// not report stays at its default (dark meters, an empty gauge, a grey bolt, switches off).
//
// Everything shown is a binding over the grid element's live-data objects; the only writes are the
// two switch requests, which go through the transmitter's guarded request (dropped out of control
// range or unauthorised, where the switches are disabled anyway).
Item {
    id: homeTab
    objectName: "gridElementHomeTab"

    required property TxLiveData txLiveData
    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    required property UiModelLiveData channelLiveData

    property int qualityPanelHeight: 24
    property int rfPanelHeight: 84
    property int audioPanelHeight: 84
    property int batteryPanelHeight: 25
    property int gatewayPanelRadius: 38

    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive
    readonly property bool txInControlRange: txLiveData !== null && txLiveData.inControlRange
    readonly property bool txAuthorized: txLiveData === null || txLiveData.isAuthorized

    function attributeOf(liveData, key) {
        return liveData !== null && liveData.deviceAttributes ? liveData.deviceAttributes[key] : undefined
    }

    function valueOf(liveData, key) {
        return Attributes.getValue(attributeOf(liveData, key))
    }

    function txRequest(key, value) {
        if (txLiveData !== null)
            txLiveData.setConfigRequest(key, value)
    }

    // A whole number from a number or the leading digits of a text; 0 for anything else.
    function bitmapOf(value) {
        if (!Utils.isValueValid(value))
            return 0
        const number = typeof value === "number" ? Math.trunc(value) : parseInt(String(value), 10)
        return isNaN(number) ? 0 : number
    }

    Rectangle {
        objectName: "homeTabBackground"
        anchors.fill: parent
        color: Style.colors.secondaryBackgroundColor
        radius: Style.gridElementRadius
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 3
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 6
        spacing: 3

        Rectangle {
            id: qualityPanel
            objectName: "qualityPanel"
            width: parent.width
            height: homeTab.qualityPanelHeight
            radius: 5
            color: Style.colors.textPrimaryBackgroundColor

            Text {
                width: parent.width / 2
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Quality")
                color: Style.colors.textColor
                font.family: Style.headingFont
                font.pixelSize: 11
                font.bold: false
            }

            RezizeRxChannelQualityMeter {
                id: qualityMeter
                objectName: "qualityMeter"
                anchors.right: parent.right
                anchors.rightMargin: Style.smallMargin
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 5
                enabled: homeTab.rxIsActive
                onColour: Style.orvoLightBlue
                offColour: Style.colors.offLEDColor
                quality: {
                    const value = homeTab.valueOf(homeTab.rxChannelLiveData, Devices.rx.channel.channelQualityKey)
                    return Utils.isValueValid(value) ? Number(value) : 0
                }
            }
        }

        Rectangle {
            id: rfPanel
            objectName: "rfPanel"
            width: parent.width
            height: homeTab.rfPanelHeight
            radius: 5
            color: Style.colors.textPrimaryBackgroundColor

            Item {
                id: rfHeader
                width: parent.width
                height: parent.height / 5

                Text {
                    width: parent.width / 2
                    anchors.bottom: parent.bottom
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("RF")
                    color: Style.colors.textColor
                    font.family: Style.headingFont
                    font.pixelSize: 11
                    font.bold: false
                }

                Text {
                    objectName: "frequencyText"
                    x: parent.width / 2
                    width: parent.width / 2
                    anchors.bottom: parent.bottom
                    horizontalAlignment: Text.AlignHCenter
                    text: {
                        const value = homeTab.valueOf(homeTab.channelLiveData, Channels.freqKey)
                        return Utils.isValueValid(value) ? Number(value).toFixed(3) : "-"
                    }
                    textFormat: Text.PlainText
                    color: Style.colors.textColor
                    font.family: Style.headingFont
                    font.pixelSize: 11
                    font.bold: false
                }
            }

            Item {
                id: uhfSwitchArea
                anchors.bottom: parent.bottom
                width: parent.width / 2
                height: parent.height * 4 / 5

                OrvoSwitch {
                    id: uhfSwitch
                    objectName: "uhfSwitch"

                    readonly property var attribute: homeTab.attributeOf(homeTab.txLiveData, Devices.tx.powerModeKey)
                    readonly property bool isUhfOn: Devices.tx.isUhfOn(Attributes.getValue(attribute))

                    anchors.centerIn: parent
                    width: uhfSwitchArea.height * 0.9
                    height: uhfSwitchArea.width * 0.65
                    // The knob from the thickness given here, not from the control's own height.
                    size: Math.trunc(uhfSwitchArea.width * 0.65) - border
                    rotation: -90
                    checkable: false
                    checked: isUhfOn
                    enabled: homeTab.txInControlRange && !Attributes.isRequestPending(attribute)
                             && homeTab.txAuthorized
                    onText: "ON"
                    offText: "STBY"
                    offColor: "#ffffff"
                    onTextColor: "#ffffff"
                    offTextColor: "#0069B1"
                    onClicked: homeTab.txRequest(Devices.tx.powerModeKey,
                                                 isUhfOn ? Devices.tx.powerModes.standby.mode
                                                         : Devices.tx.powerModes.on.mode)
                }
            }

            RezizeRxFrontPanelRfMeter {
                id: rfMeter
                objectName: "rfMeter"

                readonly property string antennaStatus: {
                    const value = homeTab.valueOf(homeTab.rxChannelLiveData, Devices.rx.channel.antennaStatusKey)
                    return Utils.isValueValid(value) ? String(value) : "XXXX"
                }
                // A map list: the role holds the plain list of the antennas' attribute maps.
                readonly property var antennas: {
                    const role = homeTab.attributeOf(homeTab.rxChannelLiveData, Devices.rx.channel.antennasKey)
                    return Utils.isValueValid(role) && role.length === undefined ? Attributes.getValue(role) : role
                }

                function statusOf(antenna) {
                    return antennaStatus.length > antenna && homeTab.rxIsActive ? antennaStatus.charAt(antenna) : "X"
                }

                function bitmapOf(antenna) {
                    if (!homeTab.rxIsActive || !Utils.isValueValid(antennas) || !(antennas.length > antenna))
                        return 0
                    const entry = antennas[antenna]
                    return homeTab.bitmapOf(entry ? Attributes.getValue(entry[Devices.rx.channel.antenna.rssiLedBitmapKey])
                                                  : undefined)
                }

                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: parent.width / 2
                height: parent.height * 0.73
                enabled: homeTab.rxIsActive
                quadversity: homeTab.rxUnitLiveData !== null && homeTab.rxUnitLiveData.quadversityEnabled
                statusAntenna1: statusOf(0)
                statusAntenna2: statusOf(1)
                statusAntenna3: statusOf(2)
                statusAntenna4: statusOf(3)
                rssiLedBitmapAntenna1: bitmapOf(0)
                rssiLedBitmapAntenna2: bitmapOf(1)
                rssiLedBitmapAntenna3: bitmapOf(2)
                rssiLedBitmapAntenna4: bitmapOf(3)
            }
        }

        Rectangle {
            id: audioPanel
            objectName: "audioPanel"
            width: parent.width
            height: homeTab.audioPanelHeight
            radius: 5
            color: Style.colors.textPrimaryBackgroundColor

            Item {
                width: parent.width / 2
                height: parent.height / 5

                Text {
                    width: parent.width
                    anchors.bottom: parent.bottom
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Audio")
                    color: Style.colors.textColor
                    font.family: Style.headingFont
                    font.pixelSize: 11
                    font.bold: false
                }
            }

            Item {
                id: audioSwitchArea
                anchors.bottom: parent.bottom
                width: parent.width / 2
                height: parent.height * 4 / 5

                OrvoSwitch {
                    id: audioSwitch
                    objectName: "audioSwitch"

                    readonly property var attribute: homeTab.attributeOf(homeTab.txLiveData, Devices.tx.muteModeKey)
                    readonly property bool isAudioLive: Devices.tx.isAudioLive(Attributes.getValue(attribute))
                    // The reported power mode: a pending power request does not count.
                    readonly property bool isUhfOn: Devices.tx.isUhfOn(
                                                        Attributes.getValue(uhfSwitch.attribute, false))

                    anchors.centerIn: parent
                    width: audioSwitchArea.height * 0.9
                    height: audioSwitchArea.width * 0.65
                    // The knob from the thickness given here, not from the control's own height.
                    size: Math.trunc(audioSwitchArea.width * 0.65) - border
                    rotation: -90
                    checkable: false
                    checked: isAudioLive && isUhfOn
                    enabled: homeTab.txInControlRange && !Attributes.isRequestPending(attribute) && isUhfOn
                             && homeTab.txAuthorized
                    onText: "LIVE"
                    offText: "MUTE"
                    onColor: "#4ACA00"
                    offColor: "#D51313"
                    onTextColor: "#ffffff"
                    offTextColor: "black"
                    onClicked: homeTab.txRequest(Devices.tx.muteModeKey,
                                                 isAudioLive ? Devices.tx.muteModes.mute.mode
                                                             : Devices.tx.muteModes.live.mode)
                }
            }

            Item {
                objectName: "audioMeterArea"
                anchors.right: parent.right
                width: parent.width / 2
                height: parent.height
                enabled: homeTab.rxIsActive

                RezizeRxFrontPanelAudioMeter {
                    id: audioMeter
                    objectName: "audioMeter"
                    anchors.centerIn: parent
                    width: implicitWidth
                    height: implicitHeight
                    levelBarInput: {
                        if (!homeTab.rxIsActive)
                            return 0
                        const value = homeTab.valueOf(homeTab.rxChannelLiveData, Devices.rx.channel.audioLedBitmapKey)
                        return Utils.isValueValid(value) ? Number(value) : 0
                    }
                }
            }
        }

        Rectangle {
            id: batteryPanel
            objectName: "batteryPanel"
            width: parent.width
            height: homeTab.batteryPanelHeight
            radius: 5
            color: Style.colors.textPrimaryBackgroundColor

            // The charge state (not a colour); unplugged while not reported.
            function battIconColor() {
                const value = homeTab.valueOf(homeTab.txLiveData, Devices.tx.chargeStateKey)
                return Utils.isValueValid(value) ? value : Devices.tx.chargeState.unplugged.state
            }

            Battery {
                id: batteryGauge
                objectName: "batteryGauge"
                x: 5
                width: parent.width / 2 - 10
                height: parent.height
                enabled: homeTab.txInControlRange
                showPercentage: false
                percentage: {
                    const value = homeTab.valueOf(homeTab.txLiveData, Devices.tx.batterySocKey)
                    return Utils.isValueValid(value) ? Number(value) : Devices.tx.unknownSocValue
                }
            }

            Item {
                x: parent.width / 2
                width: parent.width / 2
                height: parent.height

                Text {
                    id: chargeBolt
                    objectName: "chargeBolt"
                    anchors.centerIn: parent
                    enabled: homeTab.txInControlRange
                    text: Style.icons.bolt
                    textFormat: Text.PlainText
                    font.family: Style.iconFont
                    font.pixelSize: 16
                    rotation: 15
                    leftPadding: 2
                    color: {
                        if (!enabled)
                            return Style.colors.offLEDColor
                        switch (batteryPanel.battIconColor()) {
                        case Devices.tx.chargeState.charging.state:
                        case Devices.tx.chargeState.charged.state:
                            return Style.chargeStateChargingColor
                        case Devices.tx.chargeState.failed.state:
                            return Style.colors.errorColor
                        }
                        return Style.colors.offLEDColor
                    }
                }
            }
        }

        Rectangle {
            id: gatewayPanel
            objectName: "gatewayPanel"
            width: parent.width
            height: homeTab.gatewayPanelRadius
            radius: 5
            color: Style.colors.textPrimaryBackgroundColor
            border.width: gatewayMouseArea.containsMouse ? 1 : 0
            border.color: Style.colors.highlightColor

            Text {
                width: parent.width
                height: parent.height * 0.4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Gateway")
                color: Style.colors.textColor
                font.family: Style.headingFont
                font.pixelSize: 11
                font.bold: false
            }

            Item {
                id: gatewayLeds
                objectName: "gatewayLeds"
                y: parent.height * 0.4
                width: parent.width
                height: parent.height * 0.6
                enabled: homeTab.txInControlRange

                Repeater {
                    model: 2

                    LedLevelMeter {
                        required property int index

                        objectName: "gatewayLedRow" + index
                        x: gatewayLeds.width / 2
                        y: index === 0 ? -gatewayLeds.height - 3 : 7 - gatewayLeds.height
                        width: implicitWidth
                        height: implicitHeight
                        levelBarInput: 0
                        ledSpacing: 4
                        ledPattern: ["#4ACA00", "#4ACA00", "#4ACA00", "#4ACA00", "#4ACA00", "#4ACA00", "#4ACA00",
                            "#4ACA00"]
                        offColor: Style.colors.offLEDColor
                        rotationAngle: 270
                    }
                }
            }

            MouseArea {
                id: gatewayMouseArea
                objectName: "gatewayMouseArea"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    // The grid element's transmitter object carries the function.
                    const rssiMonitorFunction = "loadRssiMonitorWindow"
                    const tx = homeTab.txLiveData
                    if (tx !== null && typeof tx[rssiMonitorFunction] === "function")
                        tx[rssiMonitorFunction]()
                }
            }
        }
    }
}
