import QtQuick
import QtQuick.Controls
import Components
import OrvoStyle

// The list of the connected gateways. For now a titled window that the side bar opens and closes.
OrvoWindow {
    id: window
    objectName: "gatewayListWindow"

    title: "Connected Gateways"
    defaultWidth: 640
    defaultHeight: 400

    Label {
        objectName: "gatewayListWindowLabel"
        anchors.centerIn: parent
        text: window.title
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 24
    }
}
