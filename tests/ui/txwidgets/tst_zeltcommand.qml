import QtQuick
import QtTest
import OrvoStyle
import Components
import Views

// The Zelt transmitter's home-tab widget over transmitter and gateway rows written into the
// transmitter store: the two switches (state, enablement, requests), the control-link bars and the
// RSSI monitor, and the battery.
TestCase {
    id: testCase
    name: "ZeltCommandWidget"
    width: 300
    height: 300
    visible: true
    when: windowShown

    // The strip's transmitter live data, which can open the RSSI monitor.
    Component {
        id: stripTxLiveData
        TxLiveData {
            property int rssiMonitorRequests: 0
            function loadRssiMonitorWindow() {
                rssiMonitorRequests += 1
            }
        }
    }
    Component {
        id: widgetComponent
        ZeltTransmitterCommandWidget {}
    }

    property var tx: null
    property var widget: null

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
    }

    function init() {
        setSessionLinkId(0)
        verify(StoreRows.setGateway("gw-1", { id: "gw-1", name: "Stage Left" }))
    }

    function cleanup() {
        StoreRows.removeTransmitter("tx-cmd")
        StoreRows.removeGateway("gw-1")
        setSessionLinkId(0)
        tx = null
        widget = null
    }

    function show(attributes) {
        verify(StoreRows.setTransmitter("tx-cmd", Object.assign({ family: "zeltTransmitter" }, attributes)))
        tx = createTemporaryObject(stripTxLiveData, testCase, { uuid: "tx-cmd" })
        widget = createTemporaryObject(widgetComponent, testCase, { txLiveData: tx, width: 180, height: 111 })
        verify(widget)
        waitForRendering(widget)
        ActionRecorder.clear()
        return widget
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

    function part(name) {
        const item = findChild(widget, name)
        verify(item, name)
        return item
    }

    function requests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            if (ActionRecorder.typeAt(i) === "SetDeviceConfigRequest") {
                const message = ActionRecorder.messageAt(i)
                compare(message.szFamily, "zeltTransmitter")
                compare(message.szDeviceId, "tx-cmd")
                list.push(message.szItemKey + "=" + message.value)
            }
        }
        return list
    }

    function test_switches_data() {
        const inRange = { inControlRange: true }
        return [
            { tag: "on and live", tx: { powerMode: 1, muteMode: 0 }, power: [true, true], mute: [true, true] },
            { tag: "standby", tx: { powerMode: 0, muteMode: 0 }, power: [false, true], mute: [false, false] },
            { tag: "storage", tx: { powerMode: 2, muteMode: 0 }, power: [false, true], mute: [false, false] },
            { tag: "low battery storage", tx: { powerMode: 4, muteMode: 1 }, power: [false, true], mute: [false, false] },
            { tag: "on and muted", tx: { powerMode: 1, muteMode: 1 }, power: [true, true], mute: [false, true] },
            // The power switch shows the requested standby; the mute switch reads the reported power.
            { tag: "standby pending", tx: { powerMode: { value: 1, requestedValue: 0 }, muteMode: 0 },
              power: [false, false], mute: [true, true] },
            { tag: "on pending", tx: { powerMode: { value: 0, requestedValue: 1 }, muteMode: 0 },
              power: [true, false], mute: [false, false] },
            { tag: "mute pending", tx: { powerMode: 1, muteMode: { value: 0, requestedValue: 1 } },
              power: [true, true], mute: [false, false] },
            { tag: "out of control range", tx: { powerMode: 1, muteMode: 0, inControlRange: false },
              power: [true, false], mute: [true, false] },
            { tag: "linked to another session", tx: { powerMode: 1, muteMode: 0, linkId: 7 }, session: 5,
              power: [true, false], mute: [true, false] },
            { tag: "linked to this session", tx: { powerMode: 1, muteMode: 0, linkId: 7 }, session: 7,
              power: [true, true], mute: [true, true] },
            { tag: "no readings", tx: {}, power: [false, true], mute: [false, false] }
        ].map(function(row) {
            row.tx = Object.assign({}, inRange, row.tx)
            return row
        })
    }

    function test_switches(data) {
        if (data.session !== undefined)
            setSessionLinkId(data.session)
        show(data.tx)
        const power = part("powerSwitch")
        const mute = part("muteSwitch")
        compare([power.checked, power.enabled], data.power, "ON/STBY")
        compare([mute.checked, mute.enabled], data.mute, "LIVE/MUTE")
        compare(power.onText, "ON")
        compare(power.offText, "STBY")
        compare(mute.onText, "LIVE")
        compare(mute.offText, "MUTE")
        compare(power.orientation, Qt.Vertical)
        compare(power.size, 25)
    }

    // A click asks for the other state; a disabled switch sends nothing.
    function test_clicks_data() {
        return [
            { tag: "on to standby", tx: { powerMode: 1, muteMode: 0 }, target: "powerSwitch", sent: ["powerMode=0"] },
            { tag: "standby to on", tx: { powerMode: 0, muteMode: 0 }, target: "powerSwitch", sent: ["powerMode=1"] },
            { tag: "storage to on", tx: { powerMode: 2 }, target: "powerSwitch", sent: ["powerMode=1"] },
            { tag: "reset to on", tx: { powerMode: 3 }, target: "powerSwitch", sent: ["powerMode=1"] },
            { tag: "live to mute", tx: { powerMode: 1, muteMode: 0 }, target: "muteSwitch", sent: ["muteMode=1"] },
            { tag: "mute to live", tx: { powerMode: 1, muteMode: 1 }, target: "muteSwitch", sent: ["muteMode=0"] },
            { tag: "muted while standby", tx: { powerMode: 0, muteMode: 1 }, target: "muteSwitch", sent: [] },
            { tag: "out of range", tx: { powerMode: 1, inControlRange: false }, target: "powerSwitch", sent: [] },
            { tag: "out of range, mute", tx: { powerMode: 1, muteMode: 0, inControlRange: false }, target: "muteSwitch",
              sent: [] },
            { tag: "unauthorised", tx: { powerMode: 1, linkId: 9 }, session: 3, target: "powerSwitch", sent: [] },
            { tag: "unauthorised, mute", tx: { powerMode: 1, muteMode: 0, linkId: 9 }, session: 3, target: "muteSwitch",
              sent: [] },
            { tag: "power request pending", tx: { powerMode: { value: 1, requestedValue: 0 } }, target: "powerSwitch",
              sent: [] }
        ]
    }

    function test_clicks(data) {
        if (data.session !== undefined)
            setSessionLinkId(data.session)
        show(Object.assign({ inControlRange: true }, data.tx))
        const target = part(data.target)
        const before = target.checked
        mouseClick(target)
        compare(requests(), data.sent)
        // An enabled switch flips at once.
        compare(target.checked, data.sent.length > 0 ? !before : before)
    }

    // Bar i lights from -95 + 10 i dBm; no reading counts as -95.
    function test_bars_data() {
        return [
            { tag: "-85", rssi: -85, lit: 2 },
            { tag: "-86", rssi: -86, lit: 1 },
            { tag: "-55", rssi: -55, lit: 5 },
            { tag: "-40", rssi: -40, lit: 5 },
            { tag: "-95", rssi: -95, lit: 1 },
            { tag: "-96", rssi: -96, lit: 0 },
            { tag: "no reading", rssi: undefined, lit: 1 }
        ]
    }

    function test_bars(data) {
        const row = { inControlRange: true, maxRssiGatewayId: "gw-1" }
        if (data.rssi !== undefined)
            row.maxRssi = data.rssi
        show(row)
        let lit = 0
        for (let i = 0; i < 5; ++i) {
            const bar = barPart(part("rssiSignalBars"), i)
            if (bar.lit) {
                ++lit
                verify(Qt.colorEqual(bar.color, Style.colors.signalColor), "bar " + i)
            }
        }
        compare(lit, data.lit)
        compare(part("rssiSignalBars").enabled, true)
    }

    function test_gatewayAndMonitor_data() {
        return [
            { tag: "connected gateway", tx: { inControlRange: true, maxRssiGatewayId: "gw-1", maxRssi: -72 },
              name: "Stage Left", enabled: true, toolTip: "-72dB", opens: 1 },
            { tag: "gateway not connected", tx: { inControlRange: true, maxRssiGatewayId: "gw-9", maxRssi: -72 },
              name: "", enabled: false, opens: 0 },
            { tag: "no gateway", tx: { inControlRange: true, maxRssi: -72 }, name: "", enabled: false, opens: 0 },
            { tag: "out of range", tx: { inControlRange: false, maxRssiGatewayId: "gw-1", maxRssi: -72 },
              name: "Stage Left", enabled: false, opens: 0 },
            { tag: "no reading", tx: { inControlRange: true, maxRssiGatewayId: "gw-1" },
              name: "Stage Left", enabled: true, toolTip: "-95dB", opens: 1 }
        ]
    }

    // The strongest gateway's name; the bars open the RSSI monitor only while enabled.
    function test_gatewayAndMonitor(data) {
        show(data.tx)
        const name = part("rssiGatewayName")
        const bars = part("rssiSignalBars")
        compare(name.text, data.name)
        compare(name.enabled, data.tx.inControlRange)
        compare(bars.enabled, data.enabled)
        verify(Qt.colorEqual(barPart(part("rssiSignalBars"), 0).color, data.enabled ? Style.colors.signalColor
                                                                  : Style.colors.componentDisabledColor))
        const area = part("rssiSignalBarsArea")
        mouseMove(bars, bars.width / 2, bars.height / 2)
        compare(area.toolTipShown, data.enabled)
        if (data.enabled)
            compare(area.toolTipText, data.toolTip)
        mouseClick(bars, bars.width / 2, bars.height / 2)
        compare(tx.rssiMonitorRequests, data.opens)
        compare(ActionRecorder.count, 0)
    }

    // The gateway's name follows its row; the whole name is a tool tip while it is elided.
    function test_gatewayName() {
        show({ inControlRange: true, maxRssiGatewayId: "gw-1" })
        const name = part("rssiGatewayName")
        verify(StoreRows.setGateway("gw-1", { name: "A rather long gateway name beside the stage" }))
        tryCompare(name, "text", "A rather long gateway name beside the stage")
        verify(name.truncated)
        const hover = part("rssiGatewayNameHover")
        mouseMove(name, 5, name.height / 2)
        tryCompare(hover, "toolTipShown", true)
        verify(StoreRows.setGateway("gw-1", { name: "Short" }))
        tryCompare(name, "text", "Short")
        compare(hover.toolTipShown, false)
        verify(StoreRows.removeGateway("gw-1"))
        tryCompare(name, "text", "")
        compare(part("rssiSignalBars").enabled, false)
    }

    function test_battery_data() {
        return [
            { tag: "full", soc: 100, text: "100%", fill: "#36D936", cap: "#36D936" },
            { tag: "30", soc: 30, text: "30%", fill: "#36D936", cap: "#525252" },
            { tag: "29", soc: 29, text: "29%", fill: "#E98F09", cap: "#525252" },
            { tag: "unknown", soc: undefined, text: "?", fill: null, cap: "#525252" },
            { tag: "255", soc: 255, text: "?", fill: null, cap: "#525252" }
        ]
    }

    function test_battery(data) {
        const row = { inControlRange: true }
        if (data.soc !== undefined)
            row.batteryStateOfCharge = data.soc
        show(row)
        compare(part("batteryPercentage").text, data.text)
        const fill = part("batteryFill")
        if (data.fill === null)
            compare(fill.width, 0)
        else
            verify(Qt.colorEqual(fill.color, data.fill), String(fill.color))
        verify(Qt.colorEqual(part("battCap").color, data.cap), String(part("battCap").color))
        compare(part("battery").width, 27)
    }

    // The battery and its percentage, which change with the charge, lie over the widget's picture
    // (not in it), in their places in the battery row: the battery at its left end, the percentage
    // from there to the row's right end.
    function test_batteryOverThePicture() {
        show({ inControlRange: true, batteryStateOfCharge: 64 })
        const staticPart = part("staticPart")
        const row = part("batteryRow")
        for (const name of ["battery", "batteryPercentage"]) {
            for (let item = part(name); item; item = item.parent)
                verify(item !== staticPart, name + " lies in the picture")
        }
        const battery = part("battery")
        const text = part("batteryPercentage")
        const batteryPlace = row.mapFromItem(battery, 0, 0)
        compare(batteryPlace.x, 0)
        compare(batteryPlace.y, Math.round((row.height - battery.height) / 2))
        compare(battery.height, Math.min(row.height, 12))
        const textPlace = row.mapFromItem(text, 0, 0)
        compare(textPlace.x, 27)
        compare(textPlace.y, 0)
        compare(textPlace.x + text.width, row.width)
        compare(text.height, row.height)
    }

    function test_chargeIcon_data() {
        return [
            { tag: "unplugged", state: 0, inRange: true, visible: false },
            { tag: "no reading", state: undefined, inRange: true, visible: false },
            { tag: "charging", state: 1, inRange: true, visible: true, color: Style.chargeStateChargingColor },
            { tag: "charged", state: 2, inRange: true, visible: true, color: Style.chargeStateChargingColor },
            { tag: "failed", state: 3, inRange: true, visible: true, color: Style.colors.errorColor },
            { tag: "unknown state", state: 7, inRange: true, visible: true, color: Style.colors.errorColor },
            { tag: "charged, out of range", state: 2, inRange: false, visible: true,
              color: Style.colors.componentDisabledColor }
        ]
    }

    function test_chargeIcon(data) {
        const row = { inControlRange: data.inRange, batteryStateOfCharge: 50 }
        if (data.state !== undefined)
            row.chargeState = data.state
        show(row)
        const icon = part("chargeIcon")
        compare(icon.visible, data.visible)
        compare(icon.text, Style.icons.bolt)
        compare(icon.font.pixelSize, Math.round(part("battery").height))
        if (data.visible)
            verify(Qt.colorEqual(icon.color, data.color), String(icon.color))
        const text = part("batteryPercentage")
        verify(Qt.colorEqual(text.color, data.inRange ? Style.colors.textColor : Style.colors.componentDisabledColor))
        compare(part("battery").enabled, data.inRange)
    }

    // A new transmitter in the same widget: the readings follow the live data's key.
    function test_followsTheTransmitter() {
        show({ inControlRange: true, powerMode: 1, batteryStateOfCharge: 80, maxRssiGatewayId: "gw-1" })
        compare(part("batteryPercentage").text, "80%")
        verify(StoreRows.setTransmitter("tx-cmd-2", { family: "zeltTransmitter", inControlRange: true, powerMode: 0,
                                                      batteryStateOfCharge: 12 }))
        tx.uuid = "tx-cmd-2"
        tryCompare(part("batteryPercentage"), "text", "12%")
        compare(part("powerSwitch").checked, false)
        compare(part("rssiGatewayName").text, "")
        tx.uuid = ""
        tryCompare(part("batteryPercentage"), "text", "?")
        compare(part("powerSwitch").enabled, false)
        StoreRows.removeTransmitter("tx-cmd-2")
    }
}
