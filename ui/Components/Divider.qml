import QtQuick
import OrvoStyle

// A horizontal line; its user or a layout gives the width.
Rectangle {
    property int lineWeight: 1

    implicitHeight: lineWeight
    color: Style.solidFill("grey")
}
