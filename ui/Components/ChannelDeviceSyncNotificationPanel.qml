import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared

// One mismatch of a channel and its devices: the channel's value and each disagreeing device
// value, each with a button that makes that value win. `syncable` is the sync item shown (its
// values, displays, sync flags and sync functions). A transmitter value read out of control range
// is its last known value, marked with "*".
NotificationPanel {
    id: panel

    property var syncable: null
    property TxLiveData txLiveData: null
    property string selectionText: qsTr("Keep")

    readonly property bool txInControlRange: txLiveData !== null && txLiveData.inControlRange

    function textOf(value) {
        return Utils.isValueValid(value) ? String(value) : ""
    }

    radius: Style.smallMargin
    controlsLayout.columns: 3
    message.text: qsTr("Channel ") + "<font color=\"" + Style.colors.highlightColor + "\">"
                  + (syncable ? syncable.display : "") + "</font>" + qsTr(" mismatch detected.")

    Text {
        objectName: "channelLabel"
        Layout.fillWidth: true
        text: qsTr("Channel:")
        font: panel.message.font
        color: panel.message.color
    }
    Text {
        objectName: "channelValue"
        Layout.fillWidth: true
        text: panel.syncable ? panel.textOf(panel.syncable.chnlValueDisplay) : ""
        textFormat: Text.PlainText
        font.family: panel.message.font.family
        font.pixelSize: panel.message.font.pixelSize
        font.bold: true
        color: panel.message.color
        elide: Text.ElideRight
    }
    OrvoButton {
        objectName: "channelKeepButton"
        Layout.preferredWidth: 60
        text: panel.selectionText
        font.pixelSize: 11
        enabled: panel.syncable !== null && (!panel.syncable.rxSync || panel.txInControlRange)
        onClicked: panel.syncable.syncFromChnl()
    }

    Text {
        objectName: "txLabel"
        Layout.fillWidth: true
        visible: panel.syncable !== null && !panel.syncable.txSync
        text: qsTr("TX:")
        font: panel.message.font
        color: panel.message.color
    }
    Text {
        objectName: "txValue"
        Layout.fillWidth: true
        visible: panel.syncable !== null && !panel.syncable.txSync
        text: {
            if (!panel.syncable || !Utils.isValueValid(panel.syncable.txValueDisplay))
                return ""
            return String(panel.syncable.txValueDisplay) + (panel.txInControlRange ? "" : "*")
        }
        textFormat: Text.PlainText
        font.family: panel.message.font.family
        font.pixelSize: panel.message.font.pixelSize
        font.bold: true
        color: panel.message.color
        elide: Text.ElideRight
    }
    OrvoButton {
        objectName: "txKeepButton"
        Layout.preferredWidth: 60
        visible: panel.syncable !== null && !panel.syncable.txSync
        text: panel.selectionText
        font.pixelSize: 11
        onClicked: panel.syncable.syncFromTx()
    }

    Text {
        objectName: "rxLabel"
        Layout.fillWidth: true
        visible: panel.syncable !== null && !panel.syncable.rxSync
        text: qsTr("RX:")
        font: panel.message.font
        color: panel.message.color
    }
    Text {
        objectName: "rxValue"
        Layout.fillWidth: true
        visible: panel.syncable !== null && !panel.syncable.rxSync
        text: panel.syncable ? panel.textOf(panel.syncable.rxValueDisplay) : ""
        textFormat: Text.PlainText
        font.family: panel.message.font.family
        font.pixelSize: panel.message.font.pixelSize
        font.bold: true
        color: panel.message.color
        elide: Text.ElideRight
    }
    OrvoButton {
        objectName: "rxKeepButton"
        Layout.preferredWidth: 60
        visible: panel.syncable !== null && !panel.syncable.rxSync
        text: panel.selectionText
        font.pixelSize: 11
        onClicked: panel.syncable.syncFromRx()
    }
}
