import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
// Debian's Qt 5 compatibility effects lack the type description of their private module, which
// the linter reports as an import failure; the import itself works.
// qmllint disable import
import Qt5Compat.GraphicalEffects
// qmllint enable import
import OrvoStyle

// The question dialog: accept, reject and an optional cancel button, and an optional "Do not ask
// again" box. Every closing reports exactly one answer: the buttons report theirs; Escape cancels
// while a cancel button is shown and rejects otherwise; any other closing (the window system)
// does the same as Escape. Each answer is emitted before the window closes.
OrvoDialogPopup {
    id: root

    property alias acceptButtonText: acceptButton.text
    property alias rejectButtonText: rejectButton.text
    property alias cancelButtonText: cancelButton.text
    property alias askAgain: askAgainBox.checked
    property alias showAskAgain: askAgainBox.visible
    property alias showSpacer: spacer.visible
    property int buttonWidth: 100
    property bool closeRequested: false
    component IndicatorGeometry: QtObject {
        readonly property int width: 24
        readonly property int height: 24
        readonly property int radius: 5
        readonly property int borderWidth: 2
    }
    readonly property IndicatorGeometry checkBox: IndicatorGeometry {}

    readonly property bool cancelShown: cancelButton.text !== ""

    signal accepted(bool remember)
    signal rejected()
    signal canceled()

    // An answer given once closes the window; until the dialog is shown again nothing more is
    // reported.
    function accept() {
        if (closeRequested)
            return
        closeRequested = true
        root.accepted(askAgainBox.checked)
        root.close()
    }

    function reject() {
        if (closeRequested)
            return
        closeRequested = true
        root.rejected()
        root.close()
    }

    function cancel() {
        if (closeRequested)
            return
        closeRequested = true
        root.canceled()
        root.close()
    }

    // The answer of a closing that no button asked for. Escape in a dialog with a cancel button
    // cancels: in the save question, rejecting means discarding the session.
    function dismiss() {
        if (cancelShown)
            cancel()
        else
            reject()
    }

    onClosing: {
        if (!closeRequested)
            dismiss()
    }

    onVisibleChanged: {
        if (visible) {
            closeRequested = false
            focusOnShow.restart()
        }
    }

    // The accept button takes the focus once the event that showed the dialog has been handled.
    Timer {
        id: focusOnShow
        interval: 0
        onTriggered: acceptButton.forceActiveFocus(Qt.TabFocusReason)
    }

    Shortcut {
        sequence: "Esc"
        context: Qt.WindowShortcut
        onActivated: {
            root.dismiss()
            root.close()
        }
    }

    RowLayout {
        objectName: "confirmationFooterRow"
        anchors.fill: parent
        spacing: 10

        CheckBox {
            id: askAgainBox
            objectName: "askAgainCheckBox"
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignLeft
            text: qsTr("Do not ask again")
            checked: false

            indicator: askAgainIndicator

            Rectangle {
                id: askAgainIndicator
                objectName: "askAgainIndicator"
                implicitWidth: root.checkBox.width
                implicitHeight: root.checkBox.height
                x: askAgainBox.leftPadding
                y: (askAgainBox.height - height) / 2
                color: Style.colors.backgroudColor
                radius: root.checkBox.radius
                border.width: root.checkBox.borderWidth
                border.color: askAgainBox.pressed ? Style.colors.highlightColor : Style.colors.brandColor

                Text {
                    objectName: "askAgainCheckMark"
                    anchors.centerIn: parent
                    visible: askAgainBox.checked
                    text: Style.icons.check
                    textFormat: Text.PlainText
                    font.family: Style.iconFont
                    font.pixelSize: 12
                    color: Style.colors.foregroundColor
                }
            }

            contentItem: Text {
                objectName: "askAgainLabel"
                text: askAgainBox.text
                textFormat: Text.PlainText
                font: askAgainBox.font
                color: Style.colors.textColor
                verticalAlignment: Text.AlignVCenter
                leftPadding: askAgainBox.indicator.width + askAgainBox.spacing
            }
        }

        // The indicator's shadow: an item of the row without a size of its own, so that the row
        // keeps its order and spacing, that draws the shadow at the indicator's place.
        Item {
            id: shadowSlot
            objectName: "askAgainShadowSlot"
            Layout.preferredWidth: 0
            Layout.preferredHeight: 0
            visible: askAgainBox.visible

            DropShadow {
                objectName: "askAgainShadow"
                source: askAgainIndicator
                x: askAgainBox.x + askAgainIndicator.x - shadowSlot.x
                y: askAgainBox.y + askAgainIndicator.y - shadowSlot.y
                width: askAgainIndicator.width
                height: askAgainIndicator.height
                visible: Style.dropShadowEnabled
                radius: 4
                samples: 9
                verticalOffset: 5
                color: Style.colors.shadowColor
                transparentBorder: true
            }
        }

        Item {
            id: spacer
            objectName: "confirmationSpacer"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        OrvoButton {
            id: acceptButton
            objectName: "acceptButton"
            raised: true
            text: qsTr("Accept")
            Layout.preferredWidth: root.buttonWidth
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            onClicked: root.accept()
        }

        OrvoButton {
            id: rejectButton
            objectName: "rejectButton"
            raised: true
            text: qsTr("Reject")
            Layout.preferredWidth: root.buttonWidth
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            onClicked: root.reject()
        }

        OrvoButton {
            id: cancelButton
            objectName: "cancelButton"
            raised: true
            text: ""
            visible: text !== ""
            Layout.preferredWidth: root.buttonWidth
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            onClicked: root.cancel()
        }
    }
}
