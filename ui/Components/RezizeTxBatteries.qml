import QtQuick
import OrvoShared

// The battery of a transmitter in an Rezize receiver slot, from its two readings: the charge in
// per cent (`soc`) and the charge in bars (`bars`), either possibly missing. A reported charge
// shows the battery filled to it (255, like a reading that is no number, fills nothing); with no
// charge but a bar count the five-bar battery shows instead; with neither the battery shows
// empty. The battery stands at the left edge and the bar battery in the middle, both vertically
// centred.
Item {
    id: root

    property var soc: undefined
    property var bars: undefined
    property real batteryWidth: width
    property real discreteBatteryWidth: width
    property real symbolHeight: height
    property alias showPercentage: battery.showPercentage
    property alias battery: battery
    property alias discreteBattery: discreteBattery

    readonly property bool showsDiscreteBattery: !Utils.isValueValid(soc) && Utils.isValueValid(bars)
    // What the battery shows: the charge, or 255 for none.
    readonly property int percentage: battery.percentage

    function readingOrUnknown(reading) {
        if (!Utils.isValueValid(reading) || reading === "")
            return battery.unknownSocValue
        const number = Number(reading)
        return isFinite(number) ? Math.round(number) : battery.unknownSocValue
    }

    Battery {
        id: battery
        objectName: "battery"
        x: 0
        y: (root.height - height) / 2
        width: root.batteryWidth
        height: root.symbolHeight
        visible: !root.showsDiscreteBattery
        noChargeFillColor: "#525252"
        percentage: root.readingOrUnknown(root.soc)
    }

    DiscreteBattery {
        id: discreteBattery
        objectName: "discreteBattery"
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        width: root.discreteBatteryWidth
        height: root.symbolHeight
        visible: root.showsDiscreteBattery
        noChargeFillColor: "#525252"
        noOfBars: root.readingOrUnknown(root.bars)
    }
}
