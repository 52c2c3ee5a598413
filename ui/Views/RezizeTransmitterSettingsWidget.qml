import QtQuick
import QtQuick.Layouts
import OrvoShared
import Components
import Sonavik

// The settings-tab widget of a transmitter in an Rezize receiver slot: the mic offset (the mic
// gain on an HV-320), the input pad and the polarity. The controls show their values always, and
// are enabled only while the show link is up, the transmitter is in control range and no request
// is pending on their attribute. Requests go through `txLiveData.setConfigRequest`, which also
// drops them for a transmitter that is not authorised.
DeviceSettingsWidgetAbstract {
    id: root
    objectName: "RezizeTransmitterSettingsWidget"

    required property TxLiveData txLiveData
    // Handed over by the strip to every transmitter settings widget; not read here.
    required property UiModelLiveData channelLiveData

    readonly property bool canCommand: txLiveData ? txLiveData.isRezizeShowLinkEnabled && txLiveData.inControlRange
                                                  : false
    readonly property var productId: txLiveData && txLiveData.deviceAttributes
                                     ? Attributes.getValue(txLiveData.deviceAttributes[Devices.tx.productIdKey])
                                     : undefined
    readonly property bool isHv320: Utils.isValueValid(productId) && productId === Devices.tx.productIds.hv320.id

    // The tool tip of the gain slider: a share of its maximum on an HV-320, else decibels.
    function gainToolTipText(value, to) {
        if (!isHv320)
            return value + "dB"
        if (to === 0 || !isFinite(to))
            return "-"
        return Math.round(100 * value / to) + "%"
    }

    TextDivider {
        objectName: "gainLabel"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: root.isHv320 ? "Mic Gain" : "Mic Offset"
    }
    DeviceSettingSliderControl {
        id: gainSetting
        objectName: "gainSetting"
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.micGainKey
        defaultFrom: -12
        defaultTo: 21
        defaultStepSize: 1
        defaultValue: -12
        controlHeight: root.controlHeight
        toolTipText: root.gainToolTipText(slider.value, slider.to)
        enabled: root.canCommand
    }

    TextDivider {
        objectName: "inputPadLabel"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: "Input Pad"
    }
    DeviceSettingListControl {
        objectName: "inputPadSetting"
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.inputPadKey
        valueModel: Devices.tx.rezizeInputPadModesLookup
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canCommand
    }

    TextDivider {
        objectName: "polarityLabel"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: "Polarity"
    }
    DeviceSettingListControl {
        objectName: "polaritySetting"
        Layout.preferredHeight: root.controlContainerHeight
        liveData: root.txLiveData
        key: Devices.tx.polarityKey
        valueModel: Devices.tx.rezizePolarityModesLookup
        controlHeight: root.controlHeight
        textSize: root.buttonTextSize
        enabled: root.canCommand
    }
}
