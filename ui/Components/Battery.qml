import QtQuick
import OrvoStyle
import OrvoShared

// A battery symbol filled in proportion to a state of charge in per cent: orange below 30 %,
// green from 30 % up, the percentage optionally written on it. 255 means no reading.
Item {
    id: root

    readonly property int unknownSocValue: 255
    // State of charge, 0 to 100; 255 for no reading.
    property int percentage: unknownSocValue
    property bool showPercentage: false
    property string fullChargeFillColor: Style.colors.greenLEDColor
    property string midChargeFillColor: Style.colors.orangeLEDColor
    property string disabledFillColor: Style.colors.componentDisabledColor
    property string noChargeFillColor: Style.colors.offLEDColor

    // The colours as JS values: the fill and the cap read them on every new percentage, and a string
    // property makes a new JS string on each read.
    readonly property var fullChargeFillColorValue: fullChargeFillColor
    readonly property var midChargeFillColorValue: midChargeFillColor
    readonly property var disabledFillColorValue: disabledFillColor
    readonly property var noChargeFillColorValue: noChargeFillColor

    // The fill colour of a percentage while enabled.
    function battColorSelect(battVal) {
        if (battVal >= 0 && battVal < 30)
            return midChargeFillColorValue
        if (battVal >= 30 && battVal <= 100)
            return fullChargeFillColorValue
        return disabledFillColorValue
    }

    Rectangle {
        id: mainBattery
        objectName: "mainBattery"

        // The usable area inside the border, whole pixels.
        readonly property int fillWidth: Math.trunc(width - 2)
        readonly property int fillHeight: Math.trunc(height - 2)

        x: 0
        y: 0
        width: root.width - 3
        height: root.height
        radius: 3
        color: root.noChargeFillColor
        border.width: 1
        border.color: root.noChargeFillColor

        Rectangle {
            id: fill
            objectName: "batteryFill"
            x: 1
            y: 1
            height: mainBattery.fillHeight
            // A negative percentage gives a negative width: nothing is drawn.
            width: root.percentage === root.unknownSocValue
                   ? 0 : Math.min(mainBattery.fillWidth, mainBattery.fillWidth * root.percentage / 100)
            radius: 2
            color: root.enabled ? root.battColorSelect(root.percentage) : root.disabledFillColorValue
        }

        Text {
            id: percentageText
            objectName: "percentageText"
            anchors.centerIn: parent
            visible: root.showPercentage && root.percentage !== root.unknownSocValue
            // Made only while it is shown: the percentage changes with the device's reports.
            text: visible ? Utils.percentText(root.percentage) : ""
            textFormat: Text.PlainText
            color: Style.colors.textColor
            font.family: "play"
            font.pixelSize: 8
        }
    }

    Rectangle {
        id: battCap
        objectName: "battCap"
        width: 3
        height: root.height / 2
        x: mainBattery.width - 1
        y: (root.height - height) / 2
        radius: 1
        color: !Utils.isValueValid(root.percentage) || root.percentage === root.unknownSocValue
               || root.percentage < 100
               ? root.noChargeFillColorValue
               : (root.enabled ? root.fullChargeFillColorValue : root.disabledFillColorValue)
        border.width: 1
        border.color: mainBattery.border.color
    }
}
