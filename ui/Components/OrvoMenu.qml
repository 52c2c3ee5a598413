import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import OrvoStyle

// The pop-up menu of the style: a dark panel with a highlighted border and rounded corners that
// fades in and out.
Menu {
    id: control

    // The corner radius of the panel. (The panel has no id: an object declared in a menu without a
    // property name would become one of its items.)
    property real radius: 5

    // The parts the base style draws (check marks, sub-menu arrows, separators) in their colours
    // for a dark ground.
    Universal.theme: Universal.Dark

    background: Rectangle {
        objectName: "orvoMenuBackground"
        implicitWidth: 200
        implicitHeight: 40
        color: Style.colors.backgroudColor
        border.width: 2
        border.color: Style.colors.highlightColor
        radius: control.radius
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
