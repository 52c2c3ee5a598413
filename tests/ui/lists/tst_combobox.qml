import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import OrvoStyle
import Components

// The delayed model, the popup's height and scale, the read-only look and the editing cycle of
// the style's combo box.
TestCase {
    id: testCase
    name: "OrvoComboBox"
    when: windowShown

    function rows(count) {
        const model = Qt.createQmlObject("import QtQuick; ListModel {}", testCase)
        for (let i = 0; i < count; ++i)
            model.append({ "modelUuid": "id" + i, "display": "Item " + i })
        return model
    }

    property var fiveRows: rows(5)
    property var fortyRows: rows(40)

    width: 400
    height: 700
    // A test case is hidden by default; the combo boxes are shown in it.
    visible: true

    Item {
        id: window
        anchors.fill: parent
        property Item contentItem: window

        Item {
            id: outer
            property bool orvoComboBoxPopupFollowScale: true
            width: 300
            height: 300

            Item {
                id: passedOver
                property bool orvoComboBoxPopupFollowScale: false
                anchors.fill: parent

                Item {
                    id: lacking
                    anchors.fill: parent

                    Item {
                        id: innerFollowed
                        property bool orvoComboBoxPopupFollowScale: true
                        anchors.fill: parent
                        Item { id: insideInner; anchors.fill: parent }
                    }
                }
            }
        }
    }

    function test_aaWindowHeight() {
        compare(testCase.Window.window.height, 700)
    }

    Component {
        id: comboComponent
        OrvoComboBox {
            width: 200
            height: 30
            textRole: "display"
        }
    }

    Component {
        id: userHandlerComponent
        OrvoComboBox {
            property int seenCount: -1
            width: 200
            height: 30
            textRole: "display"
            popup.onAboutToShow: seenCount = count
        }
    }

    Component {
        id: editingComponent
        OrvoComboBox {
            width: 200
            height: 30
            textRole: "display"
            editable: activeFocus
            displayText: "42"
            validator: IntValidator { bottom: 10; top: 99 }
        }
    }

    SignalSpy { id: acceptedSpy; signalName: "accepted" }
    SignalSpy { id: readOnlySpy; signalName: "readOnlyChanged" }

    function makeCombo(model, parentItem, properties) {
        const initial = properties || {}
        initial.delayedModel = model
        const combo = createTemporaryObject(comboComponent, parentItem || window.contentItem, initial)
        verify(combo)
        return combo
    }

    function openPopup(combo) {
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
    }

    function closePopup(combo) {
        combo.popup.close()
        tryCompare(combo.popup, "visible", false)
    }

    function popupList(combo) {
        return findChild(combo.popup.contentItem.parent, "comboList") || combo.popup.contentItem
    }

    function init() {
        outer.scale = 1
        innerFollowed.scale = 1
    }

    function test_modelIsAssignedOnlyWhenThePopupOpens() {
        const combo = makeCombo(fiveRows)
        compare(combo.count, 0)
        compare(combo.currentText, "")
        compare(combo.indexOfValue("id1"), -1)
        openPopup(combo)
        compare(combo.count, 5)
        compare(combo.indexOfValue("id1"), 1)
        compare(combo.textAt(2), "Item 2")
        closePopup(combo)
        // The model stays after the popup closes; a new delayed model counts from the next opening.
        compare(combo.count, 5)
        combo.delayedModel = fortyRows
        compare(combo.count, 5)
        openPopup(combo)
        compare(combo.count, 40)
    }

    function test_userAboutToShowHandlerFindsTheModel() {
        const combo = createTemporaryObject(userHandlerComponent, window.contentItem, { "delayedModel": fiveRows })
        compare(combo.count, 0)
        openPopup(combo)
        compare(combo.seenCount, 5)
    }

    function test_popupHeight_data() {
        return [
            { tag: "five rows fit", count: 5, height: 150, scrollBar: false },
            { tag: "forty rows stop 10 px short of the window", count: 40, height: 690, scrollBar: true },
        ]
    }

    function test_popupHeight(data) {
        const combo = makeCombo(data.count === 5 ? fiveRows : fortyRows)
        openPopup(combo)
        compare(combo.popup.scale, 1)
        tryCompare(combo.popup, "height", data.height)
        const list = combo.popup.contentItem
        compare(list.height, data.height)
        const bar = list.ScrollBar.vertical
        compare(bar.scrollbarWidth, 2)
        compare(bar.policy === ScrollBar.AlwaysOn, data.scrollBar)
        compare(bar.visible, data.scrollBar)
        compare(combo.popup.width, 200)
        // The popup overlaps the control's bottom edge by one pixel, unless the window pushes it
        // up to fit.
        if (data.count === 5)
            compare(combo.popup.y, 29)
        const top = combo.popup.contentItem.mapToItem(testCase, 0, 0).y
        verify(top + combo.popup.height <= 700)
    }

    function test_popupFollowsTheScaledAncestorOnlyWhileOpen() {
        outer.scale = 0.5
        const combo = makeCombo(fortyRows, lacking)
        openPopup(combo)
        // passedOver says false and lacking has no such property: outer is followed.
        compare(combo.popup.scale, 0.5)
        // (700 - 10) / 0.5 = 1380 in the popup's own units: all 40 rows (1200) fit.
        compare(combo.popup.height, 1200)
        outer.scale = 0.8
        compare(combo.popup.scale, 0.8)
        compare(combo.popup.height, Math.min(690 / 0.8, 1200))
        closePopup(combo)
        outer.scale = 1
        compare(combo.popup.scale, 0.8)
        compare(combo.popup.height, Math.min(690 / 0.8, 1200))
        openPopup(combo)
        compare(combo.popup.scale, 1)
        compare(combo.popup.height, 690)
    }

    function test_innerAncestorWins() {
        outer.scale = 0.5
        innerFollowed.scale = 0.75
        const combo = makeCombo(fiveRows, insideInner)
        openPopup(combo)
        compare(combo.popup.scale, 0.75)
    }

    function test_noAncestorLeavesTheScale() {
        const combo = makeCombo(fiveRows)
        combo.popup.scale = 0.9
        openPopup(combo)
        compare(combo.popup.scale, 0.9)
    }

    function test_readOnlyOpensAnEmptyPopup() {
        const combo = makeCombo(fiveRows, null, { "readOnly": true })
        const caret = findChild(combo, "comboCaret")
        const frame = findChild(combo, "comboFrame")
        const input = findChild(combo, "comboInput")
        openPopup(combo)
        compare(combo.popup.contentItem.count, 0)
        compare(combo.popup.height, 0)
        verify(input.readOnly)
        compare(caret.enabled, false)
        verify(Qt.colorEqual(caret.color, Style.colors.componentDisabledColor))
        verify(Qt.colorEqual(frame.border.color, Style.colors.componentDisabledColor))
        closePopup(combo)
        combo.readOnly = false
        verify(Qt.colorEqual(caret.color, Style.colors.highlightColor))
        verify(Qt.colorEqual(frame.border.color, Style.colors.brandColor))
    }

    // While the list is open an editable box's line takes no typing; a box that is not editable
    // leaves the line's read-only flag alone (each change of it makes the line ask the clipboard).
    function test_lineReadOnlyWhileOpen_data() {
        return [
            { tag: "editable", editable: true, whileOpen: true, changes: 2 },
            { tag: "not editable", editable: false, whileOpen: false, changes: 0 }
        ]
    }

    function test_lineReadOnlyWhileOpen(data) {
        const combo = makeCombo(fiveRows, null, { "editable": data.editable })
        const input = findChild(combo, "comboInput")
        readOnlySpy.clear()
        readOnlySpy.target = input
        verify(!input.readOnly)
        openPopup(combo)
        compare(input.readOnly, data.whileOpen)
        closePopup(combo)
        verify(!input.readOnly)
        compare(readOnlySpy.count, data.changes)
    }

    function test_placeholder() {
        const combo = makeCombo(fiveRows, null, { "placeHolderText": "TX S/N", "displayText": "" })
        const label = findChild(combo, "comboLabel")
        verify(label.visible)
        compare(label.text, "TX S/N")
        verify(Qt.colorEqual(label.color, Style.colors.textColor))
        combo.editable = true
        verify(!label.visible)
        compare(findChild(combo, "comboInput").text, "")
    }

    function test_inputLineStart() {
        const combo = makeCombo(fiveRows)
        const input = findChild(combo, "comboInput")
        compare(input.x, Style.smallMargin)
        combo.commandButton.text = "X"
        combo.commandButton.visible = true
        verify(combo.commandButton.width > 0)
        compare(input.x, combo.commandButton.x + combo.commandButton.width + 2)
        // The input line ends 2 px left of the caret.
        const caret = findChild(combo, "comboCaret")
        compare(input.x + input.width, caret.x - 2)
    }

    function test_editingCycle_data() {
        return [
            { tag: "typed text is dropped", keep: false, after: "" },
            { tag: "typed text gives way to the display text", keep: true, after: "42" },
        ]
    }

    function test_editingCycle(data) {
        const combo = createTemporaryObject(editingComponent, window.contentItem,
                                            { "delayedModel": fiveRows, "keepNotValidatedInputText": data.keep })
        const input = findChild(combo, "comboInput")
        const label = findChild(combo, "comboLabel")
        acceptedSpy.target = combo
        acceptedSpy.clear()
        verify(!input.enabled)
        verify(label.visible)

        combo.forceActiveFocus()
        verify(combo.editable)
        verify(input.enabled)
        verify(!label.visible)
        compare(input.text, "42")

        input.selectAll()
        keyClick(Qt.Key_5)
        compare(input.text, "5")
        // 5 is below the validator's range: Return accepts nothing.
        keyClick(Qt.Key_Return)
        compare(acceptedSpy.count, 0)
        keyClick(Qt.Key_7)
        keyClick(Qt.Key_Return)
        compare(acceptedSpy.count, 1)
        compare(input.text, "57")

        keyClick(Qt.Key_1)
        keyClick(Qt.Key_Escape)
        verify(!combo.activeFocus)
        verify(!input.activeFocus)
        verify(!combo.editable)
        verify(!input.enabled)
        compare(acceptedSpy.count, 1)
        compare(input.text, data.after)
        verify(label.visible)
        compare(label.text, "42")
    }

    function test_focusBorder() {
        const combo = makeCombo(fiveRows)
        const frame = findChild(combo, "comboFrame")
        compare(frame.border.width, 1)
        combo.forceActiveFocus(Qt.TabFocusReason)
        verify(Qt.colorEqual(frame.border.color, Style.colors.highlightColor))
        compare(frame.border.width, 2)
        combo.border.width = 1
        compare(frame.border.width, 1)
        combo.focus = false
        verify(Qt.colorEqual(frame.border.color, Style.colors.brandColor))
    }

    function test_itemDelegate() {
        const combo = makeCombo(fiveRows)
        combo.currentIndex = -1
        openPopup(combo)
        const list = combo.popup.contentItem
        compare(list.rightMargin, 7)
        tryVerify(function() { return findChild(list, "comboItem1") !== null })
        const item = findChild(list, "comboItem1")
        compare(item.width, 200)
        compare(item.height, 30)
        mouseClick(item)
        compare(combo.currentIndex, 1)
        compare(combo.currentValue, "id1")
        compare(combo.displayText, "Item 1")
        tryCompare(combo.popup, "visible", false)
    }
}
