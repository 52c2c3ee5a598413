import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Qt5Compat.GraphicalEffects
import Components
import OrvoStyle

// The dialogs: exactly one answer per closing of a confirmation whatever closes it, the "Do not
// ask again" flag read by accept alone, the text sizes, the window growing with its message,
// centring on a screen with a virtual origin, the notice dialog and the in-window popup.
Item {
    id: scene

    // The Qt Quick application object, which has the screen list (held as a var: the type
    // description that the linter reads names only its base type).
    readonly property var qtApplication: Qt.application
    width: 600
    height: 400

    Component {
        id: confirmationComponent
        ConfirmationPopup {
            width: 450
            acceptButtonText: "Yes"
            rejectButtonText: "No"
        }
    }
    Component {
        id: messageComponent
        MessagePopup {}
    }
    Component {
        id: popupComponent
        OrvoPopup {
            width: 200
            Label { text: "Inside" }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "Dialogs"
        when: windowShown

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
        }

        // A window position is whole pixels: the formula's value within one pixel.
        function near(actual, expected) {
            verify(Math.abs(actual - expected) <= 1, actual + " is not " + expected)
        }

        // Shows the dialog's window as the active one. A window manager may pass over a request
        // to activate a popup window now and then, so the request is repeated until it holds.
        function activate(dialog) {
            tryVerify(function () {
                if (!dialog.active)
                    dialog.requestActivate()
                return dialog.active
            }, 5000, "the dialog becomes the active window")
        }

        function part(dialog, name) {
            return findChild(dialog.contentItem, name)
        }

        // A dialog with spies on its three answers, shown and active.
        function showConfirmation(properties) {
            const dialog = createTemporaryObject(confirmationComponent, null, properties)
            const answers = {
                accepted: spy(dialog, "accepted"),
                rejected: spy(dialog, "rejected"),
                canceled: spy(dialog, "canceled")
            }
            dialog.show()
            activate(dialog)
            return { dialog: dialog, answers: answers }
        }

        function close(dialog, how) {
            if (how === "accept button")
                mouseClick(part(dialog, "acceptButton"))
            else if (how === "reject button")
                mouseClick(part(dialog, "rejectButton"))
            else if (how === "cancel button")
                mouseClick(part(dialog, "cancelButton"))
            else if (how === "Escape")
                keyClick(Qt.Key_Escape)
            else if (how === "Return on the focused accept button") {
                tryVerify(function () { return part(dialog, "acceptButton").activeFocus })
                keyClick(Qt.Key_Return)
            } else if (how === "window system")
                dialog.close()
        }

        function test_oneAnswerPerClosing_data() {
            return [
                { tag: "accept button", how: "accept button", accepted: 1, rejected: 0, canceled: 0 },
                { tag: "reject button", how: "reject button", accepted: 0, rejected: 1, canceled: 0 },
                { tag: "cancel button", cancel: "Cancel", how: "cancel button", accepted: 0, rejected: 0, canceled: 1 },
                { tag: "Return", how: "Return on the focused accept button", accepted: 1, rejected: 0, canceled: 0 },
                { tag: "Escape without cancel button rejects", how: "Escape", accepted: 0, rejected: 1, canceled: 0 },
                { tag: "Escape with cancel button cancels", cancel: "Cancel", how: "Escape", accepted: 0, rejected: 0, canceled: 1 },
                { tag: "window system without cancel button", how: "window system", accepted: 0, rejected: 1, canceled: 0 },
                { tag: "window system with cancel button", cancel: "Cancel", how: "window system", accepted: 0, rejected: 0, canceled: 1 },
                { tag: "reject button beside a cancel button", cancel: "Cancel", how: "reject button", accepted: 0, rejected: 1, canceled: 0 }
            ]
        }

        function test_oneAnswerPerClosing(data) {
            const shown = showConfirmation(data.cancel ? { cancelButtonText: data.cancel } : {})
            const dialog = shown.dialog
            compare(part(dialog, "cancelButton").visible, !!data.cancel)
            close(dialog, data.how)
            tryCompare(dialog, "visible", false)
            compare(shown.answers.accepted.count, data.accepted)
            compare(shown.answers.rejected.count, data.rejected)
            compare(shown.answers.canceled.count, data.canceled)
            verify(dialog.closeRequested)
            // Whatever follows the answer reports nothing more.
            dialog.close()
            dialog.accept()
            dialog.reject()
            dialog.cancel()
            compare(shown.answers.accepted.count + shown.answers.rejected.count + shown.answers.canceled.count, 1)
        }

        // The answer is reported while the dialog still stands: the signal comes before the
        // window closes.
        function test_answerBeforeClosing() {
            const shown = showConfirmation({})
            const dialog = shown.dialog
            let visibleAtAnswer = false
            dialog.accepted.connect(function () { visibleAtAnswer = dialog.visible })
            dialog.accept()
            verify(visibleAtAnswer)
            verify(!dialog.visible)
        }

        // As the main window's factory uses it: the closing destroys the dialog.
        function test_destroyedAfterAnswer() {
            const dialog = confirmationComponent.createObject(null)
            let gone = false
            dialog.Component.destruction.connect(function () { gone = true })
            dialog.closing.connect(function () { dialog.destroy() })
            const accepted = spy(dialog, "accepted")
            dialog.show()
            dialog.accept()
            tryVerify(function () { return gone })
            compare(accepted.count, 1)
        }

        function test_askAgain_data() {
            return [
                { tag: "ticked, accept", tick: true, how: "accept button", remember: true },
                { tag: "not ticked, accept", tick: false, how: "accept button", remember: false },
                { tag: "ticked, reject", tick: true, how: "reject button", rejected: 1 },
                { tag: "ticked, cancel", tick: true, cancel: "Cancel", how: "cancel button", canceled: 1 },
                { tag: "ticked, Escape", tick: true, how: "Escape", rejected: 1 },
                { tag: "hidden box, accept", hidden: true, how: "accept button", remember: false },
                { tag: "hidden box set by the caller", hidden: true, preset: true, how: "accept button", remember: true }
            ]
        }

        function test_askAgain(data) {
            const properties = {}
            if (data.cancel)
                properties.cancelButtonText = data.cancel
            if (data.hidden)
                properties.showAskAgain = false
            if (data.preset)
                properties.askAgain = true
            const shown = showConfirmation(properties)
            const dialog = shown.dialog
            const box = part(dialog, "askAgainCheckBox")
            compare(box.visible, !data.hidden)
            compare(box.text, "Do not ask again")
            if (data.tick) {
                mouseClick(box)
                verify(dialog.askAgain)
                verify(part(dialog, "askAgainCheckMark").visible)
            }
            close(dialog, data.how)
            tryCompare(dialog, "visible", false)
            if (data.remember !== undefined) {
                compare(shown.answers.accepted.count, 1)
                compare(shown.answers.accepted.signalArguments[0][0], data.remember)
            } else {
                compare(shown.answers.accepted.count, 0)
                compare(shown.answers.rejected.count, data.rejected || 0)
                compare(shown.answers.canceled.count, data.canceled || 0)
            }
        }

        function test_acceptButtonTakesFocusOnEachShow() {
            const shown = showConfirmation({})
            const dialog = shown.dialog
            tryVerify(function () { return part(dialog, "acceptButton").activeFocus })
            mouseClick(part(dialog, "askAgainCheckBox"))
            dialog.close()
            tryCompare(dialog, "visible", false)
            dialog.show()
            activate(dialog)
            tryVerify(function () { return part(dialog, "acceptButton").activeFocus })
            // Shown again, it answers again.
            keyClick(Qt.Key_Return)
            compare(shown.answers.accepted.count, 1)
            compare(shown.answers.rejected.count, 1)
        }

        function test_textSizes_data() {
            return [
                { tag: "no title", title: "", titleShown: false, messageSize: 16 },
                { tag: "with title", title: "Remove channel", titleShown: true, messageSize: 12 }
            ]
        }

        function test_textSizes(data) {
            const dialog = createTemporaryObject(confirmationComponent, null)
            dialog.title.text = data.title
            dialog.message.text = "Remove the channel from the inventory?"
            compare(dialog.title.visible, data.titleShown)
            compare(dialog.message.font.pixelSize, data.messageSize)
            compare(dialog.title.font.pixelSize, 24)
            verify(dialog.title.font.bold)
            verify(!dialog.message.font.bold)
            compare(dialog.title.font.family, Style.paragraphFont)
            compare(dialog.message.font.family, Style.paragraphFont)
            compare(dialog.title.horizontalAlignment, Text.AlignHCenter)
            compare(dialog.message.horizontalAlignment, Text.AlignLeft)
        }

        function test_defaults() {
            const dialog = createTemporaryObject(confirmationComponent, null,
                                                 { acceptButtonText: "Accept", rejectButtonText: "Reject" })
            compare(dialog.message.text, "Message")
            compare(dialog.title.text, "")
            compare(dialog.columnSpacing, 30)
            compare(dialog.buttonWidth, 100)
            compare(dialog.cancelButtonText, "")
            verify(!dialog.askAgain)
            verify(dialog.showAskAgain)
            verify(dialog.showSpacer)
            verify(!dialog.visible)
            compare(dialog.modality, Qt.ApplicationModal)
            verify((dialog.flags & Qt.Popup) === Qt.Popup)
            compare(dialog.checkBox.width, 24)
            compare(dialog.checkBox.height, 24)
            compare(dialog.checkBox.radius, 5)
            compare(dialog.checkBox.borderWidth, 2)
            const indicator = part(dialog, "askAgainIndicator")
            compare(indicator.width, 24)
            compare(indicator.radius, 5)
            compare(indicator.border.width, 2)
            for (const name of ["acceptButton", "rejectButton", "cancelButton"])
                verify(part(dialog, name).raised, name)
            const notice = createTemporaryObject(messageComponent, null)
            compare(notice.acceptButtonText, "Accept")
            compare(notice.width, 300)
            verify(Qt.colorEqual(notice.color, "transparent"))
            const box = part(notice, "dialogBox")
            compare(box.radius, 10)
            compare(box.border.width, 3)
            verify(Qt.colorEqual(box.border.color, Style.colors.highlightColor))
            verify(Qt.colorEqual(box.color, Style.colors.textPrimaryBackgroundColor))
        }

        // A long message wraps and the window grows with it.
        function test_windowFollowsMessage() {
            const dialog = createTemporaryObject(confirmationComponent, null)
            dialog.message.text = "Short"
            dialog.show()
            tryVerify(function () { return dialog.message.width > 0 })
            const shortHeight = dialog.height
            compare(dialog.message.lineCount, 1)
            compare(dialog.height, part(dialog, "dialogContent").implicitHeight + 2 * Style.largeMargin)
            dialog.message.text = "A message that is much longer than one line of the dialog, so that it wraps "
                                  + "onto a second and a third line of text."
            tryVerify(function () { return dialog.message.lineCount > 1 })
            tryVerify(function () { return dialog.height > shortHeight })
            compare(dialog.height, part(dialog, "dialogContent").implicitHeight + 2 * Style.largeMargin)
            verify(dialog.message.width <= dialog.width - 4 * Style.largeMargin)
        }

        function test_center_data() {
            return [
                { tag: "a screen at (1920, 0)", screen: { width: 1920, height: 1080, virtualX: 1920, virtualY: 0 } },
                { tag: "a screen above the first", screen: { width: 1280, height: 1024, virtualX: 0, virtualY: -1024 } },
                { tag: "a QScreen-like geometry",
                  screen: { geometry: { x: 2560, y: 200, width: 1600, height: 900 } },
                  expected: { width: 1600, height: 900, virtualX: 2560, virtualY: 200 } }
            ]
        }

        function test_center(data) {
            const dialog = createTemporaryObject(confirmationComponent, null)
            dialog.title.text = "Mute group 3"
            dialog.message.text = "Mute every transmitter of group 3?"
            const s = data.expected || data.screen
            dialog.center(data.screen)
            near(dialog.x, s.width / 2 - dialog.width / 2 + s.virtualX)
            near(dialog.y, s.height / 2 - (dialog.height + dialog.message.height + dialog.title.height) / 2 + s.virtualY)
            verify(dialog.x >= s.virtualX)
        }

        function test_centerOnOwnScreen() {
            const dialog = createTemporaryObject(confirmationComponent, null)
            const s = scene.qtApplication.screens[0]
            dialog.center()
            near(dialog.x, s.width / 2 - dialog.width / 2 + s.virtualX)
            near(dialog.y, s.height / 2 - (dialog.height + dialog.message.height + dialog.title.height) / 2 + s.virtualY)
            ignoreWarning(/not a screen/)
            dialog.center({ name: "nothing" })
            near(dialog.x, s.width / 2 - dialog.width / 2 + s.virtualX)
        }

        function test_shadowsFollowStyle() {
            const dialog = createTemporaryObject(confirmationComponent, null)
            const shadow = part(dialog, "askAgainShadow")
            verify(shadow instanceof DropShadow)
            compare(shadow.visible, Style.dropShadowEnabled)
            compare(shadow.verticalOffset, 5)
            verify(shadow.transparentBorder)
            verify(shadow.source === part(dialog, "askAgainIndicator"))
            // The shadow's slot takes no room of the row.
            compare(part(dialog, "askAgainShadowSlot").width, 0)
        }

        // A link in the message or the title: the click reaches the text through the cursor area
        // above it, and the dialog reports the link.
        function test_linkActivated_data() {
            return [ { tag: "message", text: "message" }, { tag: "title", text: "title" } ]
        }

        function test_linkActivated(data) {
            const dialog = createTemporaryObject(confirmationComponent, null)
            const activated = spy(dialog, "messageLinkActivated")
            const text = data.text === "message" ? dialog.message : dialog.title
            text.textFormat = Text.RichText
            text.text = "<a href=\"https://example.org/help\">Help</a>"
            dialog.show()
            activate(dialog)
            tryVerify(function () { return text.width > 0 })
            const linkX = data.text === "message" ? 10 : text.width / 2
            mouseMove(text, linkX, text.height / 2)
            tryCompare(text, "hoveredLink", "https://example.org/help")
            const area = text.children[0]
            compare(area.acceptedButtons, Qt.NoButton)
            compare(area.cursorShape, Qt.PointingHandCursor)
            mouseClick(text, linkX, text.height / 2)
            compare(activated.count, 1)
            compare(activated.signalArguments[0][0], "https://example.org/help")
            mouseMove(text, text.width - 2, text.height / 2)
            tryCompare(text, "hoveredLink", "")
            compare(area.cursorShape, Qt.ArrowCursor)
        }

        function test_messagePopup_data() {
            return [
                { tag: "button", how: "button", accepted: 1, rejected: 0 },
                { tag: "Return", how: "Return", accepted: 1, rejected: 0 },
                { tag: "Escape", how: "Escape", accepted: 0, rejected: 1 },
                { tag: "window system", how: "window system", accepted: 0, rejected: 0 }
            ]
        }

        function test_messagePopup(data) {
            const dialog = createTemporaryObject(messageComponent, null, { acceptButtonText: "OK" })
            const accepted = spy(dialog, "accepted")
            const rejected = spy(dialog, "rejected")
            dialog.show()
            activate(dialog)
            const button = part(dialog, "messageAcceptButton")
            tryVerify(function () { return button.activeFocus })
            compare(button.text, "OK")
            compare(button.width, 100)
            if (data.how === "button")
                mouseClick(button)
            else if (data.how === "Return")
                keyClick(Qt.Key_Return)
            else if (data.how === "Escape")
                keyClick(Qt.Key_Escape)
            else
                dialog.close()
            tryCompare(dialog, "visible", false)
            compare(accepted.count, data.accepted)
            compare(rejected.count, data.rejected)
        }

        function test_orvoPopup() {
            const popup = createTemporaryObject(popupComponent, scene)
            compare(popup.padding, 15)
            verify(popup.modal)
            compare(popup.closePolicy, Popup.CloseOnPressOutside)
            compare(popup.background.radius, 10)
            verify(Qt.colorEqual(popup.background.color, Style.colors.secondaryBackgroundColor))
            compare(popup.background.layer.enabled, Style.dropShadowEnabled)
            popup.open()
            // Opening grows the popup from 10 % to 80 % of its parent's height.
            verify(popup.height <= scene.height * 0.8)
            tryCompare(popup, "height", scene.height * 0.8)
            tryCompare(popup, "opened", true)
            compare(popup.x, scene.width / 2 - popup.width / 2)
            compare(popup.y, scene.height / 2 - popup.height / 2)
            // Escape does not close it; a press outside does.
            keyClick(Qt.Key_Escape)
            verify(popup.opened)
            mouseClick(scene, 5, 5)
            tryCompare(popup, "visible", false)
        }
    }
}
