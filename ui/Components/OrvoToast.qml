import QtQuick
import QtQuick.Controls
// Debian's Qt 5 compatibility effects lack the type description of their private module, which
// the linter reports as an import failure; the import itself works.
// qmllint disable import
import Qt5Compat.GraphicalEffects
// qmllint enable import
import OrvoStyle

// A short message in the middle of its parent that fades in, holds and fades out by itself.
// `show` does nothing while the toast is not enabled; a message shown then is dropped.
Rectangle {
    id: root

    readonly property real defaultToastPeriod: 1000
    readonly property real fadeInPeriod: 50
    readonly property real fadeOutPeriod: 200
    property real toastPeriod: defaultToastPeriod
    property bool isEnabled: false

    function show(message, period) {
        if (!isEnabled)
            return
        if (period === undefined) {
            toastPeriod = defaultToastPeriod
        } else if (!Number.isFinite(Number(period))) {
            console.warn("OrvoToast: ignoring the period " + period + ", showing for the default period")
            toastPeriod = defaultToastPeriod
        } else {
            toastPeriod = Math.max(Number(period), 2 * (fadeInPeriod + fadeOutPeriod))
        }
        label.text = message
        fading.restart()
    }

    function setEnabled(isEnabled) {
        root.isEnabled = isEnabled
    }

    z: Infinity
    anchors.centerIn: parent
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    opacity: 0
    radius: 10
    color: Style.colors.backgroudColor
    border.color: Style.colors.brandColor

    layer.enabled: Style.dropShadowEnabled
    layer.effect: DropShadow {
        objectName: "orvoToastShadow"
        transparentBorder: true
        horizontalOffset: 8
        verticalOffset: 8
        color: Style.colors.shadowColor
    }

    Label {
        id: label
        objectName: "orvoToastLabel"
        anchors.fill: parent
        padding: 10
        textFormat: Text.PlainText
        font.family: "Play"
        font.pointSize: 20
        color: Style.colors.foregroundColor
    }

    SequentialAnimation {
        id: fading
        objectName: "orvoToastFading"

        NumberAnimation {
            target: root
            property: "opacity"
            to: 0.9
            duration: Math.trunc(root.fadeInPeriod)
            easing.type: Easing.Linear
        }
        PauseAnimation {
            duration: Math.trunc(root.toastPeriod - (root.fadeInPeriod + root.fadeOutPeriod))
        }
        NumberAnimation {
            target: root
            property: "opacity"
            to: 0
            duration: Math.trunc(root.fadeOutPeriod)
            easing.type: Easing.Linear
        }
    }
}
