import QtQuick
import Components
import Sonavik

// The information tab of an EM 3732 receiver: the unit's model and firmware as the receiver reports
// them. Reads only; the channel is not read.
DeviceInfoWidgetAbstract {
    objectName: "SennheiserReceiverInfoWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData

    widgetData: [
        attributeRow("Model", rxUnitLiveData, Devices.rx.deviceModelKey),
        attributeRow("Firmware", rxUnitLiveData, Devices.rx.firmwareKey)
    ]
}
