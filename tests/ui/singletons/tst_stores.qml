import QtQuick
import QtTest
import Sonavik

// The stores' settings as the views see them, and the store requests.
TestCase {
    name: "Stores"

    function init() {
        ActionRecorder.clear()
    }

    function test_derivedChannelValues() {
        // A new session selects the built-in scene; the receiver panel is shown.
        compare(Stores.channel.activeScene, Scenes.allChannelsUuid)
        compare(Stores.channel.hideReceiverPanel, false)
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", "scene-1")
        compare(Stores.channel.activeScene, "scene-1")
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", Scenes.allChannelsUuid)
        compare(Stores.channel.activeScene, "allChannels")
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", true)
        compare(Stores.channel.hideReceiverPanel, true)
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", false)
        compare(Stores.channel.hideReceiverPanel, false)
    }

    // Without a valid stored value: All Channels, and the receiver panel shown.
    function test_derivedValuesWithoutAValue_data() {
        return [
            { tag: "no map", attributes: undefined },
            { tag: "missing", attributes: ({}) },
            { tag: "null", attributes: ({ selectedScene: { attributeType: "status", value: null },
                                          hideReceiverPanel: { attributeType: "config", value: null } }) }
        ]
    }

    function test_derivedValuesWithoutAValue(data) {
        compare(Stores.channel.activeSceneOf(data.attributes), "allChannels")
        compare(Stores.channel.hideReceiverPanelOf(data.attributes), false)
    }

    function test_storeRequestsCarryTheStoreId_data() {
        return [
            { tag: "application", members: Stores.application, storeId: "appStore" },
            { tag: "channel", members: Stores.channel, storeId: "channelStore" },
            { tag: "receiver", members: Stores.receiver, storeId: "receiverStore" },
            { tag: "transmitter", members: Stores.transmitter, storeId: "transmitterStore" }
        ]
    }

    function test_storeRequestsCarryTheStoreId(data) {
        data.members.setConfigRequest("someItem", 5)
        compare(ActionRecorder.count, 1)
        compare(ActionRecorder.typeAt(0), "SetStoreConfigRequest")
        const message = ActionRecorder.messageAt(0)
        compare(message.szStoreId, data.storeId)
        compare(message.szItem, "someItem")
        compare(message.value, 5)
        compare(Object.keys(message.nestedItems).length, 0)
    }

    function test_nestedChannelRequest() {
        Stores.channel.setNestedConfigRequest({ scenes: "s1" }, "name", "Drums")
        compare(ActionRecorder.count, 1)
        compare(ActionRecorder.messageAt(0).nestedItems.scenes, "s1")
        compare(ActionRecorder.messageAt(0).szStoreId, "channelStore")
    }

    // Without a valid store id nothing is sent.
    function test_noRequestWithoutStoreId_data() {
        return [
            { tag: "no map", attributes: undefined },
            { tag: "no storeId", attributes: ({}) },
            { tag: "storeId without value", attributes: ({ storeId: { attributeType: "property" } }) },
            { tag: "null storeId", attributes: ({ storeId: { attributeType: "property", value: null } }) }
        ]
    }

    function test_noRequestWithoutStoreId(data) {
        Stores.setStoreConfigRequest(data.attributes, "linkId", 7)
        Stores.setNestedStoreConfigRequest(data.attributes, {}, "linkId", 7)
        compare(ActionRecorder.count, 0)
    }

    function test_keys() {
        compare(Stores.idKey, "storeId")
        compare(Stores.modelIdKey, "modelUuid")
        compare(Stores.application.scaleFactor, "scaleFactor")
        compare(Stores.application.defaultScaleFactor, 1.0)
        compare(Stores.transmitter.zeltBroadcastCanStopKey, "zeltBroadcastCanStop")
        compare(Stores.receiver.rezizeMeterRateKey, "rezizeMeteringRate")
        compare(Stores.frequency.frequencyInventoryKey, "frequencyInventory")
        compare(Stores.channel.channelInventoryKey, "channelInventory")
        verify(Stores.transmitter.attributes === TransmitterStore.storeAttributeModel)
    }
}
