import QtQuick
import QtQuick.Layouts
import SortFilterProxyModel
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// Every transmitter that the transmitter store holds, Zelt and Rezize: name, frequency, mode and
// group sent to the transmitter as configuration requests, device id, firmware and the time since
// the last heartbeat, identify, and the selection from which "Add Channels" makes one channel per
// transmitter in the active scene.
OrvoWindow {
    id: root
    objectName: "connectedTransmittersWindow"

    // Ids of the transmitters selected in this window, in the order of selection.
    property var selectedTx: []
    property string unknownValueDefault: "-"

    property int rowWidth: listView.availableDelegateWidth
    readonly property int extraWidth: Math.floor(rowWidth * 0.07)
    readonly property font contentFont: Qt.font({ family: Style.paragraphFont, pixelSize: 18, bold: false })
    readonly property var sessionLinkId: Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey])
    readonly property var sourceModel: TransmitterStore.connectedTransmitters

    title: qsTr("Connected Transmitters")
    settingsCategory: "TransmitterList"
    minimumWidth: Math.max(1400, searchablePage.minimumWidth)
    minimumHeight: 300

    // The elapsed-time text of a heartbeat time, seen at nowMs.
    function lastSeenText(lastHeartbeat, nowMs) {
        if (!Utils.isValueValid(lastHeartbeat))
            return unknownValueDefault
        const heard = new Date(lastHeartbeat).getTime()
        if (isNaN(heard))
            return unknownValueDefault
        const minutes = Math.floor((nowMs - heard) / 60000)
        const hours = Math.floor(minutes / 60)
        const days = Math.floor(hours / 24)
        if (days > 0)
            return days === 1 ? "1 day" : days + " days"
        if (hours > 0)
            return hours === 1 ? "1 hour" : hours + " hours"
        if (minutes > 0)
            return minutes === 1 ? "1 min" : minutes + " mins"
        return "<1 min"
    }

    // Sends the selection change of one transmitter and keeps the window's list in step with the
    // requested state: an id is appended only when it is selected and absent and removed only when
    // it is deselected, so that the list never disagrees with what the user asked for.
    function toggleSelected(deviceId, newValue) {
        AppActions.ToggleTransmitterSelection(deviceId, newValue)
        const position = selectedTx.indexOf(deviceId)
        const list = selectedTx.slice()
        if (newValue && position === -1)
            list.push(deviceId)
        else if (!newValue && position !== -1)
            list.splice(position, 1)
        selectedTx = list
    }

    function findSourceRow(deviceId) {
        for (let i = 0; i < sourceModel.count; ++i) {
            const row = sourceModel.get(i)
            if (Attributes.getValue(row[Devices.tx.deviceIdKey], false) === deviceId)
                return row
        }
        return null
    }

    // Not linked, or linked to this session; a missing id on either side counts as a match.
    function isAuthorized(linkId) {
        if (!Utils.isValueValid(linkId) || linkId === Devices.tx.linkIdUnsecured)
            return true
        return !Utils.isValueValid(sessionLinkId) || linkId === sessionLinkId
    }

    function addChannels() {
        const activeScene = Stores.channel.activeScene
        const scenes = activeScene === Scenes.allChannelsUuid ? [] : [activeScene]
        for (const deviceId of selectedTx) {
            const row = findSourceRow(deviceId)
            if (row === null) {
                console.warn("Transmitter " + deviceId + " is no longer connected; no channel was added for it")
                continue
            }
            const valueOf = key => Attributes.getValue(row[key], false)
            const name = valueOf(Devices.tx.nameKey)
            const frequency = valueOf(Devices.tx.freqKey)
            const groupMask = valueOf(Devices.tx.groupKey)
            const family = valueOf(Devices.familyKey)
            const channelData = {}
            channelData[Channels.freqKey] = Utils.isValueValid(frequency) && isAuthorized(valueOf(Devices.tx.linkIdKey))
                    ? Devices.convertKHzToMHz(frequency) : 0
            channelData[Channels.groupKey] = Utils.isValueValid(groupMask) ? Devices.tx.extractZeltGroups(groupMask)[0] : 0
            channelData[Channels.nameKey] = Utils.isValueValid(name) ? name : ""
            channelData[Channels.txIdKey] = family === "rezizeTransmitter" ? channelData[Channels.nameKey] : deviceId
            AppActions.AddChannelToInventory(channelData, scenes)
            AppActions.ToggleTransmitterSelection(deviceId, false)
        }
        selectedTx = []
    }

    function clearAllSelections() {
        for (let i = 0; i < sourceModel.count; ++i) {
            const row = sourceModel.get(i)
            const deviceId = Attributes.getValue(row[Devices.tx.deviceIdKey], false)
            if (row[Devices.tx.rowSelectedKey] === true && Utils.isValueValid(deviceId))
                AppActions.ToggleTransmitterSelection(deviceId, false)
        }
    }

    onClosing: clearAllSelections()

    SearchablePage {
        id: searchablePage
        objectName: "transmittersSearchablePage"
        anchors.fill: parent
        title: root.title

        StoreListView {
            id: listView
            objectName: "transmittersListView"
            anchors.fill: parent
            model: root.sourceModel

            readonly property int listedCount: proxyModel.count
            readonly property int selectedListedCount: {
                void selectionRevision
                let selected = 0
                for (let i = 0; i < proxyModel.count; ++i)
                    if (proxyModel.get(i)[Devices.tx.rowSelectedKey] === true)
                        ++selected
                return selected
            }
            // Raised whenever the listed rows change, so that the select-all box reads them again.
            property int selectionRevision: 0
            Connections {
                target: listView.proxyModel
                function onDataChanged() { listView.selectionRevision++ }
                function onRowsInserted() { listView.selectionRevision++ }
                function onRowsRemoved() { listView.selectionRevision++ }
                function onModelReset() { listView.selectionRevision++ }
                function onLayoutChanged() { listView.selectionRevision++ }
            }

            StringSorter {
                id: defaultSorter
                roleName: Devices.tx.deviceIdKey
                subKey: Attributes.valueSubKey
                sortOrder: Qt.AscendingOrder
            }

            Component.onCompleted: listView.setDefaultSorters([defaultSorter])

            filters: AnyOf {
                RegExpFilter {
                    roleName: Devices.tx.deviceIdKey
                    subKey: Attributes.valueSubKey
                    pattern: searchablePage.searchString
                    caseSensitivity: Qt.CaseInsensitive
                }
                RegExpFilter {
                    roleName: Devices.tx.nameKey
                    subKey: Attributes.valueSubKey
                    pattern: searchablePage.searchString
                    caseSensitivity: Qt.CaseInsensitive
                }
            }

            RowLayout {
                anchors.fill: parent
                spacing: 0

                Item {
                    Layout.preferredWidth: parent.height
                    Layout.fillHeight: true
                    OrvoCheckBox {
                        id: selectAll
                        objectName: "selectAllBox"
                        text: ""
                        anchors.centerIn: parent
                        width: parent.height - Style.mediumMargin
                        height: width
                        tristate: true
                        checkable: false
                        // A press does not change the box: it always shows the listed rows' state.
                        nextCheckState: function() { return selectAll.combinedState }
                        checkState: combinedState
                        // The combined state of the listed rows; re-read when a row changes.
                        readonly property int combinedState: {
                            void root.sourceModel.count
                            void listView.selectionRevision
                            const selected = listView.selectedListedCount
                            if (selected > 0 && selected === listView.listedCount)
                                return Qt.Checked
                            return selected > 0 ? Qt.PartiallyChecked : Qt.Unchecked
                        }
                        onReleased: {
                            const newValue = selectAll.combinedState !== Qt.Checked
                            for (let i = 0; i < root.sourceModel.count; ++i) {
                                const row = root.sourceModel.get(i)
                                const deviceId = Attributes.getValue(row[Devices.tx.deviceIdKey], false)
                                if (Utils.isValueValid(deviceId) && row[Devices.tx.rowSelectedKey] !== newValue)
                                    root.toggleSelected(deviceId, newValue)
                            }
                        }
                    }
                }

                Repeater {
                    id: headerRepeater
                    model: [
                        { text: "Device ID", role: Devices.tx.deviceIdKey, kind: "string" },
                        { text: "Name", role: Devices.tx.nameKey, kind: "string" },
                        { text: "Frequency", role: Devices.tx.freqKey, kind: "role" },
                        { text: "Mode", role: Devices.tx.powerModeKey, kind: "role" },
                        { text: "Group", role: Devices.tx.groupKey, kind: "role" },
                        { text: "Firmware", role: Devices.tx.firmwareKey, kind: "string" },
                        { text: "Last Seen", role: Devices.tx.lastHeartbeatKey, kind: "reversed" }
                    ]
                    delegate: OrvoSortHeader {
                        id: sortHeader
                        required property var modelData
                        required property int index
                        objectName: "header_" + modelData.role
                        Layout.preferredWidth: implicitWidth + root.extraWidth
                        Layout.fillHeight: true
                        proxyModel: listView.proxyModel
                        sortOrderTracker: listView.sortOrderTracker
                        header.text: modelData.text
                        sorters: [modelData.kind === "string" ? stringSorter
                                                              : modelData.kind === "role" ? roleSorter : reversedSorter]
                        StringSorter {
                            id: stringSorter
                            roleName: sortHeader.modelData.role
                            subKey: Attributes.valueSubKey
                            numericMode: true
                            sortOrder: sortHeader.sortOrder
                        }
                        RoleSorter {
                            id: roleSorter
                            roleName: sortHeader.modelData.role
                            subKey: Attributes.valueSubKey
                            sortOrder: sortHeader.sortOrder
                        }
                        RoleSorter {
                            id: reversedSorter
                            roleName: sortHeader.modelData.role
                            subKey: Attributes.valueSubKey
                            sortOrder: sortHeader.sortOrder === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                OrvoButton {
                    objectName: "clearSortButton"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 30
                    Layout.alignment: Qt.AlignVCenter
                    raised: true
                    text: qsTr("Clear Sort")
                    toolTip: qsTr("Clear connected transmitter list sort")
                    onClicked: {
                        listView.proxyModel.clearSorters()
                        listView.sortOrderTracker.clearSorters()
                    }
                }
            }

            delegate: Rectangle {
                id: listDelegate
                objectName: "transmitterRow_" + deviceId

                required property var model
                required property int index

                function getAttribute(key) {
                    return listDelegate.model[key]
                }
                function valueOf(key) {
                    return Attributes.getValue(getAttribute(key))
                }

                readonly property var family: Utils.isValueValid(valueOf(Devices.familyKey)) ? valueOf(Devices.familyKey) : ""
                readonly property var deviceId: Utils.isValueValid(valueOf(Devices.tx.deviceIdKey))
                                                ? valueOf(Devices.tx.deviceIdKey) : ""
                readonly property bool inControlRange: valueOf(Devices.tx.inControlRangeKey) === true
                readonly property bool txAuthorized: valueOf(Devices.tx.linkIdKey) === Devices.tx.linkIdUnsecured
                                                     || valueOf(Devices.tx.linkIdKey) === root.sessionLinkId
                readonly property bool isRezizeTx: Transmitters.isRezizeFromAttributes(listDelegate.model)
                readonly property bool isShowlinkEnabled: Transmitters.isRezizeShowLinkEnabledFromAttributes(listDelegate.model)
                readonly property var txLastSeen: valueOf(Devices.tx.lastHeartbeatKey)
                readonly property var rowSelected: listDelegate.model[Devices.tx.rowSelectedKey]

                function controlEnabled(key) {
                    return inControlRange && !Attributes.isRequestPending(getAttribute(key))
                            && (isRezizeTx ? isShowlinkEnabled : txAuthorized)
                }

                function setConfigRequest(key, value) {
                    if (!Utils.isValueValid(family) || !Utils.isValueValid(key) || !Utils.isValueValid(value))
                        return
                    Devices.setConfigRequest(family, deviceId, key, value)
                }

                function sendCommandRequest(command, payload) {
                    if (!Utils.isValueValid(family) || !Utils.isValueValid(command) || !Utils.isValueValid(payload))
                        return
                    Devices.sendCommandRequest(family, deviceId, command, payload)
                }

                width: root.rowWidth
                height: listView.delegateHeight
                color: Style.colors.secondaryBackgroundColor
                radius: listView.delegateCornerRadius

                property string lastSeenText: root.unknownValueDefault
                onTxLastSeenChanged: {
                    lastSeenText = "<1 min"
                    lastSeenTimer.restart()
                }
                Timer {
                    id: lastSeenTimer
                    interval: 60000
                    repeat: true
                    running: true
                    triggeredOnStart: true
                    onTriggered: listDelegate.lastSeenText = root.lastSeenText(listDelegate.txLastSeen, Date.now())
                }

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    Item {
                        Layout.preferredWidth: listDelegate.height
                        Layout.fillHeight: true
                        OrvoCheckBox {
                            id: rowBox
                            objectName: "rowSelectBox"
                            text: ""
                            anchors.centerIn: parent
                            width: parent.height - Style.mediumMargin
                            height: width
                            checked: listDelegate.rowSelected === true
                            onCheckedChanged: {
                                const selected = listDelegate.rowSelected
                                if (Utils.isValueValid(selected) && listDelegate.deviceId !== ""
                                        && selected !== rowBox.checked)
                                    root.toggleSelected(listDelegate.deviceId, rowBox.checked)
                            }
                        }
                    }
                    Text {
                        objectName: "deviceIdText"
                        Layout.preferredWidth: root.columnWidth(0)
                        leftPadding: Style.mediumMargin
                        text: listDelegate.isRezizeTx ? Transmitters.getRezizeDisplayIdText(listDelegate.model)
                                                      : listDelegate.deviceId
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: root.contentFont
                        color: Style.colors.textColor
                    }
                    EditableText {
                        objectName: "nameDelegate"
                        Layout.preferredWidth: root.columnWidth(1)
                        Layout.fillHeight: true
                        isListComponent: true
                        bold: false
                        displayText: Utils.isValueValid(listDelegate.valueOf(Devices.tx.nameKey))
                                     ? listDelegate.valueOf(Devices.tx.nameKey) : ""
                        placeHolderText: root.unknownValueDefault
                        enabled: listDelegate.controlEnabled(Devices.tx.nameKey)
                        onAccepted: acceptedText => listDelegate.setConfigRequest(Devices.tx.nameKey, acceptedText)
                    }
                    Item {
                        Layout.preferredWidth: root.columnWidth(2)
                        Layout.fillHeight: true
                        // A picked or typed frequency ("f" or "start:count,step", MHz) requests
                        // its first value.
                        FreqComboBox {
                            id: freqDelegate
                            objectName: "freqDelegate"
                            width: 120
                            height: listDelegate.height - Style.largeMargin
                            anchors.verticalCenter: parent.verticalCenter
                            currentFrequency: {
                                const value = listDelegate.valueOf(Devices.tx.freqKey)
                                if (!Utils.isValueValid(value))
                                    return 0
                                return listDelegate.isRezizeTx || listDelegate.txAuthorized ? value / 1000 : 0
                            }
                            enabled: listDelegate.controlEnabled(Devices.tx.freqKey)
                            onFrequencyRequested: function (requested) {
                                if (requested === currentFrequency || !listDelegate.inControlRange)
                                    return
                                listDelegate.setConfigRequest(Devices.tx.freqKey, Devices.convertMHzToKHz(requested))
                            }
                        }
                    }
                    Item {
                        Layout.preferredWidth: root.columnWidth(3)
                        Layout.fillHeight: true
                        OrvoComboBox {
                            id: modeDelegate
                            objectName: "modeDelegate"
                            width: 90
                            height: listDelegate.height - Style.largeMargin
                            anchors.verticalCenter: parent.verticalCenter
                            editable: false
                            textRole: "display"
                            valueRole: "mode"
                            delayedModel: listDelegate.isRezizeTx ? Devices.tx.rezizePowerModeSettableLookup
                                                                  : Devices.tx.powerModeSettableLookup
                            readonly property var modeValue: listDelegate.valueOf(Devices.tx.powerModeKey)
                            displayText: {
                                const text = Devices.tx.getPowerModeDisplay(modeValue)
                                return Utils.isValueValid(text) ? text : root.unknownValueDefault
                            }
                            enabled: listDelegate.controlEnabled(Devices.tx.powerModeKey)
                            function requestEntry(index) {
                                if (index < 0 || index >= delayedModel.length)
                                    return
                                const mode = delayedModel[index].mode
                                if (!Utils.isValueValid(mode) || mode === modeValue)
                                    return
                                listDelegate.setConfigRequest(Devices.tx.powerModeKey, mode)
                            }
                            onActivated: index => requestEntry(index)
                            onPopupAboutToShow: {
                                modeDelegate.currentIndex = modeDelegate.delayedModel.findIndex(
                                            entry => entry.mode === modeDelegate.modeValue)
                            }
                        }
                    }
                    Item {
                        Layout.preferredWidth: root.columnWidth(4)
                        Layout.fillHeight: true
                        GroupComboBox {
                            id: groupDelegate
                            objectName: "groupDelegate"
                            width: 90
                            height: listDelegate.height - Style.largeMargin
                            anchors.verticalCenter: parent.verticalCenter
                            groupNumber: {
                                const mask = listDelegate.valueOf(Devices.tx.groupKey)
                                const groups = Utils.isValueValid(mask) ? Devices.tx.extractZeltGroups(mask) : []
                                return groups.length > 0 ? groups[0] : 0
                            }
                            enabled: listDelegate.inControlRange && listDelegate.txAuthorized
                                     && !Attributes.isRequestPending(listDelegate.getAttribute(Devices.tx.groupKey))
                            onGroupRequested: function (requestedGroup) {
                                listDelegate.setConfigRequest(Devices.tx.groupKey, Devices.tx.createZeltGroup(requestedGroup))
                            }
                        }
                    }
                    Text {
                        objectName: "firmwareText"
                        Layout.preferredWidth: root.columnWidth(5)
                        leftPadding: 2
                        text: Utils.isValueValid(listDelegate.valueOf(Devices.tx.firmwareKey))
                              ? String(listDelegate.valueOf(Devices.tx.firmwareKey)) : root.unknownValueDefault
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: root.contentFont
                        color: Style.colors.textColor
                    }
                    Text {
                        objectName: "lastSeenText"
                        Layout.preferredWidth: root.columnWidth(6)
                        leftPadding: 2
                        text: listDelegate.lastSeenText
                        textFormat: Text.PlainText
                        font: root.contentFont
                        color: Style.colors.textColor
                    }
                    Item { Layout.fillWidth: true }
                    Item {
                        Layout.preferredWidth: listDelegate.height
                        Layout.fillHeight: true
                        OrvoIconButton {
                            objectName: "identifyButton"
                            visible: !listDelegate.isRezizeTx
                            width: 30
                            height: 30
                            anchors.centerIn: parent
                            text: Style.icons.lightbulbO
                            font.family: Style.iconFont
                            font.pixelSize: 18
                            toolTip: "Identify me (flash Status LED)"
                            enabled: Transmitters.isIdentifyMeEnabled(listDelegate.model)
                            onClicked: listDelegate.sendCommandRequest(Devices.tx.identifyMe, {})
                        }
                    }
                }
            }
        }

        footerControls: RowLayout {
            width: parent ? parent.width : 0
            height: searchablePage.controlsHeight
            spacing: Style.mediumMargin
            OrvoButton {
                objectName: "addChannelsButton"
                Layout.fillHeight: true
                raised: true
                text: qsTr("Add Channels")
                toolTip: qsTr("Creates a new channel in the active scene for each selected transmitter")
                enabled: root.selectedTx.length > 0
                onClicked: root.addChannels()
            }
            Item { Layout.fillWidth: true }
            OrvoButton {
                objectName: "closeButton"
                Layout.preferredWidth: 100
                Layout.fillHeight: true
                raised: true
                text: qsTr("Close")
                onClicked: root.close()
            }
        }
    }

    // The width of header column i (0 "Device ID" .. 6 "Last Seen").
    function columnWidth(index) {
        const header = findHeader(index)
        return header ? header.width : 0
    }
    function findHeader(index) {
        void headerRepeater.count
        return headerRepeater.itemAt(index)
    }
}
