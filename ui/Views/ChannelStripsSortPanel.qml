import QtQuick
import QtQuick.Controls
import OrvoStyle

// The popup in which the user arranges the channel grid. For now a titled panel.
Popup {
    id: root
    objectName: "channelStripsSortPanel"

    width: 400
    height: 220
    padding: 15
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 10
        color: Style.colors.secondaryBackgroundColor
        border.color: Style.colors.highlightColor
    }

    Label {
        objectName: "channelStripsSortPanelTitle"
        text: "Arrange Channels"
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 22
    }
}
