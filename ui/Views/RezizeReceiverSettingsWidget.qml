import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The settings tab of a receiver channel (the four-channel receivers' too): its name and its audio
// gain, each sent to the channel's receiver as a configuration request. The whole widget is
// disabled while the channel is not active; each control while its own request is pending.
DeviceSettingsWidgetAbstract {
    id: root
    objectName: "RezizeReceiverSettingsWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData

    // Used while the receiver publishes no limit of its own.
    readonly property int defaultNameLengthMax: 8

    enabled: rxChannelLiveData !== null && rxChannelLiveData.isActive

    TextDivider {
        objectName: "channelNameDivider"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: qsTr("Channel Name")
    }
    Item {
        objectName: "channelNameRow"
        Layout.fillWidth: true
        Layout.preferredHeight: root.controlContainerHeight

        EditableText {
            id: channelNameText
            objectName: "channelNameText"

            readonly property string key: Devices.rx.channel.nameKey
            readonly property var attribute: root.rxChannelLiveData !== null && root.rxChannelLiveData.deviceAttributes
                                             ? root.rxChannelLiveData.deviceAttributes[key] : undefined

            anchors.centerIn: parent
            width: parent.width * 0.9
            height: root.controlHeight
            clip: true
            enabled: !Attributes.isRequestPending(attribute)
            maximumLength: {
                const lengthMax = Attributes.getLengthMax(attribute)
                return Utils.isValueValid(lengthMax) && Number(lengthMax) >= 0 ? Number(lengthMax) : root.defaultNameLengthMax
            }
            displayText: {
                const name = Attributes.getValue(attribute)
                return Utils.isValueValid(name) ? String(name) : ""
            }
            placeHolderText: qsTr("Channel Name")
            horizontalAlignment: Text.AlignHCenter
            pixelSize: 8
            bold: false

            // Sent as typed, also when empty or unchanged.
            onAccepted: acceptedText => {
                if (root.rxChannelLiveData !== null)
                    root.rxChannelLiveData.setConfigRequest(channelNameText.key, acceptedText)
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
        id: gainSlider
        objectName: "gainSlider"
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.rxChannelLiveData
        key: Devices.rx.channel.audioGainKey
        defaultFrom: 0
        defaultTo: 10
        defaultStepSize: 1
        defaultValue: 0
        controlHeight: root.controlHeight
        toolTipText: slider.value + "dB"
        // The gain runs continuously while dragged; the step is that of the keyboard.
        slider.snapMode: Slider.NoSnap
    }
}
