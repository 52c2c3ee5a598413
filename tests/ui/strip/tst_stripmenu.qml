import QtQuick
import QtTest
import OrvoShared
import OrvoStyle
import Components
import Views
import Sonavik

// The strip menu over the real stores: its entries by scene and transmitter family, the heartbeat
// entry's text and enabled state, and what each entry sends.
TestCase {
    id: testCase
    name: "ChannelStripMenu"
    width: 400
    height: 400
    visible: true
    when: windowShown

    readonly property string txKey: "menu-tx-1"

    Component {
        id: channelComponent
        UiModelLiveData {
            vault: ChannelStore.channelLiveDataVault
        }
    }
    Component {
        id: menuComponent
        ChannelStripMenu {
            channelLiveData: testCase.channel
        }
    }
    property UiModelLiveData channel: null

    function addChannel(scenes) {
        const name = "menu-" + Math.random()
        AppActions.AddChannelToInventory({ name: name, txId: "1001" }, scenes || [])
        const channels = ChannelStore.channelInventory
        for (let i = 0; i < channels.count; ++i) {
            if (channels.get(i).name.value === name)
                return channels.get(i).modelUuid
        }
        return ""
    }

    function addScene(name) {
        AppActions.AddSceneToInventory({ name: name })
        return ChannelStore.FindScene("name", name)
    }

    function selectScene(sceneId) {
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", sceneId)
    }

    // A channel (in the given scenes) whose transmitter has the given family and attributes
    // (none: no transmitter), and an open menu for it.
    function openMenu(family, txAttributes, scenes) {
        const channelId = addChannel(scenes)
        if (family) {
            verify(StoreRows.setTransmitter(txKey, Object.assign({ family: family }, txAttributes || {}), family))
            verify(StoreRows.setRow(ChannelStore.channelInventory, channelId, { txUuid: txKey }))
        }
        channel = createTemporaryObject(channelComponent, testCase, { uuid: channelId })
        const menu = createTemporaryObject(menuComponent, testCase)
        verify(menu)
        menu.open()
        tryCompare(menu, "opened", true)
        return menu
    }

    function texts(menu) {
        const result = []
        for (let i = 0; i < menu.count; ++i)
            result.push(menu.itemAt(i).text)
        return result
    }

    function init() {
        ActionRecorder.clear()
    }

    function cleanup() {
        const channels = ChannelStore.channelInventory
        while (channels.count > 0)
            AppActions.RemoveChannelFromInventory(channels.get(0).modelUuid)
        selectScene(Scenes.allChannelsUuid)
        const scenes = ChannelStore.sceneInventory
        for (let i = scenes.count - 1; i >= 0; --i) {
            if (scenes.get(i).modelUuid !== Scenes.allChannelsUuid)
                AppActions.RemoveSceneFromInventory(scenes.get(i).modelUuid)
        }
        StoreRows.removeTransmitter(txKey)
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", 0)
    }

    function test_entries_data() {
        return [
            { tag: "all channels, zelt", scene: false, family: "zeltTransmitter",
              texts: ["Delete Channel", "Log Heartbeats"] },
            { tag: "all channels, rezize", scene: false, family: "rezizeTransmitter",
              texts: ["Delete Channel"] },
            { tag: "scene, rezize", scene: true, family: "rezizeTransmitter",
              texts: ["Delete Channel", "Remove from Scene"] },
            { tag: "scene, zelt", scene: true, family: "zeltTransmitter",
              texts: ["Delete Channel", "Log Heartbeats", "Remove from Scene"] },
            { tag: "scene, no transmitter", scene: true, family: "",
              texts: ["Delete Channel", "Log Heartbeats", "Remove from Scene"] }
        ]
    }

    function test_entries(data) {
        let scenes = []
        if (data.scene) {
            const sceneId = addScene("Band")
            selectScene(sceneId)
            scenes = [sceneId]
        }
        const menu = openMenu(data.family, {}, scenes)
        compare(texts(menu), data.texts)
        compare(menu.width, 175)
        compare(menu.radius, 5)
        compare(menu.font.family, Style.buttonFont)
        for (let i = 0; i < menu.count; ++i) {
            compare(menu.itemAt(i).height, 35)
            compare(menu.itemAt(i).radius, 4)
            compare(menu.itemAt(i).font.pixelSize, 13)
            compare(menu.itemAt(i).horizontalAlignment, Text.AlignHCenter)
        }
        // Settled once: a scene change while open adds nothing.
        selectScene(Scenes.allChannelsUuid)
        compare(texts(menu), data.texts)
    }

    function test_heartbeatEntry_data() {
        const logging = { inControlRange: false, heartbeatLogEnabled: true }
        return [
            { tag: "in range", tx: { inControlRange: true, heartbeatLogEnabled: false },
              text: "Log Heartbeats", enabled: true },
            { tag: "out of range", tx: { inControlRange: false, heartbeatLogEnabled: false },
              text: "Log Heartbeats", enabled: false },
            { tag: "other session", tx: { inControlRange: true, linkId: 9, heartbeatLogEnabled: false },
              sessionLinkId: 5, text: "Log Heartbeats", enabled: false },
            { tag: "start pending", text: "Log Heartbeats", enabled: false,
              tx: { inControlRange: true,
                    heartbeatLogEnabled: { value: false, requestedValue: true, attributeType: "config" } } },
            { tag: "logging out of range", tx: logging, text: "Stop Logging", enabled: true },
            { tag: "no transmitter", tx: null, text: "Log Heartbeats", enabled: false }
        ]
    }

    function test_heartbeatEntry(data) {
        if (data.sessionLinkId !== undefined)
            AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", data.sessionLinkId)
        const menu = openMenu(data.tx ? "zeltTransmitter" : "", data.tx)
        const item = findChild(menu.contentItem, "heartbeatLogItem") || menu.itemAt(1)
        compare(item.text, data.text)
        compare(item.enabled, data.enabled)
        if (!data.enabled)
            return
        ActionRecorder.clear()
        item.triggered()
        const logging = data.text === "Stop Logging"
        compare(ActionRecorder.types(), [logging ? "StopTransmitterHeartbeatLogRequest"
                                                 : "StartTransmitterHeartbeatLogRequest"])
        const sent = ActionRecorder.messageAt(0)
        compare(sent.szDeviceId, txKey)
        if (!logging)
            compare(sent.szfileUrlString, "")
    }

    // The texts follow the transmitter while the menu is open.
    function test_heartbeatEntryFollowsTheLog() {
        const menu = openMenu("zeltTransmitter", { inControlRange: true, heartbeatLogEnabled: false })
        const item = menu.itemAt(1)
        compare(item.text, "Log Heartbeats")
        verify(StoreRows.setTransmitter(txKey, { heartbeatLogEnabled: true, inControlRange: false }))
        compare(item.text, "Stop Logging")
        compare(item.enabled, true)
    }

    function test_deleteChannel() {
        const menu = openMenu("zeltTransmitter", {})
        const channelId = channel.uuid
        ActionRecorder.clear()
        menu.itemAt(0).triggered()
        compare(ActionRecorder.types(), ["RemoveChannelFromInventory"])
        compare(ActionRecorder.messageAt(0).szUuid, channelId)
        tryVerify(function () {
            const channels = ChannelStore.channelInventory
            for (let i = 0; i < channels.count; ++i) {
                if (channels.get(i).modelUuid === channelId)
                    return false
            }
            return true
        })
    }

    // Only the active scene loses the channel.
    function test_removeFromScene() {
        const band = addScene("Band")
        const choir = addScene("Choir")
        selectScene(band)
        const menu = openMenu("zeltTransmitter", {}, [band, choir])
        const channelId = channel.uuid
        const item = menu.itemAt(menu.count - 1)
        compare(item.text, "Remove from Scene")
        ActionRecorder.clear()
        item.triggered()
        compare(ActionRecorder.types(), ["RemoveSceneChannels"])
        const sent = ActionRecorder.messageAt(0)
        compare(sent.channelIds, [channelId])
        compare(sent.szSceneUuid, band)
        const scenes = Array.from(channel.deviceAttributes.scenes)
        compare(scenes.indexOf(band), -1)
        verify(scenes.indexOf(choir) >= 0)
        verify(channel.deviceAttributes.name !== undefined)
    }
}
