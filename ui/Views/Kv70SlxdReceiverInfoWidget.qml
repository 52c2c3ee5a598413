import QtQuick
import Components
import Sonavik

// The information tab of a Kv70 receiver: the unit's model, firmware, RF band and lock, and the
// channel's audio output level switch, as the receiver reports them. Reads only.
DeviceInfoWidgetAbstract {
    objectName: "Kv70SlxdReceiverInfoWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData

    widgetData: [
        attributeRow("Model", rxUnitLiveData, Devices.rx.deviceModelKey),
        attributeRow("Firmware", rxUnitLiveData, Devices.rx.firmwareKey),
        attributeRow("RF band", rxUnitLiveData, Devices.rx.rfBandKey),
        attributeRow("Level", rxChannelLiveData, Devices.rx.channel.audioOutLvlSwitchKey),
        attributeRow("Lock", rxUnitLiveData, Devices.rx.lockStatusKey)
    ]
}
