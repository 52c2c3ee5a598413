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

    // The fill colour of a percentage while enabled.
    function battColorSelect(battVal) {
        if (battVal >= 0 && battVal < 30)
            return midChargeFillColor
        if (battVal >= 30 && battVal <= 100)
            return fullChargeFillColor
        return disabledFillColor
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
            color: root.enabled ? root.battColorSelect(root.percentage) : root.disabledFillColor
        }

        Text {
            id: percentageText
            objectName: "percentageText"
            anchors.centerIn: parent
            visible: root.showPercentage && root.percentage !== root.unknownSocValue
            text: root.percentage + "%"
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
               ? mainBattery.color : (root.enabled ? root.fullChargeFillColor : root.disabledFillColor)
        border.width: 1
        border.color: mainBattery.border.color
    }
}
