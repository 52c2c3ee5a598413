import QtQuick
import QtQuick.Templates as T
import OrvoStyle

// A two-position switch with a label at each end, horizontal (on at the right) or vertical (on at
// the top). The knob lies under the label of the current position, which is drawn bold over it.
// Users set either `size` or the control's width and height: the implicit size follows `size`.
// Built on the template (no style object per switch: it draws all of itself); each label is
// centred on its end's cell as a centring anchor would place it, without an item per cell.
T.Switch {
    id: control

    property int border: 3
    property int size: (orientation === Qt.Vertical ? width : height) - border
    property int orientation: Qt.Horizontal
    property string onText: qsTr("ON")
    property string offText: qsTr("OFF")
    property string onColor: Style.colors.highlightColor
    property string offColor: Style.colors.foregroundColor
    property string onTextColor: Style.colors.secondaryBackgroundColor
    property string offTextColor: Style.colors.foregroundColor
    property color componentDisabledColor: Style.colors.componentDisabledColor
    property int textSize: Math.trunc(size * 0.3)

    readonly property bool vertical: orientation === Qt.Vertical

    implicitWidth: vertical ? size + 2 * border : 2 * (size + border)
    implicitHeight: vertical ? 2 * (size + border) : size + 2 * border
    padding: 0

    background: Rectangle {
        objectName: "orvoSwitchTrack"
        radius: (control.vertical ? width : height) / 2
        color: "#111111"
        border.width: 1
        border.color: Style.colors.backgroudColor
    }

    // The half-size of a length as a centring anchor takes it (whole pixels).
    function centre(length) {
        return Math.trunc(length) % 2 ? (length + 1) / 2 : length / 2
    }

    // The cells of the two ends: where each label is centred.
    readonly property rect onCell: Qt.rect(vertical ? 0 : width - border - size, vertical ? border : 0,
                                           vertical ? width : size, vertical ? size : height)
    readonly property rect offCell: Qt.rect(vertical ? 0 : border, vertical ? height - border - size : 0,
                                            vertical ? width : size, vertical ? size : height)

    indicator: face

    Item {
        id: face
        x: 0
        y: 0
        width: control.width
        height: control.height

        Rectangle {
            id: knob
            objectName: "orvoSwitchKnob"
            width: control.size
            height: control.size
            radius: control.size / 2
            x: control.vertical ? (control.width - width) / 2
                                : control.checked ? control.width - control.border - control.size : control.border
            y: !control.vertical ? (control.height - height) / 2
                                 : control.checked ? control.border : control.height - control.border - control.size
            color: !control.enabled ? control.componentDisabledColor
                                    : control.checked ? control.onColor : control.offColor
        }

        Text {
            id: onLabel
            objectName: "orvoSwitchOnLabel"
            x: control.onCell.x + control.centre(control.onCell.width) - control.centre(width)
            y: control.onCell.y + control.centre(control.onCell.height) - control.centre(height)
            text: control.onText
            textFormat: Text.PlainText
            font.pixelSize: Math.max(1, control.textSize)
            font.bold: control.checked
            color: !control.checked ? Style.colors.foregroundColor
                                    : control.enabled ? control.onTextColor : Style.colors.backgroudColor
        }

        Text {
            id: offLabel
            objectName: "orvoSwitchOffLabel"
            x: control.offCell.x + control.centre(control.offCell.width) - control.centre(width)
            y: control.offCell.y + control.centre(control.offCell.height) - control.centre(height)
            text: control.offText
            textFormat: Text.PlainText
            font.pixelSize: Math.max(1, control.textSize)
            font.bold: !control.checked
            lineHeight: 0.75
            color: control.checked ? Style.colors.foregroundColor
                                   : control.enabled ? control.offTextColor : Style.colors.backgroudColor
        }
    }
}
