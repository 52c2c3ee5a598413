import QtQml

// One row of a store model, looked at through the store's vault: `deviceAttributes` is the live
// object that the vault holds for `uuid` (the row key), kept in step with the row by the core.
//
// Each instance holds at most one check-out: a change of `uuid` (to any text, the empty one
// included) checks the previous object in before the new one is checked out, and destruction
// checks in, so the vault's use counts stay balanced. Until `uuid` first changes nothing is checked
// out and every attribute reads as undefined. Set `vault` before `uuid`.
QtObject {
    id: liveData

    property var vault: null
    readonly property var defaultAttributes: ({})
    readonly property string defaultUuid: ""
    property var deviceAttributes: defaultAttributes
    property string uuid: defaultUuid

    function checkinDataObject() {
        if (!deviceAttributes)
            return
        const key = deviceAttributes.dataVaultId
        if (key !== undefined && key !== null && vault)
            vault.CheckIn(key)
    }

    // The check-out is written out in both handlers rather than kept as a function: each function
    // of a QML object is a JavaScript function object (and its prototype) of every instance, and
    // a strip holds several of these objects.
    onUuidChanged: {
        if (!completed)
            return
        checkinDataObject()
        deviceAttributes = vault ? vault.CheckOut(uuid) : defaultAttributes
    }

    // Keys bound at creation are checked out once the object (and its vault) is complete.
    property bool completed: false
    Component.onCompleted: {
        completed = true
        if (uuid !== defaultUuid)
            deviceAttributes = vault ? vault.CheckOut(uuid) : defaultAttributes
    }

    Component.onDestruction: checkinDataObject()
}
