import QtQuick
import QtQuick.Controls
import Components
import OrvoStyle

// The list of the connected transmitters. For now a titled window that the side bar opens and closes.
OrvoWindow {
    id: window
    objectName: "connectedTransmitterListWindow"

    title: "Connected Transmitters"
    defaultWidth: 640
    defaultHeight: 400

    Label {
        objectName: "connectedTransmitterListWindowLabel"
        anchors.centerIn: parent
        text: window.title
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 24
    }
}
