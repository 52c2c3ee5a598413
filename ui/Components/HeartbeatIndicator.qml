import QtQuick
import OrvoStyle
import OrvoShared

// A light that flashes on each change of `trigger` and fades back to `offColor` over `offTime`
// ms; a change to undefined or null puts it out at once.
Item {
    id: root

    property var trigger
    property int offTime: 30
    property string onColor: Style.colors.greenLEDColor
    property string offColor: "#000000"
    property int indicatorWidth: Math.trunc(width)
    property int indicatorHeight: Math.trunc(height)

    onTriggerChanged: {
        if (Utils.isValueValid(trigger))
            onIcon.pulse()
        else
            onIcon.off()
    }

    Rectangle {
        id: onIcon
        objectName: "onIcon"

        // Restarts the fade from `onColor`.
        function pulse() {
            anim.restart()
        }

        function off() {
            anim.stop()
            color = root.offColor
        }

        anchors.centerIn: parent
        width: root.indicatorWidth
        height: root.indicatorHeight
        radius: height / 2
        color: root.offColor

        ColorAnimation {
            id: anim
            objectName: "anim"
            target: onIcon
            property: "color"
            from: root.onColor
            to: root.offColor
            duration: root.offTime
            easing.type: Easing.Linear
        }
    }
}
