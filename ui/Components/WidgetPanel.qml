import QtQuick
// Debian's Qt 5 compatibility effects lack the type description of their private module, which
// the linter reports as an import failure; the import itself works.
// qmllint disable import
import Qt5Compat.GraphicalEffects
// qmllint enable import
import OrvoStyle

// The frame of a device widget: a rounded dark panel with a header strip along its top edge (the
// users put a combo box or a heading into it) and below it one document loaded at run time, which
// the panel owns: replaced by `setSource`, destroyed with the panel. The users compare `source`
// themselves and call `setSource` only when the document is to change.
Rectangle {
    id: panel

    property alias headerContent: headerArea.children
    property int headerHeight: 18
    property alias headerColor: header.color
    property alias widgetHeight: widgetLoader.height
    property int widgetMargin: 3
    property alias source: widgetLoader.source
    readonly property alias widget: widgetLoader.item

    radius: 10
    color: "#3D3D3D"
    // No border unless the user sets one (the header strip is inset by the border's width).
    border.width: 0
    implicitHeight: headerHeight + widgetLoader.height + 2 * widgetMargin

    function setSource(source, properties) {
        widgetLoader.setSource(source, properties)
    }

    // Only its shadow shows: a thin line under the header strip's bottom edge.
    Rectangle {
        id: shadowObject
        objectName: "widgetPanelShadowObject"
        visible: false
        width: header.width
        height: 2
        color: header.color
        anchors.bottom: header.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }

    DropShadow {
        objectName: "widgetPanelShadow"
        anchors.fill: shadowObject
        source: shadowObject
        visible: Style.dropShadowEnabled
        horizontalOffset: 0
        verticalOffset: 1
        radius: 2
        samples: 5
        color: Style.colors.shadowColor
    }

    RoundedRectangle {
        id: header
        objectName: "widgetPanelHeader"
        radiusAlignment: Qt.AlignTop
        width: panel.width - 2 * panel.border.width
        height: panel.headerHeight - panel.border.width
        y: panel.border.width
        anchors.horizontalCenter: parent.horizontalCenter
        radius: panel.radius
        color: "#242424"

        // The users' items, above the strip's own corner pieces.
        Item {
            id: headerArea
            objectName: "widgetPanelHeaderArea"
            anchors.fill: parent
            z: 1
        }
    }

    Loader {
        id: widgetLoader
        objectName: "widgetPanelLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        y: header.y + header.height + panel.widgetMargin
    }
}
