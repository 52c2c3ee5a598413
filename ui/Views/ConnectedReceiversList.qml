import QtQuick
import QtQuick.Controls
import Components
import OrvoStyle

// The list of the connected receivers. For now a titled window that the side bar opens and closes.
OrvoWindow {
    id: window
    objectName: "connectedReceiversListWindow"

    title: "Connected Receivers"
    defaultWidth: 640
    defaultHeight: 400

    Label {
        objectName: "connectedReceiversListWindowLabel"
        anchors.centerIn: parent
        text: window.title
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 24
    }
}
