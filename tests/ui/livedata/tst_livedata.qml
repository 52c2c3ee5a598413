import QtQuick
import QtTest
import Components
import OrvoShared
import Sonavik

// The live-data objects over the stores' vaults: check-out and check-in by key, the derived flags
// and lists of a transmitter, the guarded transmitter requests and the receiver requests.
TestCase {
    id: testCase
    name: "LiveData"
    visible: true
    when: windowShown

    // Passes every call on to a real vault and counts the keys each user holds.
    function countingVault(target) {
        const vault = { held: {}, calls: [] }
        vault.CheckOut = function(key) {
            vault.calls.push("out:" + key)
            vault.held[key] = (vault.held[key] || 0) + 1
            return target.CheckOut(key)
        }
        vault.CheckIn = function(key) {
            vault.calls.push("in:" + key)
            vault.held[key] = (vault.held[key] || 0) - 1
            target.CheckIn(key)
        }
        return vault
    }

    Component {
        id: plainLiveData
        UiModelLiveData {}
    }
    Component {
        id: txLiveDataComponent
        TxLiveData {}
    }
    Component {
        id: rxChannelLiveDataComponent
        RxChannelLiveData {}
    }
    Component {
        id: rxUnitLiveDataComponent
        RxUnitLiveData {}
    }
    Component {
        id: paModelComponent
        ZeltTxPaPowerLevelModel {}
    }

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
        if (linkId === null)
            verify(!Utils.isValueValid(Stores.transmitter.attributes.linkId.value))
        else
            compare(Stores.transmitter.attributes.linkId.value, linkId)
    }

    function init() {
        setSessionLinkId(0)
        ActionRecorder.clear()
    }

    function cleanup() {
        StoreRows.removeTransmitter("tx-1")
        StoreRows.removeTransmitter("tx-2")
        StoreRows.removeReceiverUnit("rx-1")
        setSessionLinkId(0)
    }

    // Each instance holds one check-out at a time: the old key is checked in before the new one is
    // checked out, the empty key included, and destruction checks the last one in.
    function test_checkOutFollowsTheKey() {
        const vault = countingVault(TransmitterStore.transmitterLiveDataVault)
        const liveData = createTemporaryObject(plainLiveData, testCase, { vault: vault })
        compare(vault.calls, [])
        compare(liveData.deviceAttributes, liveData.defaultAttributes)
        compare(liveData.deviceAttributes.dataVaultId, undefined)
        liveData.uuid = "tx-1"
        compare(vault.calls, ["out:tx-1"])
        compare(liveData.deviceAttributes.dataVaultId, "tx-1")
        liveData.uuid = "tx-2"
        compare(vault.calls, ["out:tx-1", "in:tx-1", "out:tx-2"])
        liveData.uuid = ""
        compare(vault.calls, ["out:tx-1", "in:tx-1", "out:tx-2", "in:tx-2", "out:"])
        compare(liveData.deviceAttributes.dataVaultId, "")
        compare(liveData.deviceAttributes.name, undefined)
        liveData.destroy()
        tryVerify(function() { return vault.calls.length === 6 })
        compare(vault.calls[5], "in:")
        for (const key in vault.held)
            compare(vault.held[key], 0, key)
    }

    // A key given at creation is checked out once, and checked in on destruction.
    function test_keyGivenAtCreation_data() {
        return [
            { tag: "transmitter", component: txLiveDataComponent, properties: { uuid: "tx-1" }, key: "tx-1" },
            { tag: "receiver channel", component: rxChannelLiveDataComponent,
              properties: { unitUuid: "rx-1", channel: "2" }, key: "rx-1|2" },
            { tag: "receiver unit", component: rxUnitLiveDataComponent, properties: { uuid: "rx-1" }, key: "rx-1" }
        ]
    }

    function test_keyGivenAtCreation(data) {
        const liveData = createTemporaryObject(data.component, testCase, data.properties)
        compare(liveData.uuid, data.key)
        compare(liveData.deviceAttributes.dataVaultId, data.key)
        // The real vault: the same object for a second user of the key.
        const vault = countingVault(liveData.vault)
        const second = createTemporaryObject(plainLiveData, testCase, { vault: vault, uuid: data.key })
        compare(vault.calls, ["out:" + data.key])
        verify(second.deviceAttributes === liveData.deviceAttributes)
        second.destroy()
        tryVerify(function() { return vault.calls.length === 2 })
        compare(vault.calls[1], "in:" + data.key)
        // The first user still sees its object.
        compare(liveData.deviceAttributes.dataVaultId, data.key)
    }

    // A key without a row carries only its key until the row comes; the row's removal empties it.
    function test_objectFollowsItsRow() {
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "tx-1" })
        compare(tx.deviceAttributes.name, undefined)
        compare(tx.inControlRange, false)
        verify(StoreRows.setTransmitter("tx-1", { name: "Lead", inControlRange: true }))
        tryCompare(tx, "inControlRange", true)
        compare(tx.deviceAttributes.name.value, "Lead")
        verify(StoreRows.removeTransmitter("tx-1"))
        tryCompare(tx, "inControlRange", false)
        compare(tx.deviceAttributes.dataVaultId, "tx-1")
    }

    // The transmitter's flags. session: the store's link id (null: none).
    function test_txFlags_data() {
        return [
            { tag: "nothing checked out", tx: null, session: 0, monitor: false, control: false, secured: false,
              linked: false, match: true, authorized: true },
            { tag: "in both ranges, no link id", tx: { inMonitorRange: true, inControlRange: true }, session: 0,
              monitor: true, control: true, secured: false, linked: false, match: true, authorized: true },
            { tag: "unsecured link id 0, session 7", tx: { inControlRange: true, linkId: 0, isSecured: true },
              session: 7, monitor: false, control: true, secured: true, linked: false, match: false, authorized: true },
            { tag: "linked, same session", tx: { inControlRange: true, linkId: 7 }, session: 7,
              monitor: false, control: true, secured: false, linked: true, match: true, authorized: true },
            { tag: "linked, no session id", tx: { inControlRange: true, linkId: 7 }, session: null,
              monitor: false, control: true, secured: false, linked: true, match: true, authorized: true },
            { tag: "linked, other session", tx: { inControlRange: true, linkId: 7 }, session: 5,
              monitor: false, control: true, secured: false, linked: true, match: false, authorized: false },
            { tag: "linked, session 0", tx: { inControlRange: true, linkId: 7 }, session: 0,
              monitor: false, control: true, secured: false, linked: true, match: false, authorized: false },
            { tag: "linked, text link id", tx: { inControlRange: true, linkId: "7" }, session: 7,
              monitor: false, control: true, secured: false, linked: true, match: false, authorized: false }
        ]
    }

    function test_txFlags(data) {
        setSessionLinkId(data.session)
        if (data.tx !== null)
            verify(StoreRows.setTransmitter("tx-1", data.tx))
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: data.tx !== null ? "tx-1" : "" })
        compare(tx.inMonitorRange, data.monitor, "inMonitorRange")
        compare(tx.inControlRange, data.control, "inControlRange")
        compare(tx.isSecured, data.secured, "isSecured")
        compare(tx.isLinked, data.linked, "isLinked")
        compare(tx.sessionLinkIdMatch, data.match, "sessionLinkIdMatch")
        compare(tx.isAuthorized, data.authorized, "isAuthorized")
        compare(tx.isRezizeShowLinkEnabled, false)
        compare(tx.isRezizeInHdTransmissionMode, false)
    }

    function test_rezizeFlags_data() {
        return [
            { tag: "linked active", tx: { slotStatus: "LINKED.ACTIVE" }, showLink: true, hd: false },
            { tag: "linked inactive", tx: { slotStatus: "LINKED.INACTIVE" }, showLink: true, hd: false },
            { tag: "unlinked", tx: { slotStatus: "UNLINKED" }, showLink: false, hd: false },
            { tag: "high density", tx: { txTransmissionMode: "HIGH_DENSITY" }, showLink: false, hd: true },
            { tag: "standard", tx: { txTransmissionMode: "STANDARD" }, showLink: false, hd: false }
        ]
    }

    function test_rezizeFlags(data) {
        verify(StoreRows.setTransmitter("tx-2", data.tx, "rezizeTransmitter"))
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "tx-2" })
        compare(tx.isRezizeShowLinkEnabled, data.showLink)
        compare(tx.isRezizeInHdTransmissionMode, data.hd)
    }

    function entries(listModel) {
        const list = []
        for (let i = 0; i < listModel.count; ++i)
            list.push(listModel.get(i).mode + "=" + listModel.get(i).display)
        return list
    }

    function test_modeLists_data() {
        return [
            { tag: "companding 0x05", key: "compandingTableAvailable", list: "compandingModeModel", mask: 0x05,
              entries: ["0=1", "2=3"] },
            { tag: "companding 0x7F", key: "compandingTableAvailable", list: "compandingModeModel", mask: 0x7F,
              entries: ["0=1", "1=2", "2=3", "3=4", "4=5", "5=6", "6=7"] },
            { tag: "companding 0x80", key: "compandingTableAvailable", list: "compandingModeModel", mask: 0x80,
              entries: [] },
            { tag: "low cut 3", key: "lowFreqRolloffAvailable", list: "lowFreqRolloffModeModel", mask: 3,
              entries: ["0=80Hz", "1=OFF"] },
            { tag: "low cut 2", key: "lowFreqRolloffAvailable", list: "lowFreqRolloffModeModel", mask: 2,
              entries: ["1=OFF"] },
            { tag: "low cut 0x0C", key: "lowFreqRolloffAvailable", list: "lowFreqRolloffModeModel", mask: 0x0C,
              entries: [] }
        ]
    }

    // The lists follow the mask; a mask of 0 empties a list that had entries.
    function test_modeLists(data) {
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "tx-1" })
        compare(tx[data.list].count, 0)
        const row = {}
        row[data.key] = data.mask
        verify(StoreRows.setTransmitter("tx-1", row))
        tryCompare(tx[data.list], "count", data.entries.length)
        compare(entries(tx[data.list]), data.entries)
        row[data.key] = 0x7F
        verify(StoreRows.setTransmitter("tx-1", row))
        tryVerify(function() { return tx[data.list].count > 0 })
        row[data.key] = 0
        verify(StoreRows.setTransmitter("tx-1", row))
        tryCompare(tx[data.list], "count", 0)
    }

    function paEntries(listModel) {
        const list = []
        for (let i = 0; i < listModel.count; ++i)
            list.push([listModel.get(i).value, listModel.get(i).mode])
        return list
    }

    function test_paPowerLevels() {
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "tx-1" })
        compare(tx.getPaPowerLevelModel().count, 0)
        verify(StoreRows.setTransmitter("tx-1", { paPowerCount: 3, paPowerLevel1: 10, paPowerLevel2: 20,
                                                  paPowerLevel3: 50 }))
        tryCompare(tx.getPaPowerLevelModel(), "count", 3)
        compare(paEntries(tx.getPaPowerLevelModel()), [[10, 1], [20, 2], [50, 3]])
        compare(tx.getPaPowerLevelValue(2), 20)
        compare(tx.getPaPowerLevelValue(4), undefined)
        compare(tx.getPaPowerLevelValue(undefined), undefined)
        compare(tx.getPaPowerLevelValue("2"), undefined)
        verify(StoreRows.setTransmitter("tx-1", { paPowerLevel2: 25 }))
        tryVerify(function() { return tx.getPaPowerLevelValue(2) === 25 })
        compare(paEntries(tx.getPaPowerLevelModel()), [[10, 1], [25, 2], [50, 3]])
        verify(StoreRows.setTransmitter("tx-1", { paPowerCount: 7 }))
        tryCompare(tx.getPaPowerLevelModel(), "count", 5)
        verify(StoreRows.setTransmitter("tx-1", { paPowerCount: 0 }))
        tryCompare(tx.getPaPowerLevelModel(), "count", 0)
    }

    function test_paPowerModel_data() {
        return [
            { tag: "count 0", count: 0, modes: [] },
            { tag: "count -1", count: -1, modes: [] },
            { tag: "count 2", count: 2, modes: [1, 2] },
            { tag: "count 9", count: 9, modes: [1, 2, 3, 4, 5] }
        ]
    }

    function test_paPowerModel(data) {
        const model = createTemporaryObject(paModelComponent, testCase, { count: data.count })
        const modes = []
        for (let i = 0; i < model.model.count; ++i)
            modes.push(model.model.get(i).mode)
        compare(modes, data.modes)
        compare(model.createListElement(6), undefined)
        compare(model.createListElement(3).value, 3)
        // A level beyond the list changes nothing.
        model.level5 = 55
        compare(model.model.count, data.modes.length)
    }

    // Transmitter requests leave only in control range and authorised.
    function test_txRequests_data() {
        return [
            { tag: "empty uuid", id: "", tx: null, session: 0, sent: false },
            { tag: "in control range", id: "tx-1", tx: { inControlRange: true }, session: 0, sent: true },
            { tag: "monitor range only", id: "tx-1", tx: { inMonitorRange: true, inControlRange: false },
              session: 0, sent: false },
            { tag: "linked, same session", id: "tx-1", tx: { inControlRange: true, linkId: 9 }, session: 9,
              sent: true },
            { tag: "linked, other session", id: "tx-1", tx: { inControlRange: true, linkId: 9 }, session: 4,
              sent: false },
            { tag: "rezize in range", id: "tx-2", tx: { inControlRange: true }, family: "rezizeTransmitter",
              session: 0, sent: true }
        ]
    }

    function test_txRequests(data) {
        setSessionLinkId(data.session)
        if (data.tx !== null) {
            const row = Object.assign({ family: data.family || "zeltTransmitter" }, data.tx)
            verify(StoreRows.setTransmitter(data.id, row, data.family || "zeltTransmitter"))
        }
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: data.id })
        ActionRecorder.clear()
        tx.setConfigRequest("name", "Vox")
        tx.sendCommandRequest("identifyMe", {})
        if (!data.sent) {
            compare(ActionRecorder.count, 0)
            return
        }
        compare(ActionRecorder.types(), ["SetDeviceConfigRequest", "SendDeviceCommandRequest"])
        const config = ActionRecorder.messageAt(0)
        compare(config.szFamily, data.family || "zeltTransmitter")
        compare(config.szDeviceId, data.id)
        compare(config.nestedItems, {})
        compare(config.szItemKey, "name")
        compare(config.value, "Vox")
        const command = ActionRecorder.messageAt(1)
        compare(command.szFamily, data.family || "zeltTransmitter")
        compare(command.szDeviceId, data.id)
        compare(command.szCommandKey, "identifyMe")
    }

    // The receiver channel's key, state and requests: always sent, to the unit, nested by channel.
    function test_rxChannel() {
        const rx = createTemporaryObject(rxChannelLiveDataComponent, testCase, { unitUuid: "rx-1" })
        compare(rx.uuid, "")
        compare(rx.isActive, false)
        rx.channel = "2"
        compare(rx.uuid, "rx-1|2")
        compare(rx.deviceAttributes.dataVaultId, "rx-1|2")
        verify(StoreRows.setReceiverChannel("rx-1", "2", { family: "rezizeReceiver", active: true }))
        tryCompare(rx, "isActive", true)
        ActionRecorder.clear()
        rx.setConfigRequest("audioGain", 12)
        compare(ActionRecorder.types(), ["SetDeviceConfigRequest"])
        const message = ActionRecorder.messageAt(0)
        compare(message.szFamily, "rezizeReceiver")
        compare(message.szDeviceId, "rx-1")
        compare(message.nestedItems, { channels: "2" })
        compare(message.szItemKey, "audioGain")
        compare(message.value, 12)
        // Inactive: still sent.
        verify(StoreRows.setReceiverChannel("rx-1", "2", { active: false }))
        tryCompare(rx, "isActive", false)
        ActionRecorder.clear()
        rx.setConfigRequest("audioGain", 3)
        compare(ActionRecorder.count, 1)
        rx.unitUuid = ""
        compare(rx.uuid, "")
    }

    function test_rxUnit() {
        const unit = createTemporaryObject(rxUnitLiveDataComponent, testCase, { uuid: "rx-1" })
        compare(unit.isConnected, false)
        compare(unit.quadversityEnabled, false)
        verify(StoreRows.setReceiverUnit("rx-1", { family: "rezizeReceiver", connected: true, quadversityMode: "ON" }))
        tryCompare(unit, "isConnected", true)
        compare(unit.quadversityEnabled, true)
        verify(StoreRows.setReceiverUnit("rx-1", { quadversityMode: "OFF", connected: false }))
        tryCompare(unit, "quadversityEnabled", false)
        compare(unit.isConnected, false)
        ActionRecorder.clear()
        unit.setConfigRequest("flash", "ON")
        compare(ActionRecorder.types(), ["SetDeviceConfigRequest"])
        compare(ActionRecorder.messageAt(0).szFamily, "rezizeReceiver")
        compare(ActionRecorder.messageAt(0).szDeviceId, "rx-1")
        compare(ActionRecorder.messageAt(0).nestedItems, {})
    }
}
