import QtQuick
import QtTest
import Components
import OrvoStyle
import Views

// Screenshots of the transmitter widgets and the information widgets in strip-sized panels, for
// looking at them, not a test of the suite (the file name does not start with "tst_"). Run in the
// directory that is to receive the PNG files:
//
//   cd OUT && QT_QPA_PLATFORM=offscreen SOURCE/scripts/netns-run
//     BUILD/tests/ui/txwidgets/ui_txwidgets -input SOURCE/tests/ui/txwidgets/screenshots.qml
//
// It writes txwidgets.png: the command widget of a transmitter in range and of one out of range,
// the settings widget of an HV-320 (top and scrolled to the end) and the information widget.
Item {
    id: root
    width: 760
    height: 300

    Rectangle {
        anchors.fill: parent
        color: Style.colors.applicationBackground
    }

    TxLiveData {
        id: inRange
        uuid: "tx-shot-1"
    }
    TxLiveData {
        id: outOfRange
        uuid: "tx-shot-2"
    }
    UiModelLiveData {
        id: channel
        vault: ChannelStore.channelLiveDataVault
    }

    component Panel: Rectangle {
        width: 170
        height: 111
        color: "#3D3D3D"
        radius: 3
    }

    Row {
        x: 10
        y: 10
        spacing: 10

        Panel {
            ZeltTransmitterCommandWidget {
                anchors.fill: parent
                txLiveData: inRange
            }
        }
        Panel {
            ZeltTransmitterCommandWidget {
                anchors.fill: parent
                txLiveData: outOfRange
            }
        }
        Panel {
            ZeltTransmitterSettingsWidget {
                anchors.fill: parent
                txLiveData: inRange
                channelLiveData: channel
            }
        }
        Panel {
            ZeltTransmitterSettingsWidget {
                id: scrolled
                anchors.fill: parent
                txLiveData: inRange
                channelLiveData: channel
            }
        }
    }
    Row {
        x: 10
        y: 140
        spacing: 10

        Panel {
            ZeltTransmitterInfoWidget {
                anchors.fill: parent
                txLiveData: inRange
            }
        }
        Panel {
            height: 300
            ZeltTransmitterSettingsWidget {
                anchors.fill: parent
                txLiveData: inRange
                channelLiveData: channel
            }
        }
    }

    TestCase {
        name: "TxWidgetScreenshots"
        when: windowShown

        function initTestCase() {
            verify(StoreRows.setGateway("gw-shot", { id: "gw-shot", name: "Stage left gateway" }))
            const common = { family: "zeltTransmitter", productId: 1, uiType: 1, powerMode: 1, muteMode: 0,
                             maxRssi: -68, maxRssiGatewayId: "gw-shot", chargeState: 1, batteryStateOfCharge: 64,
                             paPowerCount: 3, paPowerLevel1: 10, paPowerLevel2: 25, paPowerLevel3: 50,
                             paPowerSelected: 2, rfModemChannel: 4, audioMicGain: { value: 6, valueMax: 10 },
                             statusLedBrightnessSupported: true, audioLedsSupported: true, statusLedBrightness: 1,
                             compandingTableAvailable: 0x7F, compandingTableSelected: 0, lowFreqRolloffAvailable: 3,
                             lowFreqRolloffSelected: 0, onOffButtonMode: 1, heartbeatLedEnabled: true,
                             audioLedsMode: 2, isSecured: true, firmwareVersion: "3.2.1", firmwareSideVersion: "1.0.4",
                             hardwareVersion: "B", mcuTemperature: 31, batteryVoltage: 3712 }
            verify(StoreRows.setTransmitter("tx-shot-1", Object.assign({ inControlRange: true }, common)))
            verify(StoreRows.setTransmitter("tx-shot-2", Object.assign({}, common, { inControlRange: false, muteMode: 1,
                                                                                    chargeState: 0,
                                                                                    batteryStateOfCharge: 22 })))
        }

        function test_shots() {
            waitForRendering(root)
            scrolled.contentY = scrolled.contentHeight - scrolled.height
            // The scroll bars fade in.
            wait(500)
            grabImage(root).save("txwidgets.png")
        }
    }
}
