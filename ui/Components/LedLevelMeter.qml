import QtQuick
// The module's own C++ types (RoundedBars) come only through its import.
import Components

// A column of LEDs, one per entry of `ledPattern`; LED i lights in its pattern colour when bit i
// of `levelBarInput` is set. The column is drawn turned by 180 degrees, so LED 0 is at the bottom
// and the meter rises upward; `rotationAngle` turns it further (a paint transform only). One item
// draws every LED (RoundedBars): `shownRect(i)` and `barColor(i)` tell where LED i is and how it
// is lit.
RoundedBars {
    id: root

    property var ledPattern: ["green", "green", "green", "green", "green", "green", "green", "green"]
    readonly property int ledCount: ledPattern ? ledPattern.length : 0
    // Bit mask: bit i set lights LED i.
    property int levelBarInput: 0
    property string offColor: "grey"
    property int ledSize: 5
    property int ledWidth: ledSize
    property int ledHeight: ledSize
    property int ledSpacing: 3
    // Extra clockwise turn, degrees.
    property int rotationAngle: 0

    implicitWidth: ledWidth
    implicitHeight: ledCount > 0 ? ledHeight * ledCount + ledSpacing * (ledCount - 1) : 0
    transformOrigin: Item.Center
    rotation: rotationAngle
    flipped: true

    vertical: true
    alignment: RoundedBars.Middle
    count: ledCount
    barWidth: ledHeight
    barHeight: ledWidth
    spacing: ledSpacing
    radius: ledHeight / 2
    litMask: levelBarInput
    colors: ledPattern ? ledPattern : []
    unlitColor: offColor
}
