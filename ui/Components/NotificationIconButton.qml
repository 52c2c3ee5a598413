import QtQuick
import OrvoStyle

// The red notification sign on a white disc.
OrvoIconButton {
    id: button

    text: Style.icons.notification
    font.family: Style.orvoIconFont
    font.pixelSize: 16
    color: Style.colors.redLEDColor
    hoverColor: Style.colors.redLEDColor

    Rectangle {
        objectName: "notificationDisc"
        z: -1
        anchors.centerIn: parent
        width: button.implicitWidth - 2
        height: button.implicitHeight - 2
        radius: height / 2
        color: Style.colors.white
    }
}
