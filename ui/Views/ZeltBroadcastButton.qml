import QtQuick
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// One command cell of the group commands: sends one Zelt transmitter setting to one group address
// by broadcast, and while that broadcast runs shows the seconds left (with a stop cross where every
// gateway can stop it). The transmitter store runs one broadcast at a time, so while one runs every
// other cell is disabled.
Item {
    id: root

    property var groupAddress
    property var itemKey
    property var value
    property alias commandButtonText: commandButton.text
    property color buttonBorderColor: Style.colors.brandColor
    property color buttonHoverColor: Style.colors.highlightColor
    property font font: Qt.font({ family: Style.headingFont, pixelSize: 16, bold: false })

    // The transmitter store's attributes; a test may give a map of its own.
    property var storeAttributes: Stores.transmitter.attributes

    function storeValue(key) {
        return storeAttributes ? Attributes.getValue(storeAttributes[key]) : undefined
    }
    // Equal by value across types: the store keeps the address as decimal text.
    function sameValue(a, b) {
        return Utils.isValueValid(a) && Utils.isValueValid(b) && String(a) === String(b)
    }

    readonly property var broadcastCountdown: storeValue(Stores.transmitter.zeltBroadcastCountdownKey)
    readonly property bool broadcastCanStop: storeValue(Stores.transmitter.zeltBroadcastCanStopKey) === true
    readonly property bool broadcastAvailable: storeValue(Stores.transmitter.zeltBroadcastAvailableKey) === true
    readonly property bool ownBroadcast: broadcastAvailable
                                         && sameValue(groupAddress, storeValue(Stores.transmitter.zeltActiveBroadcastAddressKey))
                                         && sameValue(itemKey, storeValue(Stores.transmitter.zeltActiveBroadcastItemKey))
                                         && sameValue(value, storeValue(Stores.transmitter.zeltActiveBroadcastValueKey))

    implicitWidth: 90
    implicitHeight: 30

    OrvoButton {
        id: activeBroadcastButton
        objectName: "activeBroadcastButton"
        anchors.fill: parent
        visible: root.ownBroadcast
        enabled: root.enabled
        borderColor: root.broadcastCanStop ? root.buttonBorderColor : Style.colors.componentDisabledColor
        borderColorHover: root.broadcastCanStop ? Style.colors.errorColor : Style.colors.componentDisabledColor
        toolTip: "Sending command '" + root.commandButtonText + "'" + (root.broadcastCanStop ? ". Click to Stop" : "")
        text: ""
        contentItem: countdownContent
        Item {
            id: countdownContent
            Text {
                id: activeBroadcastButtonContent
                objectName: "activeBroadcastButtonContent"
                anchors.fill: parent
                text: Utils.isValueValid(root.broadcastCountdown) ? String(root.broadcastCountdown) : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font: root.font
                color: activeBroadcastButton.enabled ? Style.colors.foregroundColor : Style.colors.componentDisabledColor
            }
            Text {
                objectName: "stopCross"
                visible: root.broadcastCanStop
                anchors.right: parent.right
                anchors.rightMargin: Style.mediumMargin
                anchors.verticalCenter: parent.verticalCenter
                text: Style.icons.timesCircle
                font.family: Style.iconFont
                font.pixelSize: 14
                color: Style.colors.errorColor
            }
        }
        onReleased: Devices.setConfigRequest(Devices.tx.zeltTransmitterFamily, root.groupAddress,
                                             Devices.tx.stopBroadcastKey, undefined)
    }

    OrvoButton {
        id: commandButton
        objectName: "commandButton"
        anchors.fill: parent
        visible: !activeBroadcastButton.visible
        enabled: root.enabled && root.broadcastAvailable && !Utils.isValueValid(root.broadcastCountdown)
        borderColor: root.buttonBorderColor
        borderColorHover: root.buttonHoverColor
        onReleased: {
            const nestedItems = { "screen": root.Window.window ? root.Window.window.screen : null }
            Devices.setNestedConfigRequest(Devices.tx.zeltTransmitterFamily, root.groupAddress, nestedItems,
                                           root.itemKey, root.value)
        }
    }
}
