import QtQuick
import OrvoShared
import Sonavik

// One connected receiver unit, by unit id, out of the receiver store's unit vault. Its requests are
// never dropped here.
UiModelLiveData {
    vault: ReceiverStore.unitLiveDataVault

    function valueOf(key) {
        return deviceAttributes ? Attributes.getValue(deviceAttributes[key]) : undefined
    }

    readonly property bool isConnected: valueOf(Devices.rx.connectedKey) === true
    readonly property bool quadversityEnabled: valueOf(Devices.rx.quadversityModeKey) === Devices.rx.rezizeQuadversityMode.on

    function setConfigRequest(key, value) {
        Devices.setConfigRequest(valueOf(Devices.familyKey), uuid, key, value)
    }
}
