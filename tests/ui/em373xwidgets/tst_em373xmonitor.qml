import QtQuick
import QtTest
import Components
import OrvoStyle
import Views

// The EM 3732 receiver monitor widget against a receiver channel row of the receiver store: the
// readings it takes and their fallbacks, the diversity letters, the AF/COM boxes, the banners and
// the blinking of "AUDIO PEAK".
Item {
    id: scene
    width: 300
    height: 200

    Rectangle {
        anchors.fill: parent
        color: "#000000"
    }

    Component {
        id: channelComponent
        RxChannelLiveData {}
    }
    Component {
        id: unitComponent
        RxUnitLiveData {}
    }
    Component {
        id: widgetComponent
        SennheiserReceiverMonitorWidget {
            x: 10
            y: 10
            width: 160
            height: 111
        }
    }

    TestCase {
        id: testCase
        name: "Em373xMonitor"
        when: windowShown

        readonly property string unitId: "em-1"
        readonly property string channelId: "1"

        // A live channel with a reading in every attribute the widget shows.
        readonly property var liveRow: ({
            family: "em373xReceiver", active: true, antennaDiversity: "B", squelchValue: 15,
            audioLevelRms: 80, commandStatusAf: 1, commandStatusCom: 0, audioMute: 0, peakWarning: 0
        })

        function writeChannel(attributes) {
            verify(StoreRows.setReceiverUnit(unitId, { family: "em373xReceiver", connected: true }))
            verify(StoreRows.setReceiverChannel(unitId, channelId, attributes))
        }

        // The antennas are a list of nested maps in the channel row, each with its "rssi" attribute.
        function writeAntennas(rssiValues) {
            const model = ReceiverStore.channelModel
            const index = model.indexOf("modelUuid", ReceiverStore.GetChannelId(unitId, channelId))
            verify(index >= 0)
            const ids = ["A", "B", "C"]
            const antennas = rssiValues.map(function(rssi, i) {
                return { id: { value: ids[i], attributeType: "property" }, rssi: { value: rssi, attributeType: "status" } }
            })
            model.setProperty(index, "antennas", antennas)
        }

        function makeWidget(channelProperties) {
            const channel = createTemporaryObject(channelComponent, testCase,
                                                  channelProperties !== undefined ? channelProperties
                                                                                  : { unitUuid: unitId, channel: channelId })
            const unit = createTemporaryObject(unitComponent, testCase, { uuid: unitId })
            const widget = createTemporaryObject(widgetComponent, scene, { rxChannelLiveData: channel, rxUnitLiveData: unit })
            verify(widget)
            return widget
        }

        function liveWidget() {
            writeChannel(liveRow)
            writeAntennas([120, 40])
            const widget = makeWidget()
            tryCompare(widget, "rxIsActive", true)
            return widget
        }

        function cleanup() {
            StoreRows.removeReceiverUnit(unitId)
            StoreRows.removeRow(ReceiverStore.channelModel, ReceiverStore.GetChannelId(unitId, channelId))
        }

        function part(widget, name) {
            const item = findChild(widget, name)
            verify(item, name)
            return item
        }

        function test_readings() {
            ActionRecorder.clear()
            const widget = liveWidget()
            verify(widget.enabled)
            const rf = part(widget, "rfBars")
            tryCompare(rf, "rssiAntenna1", 120)
            compare(rf.rssiAntenna2, 40)
            compare(rf.squelch, 15)
            compare(part(widget, "audiobars").value, 80)
            verify(Qt.colorEqual(part(widget, "antennaAText").color, Style.colors.foregroundColor))
            verify(Qt.colorEqual(part(widget, "antennaBText").color, Style.colors.highlightColor))
            verify(Qt.colorEqual(part(widget, "rfText").color, Style.colors.foregroundColor))
            compare(part(widget, "muteNotification").visible, false)
            compare(part(widget, "peakNotification").visible, false)
            verify(part(widget, "squelchMarkerAntenna1").visible)
            // Readings follow the row.
            writeChannel({ squelchValue: 30, audioLevelRms: 140, antennaDiversity: "A" })
            tryCompare(rf, "squelch", 30)
            compare(part(widget, "audiobars").value, 140)
            verify(Qt.colorEqual(part(widget, "antennaAText").color, Style.colors.highlightColor))
            verify(Qt.colorEqual(part(widget, "antennaBText").color, Style.colors.foregroundColor))
            // The widget only shows: it sends nothing.
            compare(ActionRecorder.count, 0)
        }

        // The widget's parts and sizes: the RF column at the left, the DEV column at the right, both
        // meters starting at the same height, the boxes below the divider.
        function test_layout() {
            const widget = liveWidget()
            const rfColumn = part(widget, "rfColumn")
            const devColumn = part(widget, "devColumn")
            compare(rfColumn.mapToItem(widget, 0, 0).x, 5)
            compare(rfColumn.width, 40)
            compare(devColumn.width, 28)
            compare(devColumn.mapToItem(widget, devColumn.width, 0).x, widget.width - 5)
            const rf = part(widget, "rfBars")
            const dev = part(widget, "audiobars")
            compare(rf.height, 60)
            compare(dev.height, 60)
            compare(rf.mapToItem(widget, 0, 0).y, dev.mapToItem(widget, 0, 0).y)
            compare(part(widget, "meterRow").height, 86)
            compare(part(widget, "rfHeader").height, part(widget, "rfText").contentHeight)
            compare(part(widget, "devText").text, "DEV")
            const af = part(widget, "afBox")
            const com = part(widget, "comBox")
            verify(Math.abs(af.width - com.width) <= 1, af.width + " and " + com.width)
            compare(af.height, 14)
            verify(com.x > af.x)
            compare(part(widget, "muteNotificationText").text, "MUTED")
            compare(part(widget, "peakNotificationText").text, "AUDIO PEAK")
            verify(part(widget, "control").mapToItem(widget, 0, 0).y >= 86 + 1 + 2)
        }

        // The states read as booleans: 0 off, any other number on.
        function test_boxes_data() {
            return [
                { tag: "AF on, COM off", af: 1, com: 0 },
                { tag: "AF off, COM 2", af: 0, com: 2 },
                { tag: "both unset", af: null, com: null }
            ]
        }

        function test_boxes(data) {
            const row = Object.assign({}, liveRow)
            row.commandStatusAf = data.af
            row.commandStatusCom = data.com
            writeChannel(row)
            const widget = makeWidget()
            tryCompare(widget, "rxIsActive", true)
            const boxes = [[part(widget, "afBox"), !!data.af], [part(widget, "comBox"), !!data.com]]
            const image = grabImage(widget)
            for (const entry of boxes) {
                const box = entry[0]
                const lit = entry[1]
                const text = findChild(box, box.objectName + "Text")
                const border = lit ? Style.colors.highlightColor : Style.colors.chartAxisColor
                verify(Qt.colorEqual(box.border.color, border), box.objectName)
                verify(Qt.colorEqual(text.color, lit ? Style.colors.textColor : Style.colors.chartAxisColor))
                // The border on the drawn widget: the top edge in the box's middle.
                const top = box.mapToItem(widget, box.width / 2, 0)
                verify(Qt.colorEqual(image.pixel(Math.floor(top.x), Math.floor(top.y)), border), box.objectName + " pixel")
            }
        }

        function test_diversity_data() {
            return [
                { tag: "A", value: "A", a: true, b: false },
                { tag: "B", value: "B", a: false, b: true },
                { tag: "other", value: "C", a: false, b: false },
                { tag: "none", value: null, a: false, b: false }
            ]
        }

        function test_diversity(data) {
            const row = Object.assign({}, liveRow)
            row.antennaDiversity = data.value
            writeChannel(row)
            const widget = makeWidget()
            tryCompare(widget, "rxIsActive", true)
            compare(Qt.colorEqual(part(widget, "antennaAText").color, Style.colors.highlightColor), data.a)
            compare(Qt.colorEqual(part(widget, "antennaBText").color, Style.colors.highlightColor), data.b)
        }

        function test_antennas_data() {
            return [
                { tag: "two antennas", rssi: [120, 40], a: 120, b: 40 },
                { tag: "one antenna", rssi: [55], a: 55, b: 0 },
                { tag: "no antennas", rssi: [], a: 0, b: 0 },
                { tag: "not a number", rssi: ["abc", 7], a: 0, b: 7 },
                { tag: "leading digits", rssi: ["42.7", "17uV"], a: 42, b: 17 },
                { tag: "fractions", rssi: [42.7, 0.5], a: 42, b: 0 },
                { tag: "tiny and huge numbers", rssi: [2e-7, 3e21], a: 2, b: 3 },
                { tag: "unset", rssi: [null, 9], a: 0, b: 9 }
            ]
        }

        function test_antennas(data) {
            writeChannel(liveRow)
            writeAntennas(data.rssi)
            const widget = makeWidget()
            tryCompare(widget, "rxIsActive", true)
            const rf = part(widget, "rfBars")
            compare(rf.rssiAntenna1, data.a)
            compare(rf.rssiAntenna2, data.b)
        }

        // A channel that is not live shows its fallbacks, whatever its attributes still hold.
        function test_notLive_data() {
            return [
                { tag: "not active", change: "inactive" },
                { tag: "device gone", change: "removed" },
                { tag: "live data without a device", change: "noDevice" }
            ]
        }

        function test_notLive(data) {
            writeChannel(Object.assign({}, liveRow, { audioMute: 1, peakWarning: 1, commandStatusCom: 1 }))
            writeAntennas([120, 40])
            const widget = data.change === "noDevice" ? makeWidget({ unitUuid: "", channel: "" }) : makeWidget()
            if (data.change === "inactive") {
                tryCompare(widget, "rxIsActive", true)
                verify(part(widget, "peakNotification").visible)
                writeChannel({ active: false })
            } else if (data.change === "removed") {
                tryCompare(widget, "rxIsActive", true)
                verify(StoreRows.removeReceiverUnit(unitId))
            }
            tryCompare(widget, "rxIsActive", false)
            compare(widget.enabled, false)
            const rf = part(widget, "rfBars")
            compare(rf.rssiAntenna1, 0)
            compare(rf.rssiAntenna2, 0)
            compare(rf.squelch, 0)
            compare(rf.enabled, false)
            compare(part(widget, "rssiBarAntenna1").visible, false)
            compare(part(widget, "rssiBarAntenna2").visible, false)
            compare(part(widget, "squelchMarkerAntenna1").visible, false)
            compare(part(widget, "squelchMarkerAntenna2").visible, false)
            compare(part(widget, "audiobars").value, 0)
            compare(part(widget, "audioBarRed").visible, false)
            verify(Qt.colorEqual(part(widget, "antennaBText").color, Style.colors.foregroundColor))
            verify(Qt.colorEqual(part(widget, "afBox").border.color, Style.colors.chartAxisColor))
            verify(Qt.colorEqual(part(widget, "comBox").border.color, Style.colors.chartAxisColor))
            compare(part(widget, "muteNotification").visible, false)
            compare(part(widget, "peakNotification").visible, false)
        }

        // A bar below the squelch is drawn in the error colour on the widget; one above it is not.
        function test_rfColoursOnTheWidget() {
            writeChannel(Object.assign({}, liveRow, { squelchValue: 30 }))
            writeAntennas([10, 100])
            const widget = makeWidget()
            tryCompare(widget, "rxIsActive", true)
            const rf = part(widget, "rfBars")
            tryCompare(rf, "rssiAntenna1", 10)
            const image = grabImage(widget)
            const left = rf.mapToItem(widget, 5, rf.height - 6)
            const right = rf.mapToItem(widget, rf.width - 5, rf.height - 6)
            verify(Qt.colorEqual(image.pixel(Math.floor(left.x), Math.floor(left.y)), "#DD3131"))
            verify(Qt.colorEqual(image.pixel(Math.floor(right.x), Math.floor(right.y)), Style.colors.brandColor))
        }

        function test_muted() {
            const widget = liveWidget()
            const mute = part(widget, "muteNotification")
            compare(mute.visible, false)
            writeChannel({ audioMute: 1 })
            tryCompare(mute, "visible", true)
            const image = grabImage(widget)
            const point = mute.mapToItem(widget, 3, mute.height / 2)
            verify(Qt.colorEqual(image.pixel(Math.floor(point.x), Math.floor(point.y)), "#DD3131"))
            verify(Qt.colorEqual(part(widget, "muteNotificationText").color, Style.colors.textColor))
            writeChannel({ audioMute: 0 })
            tryCompare(mute, "visible", false)
        }

        // "AUDIO PEAK": shown at once, hidden after about 2 s, shown again after about 4 s; hidden at
        // once when the warning clears; shown at once when it comes back, with fresh 2 s phases.
        function test_peakBlinks() {
            const widget = liveWidget()
            const peak = part(widget, "peakNotification")
            compare(peak.visible, false)
            let start = Date.now()
            writeChannel({ peakWarning: 1 })
            tryCompare(peak, "visible", true, 500)
            tryCompare(peak, "visible", false, 6000)
            verify(Date.now() - start >= 1500, "hidden after " + (Date.now() - start) + " ms")
            tryCompare(peak, "visible", true, 6000)
            verify(Date.now() - start >= 3000, "shown again after " + (Date.now() - start) + " ms")
            writeChannel({ peakWarning: 0 })
            tryCompare(peak, "visible", false, 500)
            start = Date.now()
            writeChannel({ peakWarning: 1 })
            tryCompare(peak, "visible", true, 500)
            tryCompare(peak, "visible", false, 6000)
            verify(Date.now() - start >= 1500, "hidden again after " + (Date.now() - start) + " ms")
            // Cleared in a hidden phase: stays hidden, and a new warning shows at once.
            writeChannel({ peakWarning: 0 })
            wait(100)
            compare(peak.visible, false)
            writeChannel({ peakWarning: 1 })
            tryCompare(peak, "visible", true, 500)
        }

        // Muted and peaking: "AUDIO PEAK" lies over "MUTED", which shows in the hidden phases.
        function test_mutedAndPeaking() {
            writeChannel(Object.assign({}, liveRow, { audioMute: 1, peakWarning: 1 }))
            writeAntennas([120, 40])
            const widget = makeWidget()
            const mute = part(widget, "muteNotification")
            const peak = part(widget, "peakNotification")
            tryCompare(peak, "visible", true, 500)
            verify(mute.visible)
            const siblings = peak.parent.children
            let peakIndex = -1
            let muteIndex = -1
            for (let i = 0; i < siblings.length; ++i) {
                if (siblings[i] === peak)
                    peakIndex = i
                else if (siblings[i] === mute)
                    muteIndex = i
            }
            verify(muteIndex >= 0 && peakIndex > muteIndex)
            tryCompare(peak, "visible", false, 6000)
            verify(mute.visible)
            tryCompare(peak, "visible", true, 6000)
            verify(mute.visible)
        }
    }
}
