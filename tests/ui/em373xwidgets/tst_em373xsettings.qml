import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoStyle
import Views

// The EM 3732 receiver settings widget against a receiver channel row: the name field, the gain
// slider and the squelch list, what each sends, and their pending and fallback states.
Item {
    id: scene
    width: 300
    height: 300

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
        SennheiserReceiverSettingsWidget {
            x: 10
            y: 10
            width: 160
            height: 111
        }
    }

    TestCase {
        id: testCase
        name: "Em373xSettings"
        when: windowShown

        readonly property string unitId: "em-1"
        readonly property string channelId: "2"
        readonly property var squelchLevels: [0, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30]

        // A channel as an EM 3732 receiver publishes it.
        function receiverRow() {
            return {
                family: "em373xReceiver",
                active: true,
                channelName: { value: "VOX", attributeType: "config", lengthMax: 6 },
                audioGain: { value: 4, attributeType: "config", valueMin: -10, valueMax: 18, valueStep: 1 },
                squelchAvailable: { value: squelchLevels, attributeType: "property" },
                squelchValueIndex: { value: 9, attributeType: "config" },
                squelchValue: { value: 15, attributeType: "config" }
            }
        }

        function makeWidget(row) {
            verify(StoreRows.setReceiverUnit(unitId, { family: "em373xReceiver", connected: true }))
            verify(StoreRows.setReceiverChannel(unitId, channelId, row !== undefined ? row : receiverRow()))
            const channel = createTemporaryObject(channelComponent, testCase, { unitUuid: unitId, channel: channelId })
            const unit = createTemporaryObject(unitComponent, testCase, { uuid: unitId })
            const widget = createTemporaryObject(widgetComponent, scene, { rxChannelLiveData: channel, rxUnitLiveData: unit })
            verify(widget)
            tryCompare(channel, "isActive", row !== undefined ? row.active === true : true)
            ActionRecorder.clear()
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

        // The one request sent since the last clear.
        function compareRequest(key, value) {
            compare(ActionRecorder.types(), ["SetDeviceConfigRequest"])
            const message = ActionRecorder.messageAt(0)
            compare(message.szFamily, "em373xReceiver")
            compare(message.szDeviceId, unitId)
            compare(message.nestedItems, { channels: channelId })
            compare(message.szItemKey, key)
            compare(message.value, value)
        }

        function test_rows() {
            const widget = makeWidget()
            const captions = ["channelNameDivider", "gainDivider", "squelchDivider"].map(function(name) {
                const divider = part(widget, name)
                compare(divider.textAlign, Qt.AlignLeft)
                return divider.text
            })
            compare(captions, ["Channel Name", "Gain", "Squelch"])
            const name = part(widget, "channelNameText")
            compare(name.width, 0.9 * name.parent.width)
            compare(name.height, 12)
            compare(name.parent.height, 15)
            compare(part(widget, "gainSlider").height, 12)
            compare(part(widget, "gainSlider").handleSize, 12)
            compare(part(widget, "squelchDelegate").height, 12)
            compare(part(widget, "squelchDelegate").font.pixelSize, 7)
            // The rows fit: no scroll bar.
            compare(part(widget, "deviceSettingsScrollBar").policy, ScrollBar.AlwaysOff)
        }

        function test_notLive() {
            const row = receiverRow()
            row.active = false
            const widget = makeWidget(row)
            compare(widget.enabled, false)
            compare(part(widget, "channelNameText").enabled, false)
            compare(part(widget, "gainSlider").enabled, false)
            compare(part(widget, "squelchDelegate").enabled, false)
        }

        function test_nameLength_data() {
            return [
                { tag: "receiver's 6", lengthMax: 6, expected: 6 },
                { tag: "none published", lengthMax: undefined, expected: 8 }
            ]
        }

        function test_nameLength(data) {
            const row = receiverRow()
            row.channelName = data.lengthMax === undefined ? { value: "VOX", attributeType: "config" } : row.channelName
            const widget = makeWidget(row)
            const name = part(widget, "channelNameText")
            compare(name.maximumLength, data.expected)
            compare(findChild(name, "editableTextInput").maximumLength, data.expected)
        }

        // Typed text is sent exactly as typed, the empty text too; the field then shows its value.
        function test_nameRequest_data() {
            return [
                { tag: "a name", keys: "LEAD", sent: "LEAD" },
                { tag: "trailing blank kept", keys: "AB ", sent: "AB " },
                { tag: "limited to six", keys: "ABCDEFGH", sent: "ABCDEF" }
            ]
        }

        function test_nameRequest(data) {
            const widget = makeWidget()
            const name = part(widget, "channelNameText")
            compare(findChild(name, "editableTextDisplay").text, "VOX")
            compare(name.horizontalAlignment, Text.AlignHCenter)
            compare(name.pixelSize, 8)
            compare(name.bold, false)
            mouseDoubleClickSequence(name)
            tryCompare(name, "state", "editable")
            const input = findChild(name, "editableTextInput")
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (const character of data.keys)
                keyClick(character)
            keyClick(Qt.Key_Return)
            compareRequest("channelName", data.sent)
            verify(name.state !== "editable")
        }

        function test_emptyNameIsSent() {
            const widget = makeWidget()
            const name = part(widget, "channelNameText")
            mouseDoubleClickSequence(name)
            tryCompare(name, "state", "editable")
            findChild(name, "editableTextInput").selectAll()
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_Return)
            compareRequest("channelName", "")
        }

        function test_namePlaceholderAndPending() {
            const row = receiverRow()
            row.channelName = { value: null, attributeType: "config", lengthMax: 6 }
            const widget = makeWidget(row)
            const name = part(widget, "channelNameText")
            compare(name.displayText, "")
            compare(findChild(name, "editableTextDisplay").text, "Channel Name")
            verify(StoreRows.setReceiverChannel(unitId, channelId, { channelName: { value: "VOX", requestedValue: "LEAD" } }))
            tryCompare(name, "enabled", false)
            compare(name.displayText, "LEAD")
            verify(StoreRows.setReceiverChannel(unitId, channelId, { channelName: { value: "LEAD" } }))
            tryCompare(name, "enabled", true)
            compare(name.displayText, "LEAD")
        }

        function test_gainRange_data() {
            return [
                { tag: "receiver's range", gain: { value: 4, attributeType: "config", valueMin: -10, valueMax: 18, valueStep: 1 },
                  from: -10, to: 18, step: 1, value: 4 },
                { tag: "no sub-items", gain: { value: 3, attributeType: "config" }, from: 0, to: 10, step: 1, value: 3 },
                { tag: "nothing at all", gain: null, from: 0, to: 10, step: 1, value: 0 }
            ]
        }

        function test_gainRange(data) {
            const row = receiverRow()
            if (data.gain === null)
                delete row.audioGain
            else
                row.audioGain = data.gain
            const widget = makeWidget(row)
            const slider = part(widget, "gainSlider")
            compare(slider.from, data.from)
            compare(slider.to, data.to)
            compare(slider.stepSize, data.step)
            compare(slider.value, data.value)
            compare(part(widget, "gainControl").toolTipText, data.value + "dB")
        }

        // A key press moves the slider and sends one request; a release where the gain already
        // stands sends nothing.
        function test_gainRequest() {
            const widget = makeWidget()
            const slider = part(widget, "gainSlider")
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compareRequest("audioGain", 5)
            // Until the receiver takes the request the slider shows the gain it reports.
            compare(slider.value, 4)
            slider.value = 7
            compare(part(widget, "gainControl").toolTipText, "7dB")
            slider.value = 4
            ActionRecorder.clear()
            // A click on the handle, where the gain stands: pressed and released without a move.
            const handle = findChild(slider, "orvoSliderHandle")
            mouseClick(handle, handle.width / 2, handle.height / 2)
            compare(ActionRecorder.count, 0)
        }

        function test_gainPending() {
            const widget = makeWidget()
            const slider = part(widget, "gainSlider")
            verify(StoreRows.setReceiverChannel(unitId, channelId, { audioGain: { value: 4, requestedValue: 12 } }))
            tryCompare(slider, "enabled", false)
            compare(slider.value, 12)
            verify(StoreRows.setReceiverChannel(unitId, channelId, { audioGain: { value: 12 } }))
            tryCompare(slider, "enabled", true)
        }

        function openSquelch(combo) {
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            return combo.popupList
        }

        function test_squelchList() {
            const widget = makeWidget()
            const combo = part(widget, "squelchDelegate")
            compare(combo.displayText, "15 uV")
            compare(combo.editable, false)
            const list = openSquelch(combo)
            compare(list.count, 13)
            compare(combo.currentIndex, 9)
            const texts = []
            for (let i = 0; i < combo.count; ++i)
                texts.push(combo.textAt(i))
            compare(texts, squelchLevels.map(String))
            // A pick sends the index of the level; the level itself follows from the receiver.
            const row = list.itemAtIndex(4)
            verify(row)
            mouseClick(row)
            compareRequest("squelchValueIndex", 4)
            compare(combo.displayText, "15 uV")
        }

        function test_squelchCurrentSendsNothing() {
            const widget = makeWidget()
            const combo = part(widget, "squelchDelegate")
            const list = openSquelch(combo)
            const row = list.itemAtIndex(9)
            verify(row)
            mouseClick(row)
            compare(ActionRecorder.count, 0)
        }

        function test_squelchMissing() {
            const row = receiverRow()
            delete row.squelchAvailable
            delete row.squelchValue
            delete row.squelchValueIndex
            const widget = makeWidget(row)
            const combo = part(widget, "squelchDelegate")
            compare(combo.displayText, "-")
            const list = openSquelch(combo)
            compare(list.count, 0)
            compare(combo.currentIndex, -1)
            combo.popup.close()
            compare(ActionRecorder.count, 0)
        }

        // While the index is pending the list is disabled and the text keeps the reported level.
        function test_squelchPending() {
            const widget = makeWidget()
            const combo = part(widget, "squelchDelegate")
            verify(StoreRows.setReceiverChannel(unitId, channelId, { squelchValueIndex: { value: 9, requestedValue: 12 } }))
            tryCompare(combo, "enabled", false)
            compare(combo.displayText, "15 uV")
            verify(StoreRows.setReceiverChannel(unitId, channelId, { squelchValueIndex: { value: 12 },
                                                                     squelchValue: { value: 30 } }))
            tryCompare(combo, "enabled", true)
            compare(combo.displayText, "30 uV")
        }
    }
}
