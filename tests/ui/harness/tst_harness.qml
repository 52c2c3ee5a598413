import QtQuick
import QtTest

// What every UI test builds on: the ten root-context objects, the action recorder and the rows
// written into the stores' models.
TestCase {
    id: testCase
    name: "Harness"
    width: 200
    height: 200
    when: windowShown

    function test_contextObjects_data() {
        return [
            { tag: "AppActions", object: AppActions },
            { tag: "ActionTypes", object: ActionTypes },
            { tag: "AppStore", object: AppStore },
            { tag: "TransmitterStore", object: TransmitterStore },
            { tag: "ChannelStore", object: ChannelStore },
            { tag: "FrequencyStore", object: FrequencyStore },
            { tag: "loggerStore", object: loggerStore },
            { tag: "ReceiverStore", object: ReceiverStore },
            { tag: "GroupStore", object: GroupStore },
            { tag: "NoteStore", object: NoteStore }
        ]
    }

    function test_contextObjects(data) {
        verify(data.object !== undefined && data.object !== null, data.tag)
    }

    function test_storeIds_data() {
        return [
            { tag: "appStore", store: AppStore },
            { tag: "transmitterStore", store: TransmitterStore },
            { tag: "channelStore", store: ChannelStore },
            { tag: "frequencyStore", store: FrequencyStore },
            { tag: "receiverStore", store: ReceiverStore },
            { tag: "groupStore", store: GroupStore },
            { tag: "NoteStore", store: NoteStore }
        ]
    }

    // Each published store is the store of its id, as the documents expect.
    function test_storeIds(data) {
        compare(data.store.storeAttributeModel["storeId"].value, data.tag)
    }

    function test_actionTypesNameTheirActions() {
        compare(ActionTypes.CloseApplication, "CloseApplication")
        compare(ActionTypes.AddFreqToInventory, "AddFreqToInventory")
    }

    // An action sent through AppActions reaches the stores and the recorder, with its message keys.
    function test_recorderSeesDispatchedActions() {
        ActionRecorder.clear()
        compare(ActionRecorder.count, 0)
        const before = FrequencyStore.frequencyInventory.count
        AppActions.AddFreqToInventory({ frequency: 512.125 })
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", true)
        compare(ActionRecorder.count, 2)
        compare(ActionRecorder.types(), ["AddFreqToInventory", "SetStoreConfigRequest"])
        compare(ActionRecorder.countOf("AddFreqToInventory"), 1)
        const message = ActionRecorder.lastMessage("SetStoreConfigRequest")
        compare(message.szStoreId, "channelStore")
        compare(message.szItem, "hideReceiverPanel")
        compare(message.value, true)
        // The stores handled them.
        compare(FrequencyStore.frequencyInventory.count, before + 1)
        compare(ChannelStore.storeAttributeModel["hideReceiverPanel"].value, true)
        ActionRecorder.clear()
        compare(ActionRecorder.count, 0)
        compare(ActionRecorder.lastMessage(), undefined)
    }

    ListView {
        id: transmitterView
        width: 200
        height: 200
        model: TransmitterStore.connectedTransmitters
        delegate: Item {
            width: 200
            height: 20
            objectName: "transmitterRow_" + modelUuid
            property var nameAttribute: name
        }
    }

    // A written row reaches a view of the model, and a second write changes only what it names.
    function test_rowWrites() {
        verify(StoreRows.setTransmitter("4711", { name: "Vox 1", batteryBars: 4 }))
        const model = TransmitterStore.connectedTransmitters
        tryCompare(model, "count", 1)
        let row = model.get(0)
        compare(row.modelUuid, "4711")
        compare(row.name.value, "Vox 1")
        compare(row.batteryBars.value, 4)
        compare(row.rowSelected, false)
        // From the family's default tree: the attribute's kind is kept.
        compare(row.name.attributeType, "config")
        tryVerify(function () { return transmitterView.itemAtIndex(0) !== null })
        compare(transmitterView.itemAtIndex(0).nameAttribute.value, "Vox 1")

        verify(StoreRows.setTransmitter("4711", { name: { requestedValue: "Vox 2" } }))
        row = model.get(0)
        compare(row.name.value, "Vox 1")
        compare(row.name.requestedValue, "Vox 2")
        compare(row.batteryBars.value, 4)
        compare(transmitterView.itemAtIndex(0).nameAttribute.requestedValue, "Vox 2")

        verify(StoreRows.setGateway("7001", { name: "Gate A" }))
        compare(TransmitterStore.connectedGateways.get(0).name.value, "Gate A")
        verify(StoreRows.setReceiverChannel("rx-1", "2", { active: true }))
        const channels = ReceiverStore.channelModel
        compare(channels.get(0).modelUuid, ReceiverStore.GetChannelId("rx-1", "2"))
        compare(channels.get(0).active.value, true)
        compare(channels.get(0).id.value, "2")

        verify(StoreRows.removeTransmitter("4711"))
        compare(model.count, 0)
        verify(!StoreRows.removeTransmitter("4711"))
        verify(StoreRows.removeGateway("7001"))
        verify(StoreRows.setReceiverUnit("rx-1", {}))
        verify(StoreRows.removeReceiverUnit("rx-1"))
        compare(channels.count, 0)
    }

    // A list of maps is a map list of the row, as a receiver channel holds its antennas; a list of
    // plain values stays an attribute's value.
    function test_mapListWrites() {
        verify(StoreRows.setReceiverChannel("rx-1", "1", {
            antennas: [{ rssi: { value: -40, attributeType: "status" } }, { rssi: { value: -50, attributeType: "status" } }],
            squelchAvailable: [0, 3, 4]
        }))
        const row = ReceiverStore.channelModel.get(0)
        compare(row.antennas.length, 2)
        compare(row.antennas[1].rssi.value, -50)
        compare(row.squelchAvailable.value, [0, 3, 4])
        verify(StoreRows.setReceiverChannel("rx-1", "1", { antennas: [] }))
        compare(ReceiverStore.channelModel.get(0).antennas, [])
        verify(StoreRows.setReceiverUnit("rx-1", {}))
        verify(StoreRows.removeReceiverUnit("rx-1"))
        compare(ReceiverStore.channelModel.count, 0)
    }
}
