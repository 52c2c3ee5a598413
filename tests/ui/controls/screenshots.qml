import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Components
import OrvoStyle

// Screenshots of the controls, for looking at them, not a test of the suite (the file name does
// not start with "tst_"). Run under an X server with a window manager, in the directory that is to
// receive the PNG files, once as the program starts and once with "--no-shadow":
//
//   scripts/netns-run bash -c 'Xvfb :91 -screen 0 1600x1000x24 & sleep 1; DISPLAY=:91 openbox & sleep 1;
//     cd OUT && DISPLAY=:91 QT_QPA_PLATFORM=xcb [SONAVIK_UI_TEST_OPTIONS=--no-shadow]
//     BUILD/tests/ui/controls/ui_controls -input SOURCE/tests/ui/controls/screenshots.qml'
//
// It writes controls-<suffix>.png (the window-level controls on a plain window), menu-<suffix>.png
// and confirmation-<suffix>.png, the suffix telling whether shadows were drawn.
Item {
    id: root
    width: 200
    height: 100

    readonly property string suffix: Style.dropShadowEnabled ? "shadow" : "no-shadow"

    Component {
        id: controlsWindowComponent
        OrvoWindow {
            id: controlsWindow
            objectName: "controlsWindow"
            title: "Controls"
            defaultWidth: 1100
            defaultHeight: 720
            color: Style.colors.applicationBackground

            property alias selectedText: selectedText
            property alias editingText: editingText
            property alias toast: toast

            GridLayout {
                anchors.fill: parent
                anchors.margins: 20
                columns: 2
                rowSpacing: 18
                columnSpacing: 24

                Label { text: "Buttons"; color: Style.colors.textColor }
                RowLayout {
                    spacing: 12
                    OrvoButton { text: "Apply"; raised: true }
                    OrvoButton { text: "Cancel" }
                    OrvoButton { text: "Disabled"; enabled: false; raised: true }
                    OrvoButton {
                        buttonType: Style.buttonTypes.circularBg
                        height: 30
                        raised: true
                        font.family: Style.iconFont
                        font.pixelSize: 14
                        text: Style.icons.gear
                    }
                    OrvoIconButton { font.family: Style.iconFont; font.pixelSize: 22; text: Style.icons.trash }
                    OrvoIconButton { font.family: Style.iconFont; font.pixelSize: 22; text: Style.icons.lock; enabled: false }
                    OrvoTabButton {
                        Layout.preferredWidth: 86
                        Layout.preferredHeight: 55
                        font.family: Style.iconFont
                        font.pixelSize: 28
                        text: Style.icons.home
                        tabBackground.radiusAlignment: Qt.AlignBottom
                        tabBackground.radius: 15
                        tabBackground.color: Style.colors.tabButtonColor
                    }
                    OrvoTabButton {
                        Layout.preferredWidth: 86
                        Layout.preferredHeight: 55
                        font.family: Style.orvoIconFont
                        font.pixelSize: 28
                        text: Style.icons.panelSort
                        tabBackground.radiusAlignment: Qt.AlignTop
                        tabBackground.radius: 15
                        tabBackground.color: Style.colors.secondaryBackgroundColor
                    }
                }

                Label { text: "Switches"; color: Style.colors.textColor }
                RowLayout {
                    spacing: 16
                    OrvoSwitch { orientation: Qt.Vertical; size: 25; border: 2; checked: true }
                    OrvoSwitch { orientation: Qt.Vertical; size: 25; border: 2; checked: false; onText: "LIVE"; offText: "MUTE" }
                    OrvoSwitch { orientation: Qt.Vertical; size: 25; border: 2; checked: true; enabled: false }
                    OrvoSwitch { size: 20; checked: true }
                    OrvoSwitch { size: 20; checked: false }
                }

                Label { text: "Check boxes, sliders"; color: Style.colors.textColor }
                RowLayout {
                    spacing: 16
                    OrvoCheckBox { text: "" }
                    OrvoCheckBox { text: ""; checked: true }
                    OrvoCheckBox { text: ""; tristate: true; checkState: Qt.PartiallyChecked }
                    OrvoCheckBox { text: "Select all" ; checked: true }
                    OrvoCheckBox { text: "Disabled"; enabled: false }
                    OrvoSlider { from: 0; to: 10; value: 5; Layout.preferredWidth: 160 }
                    OrvoSlider { from: 0; to: 10; value: 7; enabled: false; Layout.preferredWidth: 120 }
                    OrvoSlider { orientation: Qt.Vertical; from: 0; to: 100; value: 25; Layout.preferredHeight: 60 }
                }

                Label { text: "Editable text"; color: Style.colors.textColor }
                RowLayout {
                    spacing: 16
                    EditableText { displayText: "Lead Vocal"; Layout.preferredWidth: 150; Layout.preferredHeight: 40 }
                    EditableText {
                        id: selectedText
                        displayText: "Channel 12"
                        isListComponent: true
                        Layout.preferredWidth: 150
                        Layout.preferredHeight: 40
                    }
                    EditableText {
                        id: editingText
                        displayText: ""
                        placeHolderText: "Channel Name"
                        isListComponent: true
                        Layout.preferredWidth: 170
                        Layout.preferredHeight: 40
                    }
                    EditableText { displayText: ""; placeHolderText: "Channel Name"; Layout.preferredWidth: 150; Layout.preferredHeight: 40 }
                    Item {
                        Layout.preferredWidth: 160
                        Layout.preferredHeight: 40
                        EntryTextField { width: 150; placeholderText: "New channel" }
                    }
                }

                Label { text: "Dividers, shapes"; color: Style.colors.textColor }
                ColumnLayout {
                    spacing: 10
                    Layout.fillWidth: true
                    TextDivider { Layout.fillWidth: true; text: "RF"; font.pixelSize: 12 }
                    TextDivider { Layout.fillWidth: true; text: "AUDIO"; font.pixelSize: 12; textAlign: Qt.AlignLeft }
                    TextDivider { Layout.fillWidth: true; textAlign: Qt.AlignRight }
                    Divider { Layout.fillWidth: true; lineWeight: 2 }
                    RowLayout {
                        spacing: 14
                        Layout.preferredHeight: 50
                        RoundedRectangle { width: 80; height: 50; radius: 10; color: Style.colors.textPrimaryBackgroundColor; radiusAlignment: Qt.AlignRight }
                        RoundedRectangle { width: 80; height: 50; radius: 10; secondaryRadius: 3; color: Style.colors.textPrimaryBackgroundColor; border.width: 3; border.color: Style.colors.highlightColor }
                        RoundedRectangle { width: 80; height: 50; radius: 12; color: Style.colors.brandColor; border.width: 2; border.color: Style.colors.white; radiusAlignment: Qt.AlignLeft }
                        TwoRoundCornerRectangle { width: 80; height: 50; radius: 10; color: Style.colors.componentBaseColor; radiusAlignment: Qt.AlignBottom }
                        Row {
                            height: 40
                            Label { text: "Group 1"; color: Style.colors.textColor; anchors.verticalCenter: parent.verticalCenter }
                            VerticalDivider {}
                            Label { text: "Group 2"; color: Style.colors.textColor; anchors.verticalCenter: parent.verticalCenter }
                        }
                        Flickable {
                            width: 120
                            height: 50
                            contentHeight: 300
                            clip: true
                            ScrollBar.vertical: OrvoScrollBar { scrollbarWidth: 10; policy: ScrollBar.AlwaysOn }
                            Column {
                                Repeater {
                                    model: 12
                                    Label { text: "Row " + (index + 1); color: Style.colors.textColor }
                                }
                            }
                        }
                    }
                }

                Label { text: "Toast"; color: Style.colors.textColor }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 90
                    OrvoToast { id: toast; isEnabled: true }
                }
            }
        }
    }

    Component {
        id: menuWindowComponent
        OrvoWindow {
            objectName: "menuWindow"
            title: "Menu"
            defaultWidth: 360
            defaultHeight: 330
            color: Style.colors.applicationBackground

            property alias menu: menu

            OrvoMenu {
                id: menu
                x: 20
                y: 20
                width: 260
                delegate: OrvoMenuItem {}
                Action { text: "New Session"; shortcut: "Ctrl+N" }
                Action { text: "Load Session..." }
                Action { text: "Save Session"; enabled: false }
                Action { text: "Lock settings"; checkable: true; checked: true }
                MenuSeparator {}
                Action { text: "Quit" }
            }
        }
    }

    Component {
        id: confirmationComponent
        ConfirmationPopup {
            objectName: "confirmation"
            width: 450
            acceptButtonText: "Remove"
            rejectButtonText: "Keep"
        }
    }

    TestCase {
        name: "Screenshots"
        when: windowShown

        function save(item, name) {
            const image = grabImage(item)
            image.save(name + "-" + root.suffix + ".png")
        }

        function test_controls() {
            const window = createTemporaryObject(controlsWindowComponent, null)
            window.show()
            window.requestActivate()
            tryVerify(function () { return window.active })
            window.editingText.editText = "Bass"
            window.editingText.state = "editable"
            window.selectedText.state = "selected"
            window.toast.show("Zoom: 120%", 60000)
            wait(600)
            waitForRendering(window.contentItem)
            save(window.contentItem, "controls")
        }

        function test_menu() {
            const window = createTemporaryObject(menuWindowComponent, null)
            window.show()
            window.requestActivate()
            tryVerify(function () { return window.active })
            window.menu.open()
            tryCompare(window.menu, "opened", true)
            const item = window.menu.itemAt(1)
            mouseMove(item, item.width / 2, item.height / 2)
            tryVerify(function () { return item.highlighted })
            wait(300)
            waitForRendering(window.contentItem)
            save(window.contentItem, "menu")
        }

        function test_confirmation() {
            const dialog = createTemporaryObject(confirmationComponent, null)
            dialog.title.text = "Remove channel"
            dialog.message.text = "Do you want to remove the channel 'Lead Vocal' from the inventory? "
                                  + "Its scenes and group settings are removed with it."
            dialog.show()
            dialog.center()
            dialog.requestActivate()
            tryVerify(function () { return dialog.active })
            mouseClick(findChild(dialog.contentItem, "askAgainCheckBox"))
            wait(500)
            waitForRendering(dialog.contentItem)
            save(dialog.contentItem, "confirmation")
            dialog.reject()
        }
    }
}
