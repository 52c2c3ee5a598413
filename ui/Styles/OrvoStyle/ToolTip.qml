import QtQuick
import QtQuick.Controls.Basic as Basic

// The program's tool tip: the Basic style's tool tip (its placement, delay and time-out), drawn
// as a black box with the brand-blue border and the tool-tip text in the paragraph font. Every
// attached tool tip (ToolTip.text, ToolTip.visible on any control) is this one while OrvoStyle
// is the controls style. The text is shown as plain text: tool tips carry names and values.
Basic.ToolTip {
    id: control

    background: Rectangle {
        objectName: "styleToolTipBackground"
        color: Style.colors.backgroudColor
        border.width: 1
        border.color: Style.colors.brandColor
        radius: 5
    }

    contentItem: Text {
        objectName: "styleToolTipText"
        text: control.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        leftPadding: Style.smallMargin
        rightPadding: Style.smallMargin
        font.family: Style.paragraphFont
        font.pixelSize: 15
        color: Style.colors.textColor
    }
}
