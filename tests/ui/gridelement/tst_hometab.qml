import QtQuick
import QtTest
import Components
import OrvoStyle
import Views

// The grid element's home tab over the real stores: the two transmitter switches (enabling, the
// audio switch judged by the reported power mode, the requests), the receiver meters, the battery
// gauge and bolt, the frequency and the way to the RSSI monitor.
TestCase {
    id: testCase
    name: "GridElementHomeTab"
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
        TxLiveData {
            property int monitorCalls: 0
            function loadRssiMonitorWindow() {
                ++monitorCalls
            }
        }
    }
    Component {
        id: rxLiveDataComponent
        RxChannelLiveData {}
    }
    Component {
        id: rxUnitLiveDataComponent
        RxUnitLiveData {}
    }
    Component {
        id: tabComponent
        GridElementHomeTab {
            width: 100
            height: 273
        }
    }

    function clearAll() {
        AppActions.ClearChannelInventory()
        tryCompare(ChannelStore.channelInventory, "count", 0)
        StoreRows.removeTransmitter("ht-1")
        StoreRows.removeReceiverUnit("hr-1")
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", 0)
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

    function init() {
        clearAll()
        AppActions.AddChannelToInventory({ name: "Lead", txId: "ht-1", frequency: 606.125 }, [])
        tryCompare(ChannelStore.channelInventory, "count", 1)
        channelId = ChannelStore.channelInventory.get(0).modelUuid
        ActionRecorder.clear()
    }

    function cleanup() {
        clearAll()
    }

    function transmitter(extra) {
        const row = { inControlRange: true, linkId: 0, family: "zeltTransmitter", powerMode: 1, muteMode: 0 }
        for (const key in extra)
            row[key] = extra[key]
        verify(StoreRows.setTransmitter("ht-1", row))
    }

    function receiver(channelRow, unitRow) {
        verify(StoreRows.setReceiverUnit("hr-1", unitRow || { family: "rezizeReceiver" }))
        verify(StoreRows.setReceiverChannel("hr-1", "1", channelRow))
    }

    function createTab() {
        const tab = createTemporaryObject(tabComponent, testCase, {
            channelLiveData: createTemporaryObject(channelLiveDataComponent, testCase, { uuid: channelId }),
            txLiveData: createTemporaryObject(txLiveDataComponent, testCase, { uuid: "ht-1" }),
            rxChannelLiveData: createTemporaryObject(rxLiveDataComponent, testCase, { unitUuid: "hr-1", channel: "1" }),
            rxUnitLiveData: createTemporaryObject(rxUnitLiveDataComponent, testCase, { uuid: "hr-1" })
        })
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

    function txRequests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const m = ActionRecorder.messageAt(i)
            if (ActionRecorder.typeAt(i) === "SetDeviceConfigRequest")
                list.push(m.szDeviceId + " " + m.szItemKey + "=" + m.value)
        }
        return list
    }

    function litBars(meter) {
        const lit = []
        for (let i = 0; i < 5; ++i) {
            if (barPart(meter, i).color === Qt.color(Style.orvoLightBlue))
                lit.push(i)
        }
        return lit
    }

    // No transmitter: both switches off and disabled, an empty gauge, a grey bolt; the gateway
    // panel still asks for the RSSI monitor.
    function test_noTransmitter() {
        const tab = createTab()
        for (const name of ["uhfSwitch", "audioSwitch"]) {
            compare(find(tab, name).checked, false, name)
            compare(find(tab, name).enabled, false, name)
        }
        compare(find(tab, "batteryGauge").percentage, 255)
        compare(find(find(tab, "batteryGauge"), "batteryFill").width, 0)
        compare(find(tab, "chargeBolt").color, Qt.color(Style.colors.offLEDColor))
        const gateway = find(tab, "gatewayPanel")
        compare(gateway.border.width, 0)
        mouseMove(gateway, gateway.width / 2, gateway.height / 2)
        tryCompare(gateway.border, "width", 1)
        compare(gateway.border.color, Qt.color(Style.colors.highlightColor))
        mouseClick(gateway)
        compare(tab.txLiveData.monitorCalls, 1)
        compare(txRequests(), [])
    }

    // The switches' positions and enabling.
    function test_switches_data() {
        return [
            { tag: "on and live", tx: { powerMode: 1, muteMode: 0 }, uhf: [true, true], audio: [true, true] },
            { tag: "on and muted", tx: { powerMode: 1, muteMode: 1 }, uhf: [true, true], audio: [false, true] },
            { tag: "standby", tx: { powerMode: 0, muteMode: 0 }, uhf: [false, true], audio: [false, false] },
            { tag: "storage", tx: { powerMode: 2, muteMode: 0 }, uhf: [false, true], audio: [false, false] },
            { tag: "out of range", tx: { inControlRange: false }, uhf: [true, false], audio: [true, false] },
            { tag: "other session", session: 5, tx: { linkId: 9 }, uhf: [true, false], audio: [true, false] },
            // A pending power request shows the requested position; the audio switch keeps to the
            // reported power mode.
            { tag: "switching on", tx: { powerMode: { value: 0, requestedValue: 1 } }, uhf: [true, false],
              audio: [false, false] },
            { tag: "switching off", tx: { powerMode: { value: 1, requestedValue: 0 } }, uhf: [false, false],
              audio: [true, true] },
            { tag: "muting", tx: { muteMode: { value: 0, requestedValue: 1 } }, uhf: [true, true], audio: [false, false] }
        ]
    }

    function test_switches(data) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", data.session || 0)
        transmitter(data.tx)
        const tab = createTab()
        const uhf = find(tab, "uhfSwitch")
        const audio = find(tab, "audioSwitch")
        compare([uhf.checked, uhf.enabled], data.uhf, "uhf")
        compare([audio.checked, audio.enabled], data.audio, "audio")
        compare(uhf.rotation, -90)
    }

    // A click sends the other position; the position follows the attribute, not the click.
    function test_switchClicks_data() {
        return [
            { tag: "uhf off", tx: { powerMode: 1 }, name: "uhfSwitch", sent: "ht-1 powerMode=0" },
            { tag: "uhf on from storage", tx: { powerMode: 2 }, name: "uhfSwitch", sent: "ht-1 powerMode=1" },
            { tag: "mute", tx: { muteMode: 0 }, name: "audioSwitch", sent: "ht-1 muteMode=1" },
            { tag: "live", tx: { muteMode: 1 }, name: "audioSwitch", sent: "ht-1 muteMode=0" }
        ]
    }

    function test_switchClicks(data) {
        transmitter(data.tx)
        const tab = createTab()
        const control = find(tab, data.name)
        const before = control.checked
        mouseClick(control)
        compare(txRequests(), [data.sent])
        compare(control.checked, before)
    }

    // The quality bars: none for 255 or an inactive channel, bars below the quality otherwise.
    function test_quality_data() {
        return [
            { tag: "unknown", active: true, quality: 255, lit: [] },
            { tag: "three", active: true, quality: 3, lit: [0, 1, 2] },
            { tag: "five", active: true, quality: 5, lit: [0, 1, 2, 3, 4] },
            { tag: "above five", active: true, quality: 9, lit: [0, 1, 2, 3, 4] },
            { tag: "zero", active: true, quality: 0, lit: [] },
            { tag: "inactive", active: false, quality: 5, lit: [] }
        ]
    }

    function test_quality(data) {
        receiver({ active: data.active, channelQuality: data.quality })
        const tab = createTab()
        compare(litBars(find(tab, "qualityMeter")), data.lit)
    }

    // The RF meter: two or four antenna columns, statuses and bitmaps from the channel, "X" and 0
    // for missing antennas, nothing while the channel is not active.
    function test_rfMeter_data() {
        const antennas = [
            { rssiLedBitmap: { value: 3, attributeType: "status" } },
            { rssiLedBitmap: { value: "12dB", attributeType: "status" } },
            { rssiLedBitmap: { value: "none", attributeType: "status" } }
        ]
        return [
            { tag: "diversity", quad: "OFF", active: true, status: "BR", antennas: antennas,
              statuses: ["B", "R", "X", "X"], bitmaps: [3, 12, 0, 0], columns: 2 },
            { tag: "quadversity", quad: "ON", active: true, status: "BRB", antennas: antennas,
              statuses: ["B", "R", "B", "X"], bitmaps: [3, 12, 0, 0], columns: 4 },
            { tag: "inactive", quad: "ON", active: false, status: "BBBB", antennas: antennas,
              statuses: ["X", "X", "X", "X"], bitmaps: [0, 0, 0, 0], columns: 4 },
            { tag: "no readings", quad: "OFF", active: true, status: undefined, antennas: undefined,
              statuses: ["X", "X", "X", "X"], bitmaps: [0, 0, 0, 0], columns: 2 }
        ]
    }

    function test_rfMeter(data) {
        const row = { active: data.active }
        if (data.status !== undefined)
            row.antennaStatus = data.status
        if (data.antennas !== undefined)
            row.antennas = data.antennas
        receiver(row, { family: "rezizeReceiver", quadversityMode: data.quad })
        const tab = createTab()
        const meter = find(tab, "rfMeter")
        compare(meter.quadversity, data.columns === 4)
        compare([meter.statusAntenna1, meter.statusAntenna2, meter.statusAntenna3, meter.statusAntenna4],
                data.statuses)
        compare([meter.rssiLedBitmapAntenna1, meter.rssiLedBitmapAntenna2, meter.rssiLedBitmapAntenna3,
                 meter.rssiLedBitmapAntenna4], data.bitmaps)
        compare(find(meter, "antennaStatusA").color,
                Qt.color(data.statuses[0] === "B" ? Style.orvoLightBlue : Style.colors.offLEDColor))
        let shown = 0
        for (const letter of ["A", "B", "C", "D"]) {
            if (find(meter, "antennaColumn" + letter).visible)
                ++shown
        }
        compare(shown, data.columns)
    }

    // The audio LEDs follow the bitmap while the channel is active.
    function test_audioMeter_data() {
        return [
            { tag: "active", active: true, bitmap: 7, expected: 7 },
            { tag: "inactive", active: false, bitmap: 7, expected: 0 }
        ]
    }

    function test_audioMeter(data) {
        receiver({ active: data.active, audioLedBitmap: data.bitmap })
        const tab = createTab()
        const meter = find(tab, "audioMeter")
        compare(meter.levelBarInput, data.expected)
        compare(barPart(meter, 0).color, Qt.color(data.expected & 1 ? Style.colors.greenLEDColor
                                                                       : Style.colors.offLEDColor))
        compare(barPart(meter, 7).color, Qt.color(Style.colors.offLEDColor))
    }

    // The battery gauge and the charge bolt.
    function test_battery_data() {
        return [
            { tag: "no reading", tx: { batteryStateOfCharge: 255 }, percentage: 255, bolt: Style.colors.offLEDColor },
            { tag: "charging", tx: { batteryStateOfCharge: 40, chargeState: 1 }, percentage: 40,
              bolt: Style.chargeStateChargingColor },
            { tag: "charged", tx: { batteryStateOfCharge: 100, chargeState: 2 }, percentage: 100,
              bolt: Style.chargeStateChargingColor },
            { tag: "failed", tx: { batteryStateOfCharge: 10, chargeState: 3 }, percentage: 10,
              bolt: Style.colors.errorColor },
            { tag: "out of range", tx: { batteryStateOfCharge: 10, chargeState: 3, inControlRange: false },
              percentage: 10, bolt: Style.colors.offLEDColor }
        ]
    }

    function test_battery(data) {
        transmitter(data.tx)
        const tab = createTab()
        const gauge = find(tab, "batteryGauge")
        compare(gauge.percentage, data.percentage)
        if (data.percentage === 255)
            compare(find(gauge, "batteryFill").width, 0)
        compare(find(tab, "chargeBolt").color, Qt.color(data.bolt))
        compare(gauge.enabled, data.tx.inControlRange !== false)
    }

    // The channel's frequency with three decimals; "-" when not valid.
    function test_frequency_data() {
        return [
            { tag: "decimals", frequency: 606.125, text: "606.125" },
            { tag: "whole", frequency: 600, text: "600.000" },
            { tag: "not valid", frequency: undefined, text: "-" }
        ]
    }

    function test_frequency(data) {
        verify(StoreRows.setRow(ChannelStore.channelInventory, channelId, { frequency: { value: data.frequency } }))
        const tab = createTab()
        compare(find(tab, "frequencyText").text, data.text)
    }

    // A receiver that reports no meters (Kv70, EM 3732): active, yet everything stays dark.
    function test_receiverWithoutMeters() {
        receiver({ active: true, family: "kv70SlxdReceiver" }, { family: "kv70SlxdReceiver" })
        const tab = createTab()
        verify(tab.rxIsActive)
        compare(litBars(find(tab, "qualityMeter")), [])
        compare(find(tab, "audioMeter").levelBarInput, 0)
        compare(find(tab, "rfMeter").statusAntenna1, "X")
        compare(find(tab, "rfMeter").quadversity, false)
    }
}
