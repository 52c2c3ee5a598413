import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoShared
import Sonavik

// The channel-device sync monitor over a real channel, transmitter and receiver channel: when the
// sign shows, the popup's panels and their rows, what each "Keep" sends and in which order, the
// link panel, where the popup opens, and that no popup outlives its monitor or its channel.
TestCase {
    id: testCase
    name: "SyncMonitor"
    width: 400
    height: 400
    visible: true
    when: windowShown

    // A weak reference: null once the popup is gone.
    property var popupSeen: null

    Component {
        id: hostComponent
        Item {
            property alias monitor: monitor
            property alias tx: tx
            property alias rx: rx
            property alias channel: channel
            width: 400
            height: 400

            UiModelLiveData {
                id: channel
                vault: ChannelStore.channelLiveDataVault
            }
            TxLiveData {
                id: tx
            }
            RxChannelLiveData {
                id: rx
            }
            ChannelDeviceSyncMonitor {
                id: monitor
                x: 20
                y: 20
                width: implicitWidth
                height: implicitHeight
                txLiveData: tx
                rxChannelLiveData: rx
                uuid: channel.uuid
                nameAttribute: channel.deviceAttributes[Channels.nameKey]
                frequencyAttribute: channel.deviceAttributes[Channels.freqKey]
                groupAttribute: channel.deviceAttributes[Channels.groupKey]
            }
        }
    }
    Component {
        id: linkPanelComponent
        TxLinkIdNotificationPanel {
            width: 210
        }
    }
    Component {
        id: txLiveDataComponent
        TxLiveData {}
    }

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
    }

    function addChannel(attributes) {
        const name = "sync-" + Math.random()
        const data = Object.assign({ name: name }, attributes)
        if (data.name === undefined)
            delete data.name
        AppActions.AddChannelToInventory(data, [])
        const grid = Channels.channelGridProxyModel
        for (let i = 0; i < grid.count; ++i) {
            if (attributes.name === undefined ? grid.get(i).name.value === name : i === 0)
                return grid.get(i).modelUuid
        }
        return ""
    }

    // A host with a channel of the given attributes, a transmitter ("tx-s") and an active receiver
    // channel ("rx-s|1") with the given attributes; null leaves that device out.
    function makeHost(channelAttributes, txAttributes, rxAttributes, family) {
        const host = createTemporaryObject(hostComponent, testCase)
        if (txAttributes !== null) {
            const row = Object.assign({ id: "tx-s", family: family || "zeltTransmitter" }, txAttributes)
            verify(StoreRows.setTransmitter("tx-s", row, family || "zeltTransmitter"))
            host.tx.uuid = "tx-s"
        }
        if (rxAttributes !== null) {
            const row = Object.assign({ id: "1", family: "rezizeReceiver", active: true }, rxAttributes)
            verify(StoreRows.setReceiverChannel("rx-s", "1", row))
            host.rx.unitUuid = "rx-s"
            host.rx.channel = "1"
        }
        host.channel.uuid = addChannel(channelAttributes)
        verify(host.channel.uuid !== "")
        return host
    }

    function init() {
        setSessionLinkId(7)
        ActionRecorder.clear()
    }

    function cleanup() {
        StoreRows.removeTransmitter("tx-s")
        StoreRows.removeReceiverUnit("rx-s")
        setSessionLinkId(0)
    }

    // A transmitter in range and linked to this session.
    function goodTx(extra) {
        return Object.assign({ inMonitorRange: true, inControlRange: true, isSecured: true, linkId: 7,
                               name: "Lead", frequency: 540125, groupMask: 2 }, extra || {})
    }

    function test_inSync_data() {
        const channel = { name: "Lead", frequency: 540.125, group: 2 }
        return [
            { tag: "no devices", channel: channel, tx: null, rx: null, sync: [true, true, true, true] },
            { tag: "all agree", channel: channel, tx: goodTx(), rx: { frequency: 540125 },
              sync: [true, true, true, true] },
            { tag: "name differs", channel: channel, tx: goodTx({ name: "Vox" }), rx: null,
              sync: [false, true, true, true] },
            { tag: "name and frequency pending", channel: channel,
              tx: goodTx({ name: { attributeType: "config", value: "Vox", requestedValue: "Lead" } }), rx: null,
              sync: [true, true, true, true] },
            { tag: "out of range, last known name", channel: channel,
              tx: goodTx({ inMonitorRange: false, inControlRange: false, name: "Vox", groupMask: 8 }), rx: null,
              sync: [false, true, true, true] },
            { tag: "out of range, nothing known", channel: channel,
              tx: { inMonitorRange: false, inControlRange: false, name: null, frequency: null }, rx: null,
              sync: [true, true, true, true] },
            { tag: "lowest of several groups", channel: channel, tx: goodTx({ groupMask: 6 }), rx: null,
              sync: [true, true, true, true] },
            { tag: "no group both", channel: { name: "Lead", frequency: 540.125, group: 0 },
              tx: goodTx({ groupMask: 0 }), rx: null, sync: [true, true, true, true] },
            { tag: "group 1 against none", channel: { name: "Lead", frequency: 540.125, group: 0 },
              tx: goodTx({ groupMask: 1 }), rx: null, sync: [true, true, false, true] },
            { tag: "receiver frequency differs", channel: channel, tx: goodTx(), rx: { frequency: 540100 },
              sync: [true, false, true, true] },
            { tag: "inactive receiver differs", channel: channel, tx: goodTx(),
              rx: { frequency: 540100, active: false }, sync: [true, true, true, true] },
            { tag: "transmitter frequency differs", channel: channel, tx: goodTx({ frequency: 540100 }), rx: null,
              sync: [true, false, true, true] },
            { tag: "other session", channel: channel,
              tx: goodTx({ linkId: 5, name: "Vox", groupMask: 8, frequency: 1 }), rx: null,
              sync: [true, true, true, false] },
            { tag: "not linked", channel: channel, tx: goodTx({ linkId: 0 }), rx: null,
              sync: [true, true, true, false] },
            { tag: "not secured", channel: channel, tx: goodTx({ linkId: null, isSecured: false }), rx: null,
              sync: [true, true, true, false] },
            { tag: "not linked, out of range", channel: channel,
              tx: goodTx({ linkId: 0, inMonitorRange: false, inControlRange: false }), rx: null,
              sync: [true, true, true, true] },
            { tag: "rezize not linked", channel: channel, tx: goodTx({ linkId: 0 }), rx: null,
              family: "rezizeTransmitter", sync: [true, true, true, true] }
        ]
    }

    function test_inSync(data) {
        const host = makeHost(data.channel, data.tx, data.rx, data.family)
        const syncable = host.monitor.syncable
        tryCompare(syncable.name, "inSync", data.sync[0])
        compare(syncable.frequency.inSync, data.sync[1], "frequency")
        compare(syncable.group.inSync, data.sync[2], "group")
        compare(syncable.linkStatus.inSync, data.sync[3], "link")
        const all = data.sync.every(function(flag) { return flag })
        compare(syncable.inSync, all)
        compare(host.monitor.visible, !all)
    }

    function openPopup(host) {
        const indicator = findChild(host.monitor, "syncNotificationIndicator")
        tryCompare(host.monitor, "visible", true)
        mouseClick(indicator)
        verify(host.monitor.notificationMenu !== null)
        tryCompare(host.monitor.notificationMenu, "opened", true)
        return host.monitor.notificationMenu
    }

    function panel(popup, name) {
        const found = findChild(popup.contentItem, name)
        verify(found, name)
        return found
    }

    function shownPanels(popup) {
        const names = []
        const children = popup.layout.children
        for (let i = 0; i < children.length; ++i) {
            if (children[i].visible)
                names.push(children[i].objectName)
        }
        return names
    }

    function rowTexts(found) {
        const texts = []
        const names = ["channel", "tx", "rx"]
        for (let i = 0; i < names.length; ++i) {
            const value = findChild(found, names[i] + "Value")
            if (value.visible)
                texts.push(findChild(found, names[i] + "Label").text + " " + value.text)
        }
        return texts
    }

    function deviceRequests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const m = ActionRecorder.messageAt(i)
            if (ActionRecorder.typeAt(i) === "SetDeviceConfigRequest")
                list.push("device " + m.szDeviceId + " " + m.szItemKey + "=" + m.value)
            else if (ActionRecorder.typeAt(i) === "ChannelConfigSetRequest")
                list.push("channel " + m.szItem + "=" + m.value)
        }
        return list
    }

    // The panels of each problem, their rows, and what each "Keep" sends, devices first.
    function test_keep_data() {
        const channel = { name: "Lead", frequency: 540.125, group: 2 }
        return [
            { tag: "receiver frequency, channel wins", channel: channel, tx: goodTx(), rx: { frequency: 540100 },
              panels: ["frequencyMismatchPanel"], panel: "frequencyMismatchPanel",
              rows: ["Channel: 540.125 MHz", "RX: 540.100 MHz"], button: "channelKeepButton", enabled: true,
              sent: ["device rx-s frequency=540125"] },
            { tag: "receiver frequency, receiver wins", channel: channel, tx: goodTx(), rx: { frequency: 540100 },
              panels: ["frequencyMismatchPanel"], panel: "frequencyMismatchPanel",
              rows: ["Channel: 540.125 MHz", "RX: 540.100 MHz"], button: "rxKeepButton", enabled: true,
              sent: ["device tx-s frequency=540100", "channel frequency=540.1"] },
            { tag: "no channel frequency, transmitter wins", channel: { name: "Lead", group: 2 }, tx: goodTx(),
              rx: { frequency: 530000 }, unsetFrequency: true, panels: ["frequencyMismatchPanel"], panel: "frequencyMismatchPanel",
              rows: ["Channel: ?", "TX: 540.125 MHz", "RX: 530.000 MHz"], button: "txKeepButton", enabled: true,
              sent: ["device rx-s frequency=540125", "channel frequency=540.125"] },
            { tag: "no channel frequency, channel sends nothing", channel: { name: "Lead", group: 2 }, tx: goodTx(),
              rx: null, unsetFrequency: true, panels: ["frequencyMismatchPanel"], panel: "frequencyMismatchPanel",
              rows: ["Channel: ?", "TX: 540.125 MHz"], button: "channelKeepButton", enabled: true, sent: [] },
            { tag: "group, channel wins", channel: { name: "Lead", frequency: 540.125, group: 0 },
              tx: goodTx({ groupMask: 1 }), rx: null, panels: ["groupMismatchPanel"], panel: "groupMismatchPanel",
              rows: ["Channel: None", "TX: Group 1"], button: "channelKeepButton", enabled: true,
              sent: ["device tx-s groupMask=0"] },
            { tag: "group, transmitter wins", channel: { name: "Lead", frequency: 540.125, group: 0 },
              tx: goodTx({ groupMask: 12 }), rx: null, panels: ["groupMismatchPanel"], panel: "groupMismatchPanel",
              rows: ["Channel: None", "TX: Group 3"], button: "txKeepButton", enabled: true,
              sent: ["channel group=3"] },
            { tag: "name, channel wins", channel: channel, tx: goodTx({ name: "<b>Vox</b>" }), rx: null,
              panels: ["nameMismatchPanel"], panel: "nameMismatchPanel", rows: ["Channel: Lead", "TX: <b>Vox</b>"],
              button: "channelKeepButton", enabled: true, sent: ["device tx-s name=Lead"] },
            { tag: "rezize name, channel wins", channel: channel, tx: goodTx({ name: "Vox" }), rx: null,
              family: "rezizeTransmitter", panels: ["nameMismatchPanel"], panel: "nameMismatchPanel",
              rows: ["Channel: Lead", "TX: Vox"], button: "channelKeepButton", enabled: true,
              sent: ["device tx-s name=Lead", "channel txId=Lead"] },
            { tag: "out of range, last known name", channel: channel,
              tx: goodTx({ name: "Vox", inMonitorRange: false, inControlRange: false }), rx: null,
              panels: ["nameMismatchPanel", "txDisclaimerPanel"], panel: "nameMismatchPanel",
              rows: ["Channel: Lead", "TX: Vox*"], button: "txKeepButton", enabled: true, disabled: "channelKeepButton",
              sent: ["channel name=Vox"] },
            { tag: "other session, receiver differs", channel: channel,
              tx: goodTx({ linkId: 5, name: "Vox", groupMask: 8 }), rx: { frequency: 540100 },
              panels: ["txLinkIdPanel", "frequencyMismatchPanel"], panel: "frequencyMismatchPanel",
              rows: ["Channel: 540.125 MHz", "RX: 540.100 MHz"], button: "channelKeepButton", enabled: true,
              sent: ["device rx-s frequency=540125"] }
        ]
    }

    function test_keep(data) {
        const host = makeHost(data.channel, data.tx, data.rx, data.family)
        // A channel row without a frequency, as the channel list window may pass.
        if (data.unsetFrequency)
            host.monitor.frequencyAttribute = undefined
        const popup = openPopup(host)
        compare(popup.width, 220)
        compare(shownPanels(popup), data.panels)
        const found = panel(popup, data.panel)
        compare(found.messageWidth, 210)
        compare(rowTexts(found), data.rows)
        if (data.disabled)
            compare(findChild(found, data.disabled).enabled, false)
        const button = findChild(found, data.button)
        compare(button.text, "Keep")
        compare(button.enabled, data.enabled)
        ActionRecorder.clear()
        mouseClick(button)
        compare(deviceRequests(), data.sent)
    }

    // The link panel's four messages and its "Link" button.
    function test_linkPanel_data() {
        return [
            { tag: "not secured", tx: { isSecured: false, inControlRange: true }, message: /^Transmitter firmware does not support linking/,
              link: false },
            { tag: "not linked", tx: { isSecured: true, linkId: 0, inControlRange: true },
              message: /^Unsecured transmitter detected\./, link: true },
            { tag: "other session", tx: { isSecured: true, linkId: 5, inControlRange: true },
              message: /^Unauthorized transmitter detected\.<br><br>If known, use the .*Transmitter's Link ID.* as the .*Session Link ID.*\. Otherwise, the transmitter can be temporarily unsecured by inserting and removing the charger repeatedly until the Status light starts flashing Green\/Red\/Green\.$/,
              link: false },
            { tag: "all good", tx: { isSecured: true, linkId: 7, inControlRange: true }, message: /^All Good!$/,
              link: false }
        ]
    }

    function test_linkPanel(data) {
        verify(StoreRows.setTransmitter("tx-s", Object.assign({ family: "zeltTransmitter" }, data.tx)))
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "tx-s" })
        const found = createTemporaryObject(linkPanelComponent, testCase, { txLiveData: tx })
        verify(data.message.test(found.message.text), found.message.text)
        const link = findChild(found, "linkButton")
        compare(link.visible, data.link)
    }

    // "Link" sends the session's link id; nothing while the session has none (0 or unset).
    function test_linkButton_data() {
        return [
            { tag: "session id", session: 7, sent: ["device tx-s linkId=7"] },
            { tag: "no session id", session: 0, sent: [] },
            { tag: "unset session id", session: null, sent: [] }
        ]
    }

    function test_linkButton(data) {
        setSessionLinkId(data.session)
        const host = makeHost({ name: "Lead", frequency: 540.125, group: 2 }, goodTx({ linkId: 0 }), null)
        const popup = openPopup(host)
        compare(shownPanels(popup), ["txLinkIdPanel"])
        const link = findChild(panel(popup, "txLinkIdPanel"), "linkButton")
        verify(link.visible)
        ActionRecorder.clear()
        mouseClick(link)
        compare(deviceRequests(), data.sent)
    }

    // The popup opens to the left in the right half and upward in the lower half.
    function test_placement_data() {
        return [
            { tag: "top left", x: 20, y: 20, left: false, up: false },
            { tag: "top right", x: 360, y: 20, left: true, up: false },
            { tag: "bottom left", x: 20, y: 360, left: false, up: true },
            { tag: "bottom right", x: 360, y: 360, left: true, up: true }
        ]
    }

    function test_placement(data) {
        const host = makeHost({ name: "Lead", frequency: 540.125, group: 2 }, goodTx({ name: "Vox" }), null)
        host.monitor.x = data.x
        host.monitor.y = data.y
        compare(host.monitor.openToLeft(), data.left)
        compare(host.monitor.openUpward(), data.up)
        const popup = openPopup(host)
        const indicator = findChild(host.monitor, "syncNotificationIndicator")
        const centre = indicator.mapToItem(popup.parent, indicator.width / 2, indicator.height / 2)
        compare(popup.x, data.left ? centre.x - popup.width : centre.x)
        tryCompare(popup, "y", data.up ? centre.y - popup.height : centre.y)
    }

    // Everything resolved while the popup is open: it closes and goes.
    function test_closesWhenInSync() {
        const host = makeHost({ name: "Lead", frequency: 540.125, group: 2 }, goodTx({ name: "Vox" }), null)
        const popup = openPopup(host)
        popupSeen = popup
        mouseClick(findChild(panel(popup, "nameMismatchPanel"), "txKeepButton"))
        tryCompare(host.monitor, "visible", false)
        compare(host.monitor.notificationMenu, null)
        tryCompare(testCase, "popupSeen", null)
    }

    function test_escapeCloses() {
        const host = makeHost({ name: "Lead", frequency: 540.125, group: 2 }, goodTx({ name: "Vox" }), null)
        const popup = openPopup(host)
        popupSeen = popup
        keyClick(Qt.Key_Escape)
        tryCompare(host.monitor, "notificationMenu", null)
        tryCompare(testCase, "popupSeen", null)
        verify(host.monitor.visible)
    }

    // No popup outlives its monitor or its channel.
    function test_popupGoesWithItsMonitor_data() {
        return [
            { tag: "monitor destroyed", destroy: true },
            { tag: "channel changed", destroy: false }
        ]
    }

    function test_popupGoesWithItsMonitor(data) {
        const host = makeHost({ name: "Lead", frequency: 540.125, group: 2 }, goodTx({ name: "Vox" }), null)
        const popup = openPopup(host)
        popupSeen = popup
        if (data.destroy) {
            host.destroy()
        } else {
            host.channel.uuid = addChannel({ name: "Other" })
            compare(host.monitor.notificationMenu, null)
        }
        tryCompare(testCase, "popupSeen", null)
    }
}
