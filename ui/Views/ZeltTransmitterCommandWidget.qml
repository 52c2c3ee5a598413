import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The home tab of a Zelt transmitter: the ON/STBY and LIVE/MUTE switches, the 2.4 GHz control
// link (bars from the strongest gateway's RSSI, with that gateway's name) and the battery. A click
// on the bars asks the strip, through `txLiveData.loadRssiMonitorWindow()`, to open the
// transmitter's RSSI monitor.
//
// Requests go only through `txLiveData.setConfigRequest`, which drops them out of control range or
// unauthorised; the switches are disabled on the same conditions and while their own request is
// pending (they then show the requested state). Missing readings fall back to no gateway name,
// -95 dBm, unplugged and an unknown charge ("?").
Item {
    id: root
    objectName: "ZeltTransmitterCommandWidget"

    required property TxLiveData txLiveData
    // Above 0, everything but the signal bars and the battery with its percentage (the switches, the
    // captions, the gateway's name and the charge sign) is kept as one picture drawn at this scale
    // (the strip's zoom): of what the widget shows, only the bars and the charge change with most
    // heartbeats.
    property real cacheZoom: 0
    // An item in the widget's place in which to draw the part that the picture holds (a panel's
    // frame, which keeps it in its own picture); null: the widget itself.
    property Item staticParent: null

    readonly property var deviceAttributes: txLiveData ? txLiveData.deviceAttributes : undefined
    readonly property bool inControlRange: txLiveData ? txLiveData.inControlRange : false
    readonly property bool isAuthorized: txLiveData ? txLiveData.isAuthorized : false

    function attribute(key) {
        return deviceAttributes ? deviceAttributes[key] : undefined
    }
    function value(key) {
        return Attributes.getValue(attribute(key))
    }

    // A gateway's live data with its name.
    component GatewayLiveData: UiModelLiveData {
        readonly property var name: deviceAttributes ? Attributes.getValue(deviceAttributes[Devices.gateway.nameKey])
                                                     : undefined
    }

    // The gateway that hears the transmitter best.
    property GatewayLiveData gatewayLiveData: GatewayLiveData {
        vault: TransmitterStore.gatewayLiveDataVault
        uuid: {
            const gatewayId = root.value(Devices.tx.maxRssiGatewayIdKey)
            return Utils.isValueValid(gatewayId) ? String(gatewayId) : ""
        }
    }

    // Read on every heartbeat: the attribute is looked up directly, once, by a key held as a JS
    // value (reading a string property makes a new JS string on each read).
    readonly property var maxRssiKey: Devices.tx.maxRssiKey
    readonly property real rssi: {
        const attributes = deviceAttributes
        const reading = attributes ? Attributes.getValue(attributes[maxRssiKey]) : undefined
        const number = reading !== undefined && reading !== null ? Number(reading) : NaN
        return isNaN(number) ? Devices.tx.rssiNoBars : number
    }
    readonly property bool gatewayNameValid: Utils.isValueValid(gatewayLiveData.name)

    readonly property int chargeState: {
        const state = value(Devices.tx.chargeStateKey)
        return Utils.isValueValid(state) && !isNaN(Number(state)) ? Number(state)
                                                                   : Devices.tx.chargeState.unplugged.state
    }
    readonly property int stateOfCharge: {
        const soc = value(Devices.tx.batterySocKey)
        return Utils.isValueValid(soc) && !isNaN(Number(soc)) ? Number(soc) : Devices.tx.unknownSocValue
    }

    function chargeIconColor(enabled) {
        if (!enabled)
            return Style.colors.componentDisabledColor
        if (chargeState === Devices.tx.chargeState.charging.state || chargeState === Devices.tx.chargeState.charged.state)
            return Style.chargeStateChargingColor
        return Style.colors.errorColor
    }

    // The strip adds `loadRssiMonitorWindow` to its own live-data object, so the function is looked
    // up on the object rather than on its type; without it there is no window to open.
    readonly property var stripTxLiveData: txLiveData
    function openRssiMonitor() {
        if (!stripTxLiveData || typeof stripTxLiveData.loadRssiMonitorWindow !== "function") {
            console.debug("[DBG] The transmitter's live data cannot open the RSSI monitor")
            return
        }
        stripTxLiveData.loadRssiMonitorWindow()
    }

    // The widget as laid out, the signal bars only a place: the holder of the picture.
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

            Item {
                objectName: "switchRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 59

                    // The power switch at the left end, the mute switch at the right end (the two keep
                    // the indentation of the halves they were centred in before).
                    OrvoSwitch {
                        id: powerSwitch
                        objectName: "powerSwitch"

                        readonly property var attribute: root.attribute(Devices.tx.powerModeKey)
                        readonly property bool isUhfOn: Devices.tx.isUhfOn(Attributes.getValue(attribute, true))

                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.topMargin: 3
                        orientation: Qt.Vertical
                        size: 25
                        border: 2
                        checkable: true
                        onText: "ON"
                        offText: "STBY"
                        onColor: Style.colors.highlightColor
                        offColor: Style.colors.foregroundColor
                        onTextColor: Style.colors.foregroundColor
                        offTextColor: Style.colors.brandColor
                        enabled: root.inControlRange && !Attributes.isRequestPending(attribute) && root.isAuthorized

                        // A click flips the switch at once; it follows the state again when that changes.
                        Binding on checked {
                            value: powerSwitch.isUhfOn
                        }

                        onClicked: root.txLiveData.setConfigRequest(Devices.tx.powerModeKey,
                                                                    isUhfOn ? Devices.tx.powerModes.standby.mode
                                                                            : Devices.tx.powerModes.on.mode)
                    }

                    OrvoSwitch {
                        id: muteSwitch
                        objectName: "muteSwitch"

                        readonly property var attribute: root.attribute(Devices.tx.muteModeKey)
                        // The reported power mode: a pending power request does not count yet.
                        readonly property bool isUhfOn: Devices.tx.isUhfOn(Attributes.getValue(root.attribute(Devices.tx.powerModeKey), false))
                        readonly property bool isAudioLive: Devices.tx.isAudioLive(Attributes.getValue(attribute, true))

                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.topMargin: 3
                        orientation: Qt.Vertical
                        size: 25
                        border: 2
                        checkable: true
                        onText: "LIVE"
                        offText: "MUTE"
                        onColor: Style.colors.greenLEDColor
                        offColor: Style.colors.redLEDColor
                        onTextColor: Style.colors.textColor
                        offTextColor: Style.colors.textColor
                        enabled: root.inControlRange && !Attributes.isRequestPending(attribute) && isUhfOn && root.isAuthorized

                        Binding on checked {
                            value: muteSwitch.isAudioLive && muteSwitch.isUhfOn
                        }

                        onClicked: root.txLiveData.setConfigRequest(Devices.tx.muteModeKey,
                                                                    isAudioLive ? Devices.tx.muteModes.mute.mode
                                                                                : Devices.tx.muteModes.live.mode)
                    }
            }

            TextDivider {
                objectName: "controlDivider"
                Layout.fillWidth: true
                text: "Control"
            }

            RowLayout {
                id: controlRow
                objectName: "controlRow"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 1
                spacing: 2

                Text {
                    id: gatewayName
                    objectName: "rssiGatewayName"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    enabled: root.inControlRange
                    text: root.gatewayNameValid ? String(root.gatewayLiveData.name) : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideMiddle
                    font.family: Style.headingFont
                    font.pixelSize: 9
                    font.bold: false
                    color: enabled ? Style.colors.textColor : Style.colors.componentDisabledColor

                    MouseArea {
                        id: gatewayNameHover
                        objectName: "rssiGatewayNameHover"
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.NoButton
                        // The whole name, while it is elided.
                        readonly property bool toolTipShown: containsMouse && gatewayName.enabled && gatewayName.truncated
                        ToolTip.visible: toolTipShown
                        ToolTip.text: gatewayName.text
                        ToolTip.delay: Style.tooltip.delay
                        ToolTip.timeout: Style.tooltip.timeout
                    }
                }

                // The bars' place in the row; the bars themselves lie over the picture. Their input
                // is taken here, under them: the renderer does not walk an item in the picture.
                Item {
                    id: signalBarsPlace
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: signalBars.implicitWidth
                    Layout.preferredHeight: Math.min(controlRow.height, 14)

                    MouseArea {
                        id: signalBarsArea
                        objectName: "rssiSignalBarsArea"
                        anchors.fill: parent
                        // Disabled bars take no input: no tool tip, no RSSI monitor.
                        enabled: signalBars.enabled
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        readonly property bool toolTipShown: containsMouse
                        // Made only while shown, so that a new reading costs nothing while it is not.
                        readonly property string toolTipText: toolTipShown ? String(root.rssi) + "dB" : ""
                        ToolTip.visible: toolTipShown
                        ToolTip.text: toolTipText
                        ToolTip.delay: Style.tooltip.delay
                        ToolTip.timeout: Style.tooltip.timeout
                        onReleased: root.openRssiMonitor()
                    }
                }
            }

            TextDivider {
                objectName: "batteryDivider"
                Layout.fillWidth: true
                text: "Battery"
            }

            Item {
                id: batteryRow
                objectName: "batteryRow"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 1

                // The battery's and its percentage's places in the row; the two lie over the picture.
                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    Item {
                        id: batteryPlace
                        Layout.alignment: Qt.AlignVCenter
                        Layout.preferredWidth: 27
                        Layout.preferredHeight: Math.min(batteryRow.height, 12)
                    }
                    Item {
                        id: batteryPercentagePlace
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }
                }

                Text {
                    objectName: "chargeIcon"
                    anchors.centerIn: parent
                    visible: root.chargeState !== Devices.tx.chargeState.unplugged.state
                    enabled: root.inControlRange
                    text: Style.icons.bolt
                    font.family: Style.iconFont
                    font.pixelSize: Math.max(1, Math.round(battery.height))
                    color: root.chargeIconColor(enabled)
                }
            }
        }
    }

    // The battery and its percentage change with the charge, which a transmitter may report with
    // every heartbeat: over the picture, as the signal bars are, so that a new charge no longer paints
    // the whole picture again; kept as a small picture of their own, so that they are painted as the
    // picture would paint them (on its whole pixels).
    Item {
        id: batteryLive
        objectName: "batteryLive"
        x: column.x + batteryRow.x
        y: column.y + batteryRow.y
        width: batteryRow.width
        height: batteryRow.height
        enabled: root.inControlRange
        DrawingCache.zoom: root.cacheZoom
        // Over the picture of the panel under it, which keeps the opaque part.
        DrawingCache.opaquePart: false

        Battery {
            id: battery
            objectName: "battery"
            x: batteryPlace.x
            y: batteryPlace.y
            width: batteryPlace.width
            height: batteryPlace.height
            noChargeFillColor: "#525252"
            percentage: root.stateOfCharge
        }

        Text {
            objectName: "batteryPercentage"
            x: batteryPercentagePlace.x
            y: batteryPercentagePlace.y
            width: batteryPercentagePlace.width
            height: batteryPercentagePlace.height
            text: battery.percentage === battery.unknownSocValue ? "?" : Utils.percentText(battery.percentage)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            font.family: Style.headingFont
            font.pixelSize: 10
            font.bold: false
            color: enabled ? Style.colors.textColor : Style.colors.componentDisabledColor
        }
    }

    SignalBars {
        id: signalBars
        objectName: "rssiSignalBars"
        x: column.x + controlRow.x + signalBarsPlace.x
        y: column.y + controlRow.y + signalBarsPlace.y
        width: signalBarsPlace.width
        height: signalBarsPlace.height
        numberOfBars: 5
        lineWeight: 3
        spacing: 2
        firstBarHeight: lineWeight
        minimum: Devices.tx.rssiNoBars
        maximum: Devices.tx.rssiFullBars
        value: root.rssi
        enabled: root.inControlRange && root.gatewayNameValid
    }
}
