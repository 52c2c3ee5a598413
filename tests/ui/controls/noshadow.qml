import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoStyle
import OrvoShared

// Started with "--no-shadow" (the second run of the controls' tests): no control draws a drop
// shadow, raised or not.
Item {
    id: scene
    width: 400
    height: 300

    Component {
        id: buttonComponent
        OrvoButton { text: "Save"; raised: true }
    }
    Component {
        id: toastComponent
        OrvoToast { isEnabled: true }
    }
    Component {
        id: popupComponent
        OrvoPopup { width: 100; height: 100 }
    }
    Component {
        id: confirmationComponent
        ConfirmationPopup {}
    }

    TestCase {
        name: "NoShadow"
        when: windowShown

        function test_styleSwitchIsOff() {
            compare(Utils.getAppOptionValue("--no-shadow"), true)
            verify(!Style.dropShadowEnabled)
        }

        function test_raisedButtonHasNoShadow() {
            const button = createTemporaryObject(buttonComponent, scene)
            verify(button.raised)
            verify(!findChild(button, "orvoButtonFrame").layer.enabled)
        }

        function test_toastHasNoShadow() {
            const toast = createTemporaryObject(toastComponent, scene)
            verify(!toast.layer.enabled)
            toast.show("Zoom: 120%")
            verify(!toast.layer.enabled)
        }

        function test_popupHasNoShadow() {
            const popup = createTemporaryObject(popupComponent, scene)
            verify(!popup.background.layer.enabled)
        }

        function test_confirmationHasNoShadow() {
            const dialog = createTemporaryObject(confirmationComponent, null)
            const shadow = findChild(dialog.contentItem, "askAgainShadow")
            verify(shadow)
            verify(!shadow.visible)
            for (const name of ["acceptButton", "rejectButton", "cancelButton"])
                verify(!findChild(findChild(dialog.contentItem, name), "orvoButtonFrame").layer.enabled, name)
        }
    }
}
