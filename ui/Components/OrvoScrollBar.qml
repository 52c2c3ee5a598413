import QtQuick
import QtQuick.Controls
import OrvoStyle

// The scroll bar of the style: a bare rounded bar without a track, `scrollbarWidth` thick.
// Showing and hiding the bar is the base style's.
ScrollBar {
    id: control

    property int scrollbarWidth: 12

    // The bar shows hovering on every platform, not only where the platform asks for hover effects.
    hoverEnabled: true

    background: Item {
        objectName: "orvoScrollBarBackground"
    }

    contentItem: Rectangle {
        objectName: "orvoScrollBarBar"
        implicitWidth: control.horizontal ? 100 : control.scrollbarWidth
        implicitHeight: control.horizontal ? control.scrollbarWidth : 100
        radius: control.scrollbarWidth / 2
        color: control.hovered || control.pressed ? Style.colors.highlightColor : Style.colors.brandColor
        opacity: 0.0
    }
}
