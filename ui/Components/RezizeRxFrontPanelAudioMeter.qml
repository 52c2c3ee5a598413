import QtQuick
import OrvoStyle

// The audio meter of a receiver channel's front panel: eight LEDs, from the bottom four green,
// three yellow and one red. Bind the channel's audio LED bitmap to `levelBarInput`.
LedLevelMeter {
    property color greenAudio: Style.colors.greenLEDColor
    property color yellowAudio: Style.colors.yellowLEDColor
    property color peakAudio: Style.colors.redLEDColor

    rotationAngle: 0
    offColor: Style.colors.offLEDColor
    ledSpacing: 3
    levelBarInput: 0
    ledHeight: 6
    ledWidth: 15
    ledPattern: [greenAudio, greenAudio, greenAudio, greenAudio, yellowAudio, yellowAudio, yellowAudio, peakAudio]
}
