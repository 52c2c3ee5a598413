import QtQuick
import Components
import Sonavik

// The information tab of a Rezize slot transmitter: model, slot, battery temperature and type,
// lock; every value as the receiver reports it, without units. Reads only.
DeviceInfoWidgetAbstract {
    objectName: "RezizeTransmitterInfoWidget"

    required property TxLiveData txLiveData

    widgetData: [
        attributeRow("Model", txLiveData, Devices.tx.modelKey),
        attributeRow("Slot No.", txLiveData, Devices.tx.txSlotNoKey),
        attributeRow("Batt. Temp.", txLiveData, Devices.tx.batteryTemperatureKey),
        attributeRow("Batt. Type", txLiveData, Devices.tx.batteryTypeKey),
        attributeRow("Lock", txLiveData, Devices.tx.lockKey)
    ]
}
