import QtQuick
import QtQuick.Controls
import OrvoStyle

// The bar along the main window's top edge. For now it shows the program's name.
Rectangle {
    id: root
    objectName: "topBar"

    required property var rootWindow

    color: Style.colors.textPrimaryBackgroundColor

    Label {
        objectName: "topBarTitle"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        text: "SONAVIK"
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 28
    }
}
