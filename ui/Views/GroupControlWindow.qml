import QtQuick
import QtQuick.Controls
import Components
import OrvoStyle

// The group control of the Zelt transmitters. For now a titled window that the side bar opens and closes.
OrvoWindow {
    id: window
    objectName: "groupControlWindow"

    title: "Group Control"
    defaultWidth: 640
    defaultHeight: 400

    Label {
        objectName: "groupControlWindowLabel"
        anchors.centerIn: parent
        text: window.title
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 24
    }
}
