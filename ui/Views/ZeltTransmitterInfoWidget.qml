import QtQuick
import OrvoShared
import Components
import Sonavik

// The information tab of a Zelt transmitter: series, firmware, temperatures, battery voltage and
// encryption. The side firmware and hardware rows belong to the HV-320 only, the battery
// temperature and encryption rows to the HV-B14 and HV-KV70; while the product id is missing only
// the rows every transmitter has are shown. Reads only.
DeviceInfoWidgetAbstract {
    id: root
    objectName: "ZeltTransmitterInfoWidget"

    required property TxLiveData txLiveData

    function txValue(key) {
        return attributeValue(txLiveData, key)
    }

    function productIdIs(ids) {
        const productId = txValue(Devices.tx.productIdKey)
        return Utils.isValueValid(productId) && ids.indexOf(productId) >= 0
    }

    // "HV-320" for 1 and so on; "-" for a missing or unknown product id.
    function seriesText() {
        return valueText(Devices.tx.displayAt(Devices.tx.productIdLookup, txValue(Devices.tx.productIdKey)))
    }

    function temperatureText(key) {
        const value = txValue(key)
        return Utils.isValueValid(value) ? String(value) + "C" : "-"
    }

    // Millivolts as volts with two decimals: 3712 is "3.71V"; "-" for a value that is no number.
    function voltageText() {
        const value = txValue(Devices.tx.batteryVoltageKey)
        if (!Utils.isValueValid(value) || typeof value === "boolean")
            return "-"
        const millivolts = parseFloat(String(value))
        return isFinite(millivolts) ? (millivolts / 1000).toFixed(2) + "V" : "-"
    }

    // The value taken as a boolean the way the core converts it: the texts "false" and "0" and the
    // empty text are false.
    function encryptionText() {
        const value = txValue(Devices.tx.encryptionEnabledKey)
        if (!Utils.isValueValid(value))
            return "-"
        const enabled = typeof value === "string" ? !(value === "" || value === "0" || value.toLowerCase() === "false")
                                                  : Boolean(value)
        return enabled ? "Enabled" : "Disabled"
    }

    readonly property var hv320: [Devices.tx.productIds.hv320.id]
    readonly property var batteryProducts: [Devices.tx.productIds.hvb14.id, Devices.tx.productIds.hvkv70.id]

    widgetData: [
        { label: "Series", value: function() { return root.seriesText() }, visible: function() { return true } },
        { label: "Firmware", value: function() { return root.valueText(root.txValue(Devices.tx.firmwareKey)) },
          visible: function() { return true } },
        { label: "Side Firmware", value: function() { return root.valueText(root.txValue(Devices.tx.firmwareSideKey)) },
          visible: function() { return root.productIdIs(root.hv320) } },
        { label: "Hardware", value: function() { return root.valueText(root.txValue(Devices.tx.hardwareKey)) },
          visible: function() { return root.productIdIs(root.hv320) } },
        { label: "MCU Temp.", value: function() { return root.temperatureText(Devices.tx.mcuTemperatureKey) },
          visible: function() { return true } },
        { label: "Batt. Temp.", value: function() { return root.temperatureText(Devices.tx.batteryTemperatureKey) },
          visible: function() { return root.productIdIs(root.batteryProducts) } },
        { label: "Batt. Voltage", value: function() { return root.voltageText() }, visible: function() { return true } },
        { label: "Encryption", value: function() { return root.encryptionText() },
          visible: function() { return root.productIdIs(root.batteryProducts) } }
    ]
}
