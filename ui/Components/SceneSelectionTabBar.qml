import QtQuick
import QtQuick.Controls
import OrvoStyle

// The scene tabs of the main window's header. For now one tab, All Channels, above a separator
// line, with the geometry properties that the main window sets and the horizontal scroll bar whose
// visibility and thickness it reads.
Item {
    id: root
    objectName: "sceneSelectionTabBar"

    required property var rootWindow
    property int tabWidth: 140
    property int tabHeight: 50
    property int selectedTabWidth: 180
    property int selectedTabHeight: 55
    property int scrollBarThickness: 15
    property int leftTabMargin: 5
    property int rightTabMargin: 5
    property alias tabSpacing: tabList.spacing
    property alias separatorHeight: separator.height
    property alias scrollBar: tabScrollBar

    implicitHeight: selectedTabHeight + separator.height + (tabScrollBar.visible ? tabScrollBar.scrollbarWidth : 0)

    Rectangle {
        id: separator
        objectName: "sceneSeparator"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 10
        color: Style.colors.backgroudColor
    }

    ListView {
        id: tabList
        objectName: "sceneTabList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: separator.bottom
        anchors.leftMargin: root.leftTabMargin
        anchors.rightMargin: root.rightTabMargin
        height: root.selectedTabHeight
        orientation: ListView.Horizontal
        clip: true
        spacing: 5
        model: 1
        delegate: Rectangle {
            width: root.selectedTabWidth
            height: root.selectedTabHeight
            radius: 10
            color: Style.colors.textPrimaryBackgroundColor

            Label {
                anchors.centerIn: parent
                text: "All Channels"
                textFormat: Text.PlainText
                color: Style.colors.textColor
                font.family: Style.buttonFont
                font.pixelSize: 18
            }
        }
        ScrollBar.horizontal: OrvoScrollBar {
            id: tabScrollBar
            objectName: "sceneTabScrollBar"
            scrollbarWidth: root.scrollBarThickness
            policy: ScrollBar.AsNeeded
        }
    }
}
