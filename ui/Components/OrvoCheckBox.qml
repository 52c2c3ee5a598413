import QtQuick
import QtQuick.Controls
import OrvoStyle

// The check box of the style. A partly checked box shows the same mark as a checked one.
CheckBox {
    id: control

    text: qsTr("Text")
    checked: false
    hoverEnabled: true

    indicator: Rectangle {
        objectName: "orvoCheckBoxBox"
        implicitWidth: 26
        implicitHeight: 26
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 3
        color: Style.colors.backgroudColor
        border.width: 2
        border.color: control.hovered ? Style.colors.highlightColor : Style.colors.brandColor

        Rectangle {
            objectName: "orvoCheckBoxMark"
            width: parent.width * 0.4
            height: parent.height * 0.4
            anchors.centerIn: parent
            radius: 2
            color: control.pressed ? Style.colors.highlightColor : Style.colors.foregroundColor
            visible: control.checkState !== Qt.Unchecked
        }
    }

    contentItem: Text {
        objectName: "orvoCheckBoxLabel"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        verticalAlignment: Text.AlignVCenter
        leftPadding: control.indicator.width + control.spacing
        color: control.pressed ? Style.colors.highlightColor : Style.colors.brandColor
        opacity: control.enabled ? 1.0 : 0.3
    }
}
