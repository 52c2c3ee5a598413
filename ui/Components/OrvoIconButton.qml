import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import OrvoStyle

// A frameless button that shows one icon-font glyph; the glyph's colour shows rest, hover,
// keyboard focus and disabled states. Its users set the font family, pixel size and glyph. Built
// on the template: it draws all of itself, so no style object is made per button.
T.Button {
    id: control

    property alias contentTextItem: glyph
    property string color: Style.colors.iconColor
    property string hoverColor: Style.colors.hoverColor
    property string disabledColor: Style.colors.componentDisabledColor
    property string toolTip: ""

    hoverEnabled: true
    // The glyph fills the button: no inner margin, so the button is exactly the glyph's size.
    padding: 0
    verticalPadding: 0
    implicitWidth: glyph.implicitWidth
    implicitHeight: glyph.implicitHeight

    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.text: toolTip
    ToolTip.delay: Style.tooltip.delay
    ToolTip.timeout: Style.tooltip.timeout

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: glyph

    Text {
        id: glyph
        objectName: "orvoIconButtonGlyph"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: !control.enabled ? control.disabledColor
                                : (control.hovered || control.visualFocus) ? control.hoverColor : control.color
    }

    // Nothing behind the glyph (users such as tab buttons set a background of their own).
    background: null

    // The hand cursor over the whole button; it takes no mouse button, so presses and hovering
    // still reach the button. (Not a HoverHandler, which would save the item: with Qt 6.4 one on
    // this template left the script engine's heap damaged, and the program crashed on closing.)
    MouseArea {
        objectName: "orvoIconButtonCursorArea"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
