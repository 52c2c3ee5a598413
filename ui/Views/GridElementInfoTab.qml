import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The information tab of the grid element: what identifies the channel's transmitter (series,
// firmware, 2.4 GHz control channel, link state) and receiver channel (the channel's receiver id
// and channel number, the receiver channel's name), with the control channel, link, storage, name
// and flash controls and the way to the transmitter's RSSI monitor.
//
// It reads the same keys whatever the device families; a value that is not reported shows "-". It
// keeps no state and changes nothing itself: every change is a device request through the grid
// element's live-data objects (the transmitter's are dropped out of control range or unauthorised,
// where its controls are disabled anyway).
Item {
    id: infoTab
    objectName: "gridElementInfoTab"

    required property UiModelLiveData channelLiveData
    required property TxLiveData txLiveData
    required property RxChannelLiveData rxChannelLiveData

    readonly property string szUnknownDefault: "-"
    property int transmitterpanelHeight: 132
    property int receiverpanelHeight: 131
    property int infoLineHeight: 16
    property int infoControlHeight: infoLineHeight - 2
    readonly property bool txInControlRange: txLiveData !== null && txLiveData.inControlRange
    readonly property bool txAuthorized: txLiveData === null || !txLiveData.isLinked || txLiveData.sessionLinkIdMatch
    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive
    property font bodyFont: Qt.font({ family: Style.headingFont, pixelSize: 9, bold: false })
    property font headerFont: Qt.font({ family: Style.headingFont, pixelSize: 12, bold: false })
    readonly property int rxChannelNameLengthMax: 8

    // The link states of the transmitter, as the link button shows them.
    readonly property int linkStateNotLinked: 0
    readonly property int linkStateLinked: 1
    readonly property int linkStateMismatch: 2
    readonly property int linkState: txLiveData === null || !txLiveData.isLinked ? linkStateNotLinked
                                   : txLiveData.sessionLinkIdMatch ? linkStateLinked : linkStateMismatch

    function attributeOf(liveData, key) {
        return liveData !== null && liveData.deviceAttributes ? liveData.deviceAttributes[key] : undefined
    }

    function valueOf(liveData, key) {
        return Attributes.getValue(attributeOf(liveData, key))
    }

    function textOr(value) {
        return Utils.isValueValid(value) ? String(value) : szUnknownDefault
    }

    function seriesText() {
        const value = valueOf(txLiveData, Devices.tx.productIdKey)
        if (!Utils.isValueValid(value) || typeof value !== "number" || !Number.isInteger(value) || value < 0
                || value >= Devices.tx.productIdLookup.length)
            return szUnknownDefault
        return Devices.tx.productIdLookup[value].display
    }

    function channelText(key) {
        const value = valueOf(channelLiveData, key)
        return Utils.isValueValid(value) && String(value) !== "" ? String(value) : szUnknownDefault
    }

    function txRequest(key, value) {
        if (txLiveData !== null)
            txLiveData.setConfigRequest(key, value)
    }

    function rxRequest(key, value) {
        if (rxChannelLiveData !== null)
            rxChannelLiveData.setConfigRequest(key, value)
    }

    function linkClicked() {
        if (linkState === linkStateNotLinked) {
            const attributes = Stores.transmitter.attributes
            const sessionLinkId = attributes ? Attributes.getValue(attributes[Stores.transmitter.linkIdKey]) : undefined
            if (!Utils.isValueValid(sessionLinkId))
                return
            txRequest(Devices.tx.linkIdKey, sessionLinkId)
        } else if (linkState === linkStateLinked) {
            txRequest(Devices.tx.linkIdKey, Devices.tx.linkIdUnsecured)
        }
        // A transmitter linked to another session is neither linked nor unlinked from here.
    }

    function openRssiMonitor() {
        // The grid element's transmitter object carries the function.
        const rssiMonitorFunction = "loadRssiMonitorWindow"
        const tx = txLiveData
        if (tx !== null && typeof tx[rssiMonitorFunction] === "function")
            tx[rssiMonitorFunction]()
    }

    // One line: the label at the left, the value (a text, or the line's own control) at the right.
    component InfoLine: Item {
        id: infoLine

        property alias label: labelText.text
        property alias labelItem: labelText
        property string value: ""
        property bool showValue: true

        Layout.fillWidth: true
        Layout.preferredHeight: infoTab.infoLineHeight

        Text {
            id: labelText
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            font: infoTab.bodyFont
            color: Style.colors.textColor
        }

        Text {
            objectName: "infoLineValue"
            visible: infoLine.showValue
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: infoLine.value
            textFormat: Text.PlainText
            font: infoTab.bodyFont
            color: Style.colors.textColor
        }
    }

    component PanelTitle: Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        font: infoTab.headerFont
        color: Style.colors.textColor
    }

    component CircularButton: OrvoButton {
        anchors.right: parent ? parent.right : undefined
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        buttonType: Style.buttonTypes.circularBg
        height: infoTab.infoControlHeight
        width: infoTab.infoControlHeight
        radius: width
        borderWidth: 1
        padding: 0
        font.family: Style.iconFont
        font.pixelSize: infoTab.bodyFont.pixelSize - 1
        font.bold: false
    }

    Rectangle {
        objectName: "infoTabBackground"
        anchors.fill: parent
        radius: 5
        color: Style.colors.secondaryBackgroundColor
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 3
        spacing: 3

        Rectangle {
            id: transmitterPanel
            objectName: "transmitterPanel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 6
            height: infoTab.transmitterpanelHeight
            radius: 5
            color: Style.colors.textPrimaryBackgroundColor

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Style.smallMargin
                spacing: 0

                PanelTitle {
                    text: qsTr("Transmitter")
                }

                InfoLine {
                    objectName: "seriesLine"
                    label: qsTr("Series")
                    value: infoTab.seriesText()
                }

                InfoLine {
                    objectName: "firmwareLine"
                    label: qsTr("Firmware")
                    value: infoTab.textOr(infoTab.valueOf(infoTab.txLiveData, Devices.tx.firmwareKey))
                }

                InfoLine {
                    id: controlChannelLine
                    objectName: "controlChannelLine"
                    label: qsTr("2.4GHz Ch")
                    showValue: false

                    OrvoComboBox {
                        id: controlChannelBox
                        objectName: "controlChannelBox"

                        readonly property var attribute: infoTab.attributeOf(infoTab.txLiveData, Devices.tx.cntrlChnlKey)
                        readonly property var channelIndex: Attributes.getValue(attribute)

                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: controlChannelLine.width - controlChannelLine.labelItem.implicitWidth
                               - Style.smallMargin - 3
                        height: controlChannelLine.height - 2
                        font: infoTab.bodyFont
                        editable: false
                        textRole: "display"
                        valueRole: "display"
                        delayedModel: Devices.zeltChannelLookup
                        displayText: {
                            const display = Devices.getZeltChannelDisplay(channelIndex)
                            return Utils.isValueValid(display) ? display : infoTab.szUnknownDefault
                        }
                        enabled: infoTab.txInControlRange && !Attributes.isRequestPending(attribute)
                                 && infoTab.txAuthorized

                        onPopupAboutToShow: {
                            controlChannelBox.currentIndex = Utils.isValueValid(controlChannelBox.channelIndex)
                                    ? Number(controlChannelBox.channelIndex) : -1
                        }

                        onActivated: function (index) {
                            if (index === -1 || index === channelIndex)
                                return
                            infoTab.txRequest(Devices.tx.cntrlChnlKey, index)
                        }
                    }
                }

                InfoLine {
                    objectName: "controlRssiLine"
                    label: qsTr("Control Rssi")
                    showValue: false

                    CircularButton {
                        id: rssiButton
                        objectName: "rssiMonitorButton"
                        text: Style.icons.signal
                        raised: false
                        toolTip: "Open RSSI Monitor Window"
                        onClicked: infoTab.openRssiMonitor()
                    }
                }

                InfoLine {
                    objectName: "linkStatusLine"
                    label: qsTr("Linked Status")
                    showValue: false

                    CircularButton {
                        id: linkButton
                        objectName: "linkButton"
                        text: Style.icons.link
                        raised: true
                        enabled: infoTab.txInControlRange
                        textColor: infoTab.linkState === infoTab.linkStateNotLinked ? Style.colors.yellowLEDColor
                                 : infoTab.linkState === infoTab.linkStateLinked ? Style.colors.greenLEDColor
                                 : Style.colors.errorColor
                        borderColor: infoTab.linkState === infoTab.linkStateMismatch
                                     ? Style.colors.componentDisabledColor : Style.colors.brandColor
                        borderColorHover: infoTab.linkState === infoTab.linkStateMismatch
                                          ? Style.colors.componentDisabledColor : Style.colors.highlightColor
                        toolTip: infoTab.linkState === infoTab.linkStateNotLinked ? "Click to link"
                               : infoTab.linkState === infoTab.linkStateLinked ? "Click to unlink"
                               : "Link ID mismatch"
                        onClicked: infoTab.linkClicked()
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }

                OrvoButton {
                    id: storageButton
                    objectName: "storageButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: infoTab.infoLineHeight
                    text: qsTr("Storage")
                    font: infoTab.bodyFont
                    raised: false
                    enabled: infoTab.txInControlRange
                             && !Attributes.isRequestPending(infoTab.attributeOf(infoTab.txLiveData,
                                                                                 Devices.tx.powerModeKey))
                             && infoTab.txAuthorized
                    onClicked: infoTab.txRequest(Devices.tx.powerModeKey, Devices.tx.powerModes.storage.mode)
                }
            }
        }

        Rectangle {
            id: receiverPanel
            objectName: "receiverPanel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 6
            height: infoTab.receiverpanelHeight
            radius: 5
            color: Style.colors.textPrimaryBackgroundColor

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Style.smallMargin
                spacing: 0

                PanelTitle {
                    text: qsTr("Receiver")
                }

                InfoLine {
                    objectName: "deviceIdLine"
                    label: qsTr("Device ID: ")
                    value: infoTab.channelText(Channels.rxIdKey)
                }

                InfoLine {
                    objectName: "channelNumberLine"
                    label: qsTr("Ch Number: ")
                    value: infoTab.channelText(Channels.rxChannelNumberKey)
                }

                InfoLine {
                    objectName: "channelNameLine"
                    label: qsTr("Ch Name: ")
                    showValue: false

                    EditableText {
                        id: rxChannelNameText
                        objectName: "rxChannelNameText"

                        readonly property var attribute: infoTab.attributeOf(infoTab.rxChannelLiveData,
                                                                             Devices.rx.channel.nameKey)

                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: implicitWidth
                        height: parent.height
                        displayText: infoTab.textOr(Attributes.getValue(attribute))
                        displayTextColor: Style.colors.textColor
                        fontFamily: infoTab.bodyFont.family
                        pixelSize: infoTab.bodyFont.pixelSize
                        bold: infoTab.bodyFont.bold
                        horizontalAlignment: Text.AlignRight
                        maximumLength: infoTab.rxChannelNameLengthMax
                        enabled: !Attributes.isRequestPending(attribute)
                        onAccepted: function (acceptedText) {
                            infoTab.rxRequest(Devices.rx.channel.nameKey, acceptedText)
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }

                OrvoButton {
                    id: flashButton
                    objectName: "flashButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: infoTab.infoLineHeight
                    raised: false
                    enabled: infoTab.rxIsActive
                    // The label and the glyph are the content below; the base's own label stays empty.
                    text: ""
                    font: infoTab.bodyFont
                    contentItem: Item {
                        implicitWidth: children[0].implicitWidth
                        implicitHeight: children[0].implicitHeight

                        Row {
                            anchors.centerIn: parent

                            Text {
                                objectName: "flashButtonLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                // The label and three spaces, the outer two non-breaking.
                                text: "Flash RX Chnl" + "\u00a0 \u00a0"
                                textFormat: Text.PlainText
                                font: infoTab.bodyFont
                                color: flashButton.enabled ? Style.colors.textColor
                                                           : Style.colors.componentDisabledColor
                            }

                            Text {
                                objectName: "flashButtonGlyph"
                                anchors.verticalCenter: parent.verticalCenter
                                text: Style.icons.lightbulbO
                                textFormat: Text.PlainText
                                font.family: Style.iconFont
                                font.pixelSize: infoTab.bodyFont.pixelSize
                                color: flashButton.enabled ? Style.colors.highlightColor
                                                           : Style.colors.componentDisabledColor
                            }
                        }
                    }
                    onClicked: infoTab.rxRequest(Devices.rx.channel.flashKey, Devices.rx.rezizeFlashStates.on)
                }
            }
        }
    }
}
