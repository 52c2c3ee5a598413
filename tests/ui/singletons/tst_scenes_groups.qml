import QtQuick
import QtTest
import Sonavik

// Scenes, groups, frequencies and notes: their display texts and their sorted models.
TestCase {
    name: "ScenesGroupsFrequencies"

    function test_sceneDisplayText_data() {
        return [
            { tag: "no name", index: 3, name: "", text: "Scene 3" },
            { tag: "undefined name", index: 3, name: undefined, text: "Scene 3" },
            { tag: "named", index: 3, name: "Drums", text: "Drums" },
            { tag: "index 0", index: 0, name: "", text: "Scene 0" },
            { tag: "no index", index: undefined, name: "Drums", text: "" },
            { tag: "null index", index: null, name: "", text: "" }
        ]
    }

    function test_sceneDisplayText(data) {
        compare(Scenes.createDisplayText(data.index, data.name), data.text)
    }

    function test_groupDisplayText_data() {
        return [
            { tag: "0", number: 0, name: "Band", text: "None" },
            { tag: "17", number: 17, name: "Band", text: "None" },
            { tag: "undefined", number: undefined, name: "Band", text: "None" },
            { tag: "5 unnamed", number: 5, name: "", text: "Group 5" },
            { tag: "5 undefined name", number: 5, name: undefined, text: "Group 5" },
            { tag: "16 named", number: 16, name: "Band", text: "Band" }
        ]
    }

    function test_groupDisplayText(data) {
        tryCompare(Groups.model, "count", 17)
        compare(Groups.createDisplayText(data.number, data.name), data.text)
    }

    function test_groupIds() {
        compare(Groups.getIdFromGroupNumber(12), "12")
        compare(Groups.getIdFromGroupNumber(0), "0")
        compare(Groups.getIdFromGroupNumber(null), undefined)
        compare(Groups.s_nNoGroup, 0)
        compare(Groups.s_sNoGroupDisplay, "None")
    }

    // The group ids are texts, ordered by their numbers: 0, 1, 2, ..., 16.
    function test_groupModelOrder() {
        tryCompare(Groups.model, "count", 17)
        const ids = []
        for (let i = 0; i < Groups.model.count; ++i)
            ids.push(Groups.model.get(i).modelUuid)
        compare(ids, ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"])
    }

    // The frequency list from the lowest frequency up, as numbers (470.025 < 470.05 < 470.1).
    function test_frequencyModelOrder() {
        AppActions.ClearFreqInventory()
        tryCompare(Frequencies.model, "count", 0)
        const values = [470.1, 512.002, 470.05, 470.025, 96.5]
        for (let i = 0; i < values.length; ++i)
            AppActions.AddFreqToInventory({ frequency: values[i] })
        tryCompare(Frequencies.model, "count", values.length)
        const ordered = []
        for (let j = 0; j < Frequencies.model.count; ++j)
            ordered.push(Frequencies.model.get(j).frequency.value)
        compare(ordered, [96.5, 470.025, 470.05, 470.1, 512.002])
        AppActions.ClearFreqInventory()
    }

    function test_keys() {
        compare(Scenes.idKey, "modelUuid")
        compare(Scenes.indexKey, "sceneIndex")
        compare(Notes.txInventoryIdKey, "transmiterNoteInventory")
        compare(Notes.pinnedKey, "pinned")
        compare(Frequencies.freqKey, "frequency")
        compare(Groups.numberKey, "number")
        const attribute = { value: 1 }
        verify(Frequencies.getValue(attribute) === attribute)
        verify(Groups.getValue(attribute) === attribute)
        compare(VolatileSettings.showConfirmationBoxGroupCommand, true)
    }
}
