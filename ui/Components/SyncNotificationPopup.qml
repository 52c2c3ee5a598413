import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle

// The popup that stacks notification panels from top to bottom. Not modal; Escape or a press
// outside closes it.
Popup {
    id: popup

    readonly property ColumnLayout layout: contentItem as ColumnLayout

    width: 220
    padding: Style.smallMargin
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        objectName: "syncNotificationPopupBackground"
        color: Style.colors.backgroudColor
        radius: Style.mediumMargin
    }

    contentItem: ColumnLayout {
        objectName: "syncNotificationPopupLayout"
        width: popup.width - 2 * popup.padding
        spacing: Style.smallMargin
    }
}
