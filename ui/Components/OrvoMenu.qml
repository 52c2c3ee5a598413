import QtQuick
import QtQuick.Controls
import OrvoStyle

// The pop-up menu of the style: a dark panel with a highlighted border and rounded corners that
// fades in and out.
Menu {
    id: control

    property alias radius: panel.radius

    background: panel

    Rectangle {
        id: panel
        objectName: "orvoMenuBackground"
        implicitWidth: 200
        implicitHeight: 40
        color: Style.colors.backgroudColor
        border.width: 2
        border.color: Style.colors.highlightColor
        radius: 5
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0.0
            to: 1.0
            duration: 100
            easing.type: Easing.Linear
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1.0
            to: 0.0
            duration: 100
            easing.type: Easing.Linear
        }
    }
}
