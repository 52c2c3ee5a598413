import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The settings tab of a Zelt transmitter: thirteen rows (a caption, then one control), each writing
// one configuration item of the transmitter. Which rows show depends on the product (the HV-320
// has its own), the user-interface type and the feature flags; an unset product or uiType counts
// as none of them.
//
// Every transmitter request goes through `txLiveData.setConfigRequest`, which drops it out of
// control range or unauthorised; the controls are disabled on the same conditions and while their
// own item has a pending request (showing the requested value). The Group row is the exception:
// it stays enabled out of range, and after the transmitter's mask it writes the channel's group.
// The Storage request is confirmed by the transmitter middleware before it leaves.
DeviceSettingsWidgetAbstract {
    id: root
    objectName: "ZeltTransmitterSettingsWidget"

    required property TxLiveData txLiveData
    required property UiModelLiveData channelLiveData

    readonly property var deviceAttributes: txLiveData ? txLiveData.deviceAttributes : undefined

    function attribute(key) {
        return deviceAttributes ? deviceAttributes[key] : undefined
    }
    function value(key) {
        return Attributes.getValue(attribute(key))
    }
    function pending(key) {
        return Attributes.isRequestPending(attribute(key))
    }

    readonly property int uiType: {
        const type = value(Devices.tx.uiTypeKey)
        return Utils.isValueValid(type) && !isNaN(Number(type)) ? Number(type) : Devices.tx.uiTypes.unknown.id
    }
    readonly property bool isHv320: value(Devices.tx.productIdKey) === Devices.tx.productIds.hv320.id
    readonly property bool hasUserInterface: uiType === Devices.tx.uiTypes.basic.id
                                             || uiType === Devices.tx.uiTypes.refMic.id
                                             || uiType === Devices.tx.uiTypes.pushMic.id
    readonly property bool canControl: txLiveData ? txLiveData.inControlRange && txLiveData.isAuthorized : false

    // Which rows show.
    readonly property bool onOffButtonRowVisible: hasUserInterface
    readonly property bool heartbeatLedRowVisible: hasUserInterface
    readonly property bool ledBrightnessRowVisible: value(Devices.tx.statLedBrightnessSupportedKey) === true && hasUserInterface
    readonly property bool audioLedsRowVisible: value(Devices.tx.audioLedsSupportedKey) === true
                                                && uiType === Devices.tx.uiTypes.basic.id
    readonly property bool auxSwitchRowVisible: uiType === Devices.tx.uiTypes.refMic.id
                                                || uiType === Devices.tx.uiTypes.pushMic.id
    readonly property bool compatibilityRowVisible: isHv320
    readonly property bool highPassFilterRowVisible: isHv320 && txLiveData !== null
                                                     && txLiveData.lowFreqRolloffModeModel.count > 1

    // The session link id; 0 or unset means the session has none.
    readonly property var sessionLinkId: Stores.transmitter.attributes
                                         ? Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey])
                                         : undefined

    function writeGroup(group) {
        txLiveData.setConfigRequest(Devices.tx.groupKey, Devices.tx.createZeltGroup(group))
        AppActions.ChannelConfigSetRequest(channelLiveData.uuid, Channels.groupKey, group)
    }

    function getGroup() {
        const group = channelLiveData && channelLiveData.deviceAttributes
                      ? Attributes.getValue(channelLiveData.deviceAttributes[Channels.groupKey]) : undefined
        return Utils.isValueValid(group) && !isNaN(Number(group)) ? Number(group) : 0
    }

    // Link with the session's link id, or unlink; a transmitter linked elsewhere is left alone.
    function toggleLink() {
        if (!txLiveData.isLinked) {
            if (!Utils.isValueValid(sessionLinkId) || sessionLinkId === Devices.tx.linkIdUnsecured) {
                console.debug("[DBG] No session link id to link the transmitter with")
                return
            }
            txLiveData.setConfigRequest(Devices.tx.linkIdKey, sessionLinkId)
        } else if (txLiveData.sessionLinkIdMatch) {
            txLiveData.setConfigRequest(Devices.tx.linkIdKey, Devices.tx.linkIdUnsecured)
        }
    }

    component Caption: TextDivider {
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
    }

    component ControlContainer: Item {
        Layout.fillWidth: true
        Layout.preferredHeight: root.controlContainerHeight
    }

    // 1: the microphone gain (HV-320) or offset.
    Caption {
        objectName: "gainCaption"
        text: root.isHv320 ? "Mic Gain" : "Mic Offset"
    }
    DeviceSettingSliderControl {
        id: gainRow
        objectName: "gainSlider"
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.micGainKey
        defaultFrom: 0
        defaultTo: 10
        defaultStepSize: 1
        defaultValue: 0
        controlHeight: root.controlHeight
        enabled: root.canControl
        // The HV-320 shows the gain as a share of its maximum, the others their offset in dB.
        toolTipText: !root.isHv320 ? gainRow.slider.value + "dB"
                                   : gainRow.slider.to > 0 ? Math.round(100 * gainRow.slider.value / gainRow.slider.to) + "%"
                                                           : "0%"
    }

    // 2: the RF output power, by level.
    Caption {
        objectName: "powerCaption"
        text: "Power"
    }
    ControlContainer {
        OrvoComboBox {
            id: powerDropDown
            objectName: "powerDropDown"

            readonly property var attribute: root.attribute(Devices.tx.paPowerSelectedKey)
            readonly property var levels: root.txLiveData ? root.txLiveData.getPaPowerLevelModel() : null

            // The list entry of a mode, -1 when it has none.
            function indexOfMode(mode) {
                if (!levels || !Utils.isValueValid(mode))
                    return -1
                for (let i = 0; i < levels.count; ++i) {
                    if (levels.get(i).mode === mode)
                        return i
                }
                return -1
            }

            anchors.centerIn: parent
            width: parent.width * 0.9
            height: root.controlHeight
            font.family: Style.headingFont
            font.pixelSize: root.buttonTextSize
            delayedModel: levels
            textRole: "value"
            valueRole: "mode"
            enabled: root.canControl && !Attributes.isRequestPending(attribute)
            displayText: {
                const power = root.txLiveData ? root.txLiveData.getPaPowerLevelValue(Attributes.getValue(attribute)) : undefined
                return Utils.isValueValid(power) ? power + " mW" : "-"
            }

            onPopupAboutToShow: {
                powerDropDown.currentIndex = powerDropDown.indexOfMode(Attributes.getValue(powerDropDown.attribute))
            }

            onActivated: function(index) {
                if (index < 0 || !levels || index >= levels.count)
                    return
                const mode = levels.get(index).mode
                if (mode === Attributes.getValue(attribute))
                    return
                root.txLiveData.setConfigRequest(Devices.tx.paPowerSelectedKey, mode)
            }
        }
    }

    // 3: the 2.4 GHz control channel, index 0 to 15 shown as 11 to 26.
    Caption {
        objectName: "channelCaption"
        text: "2.4GHz Channel"
    }
    ControlContainer {
        OrvoComboBox {
            id: chanDelegate
            objectName: "chanDelegate"

            readonly property var attribute: root.attribute(Devices.tx.cntrlChnlKey)
            readonly property var channelIndex: Attributes.getValue(attribute)

            anchors.centerIn: parent
            width: parent.width * 0.9
            height: root.controlHeight
            font.family: Style.headingFont
            font.pixelSize: root.buttonTextSize
            delayedModel: Devices.zeltChannelLookup
            textRole: "display"
            valueRole: ""
            editable: false
            enabled: root.canControl && !Attributes.isRequestPending(attribute)
            displayText: {
                const display = Devices.getZeltChannelDisplay(channelIndex)
                return Utils.isValueValid(display) ? display : "-"
            }

            onPopupAboutToShow: {
                chanDelegate.currentIndex = Utils.isValueValid(Devices.getZeltChannelDisplay(chanDelegate.channelIndex))
                                            ? chanDelegate.channelIndex : -1
            }

            onActivated: function(index) {
                if (index < 0 || index === channelIndex)
                    return
                root.txLiveData.setConfigRequest(Devices.tx.cntrlChnlKey, index)
            }
        }
    }

    // 4: the group, written to the transmitter's mask and then to the channel.
    Caption {
        objectName: "groupCaption"
        text: "Group"
    }
    ControlContainer {
        GroupComboBox {
            id: groupDropDown
            objectName: "groupDropDown"
            anchors.centerIn: parent
            width: parent.width * 0.9
            height: root.controlHeight
            font.family: Style.headingFont
            font.pixelSize: root.buttonTextSize
            groupNumber: root.getGroup()
            enabled: !root.pending(Devices.tx.groupKey)
            onGroupRequested: function(requestedGroup) { root.writeGroup(requestedGroup) }
        }
    }

    // 5 to 9: the user-interface settings.
    Caption {
        objectName: "onOffButtonCaption"
        visible: root.onOffButtonRowVisible
        text: "On/Off Button"
    }
    DeviceSettingListControl {
        objectName: "onOffButtonModes"
        visible: root.onOffButtonRowVisible
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.onOffButtonModeKey
        valueModel: Devices.tx.onOffButtonModesLookup
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canControl
    }

    Caption {
        objectName: "heartbeatLedCaption"
        visible: root.heartbeatLedRowVisible
        text: "Heartbeat LED"
    }
    DeviceSettingListControl {
        objectName: "heartbeatLedModes"
        visible: root.heartbeatLedRowVisible
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.heartbeatLedEnabledKey
        valueModel: Devices.tx.heartbeatLedEnabledModesLookup
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canControl
    }

    Caption {
        objectName: "ledBrightnessCaption"
        visible: root.ledBrightnessRowVisible
        text: "LED Brightness"
    }
    DeviceSettingListControl {
        objectName: "ledBrightnessModes"
        visible: root.ledBrightnessRowVisible
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.statLedBrightnessKey
        valueModel: Devices.tx.statLedBrightnessModesLookup
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canControl
    }

    Caption {
        objectName: "audioLedsCaption"
        visible: root.audioLedsRowVisible
        text: "Audio LEDs"
    }
    DeviceSettingListControl {
        objectName: "audioLedsModes"
        visible: root.audioLedsRowVisible
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.audioLedsModeKey
        valueModel: Devices.tx.audiLedsModesLookup
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canControl
    }

    Caption {
        objectName: "auxSwitchCaption"
        visible: root.auxSwitchRowVisible
        text: "Aux Switch"
    }
    DeviceSettingListControl {
        objectName: "auxButtonModes"
        visible: root.auxSwitchRowVisible
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.auxButtonModeKey
        valueModel: root.uiType === Devices.tx.uiTypes.pushMic.id ? Devices.tx.pushMicAuxButtonModesLookup
                                                                  : Devices.tx.refMicAuxButtonModesLookup
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canControl
    }

    // 10 and 11: the HV-320's companding table and low-cut filter, from the lists the transmitter
    // offers; the shown text follows a rebuilt list.
    Caption {
        objectName: "compatibilityCaption"
        visible: root.compatibilityRowVisible
        text: "Compatibility"
    }
    DeviceSettingListControl {
        id: compandingModes
        objectName: "compandingModes"
        visible: root.compatibilityRowVisible
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.compandingTableSelectedKey
        valueModel: root.txLiveData ? root.txLiveData.compandingModeModel : []
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canControl

        Connections {
            target: root.txLiveData
            function onAvailableCompandingModesChanged() {
                compandingModes.comboBox.displayText = Qt.binding(function() { return compandingModes.getDisplayText() })
            }
        }
    }

    Caption {
        objectName: "highPassFilterCaption"
        visible: root.highPassFilterRowVisible
        text: "High Pass Filter"
    }
    DeviceSettingListControl {
        id: lowFreqRolloffModes
        objectName: "lowFreqRolloffModes"
        visible: root.highPassFilterRowVisible
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.lowFreqRolloffSelectedKey
        valueModel: root.txLiveData ? root.txLiveData.lowFreqRolloffModeModel : []
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canControl

        Connections {
            target: root.txLiveData
            function onAvailableLowFreqRolloffModesChanged() {
                lowFreqRolloffModes.comboBox.displayText = Qt.binding(function() { return lowFreqRolloffModes.getDisplayText() })
            }
        }
    }

    // 12: storage mode, confirmed by the user before it is sent.
    Caption {
        objectName: "storageCaption"
        text: "Storage Mode"
    }
    ControlContainer {
        OrvoButton {
            objectName: "storageButton"
            anchors.centerIn: parent
            width: parent.width * 0.7
            height: root.controlHeight
            font.family: Style.headingFont
            font.pixelSize: root.buttonTextSize
            borderWidth: 1
            text: "Storage"
            enabled: root.canControl && !root.pending(Devices.tx.powerModeKey)
            onClicked: root.txLiveData.setConfigRequest(Devices.tx.powerModeKey, Devices.tx.powerModes.storage.mode)
        }
    }

    // 13: linking with the session's link id.
    Caption {
        objectName: "securityCaption"
        text: "Security"
    }
    ControlContainer {
        OrvoButton {
            id: securityButton
            objectName: "securityButton"

            readonly property bool linked: root.txLiveData ? root.txLiveData.isLinked : false
            readonly property bool matching: root.txLiveData ? root.txLiveData.sessionLinkIdMatch : true

            anchors.centerIn: parent
            width: parent.width * 0.7
            height: root.controlHeight
            font.family: Style.headingFont
            font.pixelSize: root.buttonTextSize
            borderWidth: 1
            text: !linked ? "Link" : matching ? "Unlink" : "Unauthorized"
            toolTip: !linked ? "Click to link" : matching ? "Click to unlink" : "Link ID mismatch"
            enabled: root.txLiveData ? root.txLiveData.inControlRange && root.txLiveData.isSecured
                                       && root.txLiveData.isAuthorized : false
            onClicked: root.toggleLink()
        }
    }
}
