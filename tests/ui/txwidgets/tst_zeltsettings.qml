import QtQuick
import QtTest
import Components
import Views

// The Zelt transmitter's settings widget over transmitter and channel rows of the real stores: the
// rows shown by product, uiType and feature flags, each control's text and request, the group row's
// two writes, the security button, and no request at all out of range or unauthorised.
TestCase {
    id: testCase
    name: "ZeltSettingsWidget"
    width: 300
    height: 700
    visible: true
    when: windowShown

    Component {
        id: txLiveDataComponent
        TxLiveData {}
    }
    Component {
        id: channelLiveDataComponent
        UiModelLiveData {
            vault: ChannelStore.channelLiveDataVault
        }
    }
    Component {
        id: widgetComponent
        ZeltTransmitterSettingsWidget {}
    }

    property var tx: null
    property var channel: null
    property var widget: null

    // The captions of the thirteen rows, top to bottom.
    readonly property var captions: ["gainCaption", "powerCaption", "channelCaption", "groupCaption",
        "onOffButtonCaption", "heartbeatLedCaption", "ledBrightnessCaption", "audioLedsCaption", "auxSwitchCaption",
        "compatibilityCaption", "highPassFilterCaption", "storageCaption", "securityCaption"]
    // The control of each row that can be hidden.
    readonly property var controls: ({
        onOffButtonCaption: "onOffButtonModes", heartbeatLedCaption: "heartbeatLedModes",
        ledBrightnessCaption: "ledBrightnessModes", audioLedsCaption: "audioLedsModes",
        auxSwitchCaption: "auxButtonModes", compatibilityCaption: "compandingModes",
        highPassFilterCaption: "lowFreqRolloffModes"
    })

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
    }

    function init() {
        setSessionLinkId(0)
        AppActions.ClearChannelInventory()
        tryCompare(ChannelStore.channelInventory, "count", 0)
    }

    function cleanup() {
        StoreRows.removeTransmitter("tx-set")
        AppActions.ClearChannelInventory()
        setSessionLinkId(0)
        tx = null
        channel = null
        widget = null
    }

    // A channel of the inventory in that group, and the widget over it and the transmitter.
    function show(attributes, group) {
        verify(StoreRows.setTransmitter("tx-set", Object.assign({ family: "zeltTransmitter", inControlRange: true },
                                                                attributes)))
        AppActions.AddChannelToInventory({ group: group === undefined ? 0 : group }, [])
        tryCompare(ChannelStore.channelInventory, "count", 1)
        tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "tx-set" })
        channel = createTemporaryObject(channelLiveDataComponent, testCase,
                                        { uuid: ChannelStore.channelInventory.get(0).modelUuid })
        widget = createTemporaryObject(widgetComponent, testCase,
                                       { txLiveData: tx, channelLiveData: channel, width: 180, height: 600 })
        verify(widget)
        waitForRendering(widget)
        ActionRecorder.clear()
        return widget
    }

    function part(name) {
        const item = findChild(widget, name)
        verify(item, name)
        return item
    }

    function combo(name) {
        const item = part(name)
        return item.comboBox !== undefined ? item.comboBox : item
    }

    // The transmitter requests as "key=value", then the channel requests as "channel:key=value".
    function requests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const message = ActionRecorder.messageAt(i)
            if (ActionRecorder.typeAt(i) === "SetDeviceConfigRequest") {
                compare(message.szDeviceId, "tx-set")
                compare(message.szFamily, "zeltTransmitter")
                list.push(message.szItemKey + "=" + message.value)
            } else if (ActionRecorder.typeAt(i) === "ChannelConfigSetRequest") {
                compare(message.szUuid, channel.uuid)
                list.push("channel:" + message.szItem + "=" + message.value)
            }
        }
        return list
    }

    function openList(box, count) {
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        tryCompare(box.popupList, "count", count)
        box.popupList.forceLayout()
    }

    // The text a list row shows.
    function rowText(box, index) {
        const item = box.popupList.itemAtIndex(index)
        verify(item, "row " + index)
        return findChild(item, "comboItemText").text
    }

    function choose(box, index) {
        const item = box.popupList.itemAtIndex(index)
        verify(item, "row " + index)
        mouseClick(item, item.width / 2, item.height / 2)
        tryCompare(box.popup, "visible", false)
    }

    function shownRows() {
        const shown = []
        for (let i = 0; i < captions.length; ++i) {
            const caption = part(captions[i])
            if (caption.visible)
                shown.push(i + 1)
            if (controls[captions[i]] !== undefined)
                compare(part(controls[captions[i]]).visible, caption.visible, captions[i])
        }
        return shown
    }

    // Which rows show, by product, uiType and feature flags.
    function test_visibility_data() {
        const flags = { statusLedBrightnessSupported: true, audioLedsSupported: true }
        const noFlags = { statusLedBrightnessSupported: false, audioLedsSupported: false }
        return [
            { tag: "nothing known", tx: {}, rows: [1, 2, 3, 4, 12, 13] },
            { tag: "uiType 0", tx: Object.assign({ uiType: 0 }, flags), rows: [1, 2, 3, 4, 12, 13] },
            { tag: "basic with both flags", tx: Object.assign({ uiType: 1 }, flags), rows: [1, 2, 3, 4, 5, 6, 7, 8, 12, 13] },
            { tag: "basic without flags", tx: Object.assign({ uiType: 1 }, noFlags), rows: [1, 2, 3, 4, 5, 6, 12, 13] },
            { tag: "basic, brightness only", tx: { uiType: 1, statusLedBrightnessSupported: true },
              rows: [1, 2, 3, 4, 5, 6, 7, 12, 13] },
            { tag: "reference mic with flags", tx: Object.assign({ uiType: 2 }, flags),
              rows: [1, 2, 3, 4, 5, 6, 7, 9, 12, 13] },
            { tag: "reference mic without flags", tx: Object.assign({ uiType: 2 }, noFlags),
              rows: [1, 2, 3, 4, 5, 6, 9, 12, 13] },
            { tag: "push mic with flags", tx: Object.assign({ uiType: 3 }, flags), rows: [1, 2, 3, 4, 5, 6, 7, 9, 12, 13] },
            { tag: "uiType 4", tx: Object.assign({ uiType: 4 }, flags), rows: [1, 2, 3, 4, 12, 13] },
            { tag: "HV-320, one low cut", tx: { productId: 1, lowFreqRolloffAvailable: 1, compandingTableAvailable: 3 },
              rows: [1, 2, 3, 4, 10, 12, 13] },
            { tag: "HV-320, two low cuts", tx: { productId: 1, lowFreqRolloffAvailable: 3 }, rows: [1, 2, 3, 4, 10, 11, 12, 13] },
            { tag: "HV-320 basic with everything", tx: Object.assign({ productId: 1, uiType: 1, lowFreqRolloffAvailable: 3 }, flags),
              rows: [1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13] },
            { tag: "other product, two low cuts", tx: { productId: 0, lowFreqRolloffAvailable: 3 }, rows: [1, 2, 3, 4, 12, 13] }
        ]
    }

    function test_visibility(data) {
        show(data.tx)
        compare(shownRows(), data.rows)
        compare(part("gainCaption").text, data.tx.productId === 1 ? "Mic Gain" : "Mic Offset")
        compare(part("storageCaption").text, "Storage Mode")
        compare(part("securityCaption").text, "Security")
    }

    // Rows come and go as the transmitter's properties arrive and change.
    function test_visibilityFollowsTheTransmitter() {
        show({})
        compare(shownRows(), [1, 2, 3, 4, 12, 13])
        verify(StoreRows.setTransmitter("tx-set", { productId: 1, uiType: 3, lowFreqRolloffAvailable: 3 }))
        tryVerify(function() { return part("auxSwitchCaption").visible })
        compare(shownRows(), [1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13])
        verify(StoreRows.setTransmitter("tx-set", { lowFreqRolloffAvailable: 2 }))
        tryVerify(function() { return !part("highPassFilterCaption").visible })
        verify(StoreRows.setTransmitter("tx-set", { uiType: 0 }))
        tryVerify(function() { return !part("auxSwitchCaption").visible })
        compare(shownRows(), [1, 2, 3, 4, 10, 12, 13])
    }

    function test_modeTexts_data() {
        return [
            { tag: "on/off enabled", tx: { uiType: 1, onOffButtonMode: 1 }, control: "onOffButtonModes", text: "Enabled" },
            { tag: "on/off unset", tx: { uiType: 1 }, control: "onOffButtonModes", text: "-" },
            { tag: "heartbeat LED off", tx: { uiType: 1, heartbeatLedEnabled: false }, control: "heartbeatLedModes",
              text: "Disabled" },
            { tag: "brightness bright", tx: { uiType: 1, statusLedBrightnessSupported: true, statusLedBrightness: 1 },
              control: "ledBrightnessModes", text: "Bright" },
            { tag: "audio LEDs mute only", tx: { uiType: 1, audioLedsSupported: true, audioLedsMode: 2 },
              control: "audioLedsModes", text: "Mute Only" },
            { tag: "aux of a reference mic", tx: { uiType: 2, auxButtonMode: 4 }, control: "auxButtonModes",
              text: "Talkback Standard" },
            { tag: "aux of a push mic", tx: { uiType: 3, auxButtonMode: 4 }, control: "auxButtonModes",
              text: "Talkback Momentary" },
            { tag: "aux 6 of a reference mic", tx: { uiType: 2, auxButtonMode: 6 }, control: "auxButtonModes", text: "-" },
            { tag: "companding", tx: { productId: 1, compandingTableAvailable: 0x05, compandingTableSelected: 2 },
              control: "compandingModes", text: "3" },
            { tag: "companding not offered", tx: { productId: 1, compandingTableAvailable: 0x05, compandingTableSelected: 1 },
              control: "compandingModes", text: "-" },
            { tag: "high pass off", tx: { productId: 1, lowFreqRolloffAvailable: 3, lowFreqRolloffSelected: 1 },
              control: "lowFreqRolloffModes", text: "OFF" },
            { tag: "pending value shown", tx: { uiType: 1, onOffButtonMode: { value: 0, requestedValue: 1 } },
              control: "onOffButtonModes", text: "Enabled", disabled: true }
        ]
    }

    function test_modeTexts(data) {
        show(data.tx)
        const box = combo(data.control)
        compare(box.displayText, data.text)
        compare(box.enabled && part(data.control).enabled, !data.disabled)
    }

    // A rebuilt companding list: the text follows the new list.
    function test_compandingListRebuilt() {
        show({ productId: 1, compandingTableAvailable: 0x01, compandingTableSelected: 2 })
        const box = combo("compandingModes")
        compare(box.displayText, "-")
        verify(StoreRows.setTransmitter("tx-set", { compandingTableAvailable: 0x04 }))
        tryCompare(box, "displayText", "3")
        openList(box, 1)
        compare(box.currentIndex, 0)
        box.popup.close()
    }

    // Choosing in a mode list sends the entry's mode, unless it is the current one.
    function test_modeChoice_data() {
        return [
            { tag: "aux of a push mic", tx: { uiType: 3, auxButtonMode: 0 }, control: "auxButtonModes", count: 6, index: 5,
              text: "Talkback Latched", sent: ["auxButtonMode=6"] },
            { tag: "heartbeat LED on", tx: { uiType: 1, heartbeatLedEnabled: false }, control: "heartbeatLedModes", count: 2,
              index: 1, text: "Enabled", sent: ["heartbeatLedEnabled=true"] },
            { tag: "current entry", tx: { uiType: 1, onOffButtonMode: 1 }, control: "onOffButtonModes", count: 2, index: 1,
              text: "Enabled", sent: [] },
            { tag: "unset value", tx: { uiType: 1 }, control: "onOffButtonModes", count: 2, index: 0,
              text: "Disabled", sent: ["onOffButtonMode=0"] },
            { tag: "companding", tx: { productId: 1, compandingTableAvailable: 0x06, compandingTableSelected: 1 },
              control: "compandingModes", count: 2, index: 1, text: "3", sent: ["compandingTableSelected=2"] },
            { tag: "low cut", tx: { productId: 1, lowFreqRolloffAvailable: 3, lowFreqRolloffSelected: 0 },
              control: "lowFreqRolloffModes", count: 2, index: 1, text: "OFF", sent: ["lowFreqRolloffSelected=1"] }
        ]
    }

    function test_modeChoice(data) {
        show(data.tx)
        const box = combo(data.control)
        openList(box, data.count)
        compare(rowText(box, data.index), data.text)
        choose(box, data.index)
        compare(requests(), data.sent)
    }

    function test_gainToolTip_data() {
        return [
            { tag: "HV-320", tx: { productId: 1, audioMicGain: { value: 7, valueMax: 10 } }, text: "70%" },
            { tag: "HV-320 of 20", tx: { productId: 1, audioMicGain: { value: 7, valueMax: 20 } }, text: "35%" },
            { tag: "other product", tx: { productId: 0, audioMicGain: { value: 7, valueMax: 10 } }, text: "7dB" },
            { tag: "no product, no gain", tx: {}, text: "0dB" }
        ]
    }

    function test_gainToolTip(data) {
        show(data.tx)
        compare(part("gainSlider").toolTipText, data.text)
    }

    function sliderX(slider, value) {
        const handle = slider.handleSize
        return handle / 2 + (value - slider.from) / (slider.to - slider.from) * (slider.width - handle)
    }

    // A drag sends one request, on release, and none when it ends where it began.
    function test_gainDrag() {
        show({ productId: 1, audioMicGain: { value: 3, valueMin: 0, valueMax: 10, valueStep: 1 } })
        const slider = part("gainSlider").slider
        compare(slider.value, 3)
        compare([slider.from, slider.to, slider.stepSize], [0, 10, 1])
        const y = slider.height / 2
        mousePress(slider, sliderX(slider, 3), y)
        mouseMove(slider, sliderX(slider, 5), y)
        mouseMove(slider, sliderX(slider, 7), y)
        compare(requests(), [])
        mouseRelease(slider, sliderX(slider, 7), y)
        compare(requests(), ["audioMicGain=7"])
        ActionRecorder.clear()
        mousePress(slider, sliderX(slider, 3), y)
        mouseMove(slider, sliderX(slider, 6), y)
        mouseMove(slider, sliderX(slider, 3), y)
        mouseRelease(slider, sliderX(slider, 3), y)
        compare(requests(), [])
    }

    function test_gainDefaults() {
        show({ audioMicGain: { value: null, valueMin: null, valueMax: null, valueStep: null } })
        const slider = part("gainSlider").slider
        compare([slider.from, slider.to, slider.stepSize, slider.value], [0, 10, 1, 0])
    }

    function test_power_data() {
        const levels = { paPowerCount: 3, paPowerLevel1: 10, paPowerLevel2: 25, paPowerLevel3: 50 }
        return [
            { tag: "level 2", tx: Object.assign({ paPowerSelected: 2 }, levels), text: "25 mW", current: 1, choose: 2,
              sent: ["paPowerSelected=3"] },
            { tag: "current level", tx: Object.assign({ paPowerSelected: 2 }, levels), text: "25 mW", current: 1, choose: 1,
              sent: [] },
            { tag: "level beyond the count", tx: Object.assign({ paPowerSelected: 5 }, levels), text: "-", current: -1,
              choose: 0, sent: ["paPowerSelected=1"] },
            { tag: "unset", tx: levels, text: "-", current: -1, choose: 2, sent: ["paPowerSelected=3"] }
        ]
    }

    function test_power(data) {
        show(data.tx)
        const box = part("powerDropDown")
        compare(box.displayText, data.text)
        openList(box, 3)
        compare(box.currentIndex, data.current)
        compare([rowText(box, 0), rowText(box, 1), rowText(box, 2)], ["10", "25", "50"])
        choose(box, data.choose)
        compare(requests(), data.sent)
    }

    function test_channel_data() {
        return [
            { tag: "index 0", value: 0, text: "11", current: 0, choose: 4, sent: ["rfModemChannel=4"] },
            { tag: "index 15", value: 15, text: "26", current: 15, choose: 0, sent: ["rfModemChannel=0"] },
            { tag: "current channel", value: 4, text: "15", current: 4, choose: 4, sent: [] },
            { tag: "out of range", value: 16, text: "-", current: -1, choose: 1, sent: ["rfModemChannel=1"] },
            { tag: "unset", value: undefined, text: "-", current: -1, choose: 1, sent: ["rfModemChannel=1"] }
        ]
    }

    function test_channel(data) {
        show(data.value === undefined ? {} : { rfModemChannel: data.value })
        const box = part("chanDelegate")
        compare(box.displayText, data.text)
        openList(box, 16)
        compare(box.currentIndex, data.current)
        box.popupList.positionViewAtIndex(data.choose, ListView.Contain)
        compare(rowText(box, data.choose), String(11 + data.choose))
        choose(box, data.choose)
        compare(requests(), data.sent)
    }

    // The group row writes the transmitter's mask first, then the channel's group.
    function test_group_data() {
        return [
            { tag: "None from group 3", group: 3, choose: 0, sent: ["groupMask=0", "channel:group=0"] },
            { tag: "group 16", group: 3, choose: 16, sent: ["groupMask=32768", "channel:group=16"] },
            { tag: "group 1", group: 0, choose: 1, sent: ["groupMask=1", "channel:group=1"] },
            { tag: "own group", group: 3, choose: 3, sent: [] },
            { tag: "out of range: the channel only", group: 3, choose: 5, tx: { inControlRange: false },
              sent: ["channel:group=5"] },
            { tag: "unauthorised: the channel only", group: 3, choose: 2, tx: { linkId: 8 }, session: 4,
              sent: ["channel:group=2"] }
        ]
    }

    function test_group(data) {
        if (data.session !== undefined)
            setSessionLinkId(data.session)
        show(data.tx || {}, data.group)
        const box = part("groupDropDown")
        compare(box.groupNumber, data.group)
        verify(box.enabled)
        openList(box, 17)
        box.popupList.positionViewAtIndex(data.choose, ListView.Contain)
        choose(box, data.choose)
        compare(requests(), data.sent)
        // The channel's own group follows.
        if (data.sent.length > 0)
            tryCompare(box, "groupNumber", data.choose)
    }

    function test_groupPending() {
        show({ inControlRange: false, groupMask: { value: 4, requestedValue: 8 } }, 3)
        compare(part("groupDropDown").enabled, false)
    }

    function test_storage() {
        show({ powerMode: 1 })
        const button = part("storageButton")
        compare(button.text, "Storage")
        verify(button.enabled)
        mouseClick(button)
        compare(requests(), ["powerMode=2"])
    }

    function test_security_data() {
        return [
            { tag: "not linked, no session link id", tx: { isSecured: true, linkId: 0 }, session: 0,
              text: "Link", toolTip: "Click to link", enabled: true, sent: [] },
            { tag: "not linked, session unset", tx: { isSecured: true }, session: null,
              text: "Link", toolTip: "Click to link", enabled: true, sent: [] },
            { tag: "not linked, session 42", tx: { isSecured: true, linkId: 0 }, session: 42,
              text: "Link", toolTip: "Click to link", enabled: true, sent: ["linkId=42"] },
            { tag: "linked to this session", tx: { isSecured: true, linkId: 42 }, session: 42,
              text: "Unlink", toolTip: "Click to unlink", enabled: true, sent: ["linkId=0"] },
            { tag: "linked, no session link id", tx: { isSecured: true, linkId: 42 }, session: null,
              text: "Unlink", toolTip: "Click to unlink", enabled: true, sent: ["linkId=0"] },
            { tag: "linked to another session", tx: { isSecured: true, linkId: 42 }, session: 7,
              text: "Unauthorized", toolTip: "Link ID mismatch", enabled: false, sent: [] },
            { tag: "firmware without linking", tx: { linkId: 0 }, session: 42,
              text: "Link", toolTip: "Click to link", enabled: false, sent: [] },
            { tag: "out of range", tx: { isSecured: true, linkId: 0, inControlRange: false }, session: 42,
              text: "Link", toolTip: "Click to link", enabled: false, sent: [] }
        ]
    }

    function test_security(data) {
        setSessionLinkId(data.session)
        show(data.tx)
        const button = part("securityButton")
        compare(button.text, data.text)
        compare(button.toolTip, data.toolTip)
        compare(button.enabled, data.enabled)
        mouseClick(button)
        compare(requests(), data.sent)
    }

    // Out of range or unauthorised every control but the group is disabled, and even a control
    // that is made to fire sends nothing to the transmitter.
    function test_noRequestWithoutControl_data() {
        return [
            { tag: "out of range", tx: { inControlRange: false }, session: 0 },
            { tag: "range unknown", tx: { inControlRange: null }, session: 0 },
            { tag: "unauthorised", tx: { linkId: 11 }, session: 12 }
        ]
    }

    function test_noRequestWithoutControl(data) {
        setSessionLinkId(data.session)
        const everything = { productId: 1, uiType: 1, statusLedBrightnessSupported: true, audioLedsSupported: true,
                             lowFreqRolloffAvailable: 3, compandingTableAvailable: 0x7F, isSecured: true,
                             paPowerCount: 3, audioMicGain: { value: 3, valueMax: 10 } }
        show(Object.assign(everything, data.tx), 2)
        compare(shownRows(), [1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13])
        const lists = ["onOffButtonModes", "heartbeatLedModes", "ledBrightnessModes", "audioLedsModes",
                       "compandingModes", "lowFreqRolloffModes"]
        for (const name of lists) {
            verify(!part(name).enabled, name)
            combo(name).activated(1)
        }
        for (const name of ["powerDropDown", "chanDelegate"]) {
            verify(!part(name).enabled, name)
            part(name).activated(2)
        }
        for (const name of ["storageButton", "securityButton"]) {
            verify(!part(name).enabled, name)
            part(name).clicked()
        }
        const slider = part("gainSlider").slider
        verify(!part("gainSlider").enabled)
        slider.value = 8
        slider.moved()
        compare(requests(), [])
        verify(part("groupDropDown").enabled)
    }
}
