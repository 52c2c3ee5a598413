import QtQuick
import OrvoShared
import Sonavik

// One channel of a connected receiver, by unit id and channel number, out of the receiver store's
// channel vault. Its requests go to the receiver unit, nested under the channel, and are never
// dropped here: a receiver takes them whatever its state.
UiModelLiveData {
    id: rxChannelLiveData

    readonly property string defaultUnitUuid: ""
    readonly property string defaultChannel: ""
    property string unitUuid: defaultUnitUuid
    property string channel: defaultChannel

    vault: ReceiverStore.channelLiveDataVault
    uuid: unitUuid === defaultUnitUuid || channel === defaultChannel ? defaultUuid
                                                                     : ReceiverStore.GetChannelId(unitUuid, channel)

    function valueOf(key) {
        return deviceAttributes ? Attributes.getValue(deviceAttributes[key]) : undefined
    }

    readonly property bool isActive: valueOf(Devices.rx.channel.activeKey) === true

    function setConfigRequest(key, value) {
        const nestedItems = {}
        nestedItems[Devices.rx.channelsKey] = channel
        Devices.setNestedConfigRequest(valueOf(Devices.familyKey), unitUuid, nestedItems, key, value)
    }
}
