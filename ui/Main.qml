import QtQuick
import QtQuick.Window

// The main window while the application's views are being built: a plain window that shows itself
// with a count of what the stores hold, and whose close request ends the program through the
// CloseApplication action, as the full main window does.
Window {
    id: mainWindow
    objectName: "mainWindow"
    width: 1280
    height: 800
    visible: true
    title: "Sonavik"
    color: "#000000"

    onClosing: function (close) {
        close.accepted = false
        AppActions.CloseApplication()
    }

    Column {
        anchors.centerIn: parent
        spacing: 12

        Repeater {
            model: [
                { name: "gatewayCount", label: "Gateways", model: TransmitterStore.connectedGateways },
                { name: "transmitterCount", label: "Transmitters", model: TransmitterStore.connectedTransmitters },
                { name: "receiverCount", label: "Receivers", model: ReceiverStore.unitModel },
                { name: "receiverChannelCount", label: "Receiver channels", model: ReceiverStore.channelModel },
                { name: "channelCount", label: "Channels", model: ChannelStore.channelInventory }
            ]
            delegate: Text {
                required property var modelData
                objectName: modelData.name
                text: modelData.label + ": " + (modelData.model ? modelData.model.count : 0)
                textFormat: Text.PlainText
                color: "#ffffff"
                font.pixelSize: 24
            }
        }
    }
}
