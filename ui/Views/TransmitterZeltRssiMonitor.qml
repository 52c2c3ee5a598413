import QtQuick
import QtQuick.Controls
import Components
import OrvoStyle

// The RSSI of one Zelt transmitter per gateway. For now a titled window that names the transmitter.
OrvoWindow {
    id: window
    objectName: "zeltRssiMonitorWindow"

    // The transmitter whose RSSI the window shows.
    property string txId: ""
    title: "Transmitter RSSI"
    defaultWidth: 640
    defaultHeight: 400

    Label {
        objectName: "zeltRssiMonitorWindowLabel"
        anchors.centerIn: parent
        text: window.title + (window.txId !== "" ? ": " + window.txId : "")
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 24
    }
}
