import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import OrvoStyle
import Components
import Sonavik

// The entry row at the foot of the channel list: slot, name, transmitter ids, receiver channel,
// frequency and group entries and the add button. One creation sends one channel, or one channel
// per transmitter id of a typed list of ids and ranges ("11-13", "5, 7-8"). The frequency and the
// group stay for the next channel; the other entries are emptied, and the focus goes back to the
// entry that the user clicked last.
Item {
    id: entryRow

    required property ChannelListColumns columns
    required property StoreListView table
    property int nameMaximumLength: 15
    property int nColumnCount: 7

    // The entry clicked last: 0 none, 1 slot, 2 name, 3 transmitter, 4 receiver.
    property int tabTrackVar: 0
    property real currentFrequency: 0
    property int group: groupEntry.groupNumber < 0 ? 0 : groupEntry.groupNumber
    // The text of the transmitter picked from the transmitter entry's list, until the entry's
    // text is typed.
    property string pickedTransmitterText: ""

    objectName: "entryRow"
    width: columns.rowWidth
    height: table.footerHeight + table.spacing
    z: 2

    // The next pass of the event loop.
    function callLater(callback) {
        const later = Qt.callLater
        later(callback)
    }

    // The transmitter ids a text names, or null when it names more than the range parser allows
    // (the parser then warns).
    function transmitterIdsOf(text) {
        const ids = Utils.parseRangeInt(text)
        if (ids.length > 0)
            return ids
        const segments = Utils.textOf(text).split(Utils.rangeSegmentSeparator)
        let total = 0
        for (let index = 0; index < segments.length; ++index) {
            const values = Utils.segmentValues(segments[index])
            if (values === null)
                return null
            total += values.length
        }
        return total > Utils.rangeEntriesMax ? null : []
    }

    function onInputAccepted() {
        let transmitterIds = transmitterIdsOf(transmitterEntry.text)
        if (transmitterIds === null) {
            console.warn("Too many transmitter ids requested: no channel created")
            return
        }
        // A transmitter picked from the list is named as the list shows it, also when that is no
        // number (a Rezize transmitter's name): the pick is the id, not a range to expand.
        if (transmitterIds.length === 0 && transmitterEntry.text !== "" && transmitterEntry.text === pickedTransmitterText)
            transmitterIds = [transmitterEntry.text]
        let channelData = {}
        channelData[Channels.nameKey] = nameEntry.text
        channelData[Channels.groupKey] = group
        channelData[Channels.freqKey] = currentFrequency
        const slotText = slotEntry.text.trim()
        const slot = Number(slotText)
        if (slotText !== "" && Number.isInteger(slot) && slot > 0)
            channelData[Channels.slotIndexKey] = slot
        const receiverText = receiverChannelEntry.text
        const parts = receiverText === "" ? ["", ""] : ReceiverChannels.parseDisplayText(receiverText)
        channelData[Channels.rxIdKey] = parts !== null ? parts[0] : ""
        channelData[Channels.rxChannelNumberKey] = parts !== null ? parts[1] : ""
        if (transmitterIds.length === 0) {
            AppActions.AddChannelToInventory(channelData, [])
        } else {
            for (let index = 0; index < transmitterIds.length; ++index) {
                channelData[Channels.txIdKey] = transmitterIds[index]
                AppActions.AddChannelToInventory(channelData, [])
            }
        }
        slotEntry.text = ""
        nameEntry.text = ""
        pickedTransmitterText = ""
        setEntryText(transmitterEntry, "")
        setEntryText(receiverChannelEntry, "")
        callLater(function () { entryRow.table.view.positionViewAtEnd() })
        clickTracking(tabTrackVar)
    }

    // The text of the transmitter or receiver entry, shown and, while it is being edited, in its line.
    function setEntryText(entry, text) {
        entry.text = text
        entry.inputText.text = text
    }

    function clickTracking(trackingVar) {
        const entries = [null, slotEntry, nameEntry, transmitterEntry, receiverChannelEntry]
        if (!(trackingVar >= 1 && trackingVar <= 4))
            return
        const entry = entries[trackingVar]
        callLater(function () { entry.forceActiveFocus() })
    }

    // A click on an entry arrives as the mouse focus reason (the other reason of earlier Qt
    // versions counts too); Tab, Backtab and the program's focus changes leave the record alone.
    function focusReasonCheck(componentID, entry) {
        if (entry.activeFocus && (entry.focusReason === Qt.MouseFocusReason || entry.focusReason === Qt.OtherFocusReason))
            tabTrackVar = componentID
    }

    Rectangle {
        id: background
        objectName: "entryRowBackground"
        y: entryRow.table.spacing
        width: parent.width
        height: entryRow.table.footerHeight
        radius: 5
        color: Style.colors.textPrimaryBackgroundColor
        layer.enabled: Style.dropShadowEnabled
        layer.effect: DropShadow {
            radius: 8
            samples: 17
            horizontalOffset: 0
            verticalOffset: -4
            transparentBorder: true
            color: Style.colors.shadowColor
        }
    }

    Row {
        y: background.y
        height: background.height
        spacing: entryRow.columns.rowSpacing

        EntryTextField {
            id: slotEntry
            objectName: "slotEntry"
            width: entryRow.columns.slotNoWidth
            height: parent.height
            placeholderText: "Slot"
            validator: IntValidator { bottom: 1 }
            onAccepted: entryRow.onInputAccepted()
            onActiveFocusChanged: entryRow.focusReasonCheck(1, slotEntry)
            function forceActiveFocusDelayed() { callLater(function () { slotEntry.forceActiveFocus() }) }
        }
        EntryTextField {
            id: nameEntry
            objectName: "nameEntry"
            width: entryRow.columns.nameWidth
            height: parent.height
            placeholderText: "Name"
            maximumLength: entryRow.nameMaximumLength
            onAccepted: entryRow.onInputAccepted()
            onActiveFocusChanged: entryRow.focusReasonCheck(2, nameEntry)
            function forceActiveFocusDelayed() { callLater(function () { nameEntry.forceActiveFocus() }) }
        }
        // Typed transmitter ids, or the one picked from the connected transmitters; what was typed
        // stays, whether or not it names a connected transmitter.
        TxComboBox {
            id: transmitterEntry
            objectName: "transmitterEntry"
            property string text: ""
            width: entryRow.columns.txSnWidth - Style.mediumMargin
            height: entryRow.table.footerHeight - Style.largeMargin
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            border.width: 1
            keepNotValidatedInputText: true
            displayText: text
            onItemSelected: function (selectedDisplayText) {
                entryRow.pickedTransmitterText = selectedDisplayText
                entryRow.setEntryText(transmitterEntry, selectedDisplayText)
            }
            onActiveFocusChanged: entryRow.focusReasonCheck(3, transmitterEntry)
            Connections {
                target: transmitterEntry.inputText
                function onTextEdited() {
                    entryRow.pickedTransmitterText = ""
                    transmitterEntry.text = transmitterEntry.inputText.text
                }
            }
        }
        RxChannelComboBox {
            id: receiverChannelEntry
            objectName: "receiverChannelEntry"
            property string text: ""
            width: entryRow.columns.rxIdChWidth - Style.mediumMargin
            height: entryRow.table.footerHeight - Style.largeMargin
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            border.width: 1
            keepNotValidatedInputText: true
            displayText: text
            onItemSelected: function (selectedDisplayText) { entryRow.setEntryText(receiverChannelEntry, selectedDisplayText) }
            onActiveFocusChanged: entryRow.focusReasonCheck(4, receiverChannelEntry)
            Connections {
                target: receiverChannelEntry.inputText
                function onTextEdited() { receiverChannelEntry.text = receiverChannelEntry.inputText.text }
            }
        }
        // A picked or typed frequency (MHz) is kept for the channels to come; typed frequencies
        // not yet in the frequency inventory join it.
        FreqComboBox {
            id: frequencyEntry
            objectName: "frequencyEntry"
            width: entryRow.columns.frequencyWidth - Style.mediumMargin
            height: entryRow.table.footerHeight - Style.largeMargin
            anchors.verticalCenter: parent.verticalCenter
            canUpdateModel: true
            currentFrequency: entryRow.currentFrequency
            onFrequencyRequested: function (requestedFrequency) { entryRow.currentFrequency = requestedFrequency }
        }
        GroupComboBox {
            id: groupEntry
            objectName: "groupEntry"
            width: entryRow.columns.groupWidth - Style.mediumMargin
            height: entryRow.table.footerHeight - Style.largeMargin
            anchors.verticalCenter: parent.verticalCenter
            onGroupRequested: function (requestedGroup) { groupNumber = requestedGroup }
        }
        Item {
            width: Math.max(0, entryRow.columns.blankSpaceWidth - entryRow.nColumnCount * entryRow.columns.rowSpacing - Style.largeMargin)
            height: 1
        }
        Item {
            width: entryRow.columns.notificationWidth + Style.smallMargin
            height: parent.height
            OrvoIconButton {
                id: addChannelButton
                objectName: "addChannelButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 50
                text: Style.icons.plusSquare
                font.family: Style.iconFont
                font.pixelSize: 18
                color: activeFocus ? Style.colors.hoverColor : Style.colors.textColor
                toolTip: "Create Channel"
                onClicked: entryRow.onInputAccepted()
            }
        }
    }
}
