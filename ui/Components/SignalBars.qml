import QtQuick
// The module's own C++ types (RoundedBars) come only through its import.
import Components
import OrvoStyle

// A row of bars growing from left to right; a bar lights when the value reaches its threshold,
// the thresholds spread evenly from `minimum` (first bar) to `maximum` (last bar). One item draws
// every bar (RoundedBars): `barLit(i)` tells whether bar i is lit, `barColor(i)` its colour.
RoundedBars {
    id: root

    property int numberOfBars: 5
    property int lineWeight: 3
    property real firstBarHeight: height / 2.5
    property color signalColor: Style.colors.signalColor
    property color noSignalColor: Style.colors.offLEDColor
    property color disabledColor: Style.colors.componentDisabledColor
    minimum: 0.0
    property real maximum: 100.0
    value: 50
    readonly property real valueBinSize: (maximum - minimum) / (numberOfBars - 1)
    readonly property real heightBingSize: (height - firstBarHeight) / (numberOfBars - 1)

    // Bar i lights when the value reaches minimum + i * valueBinSize: the item works it out on
    // each reading and draws again only when a bar changes; `litMask` reads the lit bars.
    thresholds: true
    valueStep: valueBinSize

    spacing: 1
    implicitWidth: lineWeight * numberOfBars + spacing * (numberOfBars - 1)

    count: Math.max(0, numberOfBars)
    barWidth: lineWeight
    barHeight: firstBarHeight
    heightStep: heightBingSize
    radius: lineWeight / 2
    alignment: RoundedBars.End
    litColor: enabled ? signalColor : disabledColor
    unlitColor: noSignalColor
}
