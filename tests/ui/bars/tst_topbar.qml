import QtQuick
import QtQuick.Controls
import QtTest
import Qt.labs.platform as Platform
import OrvoStyle
import Sonavik
import Views

// The top bar over the real transmitter store: the Link-ID button's colour, the link-id popup
// (modal and undismissable while the session has no link id, opening again when the link id
// returns to 0), the input field's range, Accept, Revert and the random draw.
TestCase {
    id: testCase
    name: "TopBar"
    width: 900
    height: 500
    visible: true
    when: windowShown

    property var bar: null

    readonly property string home: String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation))

    Component {
        id: barComponent
        TopBar {
            width: testCase.width
            height: 52
            rootWindow: ({})
        }
    }

    function find(name) {
        const item = findChild(bar, name)
        verify(item, name)
        return item
    }

    function popup() {
        return bar.linkIdPanel
    }

    function input() {
        return find("linkIdInput")
    }

    function storedLinkId() {
        return TransmitterStore.storeAttributeModel["linkId"].value
    }

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
        tryCompare(bar, "sessionLinkId", linkId)
    }

    function typeText(text) {
        mouseClick(input())
        tryVerify(function () { return input().activeFocus })
        input().selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of text)
            keyClick(c)
    }

    function init() {
        AppActions.NewSession()
        tryCompare(TransmitterStore.storeAttributeModel["linkId"], "value", 0)
        bar = createTemporaryObject(barComponent, testCase)
        verify(bar)
        tryCompare(popup(), "opened", true)
        ActionRecorder.clear()
    }

    function cleanup() {
        bar = null
    }

    function test_unsecuredSession() {
        compare(bar.sessionLinkId, 0)
        compare(bar.linkIdPanelButton.textColor, Style.colors.yellowLEDColor)
        compare(find("linkIdPanelGlyph").color, Qt.color(Style.colors.yellowLEDColor))
        verify(popup().modal)
        compare(popup().closePolicy, Popup.NoAutoClose)
        compare(input().text, "")
        compare(input().placeholderText, "-")
        verify(!find("acceptLinkIdButton").enabled)

        // Neither a press outside nor Escape closes it.
        mouseClick(testCase, 20, testCase.height - 20)
        keyClick(Qt.Key_Escape)
        wait(50)
        verify(popup().opened)

        // Revert empties the field and leaves the popup open; nothing is sent.
        typeText("123")
        compare(input().text, "123")
        mouseClick(find("revertLinkIdButton"))
        compare(input().text, "")
        verify(popup().opened)
        compare(ActionRecorder.count, 0)
    }

    // The popup hangs 8 px below the bar, its right edge on the button's right edge.
    function test_geometry() {
        const button = bar.linkIdPanelButton
        compare(button.width, 78)
        compare(button.height, 36)
        compare(popup().width, 370)
        compare(popup().x + popup().width, button.width)
        compare(button.mapToItem(bar, 0, popup().y).y, bar.height + 8)
        compare(button.mapToItem(bar, button.width, 0).x, bar.width - 15)
        const logo = find("topBarLogo")
        compare(logo.width, 72)
        compare(logo.height, 27)
        compare(logo.mapToItem(bar, 0, 0).x, 12)
        compare(logo.status, Image.Ready)
        const title = find("topBarTitle")
        compare(title.text, "Sonavik")
        compare(title.font.pixelSize, 32)
        compare(find("linkIdHint").text, "Number between 1 and 65534")
        // The button captions fit their columns.
        for (const name of ["acceptLinkIdButton", "revertLinkIdButton", "randomLinkIdButton"]) {
            const label = findChild(find(name), "orvoButtonLabel")
            verify(!label.truncated, name)
        }
        compare(find("randomLinkIdButton").width, 75)
        compare(find("acceptLinkIdButton").width, 55)
        compare(find("linkIdHelpText").text,
                "Sonavik, Gateway, and Transmitter Link ID need to match in order to secure and control a Transmitter")
    }

    function test_inputRange_data() {
        return [
            { tag: "zero", typed: "0", shown: "0", acceptable: false },
            { tag: "one", typed: "1", shown: "1", acceptable: true },
            { tag: "top", typed: "65534", shown: "65534", acceptable: true },
            { tag: "above top", typed: "65535", shown: "65535", acceptable: false },
            { tag: "six digits", typed: "123456", shown: "12345", acceptable: true },
            { tag: "letters", typed: "12ab", shown: "12", acceptable: true },
            { tag: "empty", typed: "", shown: "", acceptable: false }
        ]
    }

    function test_inputRange(data) {
        compare(input().maximumLength, 5)
        typeText(data.typed)
        compare(input().text, data.shown)
        compare(find("acceptLinkIdButton").enabled, data.acceptable)
        keyClick(Qt.Key_Return)
        if (data.acceptable) {
            compare(ActionRecorder.countOf("SetStoreConfigRequest"), 1)
            tryCompare(bar, "sessionLinkId", Number(data.shown))
        } else {
            // Enter does nothing with input that is not acceptable.
            compare(ActionRecorder.count, 0)
            verify(popup().opened)
        }
    }

    // Texts set by a program pass the validator unchecked: only decimal digits in range are sent.
    function test_onlyDecimalDigitsAreSent_data() {
        return [
            { tag: "sign", text: "+12" },
            { tag: "group separator", text: "1,234" },
            { tag: "blank", text: " 12" },
            { tag: "fraction", text: "1.5" }
        ]
    }

    function test_onlyDecimalDigitsAreSent(data) {
        input().text = data.text
        verify(!find("acceptLinkIdButton").enabled)
        ignoreWarning("Invalid link id: " + data.text)
        bar.linkIdNotificationPanel.accept(data.text)
        compare(ActionRecorder.count, 0)
        // 0, as a number or a text, sends nothing without a word.
        bar.linkIdNotificationPanel.accept(0)
        bar.linkIdNotificationPanel.accept("0")
        compare(ActionRecorder.count, 0)
    }

    function test_accept() {
        let accepted = 0
        bar.linkIdNotificationPanel.accepted.connect(function () { ++accepted })
        typeText("4711")
        verify(find("acceptLinkIdButton").enabled)
        mouseClick(find("acceptLinkIdButton"))
        compare(ActionRecorder.types(), ["SetStoreConfigRequest"])
        const message = ActionRecorder.lastMessage()
        compare(message.szStoreId, "transmitterStore")
        compare(Object.keys(message.nestedItems).length, 0)
        compare(message.szItem, "linkId")
        compare(message.value, "4711")
        compare(accepted, 1)
        compare(storedLinkId(), 4711)
        compare(bar.sessionLinkId, 4711)
        compare(bar.linkIdPanelButton.textColor, Style.colors.greenLEDColor)
        compare(find("linkIdPanelGlyph").color, Qt.color(Style.colors.greenLEDColor))
        tryCompare(popup(), "opened", false)
        verify(!popup().modal)
        compare(popup().closePolicy, Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    }

    // With a link id set, Revert restores it; the popup closes on a press outside or Escape only.
    function test_revertWithLinkIdSet_data() {
        return [
            { tag: "press outside", close: "press" },
            { tag: "Escape", close: "escape" }
        ]
    }

    function test_revertWithLinkIdSet(data) {
        setSessionLinkId(321)
        popup().close()
        tryCompare(popup(), "visible", false)
        mouseClick(bar.linkIdPanelButton)
        tryCompare(popup(), "opened", true)
        compare(input().text, "321")
        let rejected = 0
        bar.linkIdNotificationPanel.rejected.connect(function () { ++rejected })
        typeText("99")
        mouseClick(find("revertLinkIdButton"))
        compare(input().text, "321")
        compare(rejected, 1)
        verify(popup().opened)
        compare(ActionRecorder.countOf("SetStoreConfigRequest"), 1)
        if (data.close === "press")
            mouseClick(testCase, 20, testCase.height - 20)
        else
            keyClick(Qt.Key_Escape)
        tryCompare(popup(), "opened", false)
    }

    // Each draw lies within 1 to 65534 and is sent only when accepted; the field keeps it (and
    // not the store's value) until Revert binds it again.
    function test_randomLinkId() {
        const button = find("randomLinkIdButton")
        compare(button.text, "Random\nLink ID")
        const draws = []
        for (let i = 0; i < 2; ++i) {
            mouseClick(button)
            const text = input().text
            verify(/^[0-9]+$/.test(text), text)
            verify(Number(text) >= 1 && Number(text) <= 65534, text)
            draws.push(text)
        }
        compare(ActionRecorder.count, 0)
        // Many draws cover the range's ends and are whole numbers.
        let lowest = 65535
        let highest = 0
        for (let j = 0; j < 2000; ++j) {
            const n = bar.linkIdNotificationPanel.randomLinkId()
            verify(Number.isInteger(n))
            lowest = Math.min(lowest, n)
            highest = Math.max(highest, n)
        }
        verify(lowest >= 1 && lowest < 1000, lowest)
        verify(highest <= 65534 && highest > 64534, highest)

        setSessionLinkId(77)
        compare(input().text, draws[1])
        mouseClick(find("revertLinkIdButton"))
        compare(input().text, "77")
        // Typing leaves the binding in place.
        typeText("5")
        setSessionLinkId(78)
        compare(input().text, "78")
    }

    function test_reopensWhenLinkIdReturnsToZero_data() {
        return [
            { tag: "new session", how: "new" },
            { tag: "session without link id", how: "load" }
        ]
    }

    function test_reopensWhenLinkIdReturnsToZero(data) {
        const file = home + "/no-link-id.svs"
        if (data.how === "load") {
            AppActions.SaveAsSession(file)
            tryVerify(function () { return AppStore.storeAttributeModel["sessionFileName"].value !== "" })
        }
        typeText("1234")
        keyClick(Qt.Key_Enter)
        tryCompare(popup(), "opened", false)
        compare(bar.linkIdPanelButton.textColor, Style.colors.greenLEDColor)
        if (data.how === "new")
            AppActions.NewSession()
        else
            AppActions.LoadSession(file)
        tryCompare(bar, "sessionLinkId", 0)
        tryCompare(popup(), "opened", true)
        verify(popup().modal)
        compare(input().text, "")
        compare(bar.linkIdPanelButton.textColor, Style.colors.yellowLEDColor)
    }

    // A bar made while the session has a link id opens nothing by itself.
    function test_startWithLinkId() {
        setSessionLinkId(9)
        const other = createTemporaryObject(barComponent, testCase)
        wait(50)
        verify(!other.linkIdPanel.opened)
        compare(other.linkIdPanelButton.textColor, Style.colors.greenLEDColor)
    }
}
