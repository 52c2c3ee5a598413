import QtQuick
import OrvoStyle
import Components
import Sonavik

// Stands in a channel strip's receiver panel while the channel has no receiver channel: asks the
// user to pick or type one, or to hide this channel's receiver panel.
Item {
    id: widget

    required property UiModelLiveData channelLiveData

    Text {
        id: message
        objectName: "receiverNotSetMessage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        anchors.topMargin: 12
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        lineHeight: 0.9
        color: Style.colors.textColor
        font.family: Style.headingFont
        font.pointSize: 6
        font.weight: Font.DemiBold
        text: qsTr("Select or Enter a compatible Receiver channel for this Channel View")
    }

    Text {
        objectName: "receiverNotSetOr"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: message.bottom
        anchors.bottom: hideButton.top
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        lineHeight: 0.9
        color: message.color
        font: message.font
        text: qsTr("or")
    }

    OrvoButton {
        id: hideButton
        objectName: "hideRxPanelButton"
        height: 14
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 9
        radius: 2
        raised: true
        // Every strip without a receiver shows this widget: no layer per strip.
        drawnShadow: true
        font.pixelSize: 8
        borderWidth: 1
        text: qsTr("Hide RX Panel")
        onClicked: AppActions.ChannelConfigSetRequest(widget.channelLiveData.uuid, Channels.rxPanelVisibleKey, false)
    }
}
