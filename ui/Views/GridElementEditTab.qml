import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The notes tab of the grid element: the note of the channel's transmitter (one note per
// transmitter id, shared by every channel that names it), its pin, and the time of its last change.
// It is the only editor of transmitter notes.
//
// The editor's text follows the stored text; typing sends the whole text once per pause of 1 s, and
// the tab sends what is still unsent when it is destroyed (the grid element destroys it on every
// change of tab). Nothing is sent while the text equals the stored one. Without a transmitter id the
// editor and the pin are disabled. The live-data objects are the grid element's.
Item {
    id: editTab
    objectName: "gridElementEditTab"

    required property UiModelLiveData channelLiveData
    required property UiModelLiveData txNoteLiveData

    readonly property bool tabPinned: {
        const value = noteValue(Notes.pinnedKey)
        return Utils.isValueValid(value) ? value === true : false
    }
    readonly property string txNotesText: {
        const value = noteValue(Notes.textKey)
        return Utils.isValueValid(value) ? String(value) : ""
    }
    readonly property var lastUpdate: noteValue(Notes.lastUpdateKey)
    readonly property bool hasNoteId: txNoteLiveData !== null && txNoteLiveData.uuid !== ""
    readonly property string lastUpdateFormat: "MMM d, yyyy h:mm AP"

    function noteValue(key) {
        const attributes = txNoteLiveData ? txNoteLiveData.deviceAttributes : undefined
        return attributes ? Attributes.getValue(attributes[key]) : undefined
    }

    // The channel's transmitter id at the moment of sending: the note's id.
    function noteId() {
        const attributes = channelLiveData ? channelLiveData.deviceAttributes : undefined
        const value = attributes ? Attributes.getValue(attributes[Channels.txIdKey]) : undefined
        return Utils.isValueValid(value) ? String(value) : ""
    }

    // The time of the last change in the program's one date format, whatever the machine's locale.
    function lastUpdateText(value) {
        if (!Utils.isValueValid(value))
            return "-"
        const date = new Date(value)
        if (isNaN(date.getTime()))
            return "-"
        return date.toLocaleString(Qt.locale("en_US"), lastUpdateFormat)
    }

    function sendNote() {
        // Gone with the grid element, which has sent what was unsent before it went.
        if (txNoteLiveData === null || channelLiveData === null)
            return
        const text = notesTextArea.text
        if (text === txNotesText)
            return
        AppActions.NoteConfigSetRequest(Notes.txInventoryIdKey, noteId(), Notes.textKey, text)
    }

    function togglePin() {
        AppActions.NoteConfigSetRequest(Notes.txInventoryIdKey, noteId(), Notes.pinnedKey, !tabPinned)
    }

    Component.onDestruction: sendNote()

    Timer {
        id: autoSendTimer
        objectName: "autoSendTimer"
        interval: 1000
        repeat: false
        running: false
        onTriggered: editTab.sendNote()
    }

    Rectangle {
        objectName: "notesTabBackground"
        anchors.fill: parent
        color: Style.colors.secondaryBackgroundColor
        radius: Style.gridElementRadius
    }

    Rectangle {
        id: notesPanel
        objectName: "notesPanel"
        anchors.fill: parent
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        anchors.topMargin: 3
        anchors.bottomMargin: 20
        color: Style.colors.textPrimaryBackgroundColor
        radius: Style.gridElementRadius

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Item {
                objectName: "pinRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 8
                Layout.rightMargin: Style.smallMargin
                Layout.topMargin: Style.smallMargin

                OrvoIconButton {
                    id: pinButton
                    objectName: "pinButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    enabled: editTab.hasNoteId
                    hoverEnabled: true
                    text: Style.icons.thumbTack
                    font.family: Style.iconFont
                    font.pixelSize: 11
                    rotation: 20
                    color: editTab.tabPinned ? Style.colors.brandColor : Style.colors.foregroundColor
                    hoverColor: Style.colors.highlightColor
                    disabledColor: Style.colors.componentDisabledColor
                    toolTip: !enabled ? qsTr("The tab is disabled, TX id needs to be set")
                                      : editTab.tabPinned ? "Click to unpin notes tab" : "Click to Pin the notes tab"
                    onClicked: editTab.togglePin()
                }
            }

            ScrollView {
                id: notesScrollView
                objectName: "notesScrollView"
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: 0
                implicitHeight: 0

                TextArea {
                    id: notesTextArea
                    objectName: "notesTextArea"
                    leftPadding: 3
                    rightPadding: 3
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    color: Style.colors.textColor
                    font.pixelSize: 14
                    selectByMouse: true
                    placeholderText: ""
                    textFormat: TextEdit.PlainText
                    enabled: editTab.hasNoteId
                    text: editTab.txNotesText
                    background: Item {}

                    // Every key restarts the pause; the key still reaches the editor.
                    Keys.onPressed: function (event) {
                        autoSendTimer.restart()
                        event.accepted = false
                    }
                }
            }
        }
    }

    Text {
        objectName: "lastUpdateText"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Style.smallMargin
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 6
        horizontalAlignment: Text.AlignHCenter
        text: editTab.lastUpdateText(editTab.lastUpdate)
        textFormat: Text.PlainText
        font.family: Style.paragraphFont
        font.pixelSize: 8
        color: Style.colors.textColor
    }
}
