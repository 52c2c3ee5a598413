import QtQuick
import QtQuick.Controls
import Components
import OrvoStyle

// The channel list with the inventory's import and export. For now a titled window that the side bar opens and closes.
OrvoWindow {
    id: window
    objectName: "channelListWindow"

    title: "Channel Configuration"
    defaultWidth: 640
    defaultHeight: 400

    Label {
        objectName: "channelListWindowLabel"
        anchors.centerIn: parent
        text: window.title
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 24
    }
}
