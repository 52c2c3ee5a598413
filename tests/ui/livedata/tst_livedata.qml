import QtQuick
import QtTest
import Components
import Sonavik

// The live-data objects over the stores' vaults: check-out and check-in by key, the derived flags
// and lists of a transmitter, the guarded transmitter requests and the receiver requests.
TestCase {
    id: testCase
    name: "LiveData"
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
    }

    function init() {
        ActionRecorder.clear()
    }

    function test_a_smoke() {
        const tx = createTemporaryObject(txLiveDataComponent, testCase)
        verify(tx)
        compare(tx.inControlRange, false)
    }
}
