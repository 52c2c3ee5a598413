import QtQuick
import OrvoStyle

// Stands in a channel strip's transmitter panel while the channel has no transmitter: asks the
// user to pick or type one in the panel's combo box.
Item {
    Text {
        objectName: "transmitterNotSetMessage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 12
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        lineHeight: 0.9
        color: Style.colors.textColor
        font.family: Style.headingFont
        font.pointSize: 6
        font.weight: Font.DemiBold
        text: qsTr("Select or Enter a compatible Transmitter for this Channel View")
    }
}
