import QtQuick
import QtQuick.Templates as T
import OrvoStyle

// A thin slider with a circular handle. Built on the unstyled template: every piece of its look is
// its own, its behaviour (range, stepping, snapping, keyboard, `moved`) is the template's.
T.Slider {
    id: control

    property int railWidth: 3
    property int handleSize: 10

    padding: 0
    // The handle shows hovering on every platform, not only where the platform asks for hover effects.
    hoverEnabled: true
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)

    handle: Rectangle {
        objectName: "orvoSliderHandle"
        implicitWidth: control.handleSize
        implicitHeight: control.handleSize
        radius: width / 2
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width)
                                                     : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2
                                                    : control.visualPosition * (control.availableHeight - height))
        color: Style.colors.backgroudColor
        border.width: 1
        border.color: !control.enabled ? Style.colors.offLEDColor
                                       : control.hovered || control.pressed ? Style.colors.highlightColor
                                                                            : Style.colors.brandColor
    }

    background: rail

    Rectangle {
        id: rail
        objectName: "orvoSliderRail"
        implicitWidth: control.horizontal ? 200 : control.railWidth
        implicitHeight: control.horizontal ? control.railWidth : 200
        x: control.leftPadding + (control.horizontal ? 0 : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2 : 0)
        width: control.horizontal ? control.availableWidth : implicitWidth
        height: control.horizontal ? implicitHeight : control.availableHeight
        radius: control.railWidth / 2
        color: Style.colors.offLEDColor
        scale: control.horizontal && control.mirrored ? -1 : 1

        Rectangle {
            objectName: "orvoSliderFill"
            y: control.horizontal ? 0 : control.visualPosition * rail.height
            width: control.horizontal ? control.position * rail.width : rail.width
            height: control.horizontal ? rail.height : control.position * rail.height
            radius: rail.radius
            color: control.enabled ? Style.colors.highlightColor : Style.colors.componentDisabledColor
        }
    }
}
