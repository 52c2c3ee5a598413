import QtQuick
import QtTest
import Components
import OrvoStyle
import Views

// Screenshots of the receiver widgets, four times enlarged, for looking at them, not a test of the
// suite (the file name does not start with "tst_"). Run in the directory that is to receive the
// PNG file:
//
//   cd OUT && SOURCE/scripts/netns-run BUILD/tests/ui/rxwidgets/ui_rxwidgets
//     -platform offscreen -input SOURCE/tests/ui/rxwidgets/screenshots.qml
//
// It writes rxwidgets.png: the monitor of a two-antenna and of a quadversity channel, an inactive
// channel, the four-channel receiver's monitor and the settings widget.
Item {
    id: root
    width: 5 * 100 * 4
    height: 130 * 4

    Rectangle {
        anchors.fill: parent
        color: Style.colors.applicationBackground
    }

    RxChannelLiveData { id: rx1; unitUuid: "s-1"; channel: "1" }
    RxUnitLiveData { id: unit1; uuid: "s-1" }
    RxChannelLiveData { id: rx2; unitUuid: "s-2"; channel: "1" }
    RxUnitLiveData { id: unit2; uuid: "s-2" }
    RxChannelLiveData { id: rx3; unitUuid: "s-3"; channel: "1" }
    RxUnitLiveData { id: unit3; uuid: "s-3" }
    RxChannelLiveData { id: kv; unitUuid: "s-4"; channel: "1" }
    RxUnitLiveData { id: kvUnit; uuid: "s-4" }

    Row {
        id: panels
        x: 6
        y: 6
        spacing: 12
        scale: 4
        transformOrigin: Item.TopLeft

        component Panel: Rectangle {
            width: 88
            height: 111
            color: "#3D3D3D"
        }

        Panel {
            RezizeReceiverMonitorWidget { anchors.fill: parent; rxChannelLiveData: rx1; rxUnitLiveData: unit1 }
        }
        Panel {
            RezizeReceiverMonitorWidget { anchors.fill: parent; rxChannelLiveData: rx2; rxUnitLiveData: unit2 }
        }
        Panel {
            color: "#252525"
            RezizeReceiverMonitorWidget { anchors.fill: parent; rxChannelLiveData: rx3; rxUnitLiveData: unit3 }
        }
        Panel {
            Kv70SlxdReceiverMonitorWidget { anchors.fill: parent; rxChannelLiveData: kv; rxUnitLiveData: kvUnit }
        }
        Panel {
            RezizeReceiverSettingsWidget { anchors.fill: parent; rxChannelLiveData: rx1; rxUnitLiveData: unit1 }
        }
    }

    TestCase {
        name: "RxWidgetScreenshots"
        when: windowShown

        function status(value) {
            return { value: value, attributeType: "status" }
        }

        function antennas(bitmaps) {
            return bitmaps.map(bitmap => ({ rssiLedBitmap: status(bitmap) }))
        }

        function test_screenshots() {
            const family = { value: "rezizeReceiver", attributeType: "property" }
            StoreRows.setReceiverUnit("s-1", { family: family, quadversityMode: "OFF" })
            StoreRows.setReceiverChannel("s-1", "1", { family: family, active: true, antennaStatus: status("BR"),
                                                       antennas: antennas([7, 63]), audioLedBitmap: status(31),
                                                       channelQuality: status(3),
                                                       channelName: { value: "Lead", attributeType: "config", lengthMax: 8 },
                                                       audioGain: { value: 12, attributeType: "config", valueMin: -18,
                                                                    valueMax: 42, valueStep: 1 } })
            StoreRows.setReceiverUnit("s-2", { family: family, quadversityMode: "ON" })
            StoreRows.setReceiverChannel("s-2", "1", { family: family, active: true, antennaStatus: status("BXRB"),
                                                       antennas: antennas([63, 1, 15, 32]), audioLedBitmap: status(255),
                                                       channelQuality: status(5) })
            StoreRows.setReceiverUnit("s-3", { family: family })
            StoreRows.setReceiverChannel("s-3", "1", { family: family, active: false, antennaStatus: status("BR"),
                                                       antennas: antennas([63, 63]), channelQuality: status(5) })
            const kvFamily = { value: "kv70SlxdReceiver", attributeType: "property" }
            StoreRows.setReceiverUnit("s-4", { family: kvFamily })
            StoreRows.setReceiverChannel("s-4", "1", { family: kvFamily, active: true, antennas: [{ rssi: status(-80) }],
                                                       audioLevelRms: status(-8),
                                                       audioOutLvlSwitch: { value: "MIC", attributeType: "config" } })
            waitForRendering(root, 2000)
            wait(200)
            grabImage(root).save("rxwidgets.png")
        }
    }
}
