import QtQuick
import QtTest
import Components
import OrvoStyle
import Views

// The grid element's notes tab over the real note store: one send per pause in typing and one when
// the tab goes, nothing for an unchanged text, the pin, the last-update line in its one format, and
// a channel without a transmitter id.
TestCase {
    id: testCase
    name: "GridElementNotesTab"
    width: 400
    height: 600
    visible: true
    when: windowShown

    property string channelId: ""

    Component {
        id: liveDataComponent
        UiModelLiveData {}
    }
    Component {
        id: tabComponent
        GridElementEditTab {
            width: 160
            height: 273
        }
    }

    function clearAll() {
        AppActions.ClearChannelInventory()
        tryCompare(ChannelStore.channelInventory, "count", 0)
        AppActions.ClearNoteInventory()
    }

    function init() {
        clearAll()
        AppActions.AddChannelToInventory({ name: "Lead", txId: "nt-1" }, [])
        tryCompare(ChannelStore.channelInventory, "count", 1)
        channelId = ChannelStore.channelInventory.get(0).modelUuid
        ActionRecorder.clear()
    }

    function cleanup() {
        clearAll()
    }

    function createTab(txId) {
        const noteId = txId === undefined ? "nt-1" : txId
        const channel = createTemporaryObject(liveDataComponent, testCase,
                                              { vault: ChannelStore.channelLiveDataVault, uuid: channelId })
        const note = createTemporaryObject(liveDataComponent, testCase,
                                           { vault: NoteStore.txNoteLiveDataVault, uuid: noteId })
        const tab = createTemporaryObject(tabComponent, testCase, { channelLiveData: channel, txNoteLiveData: note })
        verify(tab)
        waitForRendering(tab)
        ActionRecorder.clear()
        return tab
    }

    function find(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }

    function noteRequests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const m = ActionRecorder.messageAt(i)
            if (ActionRecorder.typeAt(i) === "NoteConfigSetRequest")
                list.push([m.noteInventory, m.noteId, m.szItem, m.value].join(" "))
        }
        return list
    }

    function noteValue(key) {
        const model = NoteStore.m_pTxNoteInventoryModel
        for (let i = 0; i < model.count; ++i) {
            const row = model.get(i)
            if (row.modelUuid === "nt-1")
                return row[key] ? row[key].value : undefined
        }
        return undefined
    }

    function typeText(tab, keys) {
        const editor = find(tab, "notesTextArea")
        editor.forceActiveFocus()
        verify(editor.activeFocus)
        for (const key of keys)
            keyClick(key)
    }

    // A pause of 1 s after typing sends the whole text once; the first text creates the note and
    // stamps its last update.
    function test_pauseSends() {
        const tab = createTab()
        compare(tab.txNotesText, "")
        compare(find(tab, "lastUpdateText").text, "-")
        const timer = find(tab, "autoSendTimer")
        compare(timer.interval, 1000)
        typeText(tab, [Qt.Key_H, Qt.Key_I])
        verify(timer.running)
        compare(noteRequests(), [])
        tryCompare(timer, "running", false, 5000)
        compare(noteRequests(), ["transmiterNoteInventory nt-1 text hi"])
        compare(noteValue("text"), "hi")
        compare(noteValue("pinned"), false)
        compare(tab.txNotesText, "hi")
        verify(find(tab, "lastUpdateText").text !== "-")
        // Typing on restarts the pause; the whole text goes.
        typeText(tab, [Qt.Key_Space, Qt.Key_Y])
        tryCompare(timer, "running", false, 5000)
        compare(noteRequests(), ["transmiterNoteInventory nt-1 text hi", "transmiterNoteInventory nt-1 text hi y"])
    }

    // Typing a character and deleting it again sends nothing; keys that change nothing neither.
    function test_unchangedSendsNothing() {
        AppActions.NoteConfigSetRequest("transmiterNoteInventory", "nt-1", "text", "hi")
        const tab = createTab()
        compare(find(tab, "notesTextArea").text, "hi")
        find(tab, "notesTextArea").cursorPosition = 2
        typeText(tab, [Qt.Key_X, Qt.Key_Backspace, Qt.Key_Left])
        const timer = find(tab, "autoSendTimer")
        verify(timer.running)
        tryCompare(timer, "running", false, 5000)
        compare(noteRequests(), [])
    }

    // Leaving the tab within the pause sends the text at once.
    function test_destructionSends() {
        const tab = createTab()
        typeText(tab, [Qt.Key_O, Qt.Key_K])
        tab.destroy()
        tryCompare(ActionRecorder, "count", 1)
        compare(noteRequests(), ["transmiterNoteInventory nt-1 text ok"])
    }

    // A text dropped in without a key starts no timer; it goes when the tab goes.
    function test_changeWithoutKey() {
        const tab = createTab()
        const editor = find(tab, "notesTextArea")
        editor.insert(0, "dropped")
        compare(find(tab, "autoSendTimer").running, false)
        wait(1200)
        compare(noteRequests(), [])
        tab.destroy()
        tryCompare(ActionRecorder, "count", 1)
        compare(noteRequests(), ["transmiterNoteInventory nt-1 text dropped"])
    }

    // The stored text replaces the editor's, also after typing.
    function test_followsStoredText() {
        const tab = createTab()
        typeText(tab, [Qt.Key_A])
        AppActions.NoteConfigSetRequest("transmiterNoteInventory", "nt-1", "text", "from elsewhere")
        compare(find(tab, "notesTextArea").text, "from elsewhere")
    }

    // The pin: a click sends the inverse; it creates a note without text or last update.
    function test_pin() {
        const tab = createTab()
        const button = find(tab, "pinButton")
        verify(button.enabled)
        compare(button.toolTip, "Click to Pin the notes tab")
        compare(Qt.color(button.color), Qt.color(Style.colors.foregroundColor))
        mouseClick(button)
        compare(noteRequests(), ["transmiterNoteInventory nt-1 pinned true"])
        compare(tab.tabPinned, true)
        compare(noteValue("text"), "")
        compare(find(tab, "lastUpdateText").text, "-")
        compare(button.toolTip, "Click to unpin notes tab")
        compare(Qt.color(button.color), Qt.color(Style.colors.brandColor))
        mouseClick(button)
        compare(tab.tabPinned, false)
        compare(noteRequests()[1], "transmiterNoteInventory nt-1 pinned false")
    }

    // The last update in en-US, whatever the machine's locale.
    function test_lastUpdateFormat_data() {
        return [
            { tag: "afternoon", date: new Date(2024, 0, 5, 15, 7), text: "Jan 5, 2024 3:07 PM" },
            { tag: "morning", date: new Date(2023, 11, 24, 9, 30), text: "Dec 24, 2023 9:30 AM" },
            { tag: "midnight", date: new Date(2024, 6, 1, 0, 5), text: "Jul 1, 2024 12:05 AM" }
        ]
    }

    function test_lastUpdateFormat(data) {
        AppActions.AddNoteToInventory("transmiterNoteInventory", "nt-1", { text: "x", lastUpdate: data.date })
        const tab = createTab()
        compare(find(tab, "lastUpdateText").text, data.text)
    }

    // No transmitter id: editor and pin disabled, nothing to send.
    function test_noTransmitter() {
        AppActions.ChannelConfigSetRequest(channelId, "txId", "")
        const tab = createTab("")
        compare(find(tab, "notesTextArea").enabled, false)
        const button = find(tab, "pinButton")
        compare(button.enabled, false)
        compare(button.toolTip, "The tab is disabled, TX id needs to be set")
        compare(find(tab, "lastUpdateText").text, "-")
        tab.destroy()
        wait(50)
        compare(noteRequests(), [])
    }
}
