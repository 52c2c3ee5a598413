import QtQuick
import Components

// Stands in for the device widget of this name until it is built: it holds the live-data objects
// the channel strip hands it and shows nothing.
Item {
    objectName: "RezizeTransmitterCommandWidgetNoShowlink"

    required property TxLiveData txLiveData
}
