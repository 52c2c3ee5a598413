import QtQuick
import QtQuick.Layouts

// A notice with one button. Escape rejects; a closing by other means reports nothing.
OrvoDialogPopup {
    id: root

    property alias acceptButtonText: acceptButton.text
    property int buttonWidth: 100

    signal accepted()
    signal rejected()

    function accept() {
        root.accepted()
        root.close()
    }

    function reject() {
        root.rejected()
        root.close()
    }

    onVisibleChanged: {
        if (visible)
            focusOnShow.restart()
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
            root.reject()
            root.close()
        }
    }

    RowLayout {
        objectName: "messageFooterRow"
        anchors.fill: parent
        spacing: 10

        Item {
            Layout.fillWidth: true
        }

        OrvoButton {
            id: acceptButton
            objectName: "messageAcceptButton"
            raised: true
            text: qsTr("Accept")
            Layout.preferredWidth: root.buttonWidth
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            onClicked: root.accept()
        }
    }
}
