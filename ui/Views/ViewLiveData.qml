import QtQml

// The live object of one row of a store model, checked out of the model's vault while `uuid`
// names it and checked in again when `uuid` changes or this object goes. `deviceAttributes` is an
// empty object while nothing is checked out.
QtObject {
    id: liveData

    property var vault: null
    property string uuid: ""
    property var deviceAttributes: ({})

    property string heldUuid: ""

    function checkIn() {
        if (heldUuid !== "" && vault)
            vault.CheckIn(heldUuid)
        heldUuid = ""
        deviceAttributes = {}
    }

    function checkOut() {
        checkIn()
        if (uuid === "" || !vault)
            return
        const object = vault.CheckOut(uuid)
        if (!object)
            return
        heldUuid = uuid
        deviceAttributes = object
    }

    onUuidChanged: checkOut()
    onVaultChanged: checkOut()
    Component.onCompleted: checkOut()
    Component.onDestruction: checkIn()
}
