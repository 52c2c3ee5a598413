import QtQuick

// A rectangle with `radius` on the two corners of the `radiusAlignment` side and square opposite
// corners: a borderless child of the same colour covers the opposite corners. A border is not drawn
// along the child.
Rectangle {
    id: root

    property int radiusAlignment: Qt.AlignTop

    readonly property bool sideAligned: radiusAlignment === Qt.AlignLeft || radiusAlignment === Qt.AlignRight

    Rectangle {
        objectName: "twoRoundCornerCover"
        color: root.color
        border.width: 0
        width: root.sideAligned ? root.radius : root.width
        height: root.sideAligned ? root.height : root.radius
        anchors.left: root.left
        anchors.bottom: root.bottom
        anchors.leftMargin: root.radiusAlignment === Qt.AlignLeft ? root.width - width : 0
        anchors.bottomMargin: root.radiusAlignment === Qt.AlignBottom ? root.height - height : 0
    }
}
