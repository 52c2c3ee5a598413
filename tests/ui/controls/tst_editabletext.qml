import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoStyle

// EditableText's states and key rules as sequences of input with the state, texts and signals
// they give, and EntryTextField's Escape.
Item {
    id: scene
    width: 500
    height: 300

    property var parentKeys: []

    Component {
        id: rowComponent
        Item {
            id: row
            width: 480
            height: 40

            property alias editor: editor
            property alias before: before
            property alias after: after
            property var acceptedTexts: []
            property var userKeys: []

            Keys.onPressed: function (event) { scene.parentKeys.push(event.key) }

            TextField {
                id: before
                objectName: "before"
                width: 80
                height: 40
            }
            EditableText {
                id: editor
                objectName: "editor"
                x: 100
                width: 200
                height: 40
                displayText: "Lead Vocal"
                onAccepted: function (acceptedText) { row.acceptedTexts.push(acceptedText) }
                // The user's own key handler, as the table cells attach one.
                Keys.onPressed: function (event) { row.userKeys.push(event.key) }
            }
            TextField {
                id: after
                objectName: "after"
                x: 320
                width: 80
                height: 40
            }
        }
    }

    Component {
        id: intValidatorComponent
        IntValidator { bottom: 1; top: 999 }
    }

    Component {
        id: entryComponent
        Item {
            width: 300
            height: 30
            property alias field: field
            property alias other: other
            EntryTextField { id: field; width: 150 }
            TextField { id: other; x: 160; width: 100 }
        }
    }

    TestCase {
        id: testCase
        name: "EditableText"
        when: windowShown

        function makeRow(properties) {
            const row = createTemporaryObject(rowComponent, scene)
            for (const key in properties) {
                if (key === "validator")
                    row.editor.validator = createTemporaryObject(intValidatorComponent, row.editor)
                else
                    row.editor[key] = properties[key]
            }
            scene.parentKeys = []
            return row
        }

        function input(row) {
            return findChild(row.editor, "editableTextInput")
        }

        function display(row) {
            return findChild(row.editor, "editableTextDisplay")
        }

        // One step of a sequence: a start ("tab", "click", "doubleClick"), a key code, a one
        // character text, or "shift+x".
        function play(row, step) {
            if (step === "tab") {
                row.before.forceActiveFocus()
                keyClick(Qt.Key_Tab)
            } else if (step === "click") {
                mouseClick(row.editor, 20, 20)
            } else if (step === "doubleClick") {
                mouseDoubleClickSequence(row.editor, 20, 20)
            } else if (step === "clickAfter") {
                mouseClick(row.after, 10, 10)
            } else if (step === "disable") {
                row.editor.enabled = false
            } else if (typeof step === "string" && step.indexOf("shift+") === 0) {
                keyClick(step.substring(6).toUpperCase(), Qt.ShiftModifier)
            } else {
                keyClick(step)
            }
        }

        function test_keySequences_data() {
            return [
                { tag: "tab in selects", steps: ["tab"],
                  state: "selected", shown: "Lead Vocal", accepted: [] },
                { tag: "a letter starts editing with its capital", steps: ["tab", "b"],
                  state: "editable", input: "B", accepted: [] },
                { tag: "a shifted letter gives the capital too", steps: ["tab", "shift+b"],
                  state: "editable", input: "B", accepted: [] },
                { tag: "a digit starts editing with the digit", steps: ["tab", "7"],
                  state: "editable", input: "7", accepted: [] },
                { tag: "typing goes on in the input line", steps: ["tab", "b", "a", "s", "s"],
                  state: "editable", input: "Bass", accepted: [] },
                { tag: "a key that is no letter or digit does not edit", steps: ["tab", Qt.Key_Space],
                  state: "selected", shown: "Lead Vocal", accepted: [] },
                { tag: "Return emits and stays editing", steps: ["tab", "b", Qt.Key_Return],
                  state: "editable", input: "B", accepted: ["B"] },
                { tag: "keypad Enter emits and stays editing", steps: ["tab", "4", "2", Qt.Key_Enter],
                  state: "editable", input: "42", accepted: ["42"] },
                { tag: "Escape drops the text and selects", steps: ["tab", "b", Qt.Key_Escape],
                  state: "selected", shown: "Lead Vocal", input: "", accepted: [] },
                { tag: "Escape in a table cell selects", list: true, steps: ["tab", "b", Qt.Key_Escape],
                  state: "selected", shown: "Lead Vocal", input: "", accepted: [] },
                { tag: "Tab commits and moves on", steps: ["tab", "b", Qt.Key_Tab],
                  state: "display", shown: "Lead Vocal", accepted: ["B"], focus: "after" },
                { tag: "Backspace edits the input line", steps: ["tab", "b", "c", Qt.Key_Backspace],
                  state: "editable", input: "B", accepted: [] },
                { tag: "rejected text: Return emits nothing", validator: true,
                  steps: ["tab", "0", Qt.Key_Return], state: "editable", input: "0", accepted: [], error: true },
                { tag: "rejected text: Tab emits it all the same", validator: true,
                  steps: ["tab", "0", Qt.Key_Tab], state: "display", accepted: ["0"], focus: "after" },
                { tag: "accepted text keeps the edit colour", validator: true,
                  steps: ["tab", "5", Qt.Key_Return], state: "editable", input: "5", accepted: ["5"], error: false },
                { tag: "maximum length holds", maximumLength: 3, steps: ["tab", "a", "b", "c", "d"],
                  state: "editable", input: "Abc", accepted: [] },
                { tag: "a click selects", steps: ["click"],
                  state: "selected", shown: "Lead Vocal", accepted: [] },
                { tag: "a double click edits the display text", steps: ["doubleClick"],
                  state: "editable", input: "Lead Vocal", accepted: [] },
                { tag: "a double click edits editText", editText: "Vocal", steps: ["doubleClick"],
                  state: "editable", input: "Vocal", accepted: [] },
                { tag: "a double click then Return emits the whole text", steps: ["doubleClick", Qt.Key_Return],
                  state: "editable", input: "Lead Vocal", accepted: ["Lead Vocal"] },
                { tag: "typing over the double-clicked text", steps: ["doubleClick", "x"],
                  state: "editable", input: "x", accepted: [] },
                { tag: "focus moving elsewhere drops the text", steps: ["tab", "b", "clickAfter"],
                  state: "display", shown: "Lead Vocal", input: "", accepted: [] },
                { tag: "disabling drops the text", steps: ["tab", "b", "disable"],
                  state: "display", shown: "Lead Vocal", accepted: [] },
                { tag: "focus leaving a selected control", steps: ["tab", "clickAfter"],
                  state: "display", accepted: [] }
            ]
        }

        function test_keySequences(data) {
            const properties = {}
            if (data.list)
                properties.isListComponent = true
            if (data.validator)
                properties.validator = true
            if (data.maximumLength)
                properties.maximumLength = data.maximumLength
            if (data.editText)
                properties.editText = data.editText
            const row = makeRow(properties)
            for (const step of data.steps)
                play(row, step)
            compare(row.editor.state, data.state)
            compare(row.acceptedTexts, data.accepted)
            compare(display(row).visible, data.state !== "editable")
            compare(input(row).visible, data.state === "editable")
            if (data.shown !== undefined)
                compare(display(row).text, data.shown)
            if (data.input !== undefined)
                compare(input(row).text, data.input)
            if (data.state === "editable")
                verify(input(row).activeFocus)
            if (data.state === "selected")
                verify(row.editor.activeFocus)
            if (data.focus === "after")
                verify(row.after.activeFocus)
            if (data.error !== undefined)
                verify(Qt.colorEqual(input(row).color, data.error ? Style.colors.errorColor : Style.colors.textColor))
            compare(row.editor.displayText, "Lead Vocal")
        }

        // The control consumes no key: the key that starts editing goes on to the user's key
        // handler and to the parents.
        function test_keysGoOnToParents() {
            const row = makeRow({})
            play(row, "tab")
            scene.parentKeys = []
            keyClick("b")
            compare(row.editor.state, "editable")
            compare(row.userKeys, [Qt.Key_B])
            compare(scene.parentKeys, [Qt.Key_B])
            keyClick(Qt.Key_Return)
            compare(scene.parentKeys, [Qt.Key_B, Qt.Key_Return])
        }

        // A user's onAccepted that ends editing: the scene and group windows set the state.
        function test_userEndsEditing_data() {
            return [ { tag: "display", state: "display" }, { tag: "selected", state: "selected" } ]
        }

        function test_userEndsEditing(data) {
            const row = makeRow({})
            row.editor.accepted.connect(function () { row.editor.state = data.state })
            play(row, "tab")
            keyClick("b")
            keyClick(Qt.Key_Return)
            compare(row.editor.state, data.state)
            compare(row.acceptedTexts, ["B"])
            verify(display(row).visible)
            if (data.state === "selected")
                verify(row.editor.activeFocus)
        }

        function test_placeholder() {
            const row = makeRow({ displayText: "", placeHolderText: "Channel Name" })
            compare(display(row).text, "Channel Name")
            verify(Qt.colorEqual(display(row).color, Style.colors.placeHolderTextColor))
            compare(input(row).placeholderText, "Channel Name")
            row.editor.displayText = "Drums"
            compare(display(row).text, "Drums")
            verify(Qt.colorEqual(display(row).color, Style.colors.textColor))
            row.editor.displayTextColor = "#00ff00"
            verify(Qt.colorEqual(display(row).color, "#00ff00"))
        }

        function test_fonts() {
            const row = makeRow({})
            compare(display(row).font.family, Style.buttonFont)
            compare(display(row).font.pixelSize, Style.listViewDelegateFontSize)
            verify(display(row).font.bold)
            verify(!input(row).font.bold)
            compare(input(row).font.pixelSize, Style.listViewDelegateFontSize)
            row.editor.bold = false
            verify(!display(row).font.bold)
        }

        function test_cellBackground_data() {
            return [
                { tag: "table cell", list: true, display: false, selected: true, editable: true, padding: 10 },
                { tag: "plain", list: false, display: false, selected: false, editable: false, padding: 0 }
            ]
        }

        function test_cellBackground(data) {
            const row = makeRow({ isListComponent: data.list })
            const background = findChild(row.editor, "editableTextCellBackground")
            compare(background.visible, data.display)
            compare(display(row).leftPadding, 0)
            play(row, "tab")
            compare(background.visible, data.selected)
            compare(display(row).leftPadding, data.padding)
            keyClick("b")
            compare(background.visible, data.editable)
            // The background leaves 5 px at the top, right and bottom.
            compare(background.x, 0)
            compare(background.y, 5)
            compare(background.width, row.editor.width - 5)
            compare(background.height, row.editor.height - 10)
            compare(background.radius, 5)
            verify(Qt.colorEqual(background.color, Style.colors.offLEDColor))
        }

        function test_disabledCannotBeEdited() {
            const row = makeRow({})
            row.editor.enabled = false
            compare(row.editor.opacity, 0.5)
            mouseDoubleClickSequence(row.editor, 20, 20)
            compare(row.editor.state, "display")
            row.before.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(!row.editor.activeFocus)
            compare(row.editor.state, "display")
            row.editor.enabled = true
            compare(row.editor.opacity, 1.0)
        }

        function test_inputSelectsAllWhenShown() {
            const row = makeRow({})
            mouseDoubleClickSequence(row.editor, 20, 20)
            compare(input(row).selectedText, "Lead Vocal")
        }

        function test_entryEscape_data() {
            return [
                { tag: "focused: emptied, focus gone", focused: true, text: "", focus: false },
                { tag: "not focused: text stays", focused: false, text: "12", focus: false }
            ]
        }

        function test_entryEscape(data) {
            const holder = createTemporaryObject(entryComponent, scene)
            holder.field.text = "12"
            if (data.focused)
                holder.field.forceActiveFocus()
            else
                holder.other.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(holder.field.text, data.text)
            compare(holder.field.activeFocus, data.focus)
        }

        function test_entryLook() {
            const holder = createTemporaryObject(entryComponent, scene)
            const field = holder.field
            compare(field.implicitWidth, 100)
            compare(field.height, holder.height)
            compare(field.y, 0)
            compare(field.font.family, Style.buttonFont)
            compare(field.font.pixelSize, Style.listViewDelegateFontSize)
            verify(!field.font.bold)
            verify(field.selectByMouse)
            verify(Qt.colorEqual(field.color, Style.colors.textColor))
            field.forceActiveFocus()
            keyClick("4")
            keyClick("2")
            compare(field.text, "42")
        }
    }
}
