import QtQuick
import QtTest
import OrvoStyle
import Components
import Sonavik
import Views

// The two home-tab widgets of a transmitter in an Rezize receiver slot, over a transmitter row
// written into the transmitter store: what the RF switch and the PA power list send and when they
// are enabled, the mode, talk switch and live texts, the show-link bars, the battery choice and
// the requests that the live-data object holds back.
TestCase {
    id: testCase
    name: "RezizeTransmitterCommandWidgets"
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
        id: commandComponent
        RezizeTransmitterCommandWidget {
            width: 150
            height: 111
        }
    }
    Component {
        id: statusComponent
        RezizeTransmitterCommandWidgetNoShowlink {
            width: 150
            height: 111
        }
    }

    // Bar `index` of a meter that one item draws (RoundedBars), as the item that drew it before:
    // its place and size as drawn, its colour, whether it is lit, and mapToItem from its corner.
    function barPart(meter, index) {
        const r = meter.shownRect(index)
        return {
            x: r.x, y: r.y, width: r.width, height: r.height,
            lit: meter.barLit(index),
            color: meter.barColor(index),
            mapToItem: function (target, x, y, w, h) {
                return w === undefined ? meter.mapToItem(target, r.x + x, r.y + y)
                                       : meter.mapToItem(target, r.x + x, r.y + y, w, h)
            }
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

    // A commandable transmitter with the given attributes on top.
    function writeTx(attributes) {
        const row = Object.assign({ family: "rezizeTransmitter", slotStatus: "LINKED.ACTIVE", inControlRange: true,
                                    inMonitorRange: true }, attributes)
        verify(StoreRows.setTransmitter(txId, row, "rezizeTransmitter"))
    }

    function config(value, requested) {
        const attribute = { value: value, attributeType: "config" }
        if (requested !== undefined)
            attribute.requestedValue = requested
        return attribute
    }

    function makeWidget(component, attributes) {
        if (attributes !== null)
            writeTx(attributes)
        const liveData = createTemporaryObject(liveDataComponent, testCase, { uuid: txId })
        const widget = createTemporaryObject(component, testCase, { txLiveData: liveData })
        verify(widget)
        ActionRecorder.clear()
        return widget
    }

    function part(widget, name) {
        const item = findChild(widget, name)
        verify(item, name)
        return item
    }

    function sameColor(actual, expected, message) {
        verify(Qt.colorEqual(actual, expected), message + ": " + actual + " is not " + expected)
    }

    function configRequests() {
        const requests = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            if (ActionRecorder.typeAt(i) === "SetDeviceConfigRequest")
                requests.push(ActionRecorder.messageAt(i))
        }
        return requests
    }

    function test_rfSwitch_data() {
        return [
            { tag: "on asks for mute", powerMode: 1, checked: true, sent: 0 },
            { tag: "muted asks for on", powerMode: 0, checked: false, sent: 1 },
            { tag: "unknown mode counts as off", powerMode: 2, checked: false, sent: 1 },
            { tag: "missing mode counts as off", powerMode: null, checked: false, sent: 1 }
        ]
    }

    // A click asks for the other mode; the pending request holds the switch at the requested mode,
    // disabled, until the transmitter reports it.
    function test_rfSwitch(data) {
        const widget = makeWidget(commandComponent, { powerMode: config(data.powerMode) })
        const rfSwitch = part(widget, "rfSwitch")
        compare(rfSwitch.checked, data.checked)
        verify(rfSwitch.enabled)
        mouseClick(rfSwitch)
        const requests = configRequests()
        compare(requests.length, 1)
        compare(requests[0].szFamily, "rezizeTransmitter")
        compare(requests[0].szDeviceId, txId)
        compare(requests[0].nestedItems, {})
        compare(requests[0].szItemKey, "powerMode")
        compare(requests[0].value, data.sent)

        writeTx({ powerMode: config(data.powerMode, data.sent) })
        tryCompare(rfSwitch, "enabled", false)
        compare(rfSwitch.checked, data.sent === 1)
        writeTx({ powerMode: config(data.sent) })
        tryCompare(rfSwitch, "enabled", true)
        compare(rfSwitch.checked, data.sent === 1)
        // The click left the switch bound to the reported mode.
        writeTx({ powerMode: config(data.powerMode, null) })
        tryCompare(rfSwitch, "checked", data.checked)
    }

    function test_transmissionMode_data() {
        const highlight = Style.colors.highlightColor
        const off = Style.colors.offLEDColor
        const disabled = Style.colors.componentDisabledColor
        return [
            { tag: "standard", mode: "STANDARD", range: true, std: highlight, hd: off, separator: off, list: true },
            { tag: "high density", mode: "HIGH_DENSITY", range: true, std: off, hd: highlight, separator: off,
              list: false },
            { tag: "missing", mode: null, range: true, std: off, hd: off, separator: off, list: true },
            { tag: "out of range", mode: "HIGH_DENSITY", range: false, std: disabled, hd: disabled,
              separator: disabled, list: false }
        ]
    }

    // High density disables the PA power list only; the texts light by mode and grey out of range.
    function test_transmissionMode(data) {
        const widget = makeWidget(commandComponent, { txTransmissionMode: data.mode, inControlRange: data.range,
                                                      powerMode: config(1), paPowerSelected: config(2) })
        sameColor(part(widget, "stdText").color, data.std, "STD")
        sameColor(part(widget, "hdText").color, data.hd, "HD")
        sameColor(part(widget, "modeSeparatorText").color, data.separator, "|")
        compare(part(widget, "paPowerList").enabled, data.list)
        compare(part(widget, "rfSwitch").enabled, data.range)
    }

    function test_paPowerText_data() {
        return [
            { tag: "ten milliwatts", level: 10, text: "10mW" },
            { tag: "fifty milliwatts", level: 50, text: "50mW" },
            { tag: "missing", level: null, text: "-" }
        ]
    }

    // Both widgets show the output power, not the selected entry.
    function test_paPowerText(data) {
        const command = makeWidget(commandComponent, { paPowerLevelSelected: data.level, paPowerSelected: config(3) })
        compare(part(command, "paPowerList").displayText, data.text)
        const status = makeWidget(statusComponent, null)
        compare(part(status, "paPowerText").text, data.text)
    }

    function openList(list) {
        list.popup.open()
        tryCompare(list.popup, "opened", true)
    }

    function pickEntry(list, index) {
        openList(list)
        const view = findChild(list.popup.contentItem.parent, "comboList") || list.popup.contentItem
        tryVerify(() => view.itemAtIndex(index) !== null)
        mouseClick(view.itemAtIndex(index))
        tryCompare(list.popup, "visible", false)
    }

    function test_paPowerList_data() {
        return [
            { tag: "other entry", selected: 1, pick: 2, sent: 3 },
            { tag: "same entry", selected: 2, pick: 1, sent: null },
            { tag: "selection unknown", selected: 7, pick: 0, sent: 1 }
        ]
    }

    // Opening shows the selected entry; picking another one sends its mode, the current one
    // nothing; the shown text stays the output power.
    function test_paPowerList(data) {
        const widget = makeWidget(commandComponent, { paPowerSelected: config(data.selected),
                                                      paPowerLevelSelected: 10 })
        const list = part(widget, "paPowerList")
        compare(list.count, 0)
        openList(list)
        compare(list.count, 3)
        compare(list.currentIndex, data.selected - 1 < 3 ? data.selected - 1 : -1)
        const view = findChild(list.popup.contentItem.parent, "comboList") || list.popup.contentItem
        const entries = []
        for (let i = 0; i < 3; ++i) {
            tryVerify(() => view.itemAtIndex(i) !== null)
            entries.push(findChild(view.itemAtIndex(i), "comboItemText").text)
        }
        compare(entries, ["Low", "Normal", "High"])
        list.popup.close()
        tryCompare(list.popup, "visible", false)
        pickEntry(list, data.pick)
        const requests = configRequests()
        if (data.sent === null) {
            compare(requests.length, 0)
        } else {
            compare(requests.length, 1)
            compare(requests[0].szItemKey, "paPowerSelected")
            compare(requests[0].value, data.sent)
        }
        compare(list.displayText, "10mW")
        // A pending selection disables the list.
        writeTx({ paPowerSelected: config(data.selected, 3) })
        tryCompare(list, "enabled", data.selected === 3)
    }

    function test_talkSwitch_data() {
        const highlight = Style.colors.highlightColor
        const yellow = Style.colors.yellowLEDColor
        const off = Style.colors.offLEDColor
        const disabled = Style.colors.componentDisabledColor
        return [
            { tag: "on", talk: "ON", range: true, command: highlight, status: yellow },
            { tag: "off", talk: "OFF", range: true, command: off, status: off },
            { tag: "missing", talk: null, range: true, command: off, status: off },
            { tag: "lower case", talk: "on", range: true, command: off, status: off },
            { tag: "on out of range", talk: "ON", range: false, command: disabled, status: yellow }
        ]
    }

    function test_talkSwitch(data) {
        const command = makeWidget(commandComponent, { talkSwitch: data.talk, inControlRange: data.range,
                                                       inMonitorRange: data.range })
        sameColor(part(command, "talkSwitchText").color, data.command, "command widget")
        const status = makeWidget(statusComponent, null)
        sameColor(part(status, "talkSwitchText").color, data.status, "status-only widget")
    }

    function test_showLinkBars_data() {
        return [
            { tag: "missing", link: null, lit: 1 },
            { tag: "0", link: 0, lit: 1 },
            { tag: "1", link: 1, lit: 1 },
            { tag: "2", link: 2, lit: 2 },
            { tag: "3", link: 3, lit: 3 },
            { tag: "4", link: 4, lit: 4 },
            { tag: "5", link: 5, lit: 5 },
            { tag: "text", link: "strong", lit: 1 }
        ]
    }

    function test_showLinkBars(data) {
        const widget = makeWidget(commandComponent, { showlinkStatus: data.link })
        const bars = part(widget, "rssiSignalBars")
        for (let i = 0; i < 5; ++i) {
            const bar = barPart(bars, i)
            compare(bar.lit, i < data.lit, "bar " + i)
            sameColor(bar.color, i < data.lit ? bars.signalColor : bars.noSignalColor, "bar " + i)
        }
        // Out of range the lit bars take the disabled colour.
        writeTx({ inControlRange: false })
        tryCompare(bars, "enabled", false)
        sameColor(barPart(bars, 0).color, bars.disabledColor, "bar 0 out of range")
    }

    function test_battery_data() {
        return [
            { tag: "charge", soc: 80, bars: 2, battery: true, percentage: 80, charge: "80%" },
            { tag: "low charge", soc: 20, bars: null, battery: true, percentage: 20, charge: "20%" },
            { tag: "bars only", soc: null, bars: 3, battery: false, lit: 3 },
            { tag: "no bars", soc: null, bars: 0, battery: false, lit: 0 },
            { tag: "neither", soc: null, bars: null, battery: true, percentage: 255, charge: "?" },
            { tag: "charge 255", soc: 255, bars: 4, battery: true, percentage: 255, charge: "?" },
            { tag: "charge no number", soc: "full", bars: 4, battery: true, percentage: 255, charge: "?" }
        ]
    }

    // The charge decides; without it the bar battery shows; without both an empty battery.
    function test_battery(data) {
        const command = makeWidget(commandComponent, { batteryStateOfCharge: data.soc, batteryBars: data.bars })
        const status = makeWidget(statusComponent, null)
        for (const widget of [command, status]) {
            const battery = part(widget, "battery")
            const discrete = part(widget, "discreteBattery")
            compare(battery.visible, data.battery, widget.objectName)
            compare(discrete.visible, !data.battery, widget.objectName)
            if (data.battery) {
                compare(battery.percentage, data.percentage)
            } else {
                for (let i = 0; i < 5; ++i)
                    compare(barPart(part(discrete, "bars"), i).lit, i < data.lit, "bar " + i)
            }
        }
        // The command widget writes the percentage into the battery, the status-only widget beside it.
        const inside = part(part(command, "battery"), "percentageText")
        compare(inside.visible, data.battery && data.percentage !== 255)
        if (inside.visible)
            compare(inside.text, data.charge)
        compare(part(part(status, "battery"), "percentageText").visible, false)
        const charge = part(status, "chargeText")
        compare(charge.visible, data.battery)
        if (data.battery)
            compare(charge.text, data.charge)
        compare(part(status, "battery").width, 27)
        compare(part(status, "discreteBattery").width, 54)
        compare(part(command, "discreteBattery").width, 27)
    }

    function test_batteryRange() {
        const command = makeWidget(commandComponent, { batteryStateOfCharge: 50, inControlRange: false,
                                                       inMonitorRange: true })
        compare(part(command, "battery").enabled, false)
        const status = makeWidget(statusComponent, null)
        compare(part(status, "battery").enabled, true)
        const charge = part(status, "chargeText")
        sameColor(charge.color, Style.colors.textColor, "in monitor range")
        writeTx({ inMonitorRange: false })
        tryCompare(charge, "enabled", false)
        sameColor(charge.color, Style.colors.componentDisabledColor, "out of monitor range")
        compare(part(status, "battery").enabled, false)
    }

    function test_liveLabel_data() {
        const green = Style.colors.greenLEDColor
        const red = Style.colors.redLEDColor
        const disabled = Style.colors.componentDisabledColor
        return [
            { tag: "live", mute: 0, power: 1, range: true, text: "LIVE", disc: green, dimmed: false },
            { tag: "muted", mute: 1, power: 1, range: true, text: "MUTE", disc: red, dimmed: false },
            { tag: "missing", mute: null, power: 1, range: true, text: "MUTE", disc: red, dimmed: false },
            { tag: "rf muted", mute: 0, power: 0, range: true, text: "LIVE", disc: green, dimmed: true },
            { tag: "out of range", mute: 0, power: 1, range: false, text: "MUTE", disc: disabled, dimmed: false }
        ]
    }

    // The command widget's label follows the control range and dims while the RF is muted; the
    // status-only one follows the monitor range and never dims.
    function test_liveLabel(data) {
        const command = makeWidget(commandComponent, { muteMode: data.mute, powerMode: config(data.power),
                                                       inControlRange: data.range, inMonitorRange: data.range })
        const status = makeWidget(statusComponent, null)
        for (const widget of [command, status]) {
            const label = part(widget, "liveLabel")
            compare(part(label, "label").text, data.text, widget.objectName)
            sameColor(part(label, "stateDisc").color, data.disc, widget.objectName)
        }
        compare(part(part(command, "liveLabel"), "veil").visible, data.dimmed)
        compare(part(part(status, "liveLabel"), "veil").visible, false)
    }

    // In monitor range but out of control range, the status-only widget still shows the live state.
    function test_statusOnlyRanges() {
        const status = makeWidget(statusComponent, { inControlRange: false, inMonitorRange: true, muteMode: 0,
                                                     slotStatus: "STANDARD" })
        const range = part(status, "rangeLabel")
        compare(part(range, "label").text, "ON")
        sameColor(part(range, "stateDisc").color, Style.colors.highlightColor, "in range")
        compare(part(part(status, "liveLabel"), "label").text, "LIVE")
        sameColor(part(status, "paPowerText").color, Style.colors.textColor, "power text")
        writeTx({ inMonitorRange: false })
        tryCompare(part(range, "label"), "text", "OFF")
        verify(range.enabled)
        sameColor(part(range, "stateDisc").color, Style.colors.componentDisabledColor, "out of range")
        compare(part(part(status, "liveLabel"), "label").text, "MUTE")
        sameColor(part(status, "paPowerText").color, Style.colors.offLEDColor, "power text")
    }

    function test_guardedRequests_data() {
        return [
            { tag: "out of control range", tx: { inControlRange: false }, session: 0 },
            { tag: "linked to another session", tx: { linkId: 7 }, session: 5 }
        ]
    }

    // The writing controls are disabled, and what reaches them anyway is held back by the
    // live-data object.
    function test_guardedRequests(data) {
        setSessionLinkId(data.session)
        const widget = makeWidget(commandComponent, Object.assign({ powerMode: config(1), paPowerSelected: config(1) },
                                                                  data.tx))
        const rfSwitch = part(widget, "rfSwitch")
        const list = part(widget, "paPowerList")
        compare(rfSwitch.enabled, false)
        compare(list.enabled, false)
        mouseClick(rfSwitch)
        rfSwitch.clicked()
        list.activated(2)
        compare(ActionRecorder.count, 0)
    }

    function xIn(widget, name) {
        const item = part(widget, name)
        return item.mapToItem(widget, 0, 0).x
    }

    // Rows split in two give each half the same width, inside margins of 5.
    function test_halves() {
        const command = makeWidget(commandComponent, { batteryStateOfCharge: 50 })
        compare(xIn(command, "rfSwitch"), 5)
        compare(xIn(command, "liveLabel") + part(command, "liveLabel").width, 145)
        compare(xIn(command, "talkSwitchText"), 75)
        compare(xIn(command, "batteries"), 87)
        compare(part(command, "paPowerList").width, 75)
        compare(part(command, "rfSwitch").mapToItem(command, 0, 0).y, 3)
        compare(part(command, "stdText").mapToItem(command, 0, 0).y + part(command, "stdText").height / 2, 59 + 12)
        const status = makeWidget(statusComponent, null)
        compare(xIn(status, "rangeLabel"), 5)
        compare(xIn(status, "liveLabel") + part(status, "liveLabel").width, 145)
        fuzzyCompare(xIn(status, "chargeText"), 5 + 67.5 + 5, 1)
        compare(xIn(status, "chargeText") + part(status, "chargeText").width, 145)
    }

    // The same widget follows the live-data object to another transmitter.
    function test_followsTheLiveData() {
        const widget = makeWidget(commandComponent, { paPowerLevelSelected: 10 })
        verify(StoreRows.setTransmitter("rz-2", { family: "rezizeTransmitter", paPowerLevelSelected: 50 },
                                        "rezizeTransmitter"))
        widget.txLiveData.uuid = "rz-2"
        compare(part(widget, "paPowerList").displayText, "50mW")
        verify(StoreRows.removeTransmitter("rz-2"))
    }
}
