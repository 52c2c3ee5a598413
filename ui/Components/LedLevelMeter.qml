import QtQuick

// A column of LEDs, one per entry of `ledPattern`; LED i lights in its pattern colour when bit i
// of `levelBarInput` is set. The meter is turned by 180 degrees plus `rotationAngle` (a paint
// transform only), so at 0 LED 0 is at the bottom and the meter rises upward.
Item {
    id: root

    property var ledPattern: ["green", "green", "green", "green", "green", "green", "green", "green"]
    readonly property int ledCount: ledPattern ? ledPattern.length : 0
    // Bit mask: bit i set lights LED i.
    property int levelBarInput: 0
    property string offColor: "grey"
    // The colour of an unlit LED as a JS value: every LED reads it whenever the input changes, and a
    // string property makes a new JS string on each read.
    readonly property var offColorValue: offColor
    property int ledSize: 5
    property int ledWidth: ledSize
    property int ledHeight: ledSize
    property int ledSpacing: 3
    // Extra clockwise turn, degrees.
    property int rotationAngle: 0

    implicitWidth: ledWidth
    implicitHeight: ledCount > 0 ? ledHeight * ledCount + ledSpacing * (ledCount - 1) : 0
    transformOrigin: Item.Center
    rotation: rotationAngle + 180

    Repeater {
        model: root.ledCount

        Rectangle {
            required property int index

            objectName: "led" + index
            x: (root.width - width) / 2
            y: index * (root.ledHeight + root.ledSpacing)
            width: root.ledWidth
            height: root.ledHeight
            radius: height / 2
            color: (root.levelBarInput & (1 << index)) !== 0 ? root.ledPattern[index] : root.offColorValue
        }
    }
}
