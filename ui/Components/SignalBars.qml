import QtQuick
import OrvoStyle

// A row of bars growing from left to right; a bar lights when the value reaches its threshold,
// the thresholds spread evenly from `minimum` (first bar) to `maximum` (last bar).
Item {
    id: root

    property int numberOfBars: 5
    property int lineWeight: 3
    property int spacing: 1
    property real firstBarHeight: height / 2.5
    property color signalColor: Style.colors.signalColor
    property color noSignalColor: Style.colors.offLEDColor
    property color disabledColor: Style.colors.componentDisabledColor
    // The colours as JS values, which a bar reads whenever it lights or goes out (a colour property
    // makes a new JS object on each read).
    readonly property var signalColorValue: signalColor
    readonly property var noSignalColorValue: noSignalColor
    readonly property var disabledColorValue: disabledColor
    property real minimum: 0.0
    property real maximum: 100.0
    property real value: 50
    readonly property real valueBinSize: (maximum - minimum) / (numberOfBars - 1)
    readonly property real heightBingSize: (height - firstBarHeight) / (numberOfBars - 1)
    // Bit i set while bar i (of the first 31) is lit, worked out once per value: the bars follow
    // only when one of them changes, not on every new reading.
    readonly property int litMask: {
        let mask = 0
        const bars = Math.min(numberOfBars, 31)
        for (let index = 0; index < bars; ++index) {
            if (value >= minimum + valueBinSize * index)
                mask |= 1 << index
        }
        return mask
    }

    implicitWidth: lineWeight * numberOfBars + spacing * (numberOfBars - 1)

    Repeater {
        model: Math.max(0, root.numberOfBars)

        Rectangle {
            required property int index
            // A value that is no number reaches no threshold.
            readonly property bool lit: index < 31 ? (root.litMask & (1 << index)) !== 0
                                                   : root.value >= root.minimum + root.valueBinSize * index

            objectName: "signalBar" + index
            x: index * (root.lineWeight + root.spacing)
            y: root.height - height
            width: root.lineWeight
            height: root.firstBarHeight + index * root.heightBingSize
            radius: width / 2
            color: lit ? (root.enabled ? root.signalColorValue : root.disabledColorValue) : root.noSignalColorValue
        }
    }
}
