import QtQuick
import QtTest
import OrvoStyle
import OrvoShared
import Sonavik
import Views

// The group commands window over the real group and application stores, and its broadcast cell
// over store attributes fed by the test.
TestCase {
    id: testCase
    name: "GroupControlWindow"
    when: windowShown

    property var window: null

    Component {
        id: windowComponent
        GroupControlWindow {}
    }

    function init() {
        window = windowComponent.createObject(null)
        verify(window)
        window.height = 1100
        window.show()
        ActionRecorder.clear()
    }

    function cleanup() {
        if (window) {
            // Back to basic mode while the window still follows it, then away with the window.
            if (window.fAdvancedGroupControl)
                AppActions.ToggleAdvancedGroupControl()
            tryCompare(window, "fAdvancedGroupControl", false)
            window.destroy()
        }
        window = null
        ActionRecorder.clear()
    }

    function row(groupId) {
        return findChild(window.contentItem, "groupRow_" + groupId)
    }

    function test_rows() {
        compare(window.title, "Group Commands")
        compare(window.settingsCategory, "GroupCommand")
        tryVerify(() => row("16") !== null)
        verify(!row("0").visible)
        compare(row("0").height, 0)
        let shown = 0
        for (let n = 1; n <= 16; ++n) {
            const r = row(String(n))
            verify(r && r.visible, "group " + n)
            compare(r.groupAddress, 0xFF00 + n - 1)
            ++shown
        }
        compare(shown, 16)
    }

    function test_name_request_data() {
        return [
            { tag: "text", text: "Brass", shown: "Brass" },
            { tag: "empty", text: "", shown: "Group 3" },
        ]
    }

    function test_name_request(data) {
        tryVerify(() => row("3") !== null)
        const editor = findChild(row("3"), "nameDelegate")
        editor.accepted(data.text)
        const message = ActionRecorder.lastMessage("GroupConfigSetRequest")
        compare(message.szId, "3")
        compare(message.szItem, "name")
        compare(message.value, data.text)
        tryCompare(editor, "displayText", data.shown)
    }

    function test_modes() {
        const mode = findChild(window.contentItem, "modeButton")
        verify(!window.fAdvancedGroupControl)
        compare(mode.text, "Advanced")
        compare(mode.toolTip, "Click to Toggle to Advanced")
        compare(window.properties.groupNameColumnWidth, window.rowWidth - 280)
        verify(window.minimumWidth >= 450)
        compare(window.minimumHeight, 260)
        tryVerify(() => row("1") !== null)
        verify(!findChild(row("1"), "command_LIVE").parent.visible)
        mouseClick(mode)
        compare(ActionRecorder.countOf("ToggleAdvancedGroupControl"), 1)
        tryCompare(window, "fAdvancedGroupControl", true)
        compare(mode.text, "Basic")
        compare(mode.toolTip, "Click to Toggle to Basic")
        compare(window.properties.groupNameColumnWidth, window.rowWidth - 660)
        verify(window.minimumWidth >= 830)
        compare(window.minimumHeight, 300)
        verify(findChild(row("1"), "command_LIVE").parent.visible)
        verify(findChild(row("1"), "command_STG").parent.visible)
    }

    function test_storage_lock() {
        AppActions.ToggleAdvancedGroupControl()
        tryCompare(window, "fAdvancedGroupControl", true)
        const lock = findChild(window.contentItem, "storageLockButton")
        // Drawn with the icon font's glyphs, not with words.
        compare(lock.text, Style.icons.lock)
        compare(lock.font.family, Style.iconFont)
        compare(lock.toolTip, "Click to Enable Storage Group Commands")
        tryVerify(() => row("2") !== null)
        const storage = findChild(row("2"), "command_STG")
        verify(!storage.enabled)
        verify(findChild(row("2"), "command_ON").enabled)
        mouseClick(lock)
        compare(lock.text, Style.icons.lockOpen)
        compare(lock.toolTip, "Click to Lock Storage Group Commands")
        verify(storage.enabled)
        // No gateway in the test: every command button stays disabled.
        verify(!findChild(storage, "commandButton").enabled)
        verify(!findChild(findChild(row("2"), "command_ON"), "commandButton").enabled)
    }

    function test_color_picker_data() {
        return [
            { tag: "colour", swatch: 1, value: "#0069B1" },
            { tag: "blank clears", swatch: 15, value: undefined },
        ]
    }

    function test_color_picker(data) {
        tryVerify(() => row("16") !== null)
        mouseClick(findChild(row("16"), "colorCell"))
        const popup = pickerOf()
        tryCompare(popup, "opened", true)
        compare(popup.groupId, "16")
        // Opened from a row in the lower half: above the row.
        const rowTop = row("16").mapToItem(popup.parent, 0, 0).y
        verify(popup.y + popup.height <= rowTop + 1, popup.y + " " + popup.height + " " + rowTop)
        const swatch = findChild(popup.contentItem, "swatch_" + data.swatch)
        mouseClick(swatch)
        const message = ActionRecorder.lastMessage("GroupConfigSetRequest")
        compare(message.szId, "16")
        compare(message.szItem, "color")
        compare(message.value, data.value)
        tryCompare(popup, "opened", false)
        compare(popup.groupId, "")
        if (data.value === undefined)
            tryCompare(findChild(row("16"), "colorSwatch"), "color", Qt.color("#989798"))
    }

    function pickerOf() {
        return window.colorPickerForTests
    }
}
