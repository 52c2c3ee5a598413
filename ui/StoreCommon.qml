pragma Singleton
import QtQuick
import OrvoShared

// The stores' own settings as the views read and set them: each store's attribute model (one
// attribute map per store attribute), the keys of the attributes that views read, two values derived
// from the channel store, and the store configuration requests. It keeps no state: everything comes
// from the stores. A request to a store whose "storeId" has no valid value is not sent.
QtObject {
    id: stores

    readonly property string idKey: "storeId"
    readonly property string versionKey: "storeVersion"
    readonly property string modelIdKey: "modelUuid"

    // The id of the store behind an attribute model, or undefined while it has none.
    function storeIdOf(attributes) {
        return attributes ? Attributes.getValue(attributes[idKey]) : undefined
    }

    component ApplicationMembers: QtObject {
        readonly property var attributes: AppStore.storeAttributeModel
        readonly property real defaultScaleFactor: 1.0
        readonly property string sessionFileKey: "sessionFileName"
        readonly property string themeNameKey: "themeName"
        readonly property string scaleFactor: "scaleFactor"
        readonly property string advancedGroupControl: "advancedGroupControl"

        function setConfigRequest(szItem, value) {
            Stores.setStoreConfigRequest(attributes, szItem, value)
        }
    }

    component ChannelMembers: QtObject {
        readonly property var attributes: ChannelStore.storeAttributeModel
        readonly property string nameMaximumLengthKey: "nameMaximumLength"
        readonly property string selectedSceneKey: "selectedScene"
        readonly property string hideReceiverPanelKey: "hideReceiverPanel"
        readonly property string channelInventoryKey: "channelInventory"

        // The scene the grid shows: the selected one, or All Channels while none is selected (the
        // id of the built-in scene, as the scenes' vocabulary names it).
        readonly property string activeScene: activeSceneOf(attributes)
        readonly property bool hideReceiverPanel: hideReceiverPanelOf(attributes)

        function activeSceneOf(storeAttributes) {
            const scene = storeAttributes ? Attributes.getValue(storeAttributes[selectedSceneKey]) : undefined
            return Utils.isValueValid(scene) ? scene : "allChannels"
        }

        function hideReceiverPanelOf(storeAttributes) {
            const hide = storeAttributes ? Attributes.getValue(storeAttributes[hideReceiverPanelKey]) : undefined
            return Utils.isValueValid(hide) ? hide : false
        }

        function setConfigRequest(szItem, value) {
            Stores.setStoreConfigRequest(attributes, szItem, value)
        }

        function setNestedConfigRequest(nestedItems, szItem, value) {
            Stores.setNestedStoreConfigRequest(attributes, nestedItems, szItem, value)
        }
    }

    component FrequencyMembers: QtObject {
        readonly property var attributes: FrequencyStore.storeAttributeModel
        readonly property string frequencyInventoryKey: "frequencyInventory"
    }

    component ReceiverMembers: QtObject {
        readonly property var attributes: ReceiverStore.storeAttributeModel
        readonly property string rezizeMeterRateKey: "rezizeMeteringRate"

        function setConfigRequest(szItem, value) {
            Stores.setStoreConfigRequest(attributes, szItem, value)
        }
    }

    component TransmitterMembers: QtObject {
        readonly property var attributes: TransmitterStore.storeAttributeModel
        readonly property string linkIdKey: "linkId"
        readonly property string zeltBroadcastExpireTimeKey: "zeltBroadcastExpireTime"
        readonly property string zeltBroadcastCountdownKey: "zeltBroadcastCountdown"
        readonly property string zeltActiveBroadcastItemKey: "zeltActiveBroadcastItem"
        readonly property string zeltActiveBroadcastValueKey: "zeltActiveBroadcastValue"
        readonly property string zeltActiveBroadcastAddressKey: "zeltActiveBroadcastAddress"
        readonly property string zeltBroadcastCanStopKey: "zeltBroadcastCanStop"
        readonly property string zeltBroadcastAvailableKey: "zeltBroadcastAvailable"

        function setConfigRequest(szItem, value) {
            Stores.setStoreConfigRequest(attributes, szItem, value)
        }
    }

    readonly property ApplicationMembers application: ApplicationMembers {}
    readonly property ChannelMembers channel: ChannelMembers {}
    readonly property FrequencyMembers frequency: FrequencyMembers {}
    readonly property ReceiverMembers receiver: ReceiverMembers {}
    readonly property TransmitterMembers transmitter: TransmitterMembers {}

    function setConfigRequest(storeId, szItem, value) {
        AppActions.SetStoreConfigRequest(storeId, ({}), szItem, value)
    }

    function setNestedConfigRequest(storeId, nestedItems, szItem, value) {
        AppActions.SetStoreConfigRequest(storeId, nestedItems, szItem, value)
    }

    // The request to the store behind the attribute model, when it has a valid id.
    function setStoreConfigRequest(attributes, szItem, value) {
        const storeId = storeIdOf(attributes)
        if (Utils.isValueValid(storeId))
            setConfigRequest(storeId, szItem, value)
    }

    function setNestedStoreConfigRequest(attributes, nestedItems, szItem, value) {
        const storeId = storeIdOf(attributes)
        if (Utils.isValueValid(storeId))
            setNestedConfigRequest(storeId, nestedItems, szItem, value)
    }
}
