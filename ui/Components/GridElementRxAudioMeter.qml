import QtQuick
import OrvoStyle

// The receiver channel's audio level as the receiver's front panel shows it: eight LEDs rising
// from the bottom, four green, three yellow and one red; LED i lights while bit i of
// `levelBarInput` is set.
LedLevelMeter {
    objectName: "gridElementRxAudioMeter"
    ledPattern: [Style.colors.greenLEDColor, Style.colors.greenLEDColor, Style.colors.greenLEDColor,
        Style.colors.greenLEDColor, Style.colors.yellowLEDColor, Style.colors.yellowLEDColor,
        Style.colors.yellowLEDColor, Style.colors.redLEDColor]
    offColor: Style.colors.offLEDColor
    ledWidth: 15
    ledHeight: 6
    ledSpacing: 3
    rotationAngle: 0
}
