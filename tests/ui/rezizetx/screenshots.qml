import QtQuick
import QtTest
import OrvoStyle
import Components
import Sonavik
import Views

// Pictures of the Rezize transmitter widgets in a few states, for looking at them, not a test of
// the suite (the file name does not start with "tst_"). Run in the directory that is to receive
// the PNG files:
//
//   SONAVIK_NETNS_NEW=1 scripts/netns-run env QT_QPA_PLATFORM=offscreen
//     BUILD/tests/ui/rezizetx/ui_rezizetx -input SOURCE/tests/ui/rezizetx/screenshots.qml
//
// It writes rezizetx.png: the command widget, the status-only widget and the settings widget
// for each state, one row per state, at four times their size.
TestCase {
    id: testCase
    name: "RezizeTransmitterScreenshots"
    when: windowShown
    width: 480
    height: 480
    visible: true

    readonly property var states: [
        { family: "rezizeTransmitter", slotStatus: "LINKED.ACTIVE", inControlRange: true, inMonitorRange: true,
          powerMode: 1, muteMode: 0, paPowerSelected: 2, paPowerLevelSelected: 10, txTransmissionMode: "STANDARD",
          talkSwitch: "ON", showlinkStatus: 3, batteryStateOfCharge: 80, audioMicGain: 3, inputPad: -12,
          polarity: "POSITIVE" },
        { family: "rezizeTransmitter", slotStatus: "LINKED.INACTIVE", inControlRange: true, inMonitorRange: true,
          powerMode: 0, muteMode: 1, paPowerSelected: 1, paPowerLevelSelected: 2, txTransmissionMode: "HIGH_DENSITY",
          talkSwitch: "OFF", showlinkStatus: 5, batteryBars: 3, audioMicGain: -3, inputPad: 0, polarity: "NEGATIVE",
          productId: 1 },
        { family: "rezizeTransmitter", slotStatus: "STANDARD", inControlRange: false, inMonitorRange: false,
          talkSwitch: "ON" }
    ]

    Rectangle {
        id: sheet
        width: 3 * 160
        height: testCase.states.length * 120
        color: Style.colors.applicationBackground

        Repeater {
            model: testCase.states.length

            Item {
                id: cell
                required property int index
                y: index * 120
                width: sheet.width
                height: 120

                TxLiveData {
                    id: tx
                    uuid: "shot-" + cell.index
                }
                UiModelLiveData {
                    id: channel
                }
                Rectangle {
                    x: 5
                    y: 4
                    width: 150
                    height: 111
                    color: Style.colors.secondaryBackgroundColor
                    RezizeTransmitterCommandWidget {
                        anchors.fill: parent
                        txLiveData: tx
                    }
                }
                Rectangle {
                    x: 165
                    y: 4
                    width: 150
                    height: 111
                    color: Style.colors.secondaryBackgroundColor
                    RezizeTransmitterCommandWidgetNoShowlink {
                        anchors.fill: parent
                        txLiveData: tx
                    }
                }
                Rectangle {
                    x: 325
                    y: 4
                    width: 150
                    height: 111
                    color: Style.colors.secondaryBackgroundColor
                    RezizeTransmitterSettingsWidget {
                        anchors.fill: parent
                        txLiveData: tx
                        channelLiveData: channel
                    }
                }
            }
        }
    }

    function initTestCase() {
        for (let i = 0; i < states.length; ++i)
            StoreRows.setTransmitter("shot-" + i, states[i], "rezizeTransmitter")
    }

    function test_shot() {
        wait(200)
        grabImage(sheet).save("rezizetx.png")
    }
}
