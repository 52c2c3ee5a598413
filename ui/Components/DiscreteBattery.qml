import QtQuick
// The module's own C++ types (RoundedBars) come only through its import.
import Components
import OrvoStyle
import OrvoShared

// A battery symbol with up to five lit bars, for transmitters that report a bar count. 255 means
// no reading.
Item {
    id: root

    readonly property int unknownSocValue: 255
    // Number of lit bars, 0 to 5; 255 for no reading.
    property int noOfBars: unknownSocValue
    property string batteryBarsColor: Style.colors.greenLEDColor
    property string emptyBarsFillColor: Style.colors.offLEDColor
    property string disabledFillColor: Style.colors.componentDisabledColor
    property string noChargeFillColor: Style.colors.offLEDColor

    Rectangle {
        id: mainBattery
        objectName: "mainBattery"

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

        // The bars, drawn by one item: bit i of `litMask` set while bar i is lit, `barColor(i)` its
        // colour.
        RoundedBars {
            id: bars
            objectName: "bars"

            readonly property int numberOfBars: 5
            // Bars 1 px apart; the width is not rounded.
            readonly property real lineWeight: (width - (numberOfBars - 1)) / numberOfBars

            x: 1
            y: 1
            width: mainBattery.fillWidth
            height: mainBattery.fillHeight
            count: numberOfBars
            barWidth: lineWeight
            barHeight: height
            spacing: 1
            radius: height / 10
            alignment: RoundedBars.End
            litMask: root.noOfBars !== root.unknownSocValue && root.noOfBars > 0
                     ? (1 << Math.min(root.noOfBars, numberOfBars)) - 1 : 0
            // Disabled, the level still shows in two greys.
            litColor: root.enabled ? root.batteryBarsColor : root.emptyBarsFillColor
            unlitColor: root.enabled ? root.emptyBarsFillColor : root.disabledFillColor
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
        color: !Utils.isValueValid(root.noOfBars) || root.noOfBars === root.unknownSocValue
               || root.noOfBars < bars.numberOfBars
               ? mainBattery.color : (root.enabled ? root.batteryBarsColor : root.disabledFillColor)
        border.width: 1
        border.color: mainBattery.border.color
    }
}
