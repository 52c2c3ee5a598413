import QtQuick
import OrvoStyle

// A layout aid: a blue frame around its parent, shown only while the style asks for it.
Rectangle {
    anchors.fill: parent
    color: "transparent"
    border.width: 1
    border.color: "blue"
    visible: Style.refRectangleVisible
}
