import QtQuick

// A rectangle whose two corners on the `radiusAlignment` side have the full radius and whose two
// opposite corners have `secondaryRadius` (square by default). A cover of the same colour and border
// lies over the opposite corners with the smaller radius, and a borderless patch hides the cover's
// border on the side that faces the body, so a bordered outline runs without a seam. The patch is
// the small radius plus the border thick on every side, so that it also hides the cover's border
// where the small radius is narrower than the border (square corners on a bordered shape); without
// a border there is nothing to hide and the patch is not drawn.
Rectangle {
    id: root

    property int radiusAlignment: Qt.AlignTop
    property int secondaryRadius: 0

    readonly property bool sideAligned: radiusAlignment === Qt.AlignLeft || radiusAlignment === Qt.AlignRight
    readonly property real smallRadius: Math.min(secondaryRadius, radius)

    border.width: 0

    Rectangle {
        id: cover
        objectName: "roundedRectangleCover"

        color: root.color
        border.width: root.border.width
        border.color: root.border.color
        radius: root.smallRadius

        width: root.sideAligned ? root.radius + root.smallRadius : root.width
        height: root.sideAligned ? root.height : root.radius + root.smallRadius
        anchors.left: root.left
        anchors.bottom: root.bottom
        anchors.leftMargin: root.radiusAlignment === Qt.AlignLeft ? root.width - width : 0
        anchors.bottomMargin: root.radiusAlignment === Qt.AlignBottom ? root.height - height : 0

        Rectangle {
            id: patch
            objectName: "roundedRectanglePatch"

            readonly property real edge: cover.border.width

            // Without a border it would only repeat the cover's own colour: no item to draw.
            visible: edge > 0
            color: cover.color
            // No border and no radius (the defaults: naming the border would make a pen object).

            width: root.sideAligned ? root.smallRadius + edge : cover.width - 2 * edge
            height: root.sideAligned ? cover.height - 2 * edge : root.smallRadius + edge
            anchors.left: cover.left
            anchors.bottom: cover.bottom
            anchors.leftMargin: {
                if (root.radiusAlignment === Qt.AlignRight)
                    return cover.width - (root.smallRadius + edge)
                return root.sideAligned ? 0 : edge
            }
            anchors.bottomMargin: {
                if (root.radiusAlignment === Qt.AlignTop)
                    return cover.height - (root.smallRadius + edge)
                return root.sideAligned ? edge : 0
            }
        }
    }
}
