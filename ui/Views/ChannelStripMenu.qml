import QtQuick
import OrvoShared
import OrvoStyle
import Components
import Sonavik

// The menu of a channel strip's menu button: delete the channel, start or stop logging the
// transmitter's heartbeats, remove the channel from the scene shown. Which entries it has is
// settled once, when it is made: no "Remove from Scene" in the all-channels scene, no heartbeat
// entry for a Rezize transmitter (those are never logged). Texts and enabled states stay bound while
// it is open. Its own transmitter object holds the transmitter's live object while the menu lives;
// the strip destroys the menu when it closes.
OrvoMenu {
    id: menu
    objectName: "channelStripMenu"

    required property UiModelLiveData channelLiveData

    readonly property string szUnknownId: ""
    readonly property TxLiveData txLiveData: TxLiveData {
        uuid: {
            const attributes = menu.channelLiveData ? menu.channelLiveData.deviceAttributes : undefined
            const value = attributes ? Attributes.getValue(attributes[Channels.txUuidKey]) : undefined
            return Utils.isValueValid(value) ? String(value) : menu.szUnknownId
        }
    }
    readonly property string key: Devices.tx.heartbeatLogEnabledKey
    property var attribute: txLiveData.deviceAttributes ? txLiveData.deviceAttributes[key] : undefined
    // Whether the log runs now: the attribute's current value, not a value asked for, so that a
    // pending start neither reads as running nor offers "Stop Logging".
    property var heartbeatLogEnabled: Attributes.getValue(attribute, false) === true
    property var txFamily: txLiveData.deviceAttributes ? Attributes.getValue(txLiveData.deviceAttributes[Devices.familyKey])
                                                       : undefined

    width: 175
    radius: 5
    font.family: Style.buttonFont
    font.pixelSize: 13

    OrvoMenuItem {
        id: deleteItem
        objectName: "deleteChannelItem"
        text: qsTr("Delete Channel")
        height: 35
        horizontalAlignment: Text.AlignHCenter
        radius: 4
        font.pixelSize: 13
        onTriggered: AppActions.RemoveChannelFromInventory(menu.channelLiveData ? menu.channelLiveData.uuid : "")
    }

    OrvoMenuItem {
        id: heartbeatItem
        objectName: "heartbeatLogItem"
        text: menu.heartbeatLogEnabled ? qsTr("Stop Logging") : qsTr("Log Heartbeats")
        height: 35
        horizontalAlignment: Text.AlignHCenter
        radius: 4
        font.pixelSize: 13
        enabled: (menu.txLiveData.uuid !== menu.szUnknownId && menu.txLiveData.inControlRange
                  && !Attributes.isRequestPending(menu.attribute) && menu.txLiveData.isAuthorized)
                 || menu.heartbeatLogEnabled
        onTriggered: {
            if (menu.heartbeatLogEnabled)
                AppActions.StopTransmitterHeartbeatLogRequest(menu.txLiveData.uuid)
            else
                AppActions.StartTransmitterHeartbeatLogRequest(menu.txLiveData.uuid, "")
        }
    }

    OrvoMenuItem {
        id: removeFromSceneItem
        objectName: "removeFromSceneItem"
        text: qsTr("Remove from Scene")
        height: 35
        horizontalAlignment: Text.AlignHCenter
        radius: 4
        font.pixelSize: 13
        onTriggered: {
            const scene = Stores.channel.activeScene
            if (scene === Scenes.allChannelsUuid || !menu.channelLiveData)
                return
            AppActions.RemoveSceneChannels([menu.channelLiveData.uuid], scene)
        }
    }

    // Runs once, as soon as both the menu and its transmitter object are complete (their order of
    // completion is not fixed), and at the latest when the menu is about to show.
    property bool entriesSettled: false
    function settleEntries() {
        if (entriesSettled || !txLiveData.completed)
            return
        entriesSettled = true
        if (Stores.channel.activeScene === Scenes.allChannelsUuid)
            menu.removeItem(removeFromSceneItem)
        if (txFamily === Devices.tx.rezizeTransmitterFamily)
            menu.removeItem(heartbeatItem)
    }
    onAboutToShow: settleEntries()
    Component.onCompleted: settleEntries()
}
