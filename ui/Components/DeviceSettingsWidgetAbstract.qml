import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle

// The base of the settings widgets a channel strip shows on its settings tab: a clipped vertical
// column, scrolled by a thin bar that shows only when the rows do not fit. A derived widget
// declares its rows (a divider with the setting's label, then a row holding the control) inside
// itself; they become the column's children in declaration order.
Flickable {
    id: root

    default property alias contentLayoutItems: contentLayout.children
    property int buttonTextSize: 7
    property int controlHeight: 12
    property int controlContainerHeight: 15

    readonly property bool overflowing: contentHeight > height

    clip: true
    contentWidth: width
    contentHeight: contentLayout.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    ScrollBar.vertical: OrvoScrollBar {
        objectName: "deviceSettingsScrollBar"
        scrollbarWidth: 4
        policy: root.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ColumnLayout {
        id: contentLayout
        objectName: "contentLayout"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Style.smallMargin
        anchors.rightMargin: root.overflowing ? Style.smallMargin + 4 : Style.smallMargin
        spacing: 2
    }
}
