import QtQuick
import QtTest
import Components
import OrvoShared
import Sonavik

// The entries of the live-data objects as the views read them: one object per attribute, the same
// on every read while its row changes, goes and comes back; bindings on its sub-items, its pending
// state and on the elements of a map list follow the row; and the attribute functions give the same
// results for a live entry as for the plain map with the same sub-items.
TestCase {
    id: testCase
    name: "LiveEntries"
    visible: true
    when: windowShown

    Component {
        id: rxChannelComponent
        RxChannelLiveData {}
    }

    // What the views bind: sub-items of one entry, the pending state and the antennas' readings.
    Component {
        id: bindingsComponent
        QtObject {
            required property RxChannelLiveData liveData
            readonly property var attributes: liveData ? liveData.deviceAttributes : ({})
            readonly property var gain: attributes.audioGain
            readonly property var gainValue: Attributes.getValue(attributes.audioGain)
            readonly property var reportedValue: Attributes.getValue(gain, false)
            readonly property var requestedValue: gain ? gain.requestedValue : undefined
            readonly property bool pending: Attributes.isRequestPending(gain)
            readonly property var antennas: attributes.antennas
            readonly property int antennaCount: antennas ? antennas.length : -1
            readonly property var secondRssi: antennas && antennas.length > 1
                                              ? Attributes.getValue(antennas[1].rssi) : undefined
            property int gainChanges: 0
            onGainValueChanged: ++gainChanges
        }
    }

    function removeChannel() {
        return StoreRows.removeRow(ReceiverStore.channelModel, "rx-e|1")
    }

    function cleanup() {
        removeChannel()
    }

    function gainRow(subItems) {
        return { family: "rezizeReceiver", active: true, audioGain: subItems }
    }

    function antenna(rssi) {
        return { rssi: { attributeType: "status", value: rssi } }
    }

    // One object per entry, however often it is read and however its row changes.
    function test_entryIsTheSameObject() {
        verify(StoreRows.setReceiverChannel("rx-e", "1", gainRow({ attributeType: "config", value: 3 })))
        const rx = createTemporaryObject(rxChannelComponent, testCase, { unitUuid: "rx-e", channel: "1" })
        const first = rx.deviceAttributes.audioGain
        verify(first !== undefined)
        verify(rx.deviceAttributes.audioGain === first)
        verify(rx.deviceAttributes["audioGain"] === first)
        compare(first.value, 3)
        compare(first.attributeType, "config")
        compare(first.valueMax, undefined)
        verify(first.isConfig)
        verify(!first.requestPending)
        verify(StoreRows.setReceiverChannel("rx-e", "1", { audioGain: { value: 4, requestedValue: 6 } }))
        verify(rx.deviceAttributes.audioGain === first)
        compare(first.value, 4)
        compare(first.requestedValue, 6)
        verify(first.requestPending)
        verify(removeChannel())
        compare(rx.deviceAttributes.audioGain, undefined)
        compare(first.value, undefined)
        verify(StoreRows.setReceiverChannel("rx-e", "1", gainRow({ attributeType: "config", value: 8 })))
        verify(rx.deviceAttributes.audioGain === first)
        compare(first.value, 8)
    }

    function test_bindingsFollowTheRow() {
        verify(StoreRows.setReceiverChannel("rx-e", "1", {
                                                family: "rezizeReceiver",
                                                audioGain: { attributeType: "config", value: 3 },
                                                antennas: [antenna(10), antenna(20)]
                                            }))
        const rx = createTemporaryObject(rxChannelComponent, testCase, { unitUuid: "rx-e", channel: "1" })
        const view = createTemporaryObject(bindingsComponent, testCase, { liveData: rx })
        compare(view.gainValue, 3)
        compare(view.requestedValue, undefined)
        compare(view.pending, false)
        compare(view.antennaCount, 2)
        compare(view.secondRssi, 20)
        const changes = view.gainChanges

        // A request: the shown value is the requested one, the reported one stays.
        verify(StoreRows.setReceiverChannel("rx-e", "1", { audioGain: { requestedValue: 9 } }))
        compare(view.gainValue, 9)
        compare(view.reportedValue, 3)
        compare(view.requestedValue, 9)
        compare(view.pending, true)
        compare(view.gainChanges, changes + 1)
        // The device confirms it: the shown value stays, and its handler runs once for the change of
        // the attribute, as for every change of it.
        verify(StoreRows.setReceiverChannel("rx-e", "1", { audioGain: { value: 9 } }))
        compare(view.pending, false)
        compare(view.gainValue, 9)
        compare(view.reportedValue, 9)
        compare(view.gainChanges, changes + 2)

        // New readings of the same antennas, then one antenna fewer, then three.
        verify(StoreRows.setReceiverChannel("rx-e", "1", { antennas: [antenna(11), antenna(21)] }))
        compare(view.secondRssi, 21)
        verify(StoreRows.setReceiverChannel("rx-e", "1", { antennas: [antenna(12)] }))
        compare(view.antennaCount, 1)
        compare(view.secondRssi, undefined)
        verify(StoreRows.setReceiverChannel("rx-e", "1", { antennas: [antenna(13), antenna(23), antenna(33)] }))
        compare(view.antennaCount, 3)
        compare(view.secondRssi, 23)

        // The row goes: everything reads undefined; it comes back: the bindings follow again.
        verify(removeChannel())
        compare(view.gain, undefined)
        compare(view.gainValue, undefined)
        compare(view.requestedValue, undefined)
        compare(view.pending, false)
        compare(view.antennaCount, -1)
        compare(view.secondRssi, undefined)
        verify(StoreRows.setReceiverChannel("rx-e", "1", {
                                                audioGain: { attributeType: "config", value: 5, requestedValue: 7 },
                                                antennas: [antenna(1), antenna(2)]
                                            }))
        compare(view.gainValue, 7)
        compare(view.pending, true)
        compare(view.secondRssi, 2)
    }

    // The same answers for a live entry and for the plain map with the same sub-items.
    function test_attributeFunctionsAgree_data() {
        return [
            { tag: "config, pending", sub: { attributeType: "config", value: 3, requestedValue: 5 },
              shown: 5, reported: 3, pending: true },
            { tag: "config, no request", sub: { attributeType: "config", value: 3 },
              shown: 3, reported: 3, pending: false },
            { tag: "config, requested equal", sub: { attributeType: "config", value: 4, requestedValue: 4 },
              shown: 4, reported: 4, pending: false },
            { tag: "config, requested equal as a real", sub: { attributeType: "config", value: 2.5 * 2,
                                                               requestedValue: 5 },
              shown: 5, reported: 5, pending: false },
            { tag: "config, requested text of the number", sub: { attributeType: "config", value: 5,
                                                                  requestedValue: "5" },
              shown: "5", reported: 5, pending: true },
            { tag: "config, requested null", sub: { attributeType: "config", value: 5, requestedValue: null },
              shown: 5, reported: 5, pending: false },
            { tag: "config, requested false", sub: { attributeType: "config", value: true, requestedValue: false },
              shown: false, reported: true, pending: true },
            { tag: "config, no value", sub: { attributeType: "config", requestedValue: 1 },
              shown: 1, reported: undefined, pending: true },
            { tag: "status, requested", sub: { attributeType: "status", value: 3, requestedValue: 5 },
              shown: 3, reported: 3, pending: true },
            { tag: "property", sub: { attributeType: "property", value: "a" },
              shown: "a", reported: "a", pending: false },
            { tag: "texts", sub: { attributeType: "config", value: "Lead", requestedValue: "Vox" },
              shown: "Vox", reported: "Lead", pending: true }
        ]
    }

    function test_attributeFunctionsAgree(data) {
        verify(StoreRows.setReceiverChannel("rx-e", "1", gainRow(data.sub)))
        const rx = createTemporaryObject(rxChannelComponent, testCase, { unitUuid: "rx-e", channel: "1" })
        const entry = rx.deviceAttributes.audioGain
        verify(entry.isConfig !== undefined, "a live entry")
        const plain = {}
        for (const key in data.sub)
            plain[key] = data.sub[key]
        compare(Attributes.getValue(plain), data.shown, "plain map, shown")
        compare(Attributes.getValue(entry), data.shown, "live entry, shown")
        compare(Attributes.getValue(plain, false), data.reported, "plain map, reported")
        compare(Attributes.getValue(entry, false), data.reported, "live entry, reported")
        compare(Attributes.getValue(plain, true), data.shown)
        compare(Attributes.getValue(entry, true), data.shown)
        compare(Attributes.isRequestPending(plain), data.pending, "plain map, pending")
        compare(Attributes.isRequestPending(entry), data.pending, "live entry, pending")
        compare(Attributes.getRequestedValue(entry), Attributes.getRequestedValue(plain))
        compare(Attributes.getValueMax(entry), undefined)
    }

    function test_missingAttributes_data() {
        return [
            { tag: "undefined", attribute: undefined },
            { tag: "null", attribute: null }
        ]
    }

    function test_missingAttributes(data) {
        compare(Attributes.getValue(data.attribute), undefined)
        compare(Attributes.getValue(data.attribute, false), undefined)
        compare(Attributes.isRequestPending(data.attribute), false)
        compare(Attributes.getRequestedValue(data.attribute), undefined)
        compare(Attributes.getValueMin(data.attribute), undefined)
        compare(Attributes.getValueStep(data.attribute), undefined)
        compare(Attributes.getLengthMax(data.attribute), undefined)
    }
}
