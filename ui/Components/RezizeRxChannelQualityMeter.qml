import QtQuick
// The module's own C++ types (RoundedBars) come only through its import.
import Components

// The channel quality of a receiver channel as a row of rounded bars of rising height: a quality
// of q lights the q leftmost bars; `unknown` (255), a negative quality and a disabled meter light
// none. The user sets the height; the bars follow it (even heights, centred). One item draws every
// bar (RoundedBars): `litMask`, `barRect(i)` and `barColor(i)` tell what it shows.
RoundedBars {
    id: root

    property int quality: 0
    property color onColour: "blue"
    property color offColour: "grey"
    readonly property int unknown: 255
    property int barCount: 5
    property int firstBarHeight: Math.trunc(height / 2.5)
    readonly property int heightBinSize: barCount > 1 ? Math.trunc((height - firstBarHeight) / (barCount - 1)) : 0

    function isLit(index) {
        return enabled && quality !== unknown && quality > index
    }

    barWidth: 6
    spacing: 3
    implicitWidth: barCount > 0 ? barWidth * barCount + spacing * (barCount - 1) : 0

    count: Math.max(0, barCount)
    barHeight: firstBarHeight
    heightStep: heightBinSize
    evenLengths: true
    radius: barWidth / 2
    alignment: RoundedBars.Center
    litMask: enabled && quality !== unknown && quality > 0 ? (quality >= 31 ? 0x7FFFFFFF : (1 << quality) - 1) : 0
    litColor: onColour
    unlitColor: offColour
}
