import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoStyle
import Sonavik

// Screenshots of the live-data widgets in a strip-like host, for looking at them, not a test of
// the suite (the file name does not start with "tst_"). Run under an X server with a window
// manager, in the directory that is to receive the PNG files:
//
//   scripts/netns-run bash -c 'Xvfb :92 -screen 0 1200x800x24 & sleep 1; DISPLAY=:92 openbox & sleep 1;
//     cd OUT && DISPLAY=:92 QT_QPA_PLATFORM=xcb
//     BUILD/tests/ui/livedata/ui_livedata -input SOURCE/tests/ui/livedata/screenshots.qml'
//
// It writes panels.png (transmitter and receiver panels with their boxes and not-set widgets, a
// frequency and a group box), txlist.png and grouplist.png (the open lists) and sync.png (the
// sync popup of a channel whose name, frequency and group disagree with its devices).
Item {
    id: root
    width: 640
    height: 420

    Rectangle {
        anchors.fill: parent
        color: Style.colors.applicationBackground
    }

    UiModelLiveData {
        id: channel
        vault: ChannelStore.channelLiveDataVault
    }
    TxLiveData {
        id: tx
    }
    RxChannelLiveData {
        id: rx
    }

    Column {
        x: 20
        y: 20
        spacing: 8
        width: 170

        WidgetPanel {
            id: txPanel
            width: parent.width
            radius: 3
            headerHeight: 18
            widgetHeight: 111
            border.width: 1
            border.color: Style.colors.backgroudColor
            color: tx.inMonitorRange ? "#3D3D3D" : "#252525"
            headerContent: TxComboBox {
                id: txBox
                anchors.fill: parent
                liveData: tx
                elide: Text.ElideMiddle
                displayText: Transmitters.getDisplayTextFromLiveData(channel)
            }
        }

        WidgetPanel {
            id: rxPanel
            width: parent.width
            radius: 3
            headerHeight: 18
            widgetHeight: 111
            border.width: 1
            border.color: Style.colors.backgroudColor
            color: rx.isActive ? "#3D3D3D" : "#252525"
            headerContent: RxChannelComboBox {
                anchors.fill: parent
                liveData: rx
                elide: Text.ElideMiddle
                displayText: ReceiverChannels.getDisplayTextFromLiveData(channel)
            }
        }

        FreqComboBox {
            width: parent.width
            height: 22
            font.family: Style.headingFont
            font.pixelSize: 10
            currentFrequency: 540.125
        }

        GroupComboBox {
            id: groupBox
            width: parent.width
            height: 22
            groupNumber: 2
        }
    }

    ChannelDeviceSyncMonitor {
        id: monitor
        x: 420
        y: 30
        txLiveData: tx
        rxChannelLiveData: rx
        uuid: channel.uuid
        nameAttribute: channel.deviceAttributes[Channels.nameKey]
        frequencyAttribute: channel.deviceAttributes[Channels.freqKey]
        groupAttribute: channel.deviceAttributes[Channels.groupKey]
    }

    TestCase {
        name: "LiveDataScreenshots"
        when: windowShown

        function save(name) {
            wait(300)
            grabImage(root).save(name + ".png")
        }

        function initTestCase() {
            AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", 7)
            AppActions.AddChannelToInventory({ name: "Lead", frequency: 540.125, group: 2 }, [])
            channel.uuid = Channels.channelGridProxyModel.get(0).modelUuid
            StoreRows.setTransmitter("1002", { id: "1002", family: "zeltTransmitter", inMonitorRange: true,
                                               inControlRange: true, isSecured: true, linkId: 7, powerMode: 1,
                                               name: "Vox <b>1</b>", frequency: 540125, groupMask: 4 })
            StoreRows.setTransmitter("1001", { id: "1001", family: "zeltTransmitter", inMonitorRange: false,
                                               inControlRange: false })
            StoreRows.setTransmitter("1003", { id: "1003", family: "zeltTransmitter", inControlRange: true,
                                               linkId: 5 })
            StoreRows.setTransmitter("r-1", { id: "r-1", family: "rezizeTransmitter", name: "Gtr",
                                              inMonitorRange: true }, "rezizeTransmitter")
            StoreRows.setReceiverChannel("rx-a", "1", { id: "1", deviceId: "A", deviceUuid: "rx-a",
                                                        family: "rezizeReceiver", active: true, frequency: 540100 })
            StoreRows.setRow(GroupStore.groupInventory, "2", { name: "Horns", color: "#E98F09" })
            StoreRows.setRow(GroupStore.groupInventory, "3", { name: "Drums", color: "#36D936" })
        }

        function test_1_panels() {
            txPanel.setSource("qrc:/Views/TransmitterNotSetWidget.qml", {})
            rxPanel.setSource("qrc:/Views/ReceiverNotSetWidget.qml", { channelLiveData: channel })
            save("panels")
        }

        function test_2_lists() {
            tx.uuid = "1002"
            AppActions.ChannelConfigSetRequest(channel.uuid, Channels.txIdKey, "1002")
            txBox.popup.open()
            tryCompare(txBox.popup, "opened", true)
            save("txlist")
            txBox.popup.close()
            groupBox.popup.open()
            tryCompare(groupBox.popup, "opened", true)
            save("grouplist")
            groupBox.popup.close()
        }

        function test_3_sync() {
            rx.unitUuid = "rx-a"
            rx.channel = "1"
            AppActions.ChannelConfigSetRequest(channel.uuid, Channels.rxIdKey, "A")
            AppActions.ChannelConfigSetRequest(channel.uuid, Channels.rxChannelNumberKey, "1")
            tryCompare(monitor, "visible", true)
            mouseClick(findChild(monitor, "syncNotificationIndicator"))
            tryCompare(monitor.notificationMenu, "opened", true)
            save("sync")
        }
    }
}
