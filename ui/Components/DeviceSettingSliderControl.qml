import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import OrvoShared

// One slider setting of a device settings widget: the row that holds a slider bound to one
// attribute of a live-data object. Its range and step are the attribute's "valueMin", "valueMax"
// and "valueStep" (the defaults here when the device reports none), its position the attribute's
// value (the requested one while a request is pending). A drag sends one request, on release, and
// only when the value differs from the attribute's; a move by keyboard or wheel sends at once.
// Put a `TextDivider` with the setting's label before it.
Item {
    id: root

    required property var liveData
    required property string key
    property real defaultFrom: 0
    property real defaultTo: 100
    property real defaultStepSize: 1
    property real defaultValue: 0
    property int controlHeight: 12
    // The text of the tool tip shown while the slider is hovered or pressed.
    property string toolTipText: String(slider.value)
    property alias slider: slider

    readonly property var attribute: liveData && liveData.deviceAttributes
                                     ? liveData.deviceAttributes[key] : undefined
    readonly property real attributeValue: {
        const value = Attributes.getValue(attribute)
        return Utils.isValueValid(value) && !isNaN(Number(value)) ? Number(value) : defaultValue
    }

    signal requested(var value)

    Layout.fillWidth: true
    Layout.preferredHeight: 15
    implicitHeight: 15

    function requestIfChanged() {
        if (!liveData || slider.value === Number(Attributes.getValue(attribute)))
            return
        liveData.setConfigRequest(key, slider.value)
        requested(slider.value)
    }

    // A drag ends the slider's binding to the attribute: the attribute's later values still move it.
    onAttributeValueChanged: {
        if (!slider.pressed)
            slider.value = attributeValue
    }

    function boundOr(bound, fallback) {
        return Utils.isValueValid(bound) && !isNaN(Number(bound)) ? Number(bound) : fallback
    }

    OrvoSlider {
        id: slider
        objectName: "settingSlider_" + root.key
        anchors.centerIn: parent
        width: parent.width * 0.9
        height: root.controlHeight
        handleSize: root.controlHeight
        railWidth: 3
        from: root.boundOr(Attributes.getValueMin(root.attribute), root.defaultFrom)
        to: root.boundOr(Attributes.getValueMax(root.attribute), root.defaultTo)
        stepSize: root.boundOr(Attributes.getValueStep(root.attribute), root.defaultStepSize)
        snapMode: Slider.SnapAlways
        value: root.attributeValue
        enabled: !Attributes.isRequestPending(root.attribute)

        onPressedChanged: {
            if (!pressed) {
                root.requestIfChanged()
                value = root.attributeValue
            }
        }
        onMoved: {
            if (!pressed)
                root.requestIfChanged()
        }

        ToolTip {
            objectName: "settingSliderToolTip"
            visible: slider.hovered || slider.pressed
            text: root.toolTipText
        }
    }
}
