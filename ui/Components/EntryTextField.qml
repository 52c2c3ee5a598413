import QtQuick
import QtQuick.Controls
import OrvoStyle

// A borderless text field for typing the entries of a new row; Escape empties it and gives up the
// focus.
TextField {
    id: control

    implicitWidth: 100
    implicitHeight: parent ? parent.height : 0
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    selectByMouse: true
    color: Style.colors.textColor
    font.family: Style.buttonFont
    font.bold: false
    font.pixelSize: Style.listViewDelegateFontSize
    background: Item {}

    Keys.onEscapePressed: function (event) {
        control.focus = false
        control.text = ""
        event.accepted = true
    }
}
