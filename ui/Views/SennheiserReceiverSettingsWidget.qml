import QtQuick
import QtQuick.Layouts
import Components
import OrvoStyle
import OrvoShared
import Sonavik

// The settings-tab widget of an EM 3732 receiver channel: its name, audio gain and squelch level.
// Every change goes to the channel through `rxChannelLiveData.setConfigRequest`; a control is
// disabled while its own request is pending, and the whole widget while the channel is not live.
//
// The squelch is chosen from the receiver's list of levels ("squelchAvailable"); the request carries
// the index of the chosen level ("squelchValueIndex"), and the receiver reports the level itself.
DeviceSettingsWidgetAbstract {
    id: root
    objectName: "SennheiserReceiverSettingsWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData

    readonly property var channelAttributes: rxChannelLiveData && rxChannelLiveData.deviceAttributes
                                             ? rxChannelLiveData.deviceAttributes : null

    enabled: Utils.isValueValid(rxChannelLiveData) && rxChannelLiveData.isActive

    TextDivider {
        objectName: "channelNameDivider"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: qsTr("Channel Name")
    }

    Item {
        id: nameRow
        objectName: "channelNameRow"

        readonly property string key: Devices.rx.channel.nameKey
        readonly property var attribute: root.channelAttributes ? root.channelAttributes[key] : undefined

        Layout.fillWidth: true
        Layout.preferredHeight: root.controlContainerHeight

        EditableText {
            id: channelNameText
            objectName: "channelNameText"
            anchors.centerIn: parent
            width: parent.width * 0.9
            height: root.controlHeight
            clip: true
            enabled: !Attributes.isRequestPending(nameRow.attribute)
            maximumLength: {
                const lengthMax = Attributes.getLengthMax(nameRow.attribute)
                return Utils.isValueValid(lengthMax) && Number(lengthMax) >= 0 ? Number(lengthMax) : 8
            }
            displayText: {
                const value = Attributes.getValue(nameRow.attribute)
                return Utils.isValueValid(value) ? String(value) : ""
            }
            horizontalAlignment: Text.AlignHCenter
            pixelSize: 8
            bold: false
            placeHolderText: qsTr("Channel Name")

            onAccepted: function (acceptedText) {
                if (root.rxChannelLiveData)
                    root.rxChannelLiveData.setConfigRequest(nameRow.key, acceptedText)
                if (channelNameText.state === "editable") {
                    channelNameText.state = "display"
                    channelNameText.forceActiveFocus()
                }
            }
        }
    }

    TextDivider {
        objectName: "gainDivider"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: qsTr("Gain")
    }

    DeviceSettingSliderControl {
        id: gainControl
        objectName: "gainControl"
        liveData: root.rxChannelLiveData
        key: Devices.rx.channel.audioGainKey
        defaultFrom: 0
        defaultTo: 10
        defaultStepSize: 1
        defaultValue: 0
        controlHeight: root.controlHeight
        Layout.preferredHeight: root.controlContainerHeight
        toolTipText: String(gainControl.slider.value) + "dB"
        slider.objectName: "gainSlider"
    }

    TextDivider {
        objectName: "squelchDivider"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: qsTr("Squelch")
    }

    Item {
        id: squelchRow
        objectName: "squelchRow"

        readonly property string valueKey: Devices.rx.channel.squelchValueKey
        readonly property string indexKey: Devices.rx.channel.squelchValueIndexKey
        readonly property var valueAttribute: root.channelAttributes ? root.channelAttributes[valueKey] : undefined
        readonly property var indexAttribute: root.channelAttributes ? root.channelAttributes[indexKey] : undefined
        readonly property var availableLevels: {
            const levels = root.channelAttributes
                           ? Attributes.getValue(root.channelAttributes[Devices.rx.channel.squelchAvailableKey])
                           : undefined
            return Utils.isValueValid(levels) && levels.length !== undefined ? levels : undefined
        }

        // The index of the receiver's present level, -1 while it is unknown.
        function currentIndex() {
            const index = Attributes.getValue(indexAttribute)
            return Utils.isValueValid(index) && Number.isInteger(Number(index)) ? Number(index) : -1
        }

        function pick(index) {
            if (index < 0 || index === currentIndex() || !root.rxChannelLiveData)
                return
            root.rxChannelLiveData.setConfigRequest(indexKey, index)
        }

        Layout.fillWidth: true
        Layout.preferredHeight: root.controlContainerHeight

        ListModel {
            id: modelDefault
        }

        OrvoComboBox {
            id: squelchDelegate
            objectName: "squelchDelegate"
            anchors.centerIn: parent
            width: parent.width * 0.9
            height: root.controlHeight
            editable: false
            font.family: Style.headingFont
            font.pixelSize: root.buttonTextSize
            delayedModel: squelchRow.availableLevels !== undefined ? squelchRow.availableLevels : modelDefault
            textRole: ""
            valueRole: ""
            displayText: {
                const level = Attributes.getValue(squelchRow.valueAttribute)
                return Utils.isValueValid(level) ? String(level) + " uV" : "-"
            }
            enabled: !Attributes.isRequestPending(squelchRow.indexAttribute)

            onPopupAboutToShow: squelchDelegate.currentIndex = squelchRow.currentIndex()
            onActivated: function (index) { squelchRow.pick(index) }
        }
    }
}
