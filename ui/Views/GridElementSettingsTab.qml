import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The settings tab of the grid element: the receiver channel's gain, the transmitter's microphone
// offset, the frequency (transmitter, receiver channel and channel together), the transmitter's RF
// power level and the group (transmitter and channel together), behind the channel's settings lock.
// A channel without a lock value counts as locked.
//
// Every value is a binding over the grid element's live-data objects; a control is disabled while a
// request on its attribute is pending. A setting that a transmitter and the channel share goes to
// the devices first and to the channel last: the channel's change can re-sort a sorted grid and hand
// the cell another channel.
Item {
    id: settingsTab
    objectName: "gridElementSettingsTab"

    required property UiModelLiveData channelLiveData
    required property TxLiveData txLiveData
    required property RxChannelLiveData rxChannelLiveData

    readonly property string channelId: channelLiveData !== null ? channelLiveData.uuid : ""
    readonly property string unknownValueDefault: "-"
    readonly property bool localLock: {
        const value = Attributes.getValue(attributeOf(channelLiveData, Channels.settingsLockKey))
        return Utils.isValueValid(value) ? value === true : true
    }
    property int offsetGainHolderHeight: 91
    property int frequencyHolderHeight: 50
    property int powerHolderHeight: 50
    property int groupHolderHeight: 50
    readonly property bool txInControlRange: txLiveData !== null && txLiveData.inControlRange
    readonly property bool txAuthorized: txLiveData === null || !txLiveData.isLinked || txLiveData.sessionLinkIdMatch
    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive
    property font headerFont: Qt.font({ family: Style.headingFont, pixelSize: 12, bold: false })

    readonly property real sliderFromDefault: 0
    readonly property real sliderToDefault: 10
    readonly property real sliderStepDefault: 1

    function attributeOf(liveData, key) {
        return liveData !== null && liveData.deviceAttributes ? liveData.deviceAttributes[key] : undefined
    }

    function numberOr(value, fallback) {
        return Utils.isValueValid(value) ? Number(value) : fallback
    }

    function channelFrequency() {
        return numberOr(Attributes.getValue(attributeOf(channelLiveData, Channels.freqKey)), 0)
    }

    function selectedPowerMode() {
        return Attributes.getValue(attributeOf(txLiveData, Devices.tx.paPowerSelectedKey))
    }

    function selectedPowerValue() {
        return txLiveData !== null ? txLiveData.getPaPowerLevelValue(selectedPowerMode()) : undefined
    }

    // Dragging sends nothing; a release, or a step by key or wheel, sends the value once it differs
    // from the attribute's.
    function sliderChanged(slider, attribute, send) {
        if (slider.pressed)
            return
        const current = Attributes.getValue(attribute)
        if (Utils.isValueValid(current) && Number(current) === slider.value)
            return
        send(slider.value)
    }

    function requestFrequency(requestedFrequency) {
        if (requestedFrequency === channelFrequency())
            return
        const frequencyKHz = Devices.convertMHzToKHz(requestedFrequency)
        txLiveData.setConfigRequest(Devices.tx.freqKey, frequencyKHz)
        if (rxIsActive)
            rxChannelLiveData.setConfigRequest(Devices.rx.channel.frequencyKey, frequencyKHz)
        AppActions.ChannelConfigSetRequest(channelId, Channels.freqKey, requestedFrequency)
    }

    function requestGroup(requestedGroup) {
        txLiveData.setConfigRequest(Devices.tx.groupKey, Devices.tx.createZeltGroup(requestedGroup))
        AppActions.ChannelConfigSetRequest(channelId, Channels.groupKey, requestedGroup)
    }

    // A row with its title in the top 35 % and its control centred in the rest.
    component SettingRow: Rectangle {
        id: settingRow

        property alias title: titleText.text
        property font titleFont
        readonly property real controlAreaHeight: height * 0.65
        readonly property real controlWidth: width - Style.largeMargin
        readonly property real controlHeight: controlAreaHeight - Style.largeMargin
        readonly property real controlCentreY: height * 0.35 + controlAreaHeight / 2

        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        width: parent ? parent.width - 6 : 0
        radius: 5
        color: Style.colors.textPrimaryBackgroundColor

        Text {
            id: titleText
            anchors.top: parent.top
            anchors.topMargin: Style.smallMargin
            width: parent.width
            height: settingRow.height * 0.35 - Style.smallMargin
            horizontalAlignment: Text.AlignHCenter
            font: settingRow.titleFont
            color: Style.colors.textColor
        }
    }

    Rectangle {
        objectName: "settingsTabBackground"
        anchors.fill: parent
        color: Style.colors.secondaryBackgroundColor
        radius: Style.gridElementRadius
    }

    Column {
        id: settingsColumn
        anchors.fill: parent
        anchors.topMargin: 3
        spacing: 3

        Item {
            objectName: "lockRow"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 6
            height: settingsColumn.height * 0.05

            OrvoIconButton {
                id: lockButton
                objectName: "lockButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 27
                height: 16
                text: settingsTab.localLock ? Style.icons.lock : Style.icons.lockOpen
                font.family: Style.iconFont
                font.pixelSize: 10
                onClicked: AppActions.ChannelConfigSetRequest(settingsTab.channelId, Channels.settingsLockKey,
                                                              !settingsTab.localLock)
            }
        }

        Rectangle {
            objectName: "gainRow"
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 6
            height: settingsTab.offsetGainHolderHeight
            radius: 5
            color: Style.colors.textPrimaryBackgroundColor

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Style.smallMargin
                spacing: 4

                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignBottom
                    text: qsTr("RX Gain")
                    font: settingsTab.headerFont
                    color: Style.colors.textColor
                }

                OrvoSlider {
                    id: rxGainSlider
                    objectName: "rxGainSlider"

                    readonly property var attribute: settingsTab.attributeOf(settingsTab.rxChannelLiveData,
                                                                             Devices.rx.channel.audioGainKey)

                    Layout.fillWidth: true
                    Layout.preferredHeight: 18
                    from: settingsTab.numberOr(Attributes.getValueMin(attribute), settingsTab.sliderFromDefault)
                    to: settingsTab.numberOr(Attributes.getValueMax(attribute), settingsTab.sliderToDefault)
                    stepSize: settingsTab.numberOr(Attributes.getValueStep(attribute), settingsTab.sliderStepDefault)
                    snapMode: Slider.SnapAlways
                    value: settingsTab.numberOr(Attributes.getValue(attribute), 0)
                    enabled: !settingsTab.localLock && settingsTab.rxIsActive && !Attributes.isRequestPending(attribute)

                    function send(value) {
                        settingsTab.rxChannelLiveData.setConfigRequest(Devices.rx.channel.audioGainKey, value)
                    }

                    onMoved: settingsTab.sliderChanged(rxGainSlider, attribute, send)
                    onPressedChanged: settingsTab.sliderChanged(rxGainSlider, attribute, send)
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }

                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Mic Offset")
                    font: settingsTab.headerFont
                    color: Style.colors.textColor
                }

                OrvoSlider {
                    id: micOffsetSlider
                    objectName: "micOffsetSlider"

                    readonly property var attribute: settingsTab.attributeOf(settingsTab.txLiveData,
                                                                             Devices.tx.micGainKey)

                    Layout.fillWidth: true
                    Layout.preferredHeight: 18
                    from: settingsTab.numberOr(Attributes.getValueMin(attribute), settingsTab.sliderFromDefault)
                    to: settingsTab.numberOr(Attributes.getValueMax(attribute), settingsTab.sliderToDefault)
                    stepSize: settingsTab.numberOr(Attributes.getValueStep(attribute), settingsTab.sliderStepDefault)
                    snapMode: Slider.SnapAlways
                    value: settingsTab.numberOr(Attributes.getValue(attribute), 0)
                    enabled: !settingsTab.localLock && settingsTab.txInControlRange
                             && !Attributes.isRequestPending(attribute) && settingsTab.txAuthorized

                    function send(value) {
                        settingsTab.txLiveData.setConfigRequest(Devices.tx.micGainKey, value)
                    }

                    onMoved: settingsTab.sliderChanged(micOffsetSlider, attribute, send)
                    onPressedChanged: settingsTab.sliderChanged(micOffsetSlider, attribute, send)
                }
            }
        }

        SettingRow {
            id: frequencyRow
            objectName: "frequencyRow"
            height: settingsTab.frequencyHolderHeight
            title: qsTr("Frequency")
            titleFont: settingsTab.headerFont

            FreqComboBox {
                id: frequencyBox
                objectName: "frequencyBox"
                x: (frequencyRow.width - width) / 2
                y: frequencyRow.controlCentreY - height / 2
                width: frequencyRow.controlWidth
                height: frequencyRow.controlHeight
                font.family: Style.headingFont
                canUpdateModel: false
                currentFrequency: {
                    const value = Attributes.getValue(settingsTab.attributeOf(settingsTab.channelLiveData,
                                                                              Channels.freqKey))
                    return Utils.isValueValid(value) ? Number(value) : defaultFrequency
                }
                enabled: !settingsTab.localLock
                         && !Attributes.isRequestPending(settingsTab.attributeOf(settingsTab.txLiveData,
                                                                                 Devices.tx.freqKey))
                         && !Attributes.isRequestPending(settingsTab.attributeOf(settingsTab.rxChannelLiveData,
                                                                                 Devices.rx.channel.frequencyKey))
                onFrequencyRequested: function (requestedFrequency) {
                    settingsTab.requestFrequency(requestedFrequency)
                }
            }
        }

        SettingRow {
            id: powerRow
            objectName: "powerRow"
            height: settingsTab.powerHolderHeight
            title: qsTr("Power")
            titleFont: settingsTab.headerFont

            OrvoComboBox {
                id: powerBox
                objectName: "powerBox"

                readonly property var powerModel: settingsTab.txLiveData !== null
                                                  ? settingsTab.txLiveData.getPaPowerLevelModel() : null

                x: (powerRow.width - width) / 2
                y: powerRow.controlCentreY - height / 2
                width: powerRow.controlWidth
                height: powerRow.controlHeight
                font.family: Style.headingFont
                font.pixelSize: 10
                editable: false
                delayedModel: powerModel
                textRole: "value"
                valueRole: "mode"
                displayText: {
                    const value = settingsTab.selectedPowerValue()
                    return Utils.isValueValid(value) ? value + "mW" : settingsTab.unknownValueDefault
                }
                enabled: !settingsTab.localLock && settingsTab.txInControlRange
                         && !Attributes.isRequestPending(settingsTab.attributeOf(settingsTab.txLiveData,
                                                                                 Devices.tx.paPowerSelectedKey))
                         && settingsTab.txAuthorized

                // The entry that shows the selected level's power, or none.
                function indexOfSelected() {
                    const value = settingsTab.selectedPowerValue()
                    if (!Utils.isValueValid(value) || powerModel === null)
                        return -1
                    for (let i = 0; i < powerModel.count; ++i) {
                        if (String(powerModel.get(i).value) === String(value))
                            return i
                    }
                    return -1
                }

                onPopupAboutToShow: {
                    powerBox.currentIndex = powerBox.indexOfSelected()
                }

                onActivated: function (index) {
                    if (index === -1 || powerModel === null || index >= powerModel.count)
                        return
                    const mode = powerModel.get(index).mode
                    if (mode === settingsTab.selectedPowerMode())
                        return
                    settingsTab.txLiveData.setConfigRequest(Devices.tx.paPowerSelectedKey, mode)
                }
            }
        }

        SettingRow {
            id: groupRow
            objectName: "groupRow"
            height: settingsTab.groupHolderHeight
            title: qsTr("Group")
            titleFont: settingsTab.headerFont

            GroupComboBox {
                id: groupBox
                objectName: "groupBox"
                x: (groupRow.width - width) / 2
                y: groupRow.controlCentreY - height / 2
                width: groupRow.controlWidth
                height: groupRow.controlHeight
                groupNumber: {
                    const value = Attributes.getValue(settingsTab.attributeOf(settingsTab.channelLiveData,
                                                                              Channels.groupKey))
                    return Utils.isValueValid(value) ? Number(value) : 0
                }
                enabled: !settingsTab.localLock
                         && !Attributes.isRequestPending(settingsTab.attributeOf(settingsTab.txLiveData,
                                                                                 Devices.tx.groupKey))
                onGroupRequested: function (requestedGroup) {
                    settingsTab.requestGroup(requestedGroup)
                }
            }
        }
    }
}
