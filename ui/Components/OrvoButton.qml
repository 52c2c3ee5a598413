import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
// Debian's Qt 5 compatibility effects lack the type description of their private module, which
// the linter reports as an import failure; the import itself works.
// qmllint disable import
import Qt5Compat.GraphicalEffects
// qmllint enable import
import OrvoStyle
// The module's own C++ types (ShadowBands) come only through its import.
import Components

// The framed push button of the style: a label (or one icon-font glyph) in a dark frame with a
// coloured border, rounded or circular, with an optional drop shadow (`raised`). The shadow is a
// blurred layer, or with `drawnShadow` the same soft edge drawn as gradient bands around the frame
// (no layer or shader effect: for buttons that every channel strip repeats). Built on the template:
// it draws all of itself, so no style object is made per button.
T.Button {
    id: control

    property color borderColor: Style.colors.brandColor
    property color borderColorHover: Style.colors.highlightColor
    property alias borderWidth: frame.border.width
    property string textColor: Style.colors.textColor
    property bool raised: false
    // The raised shadow drawn as gradient bands instead of a blurred layer.
    property bool drawnShadow: false
    property int buttonType: Style.buttonTypes.squareBg
    property alias buttonTextColor: label.color
    property string toolTip: ""
    property int radius: buttonType === Style.buttonTypes.circularBg ? height : 10

    readonly property bool circular: buttonType === Style.buttonTypes.circularBg

    text: qsTr("Button")
    hoverEnabled: true
    font.family: Style.headingFont
    font.pixelSize: 15
    font.bold: false

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + (circular ? font.pixelSize : Math.min(10, font.pixelSize / 2))

    // A circular button is always as wide as it is high.
    Binding on width {
        when: control.circular
        value: control.height
    }

    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.text: toolTip
    ToolTip.delay: Style.tooltip.delay
    ToolTip.timeout: Style.tooltip.timeout

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: label

    Text {
        id: label
        objectName: "orvoButtonLabel"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: control.enabled ? control.textColor : Style.colors.componentDisabledColor
    }

    background: frame

    Rectangle {
        id: frame
        objectName: "orvoButtonFrame"
        color: control.down ? Style.colors.secondaryBackgroundColor : Style.colors.backgroudColor
        radius: control.radius
        border.width: 2
        border.color: !control.enabled ? Style.colors.componentDisabledColor
                                       : (control.hovered || control.visualFocus) ? control.borderColorHover
                                                                                  : control.borderColor

        layer.enabled: Style.dropShadowEnabled && control.raised && !control.drawnShadow
        layer.effect: DropShadow {
            objectName: "orvoButtonShadow"
            horizontalOffset: 0
            verticalOffset: 2
            color: Style.colors.shadowColor
            radius: 5
            samples: 11
        }

        // The layer's shadow drawn: black under a Gaussian blur of deviation 1.8 (radius 5 with 11
        // samples), 2 pixels down, as four gradient bands around the frame drawn by one item
        // (ShadowBands holds their profiles). Behind the frame, which hides the parts under it.
        ShadowBands {
            objectName: "orvoButtonDrawnShadow"
            visible: Style.dropShadowEnabled && control.raised && control.drawnShadow
            width: parent.width
            height: parent.height
            z: -1
            color: Style.colors.shadowColor
        }
    }

    // The hand cursor over the whole button; it takes no mouse button, so presses and hovering
    // still reach the button. (Not a HoverHandler, which would save the item: with Qt 6.4 one on
    // this template left the script engine's heap damaged, and the program crashed on closing.)
    MouseArea {
        objectName: "orvoButtonCursorArea"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
