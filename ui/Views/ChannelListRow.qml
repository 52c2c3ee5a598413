import QtQuick
import QtQuick.Controls
import OrvoStyle
import OrvoShared as Shared
import Components
import Sonavik

// One channel of the channel list: editable slot and name cells, transmitter, receiver channel,
// frequency and group cells, and the remove button. Every edit is sent as an action; the row shows
// what the store holds. The row's first visual child is its background, the second the row of its
// cells in column order (slot 0, name 1), where the table's Up and Down navigation finds them.
Item {
    id: row

    required property var model
    required property int index
    required property ChannelListColumns columns
    required property StoreListView table
    property int nameMaximumLength: 15
    property string textColor: Style.colors.textColor
    property int nColumnCount: 7

    readonly property string channelId: model[Channels.idKey]
    readonly property var slotValue: Shared.Attributes.getValue(model[Channels.slotIndexKey])
    readonly property var nameValue: Shared.Attributes.getValue(model[Channels.nameKey])
    readonly property var frequencyValue: Shared.Attributes.getValue(model[Channels.freqKey])
    readonly property var groupValue: Shared.Attributes.getValue(model[Channels.groupKey])
    readonly property real currentFrequency: Utils.isValueValid(frequencyValue) ? frequencyValue : 0
    readonly property int currentGroup: Utils.isValueValid(groupValue) ? groupValue : 0

    // The row's devices: the associated transmitter and receiver channel.
    readonly property TxLiveData txLiveData: TxLiveData {
        uuid: Utils.textOf(Shared.Attributes.getValue(row.model[Channels.txUuidKey]))
    }
    readonly property RxChannelLiveData rxChannelLiveData: RxChannelLiveData {
        unitUuid: Utils.textOf(Shared.Attributes.getValue(row.model[Channels.rxUuidKey]))
        channel: Utils.textOf(Shared.Attributes.getValue(row.model[Channels.rxChannelNumberKey]))
    }
    readonly property bool txInControlRange: txLiveData.inControlRange

    readonly property var cells: [slotCell, nameCell, txCell, rxCell, frequencyCell, groupCell, removeButton]

    objectName: "channelRow" + index
    width: columns.rowWidth
    height: table.delegateHeight

    function takeRow() {
        table.currentIndex = index
    }

    function commitSlot(text) {
        const number = Number(String(text).trim())
        if (String(text).trim() === "" || !Number.isInteger(number) || number <= 0) {
            console.warn("Invalid slot index requested: " + text)
            return
        }
        AppActions.ChannelConfigSetRequest(channelId, Channels.slotIndexKey, number)
    }

    function commitName(text) {
        if (txInControlRange)
            txLiveData.setConfigRequest(Devices.tx.nameKey, text)
        AppActions.ChannelConfigSetRequest(channelId, Channels.nameKey, text)
    }

    function commitFrequency(frequency) {
        if (frequency === currentFrequency)
            return
        if (txInControlRange)
            txLiveData.setConfigRequest(Devices.tx.freqKey, Devices.convertMHzToKHz(frequency))
        if (rxChannelLiveData.isActive)
            rxChannelLiveData.setConfigRequest(Devices.rx.channel.frequencyKey, Devices.convertMHzToKHz(frequency))
        AppActions.ChannelConfigSetRequest(channelId, Channels.freqKey, frequency)
    }

    function commitGroup(group) {
        if (txInControlRange)
            txLiveData.setConfigRequest(Devices.tx.groupKey, Devices.tx.createZeltGroup(group))
        AppActions.ChannelConfigSetRequest(channelId, Channels.groupKey, group)
    }

    // Up or Down on the remove button: the same button of the row above or below.
    function moveRemoveFocus(delta) {
        const target = table.currentIndex + delta
        if (target < 0 || target >= table.count)
            return
        table.currentIndex = target
        const item = table.currentItem as ChannelListRow
        if (item)
            item.cells[6].forceActiveFocus(delta < 0 ? Qt.BacktabFocusReason : Qt.TabFocusReason)
    }

    // Return on a slot or name cell: the open editor has committed its text (when acceptable)
    // before the key reaches the cell, which then closes the editor; a closed cell moves down.
    function returnOnText(cell, column) {
        if (cell.state === "editable") {
            cell.requestState("selected")
            cell.forceActiveFocus()
        } else {
            Utils.navigateDown(table.view, 1, column)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: row.table.delegateCornerRadius
        color: Style.colors.secondaryBackgroundColor
    }

    Row {
        height: parent.height
        spacing: row.columns.rowSpacing

        EditableText {
            id: slotCell
            objectName: "slotCell"
            width: row.columns.slotNoWidth
            height: parent.height
            componentIndex: 0
            isListComponent: true
            bold: false
            displayText: Utils.textOf(row.slotValue)
            placeHolderText: row.columns.placeholderText
            displayTextColor: row.textColor
            validator: IntValidator { bottom: 1 }
            onAccepted: function (acceptedText) { row.commitSlot(acceptedText) }
            onActiveFocusChanged: if (activeFocus) row.takeRow()
            Keys.onUpPressed: Utils.navigateUp(row.table.view, 1, 0)
            Keys.onDownPressed: Utils.navigateDown(row.table.view, 1, 0)
            Keys.onLeftPressed: Utils.navigateLeft(row.cells, 0)
            Keys.onRightPressed: Utils.navigateRight(row.cells, 0)
            Keys.onReturnPressed: row.returnOnText(slotCell, 0)
            Keys.onEnterPressed: row.returnOnText(slotCell, 0)
        }
        EditableText {
            id: nameCell
            objectName: "nameCell"
            width: row.columns.nameWidth
            height: parent.height
            componentIndex: 1
            isListComponent: true
            bold: false
            maximumLength: row.nameMaximumLength
            enabled: !Shared.Attributes.isRequestPending(row.txLiveData.deviceAttributes[Devices.tx.nameKey])
            displayText: Utils.textOf(row.nameValue)
            placeHolderText: row.columns.placeholderText
            displayTextColor: row.textColor
            onAccepted: function (acceptedText) { row.commitName(acceptedText) }
            onActiveFocusChanged: if (activeFocus) row.takeRow()
            Keys.onUpPressed: Utils.navigateUp(row.table.view, 1, 1)
            Keys.onDownPressed: Utils.navigateDown(row.table.view, 1, 1)
            Keys.onLeftPressed: Utils.navigateLeft(row.cells, 1)
            Keys.onRightPressed: Utils.navigateRight(row.cells, 1)
            Keys.onReturnPressed: row.returnOnText(nameCell, 1)
            Keys.onEnterPressed: row.returnOnText(nameCell, 1)
        }
        TxComboBox {
            id: txCell
            objectName: "txCell"
            width: row.columns.txSnWidth - Style.mediumMargin
            height: row.height - Style.largeMargin
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            elide: Text.ElideMiddle
            border.width: 1
            liveData: row.txLiveData
            displayText: Transmitters.getDisplayTextFromChannel(row.model)
            onAccepted: validateItem(row.channelId, inputText.text)
            onItemSelected: function (selectedDisplayText) { validateItem(row.channelId, selectedDisplayText) }
            onActiveFocusChanged: if (activeFocus) row.takeRow()
            Keys.onLeftPressed: Utils.navigateLeft(row.cells, 2)
            Keys.onRightPressed: Utils.navigateRight(row.cells, 2)
        }
        RxChannelComboBox {
            id: rxCell
            objectName: "rxCell"
            width: row.columns.rxIdChWidth - Style.mediumMargin
            height: row.height - Style.largeMargin
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            elide: Text.ElideMiddle
            border.width: 1
            liveData: row.rxChannelLiveData
            displayText: ReceiverChannels.getDisplayTextFromChannel(row.model)
            onAccepted: validateItem(row.channelId, inputText.text)
            onItemSelected: function (selectedDisplayText) { validateItem(row.channelId, selectedDisplayText) }
            onActiveFocusChanged: if (activeFocus) row.takeRow()
            Keys.onLeftPressed: Utils.navigateLeft(row.cells, 3)
            Keys.onRightPressed: Utils.navigateRight(row.cells, 3)
        }
        FreqComboBox {
            id: frequencyCell
            objectName: "frequencyCell"
            width: row.columns.frequencyWidth - Style.mediumMargin
            height: row.height - Style.largeMargin
            anchors.verticalCenter: parent.verticalCenter
            canUpdateModel: true
            currentFrequency: row.currentFrequency
            enabled: !(Shared.Attributes.isRequestPending(row.txLiveData.deviceAttributes[Devices.tx.freqKey])
                       && Shared.Attributes.isRequestPending(row.rxChannelLiveData.deviceAttributes[Devices.rx.channel.frequencyKey]))
            onFrequencyRequested: function (requestedFrequency) { row.commitFrequency(requestedFrequency) }
            onActiveFocusChanged: if (activeFocus) row.takeRow()
            Keys.onLeftPressed: Utils.navigateLeft(row.cells, 4)
            Keys.onRightPressed: Utils.navigateRight(row.cells, 4)
        }
        GroupComboBox {
            id: groupCell
            objectName: "groupCell"
            width: row.columns.groupWidth - Style.mediumMargin
            height: row.height - Style.largeMargin
            anchors.verticalCenter: parent.verticalCenter
            groupNumber: row.currentGroup
            enabled: !Shared.Attributes.isRequestPending(row.txLiveData.deviceAttributes[Devices.tx.groupKey])
            onGroupRequested: function (requestedGroup) { row.commitGroup(requestedGroup) }
            onActiveFocusChanged: if (activeFocus) row.takeRow()
            Keys.onLeftPressed: Utils.navigateLeft(row.cells, 5)
            Keys.onRightPressed: Utils.navigateRight(row.cells, 5)
        }
        Item {
            width: Math.max(0, row.columns.blankSpaceWidth - row.nColumnCount * row.columns.rowSpacing - Style.largeMargin)
            height: 1
        }
        Item {
            width: row.columns.notificationWidth
            height: parent.height
            Item {
                objectName: "syncMonitorCell"
                width: parent.width / 2
                height: parent.height
                ChannelDeviceSyncMonitor {
                    objectName: "rowSyncMonitor"
                    anchors.centerIn: parent
                    txLiveData: row.txLiveData
                    rxChannelLiveData: row.rxChannelLiveData
                    uuid: row.channelId
                    frequencyAttribute: row.model[Channels.freqKey]
                    nameAttribute: row.model[Channels.nameKey]
                    groupAttribute: row.model[Channels.groupKey]
                }
            }
            OrvoIconButton {
                id: removeButton
                objectName: "removeButton"
                x: parent.width / 2
                width: 50
                anchors.verticalCenter: parent.verticalCenter
                text: Style.icons.trashAlt
                font.family: Style.iconFont
                font.pixelSize: 16
                hoverColor: Style.colors.errorColor
                toolTip: "Remove channel from inventory"
                onClicked: AppActions.RemoveChannelFromInventory(row.channelId)
                onActiveFocusChanged: if (activeFocus) row.takeRow()
                Keys.onLeftPressed: Utils.navigateLeft(row.cells, 6)
                Keys.onRightPressed: Utils.navigateRight(row.cells, 6)
                Keys.onUpPressed: row.moveRemoveFocus(-1)
                Keys.onDownPressed: row.moveRemoveFocus(1)
            }
        }
    }
}
