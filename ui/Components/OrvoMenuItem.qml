import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import OrvoStyle

// The menu item of the style: a highlight inset by the small margin and a plain label that lines
// up with the check indicator and sub-menu arrow of the base item.
MenuItem {
    id: control

    property alias radius: highlight.radius
    property alias horizontalAlignment: label.horizontalAlignment

    implicitHeight: 41
    // The check indicator and sub-menu arrow that the base item draws, in their colours for a dark
    // ground.
    Universal.theme: Universal.Dark
    hoverEnabled: true
    font.family: Style.paragraphFont
    font.pixelSize: 14

    topInset: Style.smallMargin
    bottomInset: Style.smallMargin
    leftInset: Style.smallMargin
    rightInset: Style.smallMargin

    contentItem: label

    Text {
        id: label
        objectName: "orvoMenuItemLabel"

        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0

        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: control.enabled ? Style.colors.textColor : Style.colors.componentDisabledColor
    }

    background: highlight

    Rectangle {
        id: highlight
        objectName: "orvoMenuItemHighlight"
        implicitWidth: 200
        radius: 3
        color: control.highlighted ? Style.colors.secondaryBackgroundColor : "transparent"
    }
}
