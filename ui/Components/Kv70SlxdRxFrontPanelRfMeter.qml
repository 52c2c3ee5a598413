import QtQuick
import OrvoStyle

// The RF meter of a four-channel receiver's front panel: five blue LEDs, lit by the bits of
// `levelBarInput` (bit 0 the bottom LED). The item has no size of its own: the LED column hangs
// from its top edge, centred in its width.
Item {
    id: root

    property color offColor: Style.colors.offLEDColor
    property color blueRF: Style.colors.highlightColor
    property int rotationAngle: 0
    property int ledSpacing: 6
    property int levelBarInput: 0
    property int ledSize: 7
    property int ledHeight: ledSize
    property int ledWidth: ledSize
    property var ledPattern: [blueRF, blueRF, blueRF, blueRF, blueRF]

    LedLevelMeter {
        objectName: "kv70RfLeds"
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
