import QtQuick
import OrvoStyle

// A coloured disc with a short word on it, showing one of two texts and colour sets by `state`;
// disabled it shows `offText` in greys whatever `state` says.
Item {
    id: root

    // Diameter of the coloured disc, px (a number).
    required property var size
    // On (true) or off; takes the place of the base type's state name.
    required property bool state
    property string onText: qsTr("ON")
    property string offText: qsTr("OFF")
    property string onColor: Style.colors.highlightColor
    property string offColor: Style.colors.componentDisabledColor
    property string onTextColor: Style.colors.textColor
    property string offTextColor: Style.colors.backgroudColor
    // A dark veil over the label while enabled.
    property bool dimmed: false

    width: size + 4
    height: size + 4

    Rectangle {
        id: ring
        objectName: "ring"
        anchors.centerIn: parent
        width: root.size + 4
        height: width
        radius: width / 2
        color: "black"
    }

    Rectangle {
        id: stateDisc
        objectName: "stateDisc"
        anchors.centerIn: parent
        width: root.size
        height: width
        radius: width / 2
        color: !root.enabled ? Style.colors.componentDisabledColor : (root.state ? root.onColor : root.offColor)
    }

    Text {
        id: label
        objectName: "label"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.enabled && root.state ? root.onText : root.offText
        textFormat: Text.PlainText
        font.pixelSize: 7
        font.bold: true
        color: !root.enabled ? Style.colors.backgroudColor : (root.state ? root.onTextColor : root.offTextColor)
    }

    Rectangle {
        id: veil
        objectName: "veil"
        anchors.centerIn: parent
        width: root.size + 2
        height: width
        radius: width / 2
        opacity: 0.7
        color: "black"
        visible: root.enabled && root.dimmed
    }
}
