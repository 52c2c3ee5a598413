import QtQuick
import Components
import Sonavik

// The information tab of a Rezize receiver (and of a receiver of unknown family): the unit's model,
// firmware, RF band and modes as the receiver reports them. Reads only; the channel is not read.
DeviceInfoWidgetAbstract {
    objectName: "RezizeReceiverInfoWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData

    widgetData: [
        attributeRow("Model", rxUnitLiveData, Devices.rx.deviceModelKey),
        attributeRow("Firmware", rxUnitLiveData, Devices.rx.firmwareKey),
        attributeRow("RF band", rxUnitLiveData, Devices.rx.rfBandKey),
        attributeRow("Encryption", rxUnitLiveData, Devices.rx.encryptionModeKey),
        attributeRow("Quadversity", rxUnitLiveData, Devices.rx.quadversityModeKey),
        attributeRow("Mode", rxUnitLiveData, Devices.rx.transmissionModeKey)
    ]
}
