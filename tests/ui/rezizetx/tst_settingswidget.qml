import QtQuick
import QtTest
import Components
import Sonavik
import Views

// The settings-tab widget of a transmitter in an Rezize receiver slot, over a transmitter row
// written into the transmitter store: when its three controls are enabled, what they show, what
// they send, the gain label and tool tip by product, and the requests held back.
TestCase {
    id: testCase
    name: "RezizeTransmitterSettingsWidget"
    when: windowShown
    width: 200
    height: 300
    visible: true

    readonly property string txId: "rz-1"

    Component {
        id: liveDataComponent
        TxLiveData {}
    }
    Component {
        id: channelLiveDataComponent
        UiModelLiveData {}
    }
    Component {
        id: settingsComponent
        RezizeTransmitterSettingsWidget {
            width: 150
            height: 111
        }
    }

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
        compare(Stores.transmitter.attributes.linkId.value, linkId)
    }

    function init() {
        setSessionLinkId(0)
        ActionRecorder.clear()
    }

    function cleanup() {
        StoreRows.removeTransmitter(txId)
        setSessionLinkId(0)
        ActionRecorder.clear()
    }

    function config(value, extra) {
        return Object.assign({ value: value, attributeType: "config" }, extra || {})
    }

    function writeTx(attributes) {
        const row = Object.assign({ family: "rezizeTransmitter", slotStatus: "LINKED.ACTIVE", inControlRange: true,
                                    inMonitorRange: true }, attributes)
        verify(StoreRows.setTransmitter(txId, row, "rezizeTransmitter"))
    }

    function makeWidget(attributes) {
        writeTx(attributes)
        const liveData = createTemporaryObject(liveDataComponent, testCase, { uuid: txId })
        const channel = createTemporaryObject(channelLiveDataComponent, testCase)
        const widget = createTemporaryObject(settingsComponent, testCase, { txLiveData: liveData,
                                                                            channelLiveData: channel })
        verify(widget)
        ActionRecorder.clear()
        return widget
    }

    function part(widget, name) {
        const item = findChild(widget, name)
        verify(item, name)
        return item
    }

    function controls(widget) {
        return {
            slider: part(widget, "settingSlider_audioMicGain"),
            inputPad: part(widget, "settingCombo_inputPad"),
            polarity: part(widget, "settingCombo_polarity")
        }
    }

    function configRequests() {
        const requests = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            if (ActionRecorder.typeAt(i) === "SetDeviceConfigRequest")
                requests.push(ActionRecorder.messageAt(i))
        }
        return requests
    }

    function test_enabled_data() {
        return [
            { tag: "linked active", tx: { slotStatus: "LINKED.ACTIVE" }, enabled: [true, true, true] },
            { tag: "linked inactive", tx: { slotStatus: "LINKED.INACTIVE" }, enabled: [true, true, true] },
            { tag: "standard", tx: { slotStatus: "STANDARD" }, enabled: [false, false, false] },
            { tag: "no slot status", tx: { slotStatus: null }, enabled: [false, false, false] },
            { tag: "out of control range", tx: { inControlRange: false }, enabled: [false, false, false] },
            { tag: "gain pending", tx: { audioMicGain: config(3, { requestedValue: 6 }) },
              enabled: [false, true, true] },
            { tag: "pad pending", tx: { inputPad: config(0, { requestedValue: -12 }) },
              enabled: [true, false, true] },
            { tag: "polarity pending", tx: { polarity: config("POSITIVE", { requestedValue: "NEGATIVE" }) },
              enabled: [true, true, false] }
        ]
    }

    // Disabled, the controls still show their values (the requested ones while pending).
    function test_enabled(data) {
        const widget = makeWidget(Object.assign({ audioMicGain: config(3), inputPad: config(0),
                                                  polarity: config("POSITIVE") }, data.tx))
        const c = controls(widget)
        compare([c.slider.enabled, c.inputPad.enabled, c.polarity.enabled], data.enabled)
        const gain = data.tx.audioMicGain ? 6 : 3
        compare(c.slider.value, gain)
        compare(c.inputPad.displayText, data.tx.inputPad ? "ON" : "OFF")
        compare(c.polarity.displayText, data.tx.polarity ? "Negative" : "Positive")
    }

    // Without range sub-items or value the slider runs from -12 to 21 in steps of 1, at -12; the
    // transmitter's sub-items take their place.
    function test_sliderRange() {
        const widget = makeWidget({ audioMicGain: config(null) })
        const slider = controls(widget).slider
        compare([slider.from, slider.to, slider.stepSize, slider.value], [-12, 21, 1, -12])
        writeTx({ audioMicGain: config(4, { valueMin: -10, valueMax: 20, valueStep: 2 }) })
        tryCompare(slider, "value", 4)
        compare([slider.from, slider.to, slider.stepSize], [-10, 20, 2])
    }

    function test_listTexts_data() {
        return [
            { tag: "pad on", key: "inputPad", value: -12, text: "ON" },
            { tag: "pad off", key: "inputPad", value: 0, text: "OFF" },
            { tag: "pad -6", key: "inputPad", value: -6, text: "-" },
            { tag: "pad missing", key: "inputPad", value: null, text: "-" },
            { tag: "pad as text", key: "inputPad", value: "-12", text: "-" },
            { tag: "positive", key: "polarity", value: "POSITIVE", text: "Positive" },
            { tag: "negative", key: "polarity", value: "NEGATIVE", text: "Negative" },
            { tag: "polarity missing", key: "polarity", value: null, text: "-" }
        ]
    }

    function test_listTexts(data) {
        const attributes = {}
        attributes[data.key] = config(data.value)
        const widget = makeWidget(attributes)
        compare(part(widget, "settingCombo_" + data.key).displayText, data.text)
    }

    function pickEntry(list, index) {
        list.popup.open()
        tryCompare(list.popup, "opened", true)
        const view = findChild(list.popup.contentItem.parent, "comboList") || list.popup.contentItem
        tryVerify(() => view.itemAtIndex(index) !== null)
        mouseClick(view.itemAtIndex(index))
        tryCompare(list.popup, "visible", false)
    }

    function test_listRequests_data() {
        return [
            { tag: "pad on", key: "inputPad", value: 0, pick: 1, sent: -12 },
            { tag: "pad off", key: "inputPad", value: -12, pick: 0, sent: 0 },
            { tag: "pad unchanged", key: "inputPad", value: -12, pick: 1, sent: null },
            { tag: "pad unknown", key: "inputPad", value: -6, pick: 1, sent: -12 },
            { tag: "negative", key: "polarity", value: "POSITIVE", pick: 1, sent: "NEGATIVE" },
            { tag: "polarity unchanged", key: "polarity", value: "POSITIVE", pick: 0, sent: null }
        ]
    }

    function test_listRequests(data) {
        const attributes = {}
        attributes[data.key] = config(data.value)
        const widget = makeWidget(attributes)
        pickEntry(part(widget, "settingCombo_" + data.key), data.pick)
        const requests = configRequests()
        if (data.sent === null) {
            compare(requests.length, 0)
            return
        }
        compare(requests.length, 1)
        compare(requests[0].szFamily, "rezizeTransmitter")
        compare(requests[0].szDeviceId, txId)
        compare(requests[0].szItemKey, data.key)
        compare(requests[0].value, data.sent)
    }

    // A drag sends one request, on release; a keyboard step (a move while not pressed) at once.
    function test_sliderRequests() {
        const widget = makeWidget({ audioMicGain: config(0) })
        const slider = controls(widget).slider
        const y = slider.height / 2
        mousePress(slider, slider.width / 2, y)
        mouseMove(slider, slider.width * 0.7, y)
        mouseMove(slider, slider.width * 0.9, y)
        compare(configRequests().length, 0)
        mouseRelease(slider, slider.width * 0.9, y)
        let requests = configRequests()
        compare(requests.length, 1)
        compare(requests[0].szItemKey, "audioMicGain")
        verify(requests[0].value > 0, "dragged to " + requests[0].value)
        // Until the transmitter answers, the slider stands at its value again.
        compare(slider.value, 0)

        ActionRecorder.clear()
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        requests = configRequests()
        compare(requests.length, 1)
        compare(requests[0].value, 1)
    }

    // A press and release on the current value sends nothing.
    function test_sliderUnchanged() {
        const widget = makeWidget({ audioMicGain: config(-12, { valueMin: -12, valueMax: 20 }) })
        const slider = controls(widget).slider
        mouseClick(slider, 1, slider.height / 2)
        compare(slider.value, -12)
        compare(configRequests().length, 0)
    }

    function test_gainLabelAndToolTip_data() {
        return [
            { tag: "no product id", productId: null, gain: -3, label: "Mic Offset", tip: "-3dB" },
            { tag: "product 0", productId: 0, gain: 5, label: "Mic Offset", tip: "5dB" },
            { tag: "product 1", productId: 1, gain: 5, max: 20, label: "Mic Gain", tip: "25%" },
            { tag: "product 1, half rounds up", productId: 1, gain: 1, max: 8, label: "Mic Gain", tip: "13%" },
            { tag: "product 1, default range", productId: 1, gain: 21, label: "Mic Gain", tip: "100%" },
            { tag: "product 1 as text", productId: "1", gain: 2, label: "Mic Offset", tip: "2dB" }
        ]
    }

    function test_gainLabelAndToolTip(data) {
        const gain = data.max !== undefined ? config(data.gain, { valueMax: data.max }) : config(data.gain)
        const widget = makeWidget({ productId: data.productId, audioMicGain: gain })
        compare(part(widget, "gainLabel").text, data.label)
        compare(part(widget, "gainSetting").toolTipText, data.tip)
    }

    function test_guardedRequests_data() {
        return [
            { tag: "linked to another session", tx: { linkId: 7 }, session: 5, enabled: true },
            { tag: "out of control range", tx: { inControlRange: false }, session: 0, enabled: false },
            { tag: "standard slot", tx: { slotStatus: "STANDARD" }, session: 0, enabled: false }
        ]
    }

    // Nothing the user does sends a request for a transmitter that may not be commanded: its
    // controls are disabled, or (not authorised) the live-data object holds the request back, also
    // one that reaches a disabled control out of control range.
    function test_guardedRequests(data) {
        setSessionLinkId(data.session)
        const widget = makeWidget(Object.assign({ audioMicGain: config(0), inputPad: config(0),
                                                  polarity: config("POSITIVE") }, data.tx))
        const c = controls(widget)
        compare([c.slider.enabled, c.inputPad.enabled, c.polarity.enabled],
                [data.enabled, data.enabled, data.enabled])
        if (data.enabled) {
            pickEntry(c.inputPad, 1)
            pickEntry(c.polarity, 1)
        } else {
            mouseClick(c.inputPad)
            compare(c.inputPad.popup.visible, false)
        }
        c.slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        mouseClick(c.slider, c.slider.width - 1, c.slider.height / 2)
        if (data.tx.slotStatus === undefined) {
            part(widget, "inputPadSetting").pick(1)
            part(widget, "polaritySetting").pick(1)
            c.slider.value = 5
            c.slider.moved()
        }
        compare(ActionRecorder.count, 0)
    }
}
