import QtQuick
import QtQuick.Controls
// Debian's Qt 5 compatibility effects lack the type description of their private module, which
// the linter reports as an import failure; the import itself works.
// qmllint disable import
import Qt5Compat.GraphicalEffects
// qmllint enable import
import OrvoStyle

// An in-window popup: centred in its parent, modal, closed by a press outside it (not by Escape).
Popup {
    id: control

    x: parent ? parent.width / 2 - width / 2 : 0
    y: parent ? parent.height / 2 - height / 2 : 0
    padding: 15
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside

    background: Rectangle {
        objectName: "orvoPopupBackground"
        radius: 10
        color: Style.colors.secondaryBackgroundColor

        layer.enabled: Style.dropShadowEnabled
        layer.effect: DropShadow {
            objectName: "orvoPopupShadow"
            transparentBorder: true
            horizontalOffset: 8
            verticalOffset: 8
            color: Style.colors.shadowColor
        }
    }

    enter: Transition {
        NumberAnimation {
            property: "height"
            from: control.parent ? control.parent.height * 0.1 : 0
            to: control.parent ? control.parent.height * 0.8 : 0
            duration: 100
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "height"
            from: control.parent ? control.parent.height * 0.5 : 0
            to: control.parent ? control.parent.height * 0.1 : 0
            duration: 100
        }
    }
}
