import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import OrvoStyle

// The base of the application's dialogs: a frameless, application-modal window with a title, a
// message and a footer area, whose height follows its content and which can centre itself on a
// screen. What a derived dialog declares without a property name lands in the footer area.
Window {
    id: root

    default property alias footer: footerArea.data
    property alias message: messageText
    property alias title: titleText
    property alias columnSpacing: content.spacing

    signal messageLinkActivated(var link)

    // Places the dialog on a screen: centred horizontally, and vertically as high as the formula
    // with both texts' heights counted a second time puts it. The screen may be a screen description
    // with width, height, virtualX and virtualY (Qt.application.screens, the attached Screen) or a
    // QScreen with its geometry; without one, the dialog's own screen is used.
    function center(targetScreen) {
        let screenWidth = content.Screen.width
        let screenHeight = content.Screen.height
        let originX = content.Screen.virtualX
        let originY = content.Screen.virtualY
        if (targetScreen !== undefined && targetScreen !== null) {
            if (targetScreen.virtualX !== undefined) {
                screenWidth = targetScreen.width
                screenHeight = targetScreen.height
                originX = targetScreen.virtualX
                originY = targetScreen.virtualY
            } else if (targetScreen.geometry !== undefined) {
                screenWidth = targetScreen.geometry.width
                screenHeight = targetScreen.geometry.height
                originX = targetScreen.geometry.x
                originY = targetScreen.geometry.y
            } else {
                console.warn("OrvoDialogPopup.center: not a screen, the dialog's own screen is used")
            }
        }
        x = screenWidth / 2 - width / 2 + originX
        y = screenHeight / 2 - (height + messageText.height + titleText.height) / 2 + originY
    }

    width: 300
    height: content.implicitHeight + content.anchors.topMargin + content.anchors.bottomMargin
    modality: Qt.ApplicationModal
    flags: Qt.Popup
    color: "transparent"
    visible: false

    Rectangle {
        objectName: "dialogBox"
        anchors.fill: parent
        color: Style.colors.textPrimaryBackgroundColor
        radius: 10
        border.width: 3
        border.color: Style.colors.highlightColor
    }

    ColumnLayout {
        id: content
        objectName: "dialogContent"
        anchors.fill: parent
        anchors.topMargin: Style.largeMargin
        anchors.bottomMargin: Style.largeMargin
        anchors.leftMargin: 2 * Style.largeMargin
        anchors.rightMargin: 2 * Style.largeMargin
        spacing: 30

        Text {
            id: titleText
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: text !== ""
            text: ""
            font.family: Style.paragraphFont
            font.pixelSize: 24
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Style.colors.textColor
            linkColor: Style.colors.componentBaseColor
            onLinkActivated: function (link) { root.messageLinkActivated(link) }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }

        Text {
            id: messageText
            objectName: "dialogMessage"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            text: qsTr("Message")
            font.family: Style.paragraphFont
            font.bold: false
            font.pixelSize: titleText.text !== "" ? 12 : 16
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            color: Style.colors.textColor
            linkColor: Style.colors.componentBaseColor
            onLinkActivated: function (link) { root.messageLinkActivated(link) }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }

        Item {
            id: footerArea
            objectName: "dialogFooter"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
        }
    }
}
