import QtQuick
import QtTest
import Components
import Sonavik
import Views

// The grid element's settings tab over the real stores: the settings lock, the two sliders (one
// request on release, only for a new value), the frequency (transmitter in kHz, active receiver
// channel, channel in MHz, in that order), the power level and the group.
TestCase {
    id: testCase
    name: "GridElementSettingsTab"
    width: 400
    height: 600
    visible: true
    when: windowShown

    property string channelId: ""

    Component {
        id: channelLiveDataComponent
        UiModelLiveData {
            vault: ChannelStore.channelLiveDataVault
        }
    }
    Component {
        id: txLiveDataComponent
        TxLiveData {}
    }
    Component {
        id: rxLiveDataComponent
        RxChannelLiveData {}
    }
    Component {
        id: tabComponent
        GridElementSettingsTab {
            width: 160
            height: 273
        }
    }

    function clearAll() {
        AppActions.ClearChannelInventory()
        tryCompare(ChannelStore.channelInventory, "count", 0)
        AppActions.ClearFreqInventory()
        StoreRows.removeTransmitter("st-1")
        StoreRows.removeReceiverUnit("sr-1")
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", 0)
    }

    function init() {
        clearAll()
        AppActions.AddChannelToInventory({ name: "Lead", txId: "st-1", frequency: 500, group: 2 }, [])
        tryCompare(ChannelStore.channelInventory, "count", 1)
        channelId = ChannelStore.channelInventory.get(0).modelUuid
        ActionRecorder.clear()
    }

    function cleanup() {
        clearAll()
    }

    function transmitter(extra) {
        const row = { inControlRange: true, linkId: 0, family: "zeltTransmitter", frequency: 500000, groupMask: 2,
                      audioMicGain: { value: 2, valueMin: -5, valueMax: 5, valueStep: 1 },
                      paPowerCount: 3, paPowerLevel1: 10, paPowerLevel2: 20, paPowerLevel3: 50, paPowerSelected: 2 }
        for (const key in extra)
            row[key] = extra[key]
        verify(StoreRows.setTransmitter("st-1", row))
    }

    function receiver(active) {
        verify(StoreRows.setReceiverUnit("sr-1", { family: "rezizeReceiver" }))
        verify(StoreRows.setReceiverChannel("sr-1", "2", { family: "rezizeReceiver", active: active, frequency: 500000,
                                                           audioGain: { value: 10, valueMin: 0, valueMax: 30,
                                                                        valueStep: 2 } }))
    }

    // A tab over the test channel (or the given id), its transmitter and receiver channel 2.
    function createTab(unlocked, id) {
        if (unlocked)
            AppActions.ChannelConfigSetRequest(channelId, "settingsLock", false)
        const channel = createTemporaryObject(channelLiveDataComponent, testCase,
                                              { uuid: id === undefined ? channelId : id })
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "st-1" })
        const rx = createTemporaryObject(rxLiveDataComponent, testCase, { unitUuid: "sr-1", channel: "2" })
        const tab = createTemporaryObject(tabComponent, testCase,
                                          { channelLiveData: channel, txLiveData: tx, rxChannelLiveData: rx })
        verify(tab)
        waitForRendering(tab)
        ActionRecorder.clear()
        return tab
    }

    function find(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }

    // Every request as "type item=value" (device requests by key, channel requests by item).
    function requests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const type = ActionRecorder.typeAt(i)
            const m = ActionRecorder.messageAt(i)
            if (type === "SetDeviceConfigRequest")
                list.push((m.szFamily === "zeltTransmitter" ? "tx " : "rx ") + m.szItemKey + "=" + m.value)
            else if (type === "ChannelConfigSetRequest")
                list.push("channel " + m.szItem + "=" + m.value)
        }
        return list
    }

    readonly property var controls: ["rxGainSlider", "micOffsetSlider", "frequencyBox", "powerBox", "groupBox"]

    // A channel without a lock value is locked; the lock button stays enabled and unlocks it.
    function test_lock_data() {
        return [
            { tag: "no value", value: undefined, locked: true },
            { tag: "locked", value: true, locked: true },
            { tag: "unlocked", value: false, locked: false }
        ]
    }

    function test_lock(data) {
        transmitter({})
        receiver(true)
        verify(StoreRows.setRow(ChannelStore.channelInventory, channelId, { settingsLock: { value: data.value } }))
        const tab = createTab(false)
        compare(tab.localLock, data.locked)
        for (const name of controls)
            compare(find(tab, name).enabled, !data.locked, name)
        const button = find(tab, "lockButton")
        verify(button.enabled)
        compare(button.text, data.locked ? "\uf023" : "\uf3c1")
        mouseClick(button)
        compare(requests(), ["channel settingsLock=" + !data.locked])
    }

    // No transmitter and no receiver channel: the defaults, and the disabled device controls.
    function test_noDevices() {
        const tab = createTab(true)
        const mic = find(tab, "micOffsetSlider")
        compare([mic.from, mic.to, mic.stepSize, mic.value, mic.enabled], [0, 10, 1, 0, false])
        const gain = find(tab, "rxGainSlider")
        compare([gain.from, gain.to, gain.stepSize, gain.value, gain.enabled], [0, 10, 1, 0, false])
        const power = find(tab, "powerBox")
        compare(power.displayText, "-")
        compare(power.enabled, false)
        verify(find(tab, "frequencyBox").enabled)
        verify(find(tab, "groupBox").enabled)
        compare(find(tab, "frequencyBox").displayText, "500.000 MHz")
        compare(find(tab, "groupBox").groupNumber, 2)
    }

    // The sliders take their range from the attributes; a drag sends on release, only a new value.
    function test_sliders_data() {
        return [
            { tag: "rx gain", slider: "rxGainSlider", from: 0, to: 30, step: 2, value: 10, sent: "rx audioGain=" },
            { tag: "mic offset", slider: "micOffsetSlider", from: -5, to: 5, step: 1, value: 2, sent: "tx audioMicGain=" }
        ]
    }

    function test_sliders(data) {
        transmitter({})
        receiver(true)
        const tab = createTab(true)
        const slider = find(tab, data.slider)
        compare([slider.from, slider.to, slider.stepSize, slider.value], [data.from, data.to, data.step, data.value])
        verify(slider.enabled)
        const handle = find(slider, "orvoSliderHandle")
        const startX = handle.x + handle.width / 2
        const y = slider.height / 2
        // Out and back: nothing.
        mousePress(slider, startX, y)
        mouseMove(slider, startX + 30, y)
        mouseMove(slider, startX, y)
        mouseRelease(slider, startX, y)
        compare(slider.value, data.value)
        compare(requests(), [])
        // Out and released: one request with the value at release.
        mousePress(slider, startX, y)
        mouseMove(slider, startX + 15, y)
        mouseMove(slider, slider.width - 1, y)
        compare(requests(), [])
        mouseRelease(slider, slider.width - 1, y)
        compare(requests(), [data.sent + data.to])
        // A key step goes at once.
        ActionRecorder.clear()
        slider.forceActiveFocus()
        keyClick(Qt.Key_Left)
        compare(requests().length, 1)
    }

    // A pending request on the attribute disables its control.
    function test_pendingDisables_data() {
        return [
            { tag: "mic", tx: { audioMicGain: { requestedValue: 3 } }, control: "micOffsetSlider" },
            { tag: "tx frequency", tx: { frequency: { requestedValue: 501000 } }, control: "frequencyBox" },
            { tag: "rx frequency", rx: { frequency: { requestedValue: 501000 } }, control: "frequencyBox" },
            { tag: "rx gain", rx: { audioGain: { requestedValue: 12 } }, control: "rxGainSlider" },
            { tag: "group mask", tx: { groupMask: { requestedValue: 4 } }, control: "groupBox" },
            { tag: "power", tx: { paPowerSelected: { requestedValue: 3 } }, control: "powerBox" }
        ]
    }

    function test_pendingDisables(data) {
        transmitter({})
        receiver(true)
        const tab = createTab(true)
        const control = find(tab, data.control)
        verify(control.enabled)
        if (data.tx)
            transmitter(data.tx)
        if (data.rx)
            verify(StoreRows.setReceiverChannel("sr-1", "2", data.rx))
        tryCompare(control, "enabled", false)
    }

    // Out of control range or unauthorised: the mic slider and the power box are disabled; the
    // frequency and group boxes are not.
    function test_transmitterNotControllable_data() {
        return [
            { tag: "out of range", tx: { inControlRange: false }, session: 0 },
            { tag: "other session", tx: { linkId: 9 }, session: 5 }
        ]
    }

    function test_transmitterNotControllable(data) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", data.session)
        transmitter(data.tx)
        receiver(true)
        const tab = createTab(true)
        compare(find(tab, "micOffsetSlider").enabled, false)
        compare(find(tab, "powerBox").enabled, false)
        verify(find(tab, "frequencyBox").enabled)
        verify(find(tab, "groupBox").enabled)
        verify(find(tab, "rxGainSlider").enabled)
        // The transmitter's part of a frequency change is dropped; the rest goes.
        find(tab, "frequencyBox").frequencyRequested(512.25)
        compare(requests(), ["rx frequency=512250", "channel frequency=512.25"])
    }

    // The frequency: nothing for the one set; else transmitter (kHz), active receiver channel (kHz)
    // and channel (MHz), in that order.
    function test_frequency_data() {
        return [
            { tag: "same", rxActive: true, frequency: 500, sent: [] },
            { tag: "receiver active", rxActive: true, frequency: 512.002,
              sent: ["tx frequency=512002", "rx frequency=512002", "channel frequency=512.002"] },
            { tag: "receiver inactive", rxActive: false, frequency: 606.125,
              sent: ["tx frequency=606125", "channel frequency=606.125"] }
        ]
    }

    function test_frequency(data) {
        transmitter({})
        receiver(data.rxActive)
        const tab = createTab(true)
        find(tab, "frequencyBox").frequencyRequested(data.frequency)
        compare(requests(), data.sent)
    }

    // A typed frequency is requested and not added to the frequency list.
    function test_typedFrequency() {
        transmitter({})
        receiver(false)
        const tab = createTab(true)
        const box = find(tab, "frequencyBox")
        compare(box.canUpdateModel, false)
        box.forceActiveFocus()
        tryCompare(box, "editable", true)
        box.inputText.selectAll()
        box.inputText.text = "520.5"
        keyClick(Qt.Key_Return)
        tryCompare(ActionRecorder, "count", 2)
        compare(requests(), ["tx frequency=520500", "channel frequency=520.5"])
        compare(Frequencies.model.count, 0)
        compare(ActionRecorder.countOf("AddFreqToInventory"), 0)
    }

    // The power box: the selected level's power; choosing it again or nothing sends nothing.
    function test_power() {
        transmitter({})
        const tab = createTab(true)
        const box = find(tab, "powerBox")
        compare(box.displayText, "20mW")
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        compare(box.currentIndex, 1)
        box.popup.close()
        box.activated(1)
        box.activated(-1)
        compare(requests(), [])
        box.activated(2)
        compare(requests(), ["tx paPowerSelected=3"])
        // A selected level without a power shows "-".
        transmitter({ paPowerSelected: 5 })
        tryCompare(box, "displayText", "-")
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        compare(box.currentIndex, -1)
        box.popup.close()
    }

    // The group: the transmitter's mask first, the channel's number last.
    function test_group_data() {
        return [
            { tag: "none", group: 0, sent: ["tx groupMask=0", "channel group=0"] },
            { tag: "group 1", group: 1, sent: ["tx groupMask=1", "channel group=1"] },
            { tag: "group 16", group: 16, sent: ["tx groupMask=32768", "channel group=16"] }
        ]
    }

    function test_group(data) {
        transmitter({})
        const tab = createTab(true)
        find(tab, "groupBox").groupRequested(data.group)
        compare(requests(), data.sent)
    }
}
