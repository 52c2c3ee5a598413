import QtQuick
import OrvoStyle

// The audio meter of a four-channel receiver's front panel: five wide LEDs, from the bottom three
// green, one yellow and the red peak LED, lit by the bits of `levelBarInput` (bit 0 the bottom
// LED). The item has no size of its own: the LED column hangs from its top edge, centred in its
// width.
Item {
    id: root

    property color offColor: Style.colors.offLEDColor
    property color greenAudio: Style.colors.greenLEDColor
    property color yellowAudio: Style.colors.yellowLEDColor
    property color peakAudio: Style.colors.redLEDColor
    property int rotationAngle: 0
    property int ledSpacing: 5
    property int levelBarInput: 0
    property int ledSize: 8
    property int ledHeight: ledSize
    property int ledWidth: 16
    property var ledPattern: [greenAudio, greenAudio, greenAudio, yellowAudio, peakAudio]

    LedLevelMeter {
        objectName: "kv70AudioLeds"
        width: root.width
        rotationAngle: root.rotationAngle
        offColor: String(root.offColor)
        ledSpacing: root.ledSpacing
        levelBarInput: root.levelBarInput
        ledHeight: root.ledHeight
        ledWidth: root.ledWidth
        ledPattern: root.ledPattern
    }
}
