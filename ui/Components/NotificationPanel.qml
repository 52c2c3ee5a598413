import QtQuick
import QtQuick.Layouts
import OrvoStyle

// A rounded message panel: a wrapped message on top and a grid of controls below it. Every item
// declared inside a panel goes into the grid, in declaration order; an empty message takes no
// room. The message may carry a colour tag (the fixed coloured messages); a user that shows data
// in it sets the text format itself.
Item {
    id: panel

    property alias message: messageText
    property alias controlsLayout: grid
    default property alias footerLayout: grid.children
    property alias radius: background.radius
    property int messageWidth: 200
    property int topPadding: Style.smallMargin
    property int bottomPadding: topPadding
    property int leftPadding: Style.mediumMargin
    property int rightPadding: leftPadding

    readonly property real messageHeight: messageText.text !== "" ? messageText.contentHeight : 0

    implicitHeight: messageHeight + topPadding + bottomPadding + grid.implicitHeight + bottomPadding
    focus: true

    Rectangle {
        id: background
        objectName: "notificationPanelBackground"
        width: panel.width
        height: panel.implicitHeight
        color: Style.colors.textPrimaryBackgroundColor
        radius: Style.mediumMargin
    }

    Text {
        id: messageText
        objectName: "notificationPanelMessage"
        width: panel.messageWidth
        topPadding: panel.topPadding
        bottomPadding: panel.bottomPadding
        leftPadding: panel.leftPadding
        rightPadding: panel.rightPadding
        font.family: Style.paragraphFont
        font.pixelSize: 11
        font.bold: false
        color: Style.colors.textColor
        wrapMode: Text.WordWrap
        textFormat: Text.StyledText
        text: qsTr("Message")
    }

    GridLayout {
        id: grid
        objectName: "notificationPanelGrid"
        x: panel.leftPadding
        y: panel.messageHeight + panel.topPadding + panel.bottomPadding
        width: panel.width - panel.leftPadding - panel.rightPadding
    }
}
