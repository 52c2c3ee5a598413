import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoStyle
import Views

// The information widgets over transmitter and receiver rows written into the stores: the rows
// shown by product, the value formats, and the scroll bar of both widget bases.
TestCase {
    id: testCase
    name: "InfoWidgets"
    width: 300
    height: 400
    visible: true
    when: windowShown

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
        id: zeltInfoComponent
        ZeltTransmitterInfoWidget {}
    }
    Component {
        id: rezizeTxInfoComponent
        RezizeTransmitterInfoWidget {}
    }
    Component {
        id: rezizeRxInfoComponent
        RezizeReceiverInfoWidget {}
    }
    Component {
        id: kv70InfoComponent
        Kv70SlxdReceiverInfoWidget {}
    }
    Component {
        id: sennheiserInfoComponent
        SennheiserReceiverInfoWidget {}
    }
    Component {
        id: settingsBaseComponent
        DeviceSettingsWidgetAbstract {
            TextDivider {
                objectName: "firstCaption"
                text: "First"
            }
            Rectangle {
                objectName: "firstControl"
                implicitHeight: 15
                implicitWidth: 20
            }
        }
    }

    function cleanup() {
        StoreRows.removeTransmitter("tx-info")
        StoreRows.removeReceiverUnit("rx-info")
    }

    function createTx(attributes, family) {
        if (attributes !== null)
            verify(StoreRows.setTransmitter("tx-info", attributes, family))
        return createTemporaryObject(txLiveDataComponent, testCase, { uuid: "tx-info" })
    }

    function createWidget(component, properties, height) {
        const widget = createTemporaryObject(component, testCase,
                                             Object.assign({ width: 180, height: height || 111 }, properties))
        verify(widget)
        return widget
    }

    // The shown rows as "label=value", top to bottom.
    function shownRows(widget) {
        const rows = []
        const repeater = findChild(widget, "infoRows")
        for (let i = 0; i < repeater.count; ++i) {
            const row = repeater.itemAt(i)
            if (row.visible)
                rows.push(findChild(row, "infoLabel").text + "=" + findChild(row, "infoValue").text)
        }
        return rows
    }

    function zeltRow(productId) {
        const row = { firmwareVersion: "2.1.0", firmwareSideVersion: "1.4", hardwareVersion: "C",
                      mcuTemperature: 31, batteryTemperature: 25, batteryVoltage: 3712, encryptionEnabled: true }
        if (productId !== undefined)
            row.productId = productId
        return row
    }

    function test_zeltRowsByProduct_data() {
        return [
            { tag: "missing", productId: undefined,
              rows: ["Series=-", "Firmware=2.1.0", "MCU Temp.=31C", "Batt. Voltage=3.71V"] },
            { tag: "-1", productId: -1, rows: ["Series=-", "Firmware=2.1.0", "MCU Temp.=31C", "Batt. Voltage=3.71V"] },
            { tag: "5", productId: 5, rows: ["Series=-", "Firmware=2.1.0", "MCU Temp.=31C", "Batt. Voltage=3.71V"] },
            { tag: "HV-310", productId: 0,
              rows: ["Series=HV-310", "Firmware=2.1.0", "MCU Temp.=31C", "Batt. Voltage=3.71V"] },
            { tag: "HV-320", productId: 1,
              rows: ["Series=HV-320", "Firmware=2.1.0", "Side Firmware=1.4", "Hardware=C", "MCU Temp.=31C",
                     "Batt. Voltage=3.71V"] },
            { tag: "HV-M16", productId: 2,
              rows: ["Series=HV-M16", "Firmware=2.1.0", "MCU Temp.=31C", "Batt. Voltage=3.71V"] },
            { tag: "HV-B14", productId: 3,
              rows: ["Series=HV-B14", "Firmware=2.1.0", "MCU Temp.=31C", "Batt. Temp.=25C", "Batt. Voltage=3.71V",
                     "Encryption=Enabled"] },
            { tag: "HV-KV70", productId: 4,
              rows: ["Series=HV-KV70", "Firmware=2.1.0", "MCU Temp.=31C", "Batt. Temp.=25C", "Batt. Voltage=3.71V",
                     "Encryption=Enabled"] }
        ]
    }

    function test_zeltRowsByProduct(data) {
        const tx = createTx(zeltRow(data.productId))
        const widget = createWidget(zeltInfoComponent, { txLiveData: tx }, 200)
        tryCompare(widget, "objectName", "ZeltTransmitterInfoWidget")
        compare(shownRows(widget), data.rows)
    }

    // A product id that arrives later brings its rows; the values follow the attributes.
    function test_zeltRowsFollowTheTransmitter() {
        const tx = createTx(zeltRow(undefined))
        const widget = createWidget(zeltInfoComponent, { txLiveData: tx }, 200)
        compare(shownRows(widget).length, 4)
        verify(StoreRows.setTransmitter("tx-info", { productId: 1, mcuTemperature: 40 }))
        tryVerify(function() { return shownRows(widget).length === 6 })
        compare(shownRows(widget)[0], "Series=HV-320")
        compare(shownRows(widget)[4], "MCU Temp.=40C")
        verify(StoreRows.removeTransmitter("tx-info"))
        tryVerify(function() { return shownRows(widget).length === 4 })
        compare(shownRows(widget), ["Series=-", "Firmware=-", "MCU Temp.=-", "Batt. Voltage=-"])
    }

    function test_zeltFormats_data() {
        return [
            { tag: "3712 mV", key: "batteryVoltage", value: 3712, label: "Batt. Voltage", shown: "3.71V" },
            { tag: "3700 mV", key: "batteryVoltage", value: 3700, label: "Batt. Voltage", shown: "3.70V" },
            { tag: "0 mV", key: "batteryVoltage", value: 0, label: "Batt. Voltage", shown: "0.00V" },
            { tag: "voltage as text", key: "batteryVoltage", value: "4100", label: "Batt. Voltage", shown: "4.10V" },
            { tag: "voltage not a number", key: "batteryVoltage", value: "n/a", label: "Batt. Voltage", shown: "-" },
            { tag: "voltage empty text", key: "batteryVoltage", value: "", label: "Batt. Voltage", shown: "-" },
            { tag: "voltage missing", key: "batteryVoltage", value: undefined, label: "Batt. Voltage", shown: "-" },
            { tag: "MCU 31", key: "mcuTemperature", value: 31, label: "MCU Temp.", shown: "31C" },
            { tag: "MCU negative", key: "mcuTemperature", value: -4, label: "MCU Temp.", shown: "-4C" },
            { tag: "battery 25", key: "batteryTemperature", value: 25, label: "Batt. Temp.", shown: "25C" },
            { tag: "encryption false", key: "encryptionEnabled", value: false, label: "Encryption", shown: "Disabled" },
            { tag: "encryption true", key: "encryptionEnabled", value: true, label: "Encryption", shown: "Enabled" },
            { tag: "encryption missing", key: "encryptionEnabled", value: undefined, label: "Encryption", shown: "-" },
            { tag: "empty firmware", key: "firmwareVersion", value: "", label: "Firmware", shown: "" }
        ]
    }

    function test_zeltFormats(data) {
        const row = { productId: 3 }
        if (data.value !== undefined)
            row[data.key] = data.value
        const tx = createTx(row)
        const widget = createWidget(zeltInfoComponent, { txLiveData: tx }, 200)
        const rows = shownRows(widget)
        const prefix = data.label + "="
        const found = rows.filter(function(text) { return text.indexOf(prefix) === 0 })
        compare(found, [prefix + data.shown])
    }

    // The Rezize transmitter shows its values as they come: no unit, the empty text kept.
    function test_rezizeTransmitter() {
        const tx = createTx({ txModel: "ADX2", txSlotNo: 3, batteryTemperature: 25, batteryType: "", lock: "ALL" },
                            "rezizeTransmitter")
        const widget = createWidget(rezizeTxInfoComponent, { txLiveData: tx })
        compare(shownRows(widget), ["Model=ADX2", "Slot No.=3", "Batt. Temp.=25", "Batt. Type=", "Lock=ALL"])
        verify(StoreRows.removeTransmitter("tx-info"))
        tryVerify(function() { return shownRows(widget)[0] === "Model=-" })
    }

    function test_receivers_data() {
        return [
            { tag: "rezize", component: rezizeRxInfoComponent, family: "rezizeReceiver",
              rows: ["Model=AD4Q", "Firmware=1.2.3", "RF band=G57", "Encryption=AES256", "Quadversity=ON", "Mode=HD"] },
            { tag: "kv70", component: kv70InfoComponent, family: "kv70SlxdReceiver",
              rows: ["Model=KV70", "Firmware=1.2.3", "RF band=G57", "Level=MIC", "Lock=MENU"] },
            { tag: "sennheiser", component: sennheiserInfoComponent, family: "em373xReceiver",
              rows: ["Model=EM 3732", "Firmware=1.2.3"] }
        ]
    }

    function test_receivers(data) {
        const model = data.rows[0].split("=")[1]
        verify(StoreRows.setReceiverUnit("rx-info", { family: data.family, deviceModel: model, firmwareVersion: "1.2.3",
                                                      rfBand: "G57", encryptionMode: "AES256", quadversityMode: "ON",
                                                      transmissionMode: "HD", lockStatus: "MENU" }))
        verify(StoreRows.setReceiverChannel("rx-info", "2", { family: data.family, audioOutLvlSwitch: "MIC" }))
        const unit = createTemporaryObject(rxUnitLiveDataComponent, testCase, { uuid: "rx-info" })
        const channel = createTemporaryObject(rxChannelLiveDataComponent, testCase, { unitUuid: "rx-info", channel: "2" })
        const widget = createWidget(data.component, { rxUnitLiveData: unit, rxChannelLiveData: channel }, 200)
        compare(shownRows(widget), data.rows)
        // Without a receiver every value is "-".
        unit.uuid = ""
        channel.unitUuid = ""
        tryVerify(function() { return shownRows(widget).every(function(text) { return /=-$/.test(text) }) })
    }

    // The scroll bar shows only while the rows do not fit, and the column makes room for it.
    function test_infoScrollBar_data() {
        return [
            { tag: "fits", height: 111, on: false, margin: 5 },
            { tag: "overflows", height: 40, on: true, margin: 9 }
        ]
    }

    function test_infoScrollBar(data) {
        const tx = createTx(zeltRow(1))
        const widget = createWidget(zeltInfoComponent, { txLiveData: tx }, data.height)
        compare(widget.contentHeight, 6 * 14)
        const bar = findChild(widget, "deviceInfoScrollBar")
        compare(bar.policy, data.on ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff)
        compare(bar.width, data.on ? 4 : bar.width)
        const column = findChild(widget, "contentLayout")
        compare(column.anchors.rightMargin, data.margin)
        compare(column.anchors.leftMargin, 5)
        const value = findChild(findChild(widget, "infoRows").itemAt(0), "infoValue")
        const mapped = value.mapToItem(widget, value.width, 0)
        compare(Math.round(mapped.x), widget.width - data.margin)
        if (data.on)
            tryCompare(findChild(bar, "orvoScrollBarBar"), "opacity", 1.0)
        else
            verify(!bar.visible || findChild(bar, "orvoScrollBarBar").opacity === 0)
    }

    // Every text takes the widget's colour: the text colour, the off-LED grey while disabled.
    function test_infoColour() {
        const tx = createTx(zeltRow(1))
        const widget = createWidget(zeltInfoComponent, { txLiveData: tx })
        const label = findChild(findChild(widget, "infoRows").itemAt(0), "infoLabel")
        const value = findChild(findChild(widget, "infoRows").itemAt(0), "infoValue")
        verify(Qt.colorEqual(label.color, Style.colors.textColor))
        widget.enabled = false
        verify(Qt.colorEqual(label.color, Style.colors.offLEDColor))
        verify(Qt.colorEqual(value.color, Style.colors.offLEDColor))
        compare(label.font.pixelSize, 8)
        compare(label.font.family, Style.headingFont)
        compare(findChild(widget, "infoRows").itemAt(0).height, 14)
    }

    function test_settingsBaseScrollBar_data() {
        return [
            { tag: "fits", height: 111, on: false, margin: 5 },
            { tag: "overflows", height: 20, on: true, margin: 9 }
        ]
    }

    // A short column starts at the top without a bar; a long one gets the bar and its margin.
    function test_settingsBaseScrollBar(data) {
        const widget = createWidget(settingsBaseComponent, {}, data.height)
        const column = findChild(widget, "contentLayout")
        compare(column.y, 0)
        compare(column.spacing, 2)
        const bar = findChild(widget, "deviceSettingsScrollBar")
        compare(bar.policy, data.on ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff)
        compare(column.anchors.rightMargin, data.margin)
        compare(findChild(widget, "firstCaption").parent, column)
        compare(widget.buttonTextSize, 7)
        compare(widget.controlHeight, 12)
        compare(widget.controlContainerHeight, 15)
    }
}
