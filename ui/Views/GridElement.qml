import QtQuick
import QtQuick.Controls
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// A grid cell that shows one channel of the channel inventory: a slot bar in the colour of the
// channel's group, a header with the transmitter id and a heartbeat light, the channel name editor,
// a bar of four tab buttons and the current tab (home, settings, information or notes).
//
// The tab shown is always the one that the channel's "uiTabIndex" names; the cell changes tabs only
// by asking the channel store to change that attribute. Only the current tab exists: each change
// destroys the tab shown and creates the new one, handing it the cell's live-data objects, which
// stay the cell's (it checks them out and in). A pinned note of the channel's transmitter keeps the
// cell on the notes tab: pinning it asks for the notes tab at once, and 5 s after the user has left
// the notes tab the cell asks for it again.
//
// The placing view sets `channelId` and gives the cell a size (it has no implicit size: the inner
// area must be at least 16.23 + 337 high), and connects `zeltRssiMonitorRequested`.
Item {
    id: gridElement

    property string channelId: channelLiveData.defaultUuid

    readonly property int currentTab: {
        const value = channelValue(Channels.uiTabIndexKey)
        return Utils.isValueValid(value) ? Number(value) : Channels.homeTabIndex
    }
    readonly property bool notesTabPinned: {
        const attributes = txNoteLiveData.deviceAttributes
        const value = attributes ? Attributes.getValue(attributes[Notes.pinnedKey]) : undefined
        return Utils.isValueValid(value) ? value === true : false
    }
    property font tabButtonFont: Qt.font({ family: Style.iconFont, pixelSize: 10, bold: false })

    readonly property var txIdValue: channelValue(Channels.txIdKey)
    readonly property string txKey: Utils.isValueValid(txIdValue) ? String(txIdValue) : ""
    // The tab shown (null before the first one is created).
    property Item currentTabItem: null
    // Set by the completion step; tab changes before it load nothing.
    property bool completed: false

    signal zeltRssiMonitorRequested(string txId)

    function channelAttribute(key) {
        const attributes = channelLiveData.deviceAttributes
        return attributes ? attributes[key] : undefined
    }

    function channelValue(key) {
        return Attributes.getValue(channelAttribute(key))
    }

    function requestTab(tabIndex) {
        AppActions.ChannelConfigSetRequest(gridElement.channelId, Channels.uiTabIndexKey, tabIndex)
    }

    readonly property UiModelLiveData channelLiveData: UiModelLiveData {
        vault: ChannelStore.channelLiveDataVault
        uuid: gridElement.channelId
    }

    readonly property TxLiveData txLiveData: TxLiveData {
        id: txLiveDataObject

        uuid: gridElement.txKey

        function loadRssiMonitorWindow() {
            gridElement.zeltRssiMonitorRequested(txLiveDataObject.uuid)
        }
    }

    readonly property RxChannelLiveData rxChannelLiveData: RxChannelLiveData {
        unitUuid: {
            const value = gridElement.channelValue(Channels.rxUuidKey)
            return Utils.isValueValid(value) ? String(value) : defaultUnitUuid
        }
        channel: {
            const value = gridElement.channelValue(Channels.rxChannelNumberKey)
            return Utils.isValueValid(value) ? String(value) : defaultChannel
        }
    }

    readonly property RxUnitLiveData rxUnitLiveData: RxUnitLiveData {
        uuid: {
            const value = gridElement.channelValue(Channels.rxUuidKey)
            return Utils.isValueValid(value) ? String(value) : defaultUuid
        }
    }

    readonly property UiModelLiveData groupLiveData: UiModelLiveData {
        vault: GroupStore.groupLiveDataVault
        uuid: {
            const id = Groups.getIdFromGroupNumber(gridElement.channelValue(Channels.groupKey))
            return Utils.isValueValid(id) ? id : defaultUuid
        }
    }

    readonly property UiModelLiveData txNoteLiveData: UiModelLiveData {
        vault: NoteStore.txNoteLiveDataVault
        uuid: gridElement.txKey
    }

    // The tab documents by index, with the live-data objects each is handed.
    function tabFor(tabIndex) {
        switch (tabIndex) {
        case Channels.homeTabIndex:
            return { source: "GridElementHomeTab.qml", properties: {
                    txLiveData: txLiveData, rxChannelLiveData: rxChannelLiveData,
                    rxUnitLiveData: rxUnitLiveData, channelLiveData: channelLiveData } }
        case Channels.settingsTabIndex:
            return { source: "GridElementSettingsTab.qml", properties: {
                    txLiveData: txLiveData, rxChannelLiveData: rxChannelLiveData, channelLiveData: channelLiveData } }
        case Channels.infoTabIndex:
            return { source: "GridElementInfoTab.qml", properties: {
                    txLiveData: txLiveData, rxChannelLiveData: rxChannelLiveData, channelLiveData: channelLiveData } }
        case Channels.notesTabIndex:
            return { source: "GridElementEditTab.qml", properties: {
                    txNoteLiveData: txNoteLiveData, channelLiveData: channelLiveData } }
        }
        return null
    }

    onCurrentTabChanged: {
        // Before completion the completion step loads the first tab.
        if (!completed)
            return
        if (notesTabPinned && currentTab !== Channels.notesTabIndex)
            switchToNotesTabTimer.restart()
        else
            switchToNotesTabTimer.stop()
        tabLoader.loadTab(currentTab)
    }

    onNotesTabPinnedChanged: {
        if (!completed)
            return
        if (notesTabPinned && currentTab !== Channels.notesTabIndex)
            requestTab(Channels.notesTabIndex)
        else
            switchToNotesTabTimer.stop()
    }

    // The completion step, once the live-data objects have checked out what their keys name (they
    // do so when they complete, which may be after this element).
    function complete() {
        if (completed)
            return
        completed = true
        // A pinned note asks for the notes tab, whose change then loads it; a channel that is on
        // the notes tab already gets no request (it would change nothing and load nothing).
        if (notesTabPinned && currentTab !== Channels.notesTabIndex)
            requestTab(Channels.notesTabIndex)
        else
            tabLoader.loadTab(currentTab)
    }

    Component.onCompleted: {
        const later = Qt.callLater
        later(gridElement.complete)
    }

    // The notes tab sends its unsent text while the live-data objects that it reads still exist.
    Component.onDestruction: {
        const tab = currentTabItem
        if (tab !== null && typeof tab.sendNote === "function")
            tab.sendNote()
    }

    Timer {
        id: switchToNotesTabTimer
        objectName: "switchToNotesTabTimer"
        interval: 5000
        repeat: false
        running: false
        onTriggered: gridElement.requestTab(Channels.notesTabIndex)
    }

    Rectangle {
        objectName: "gridElementBackground"
        anchors.fill: parent
        color: Style.colors.applicationBackground
    }

    Item {
        id: innerArea
        objectName: "innerArea"
        anchors.fill: parent
        anchors.topMargin: Style.smallMargin
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        anchors.bottomMargin: 2

        Rectangle {
            id: slotNumberPanel
            objectName: "slotNumberPanel"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 16.23
            radius: 5
            color: {
                const attributes = gridElement.groupLiveData.deviceAttributes
                const value = attributes ? Attributes.getValue(attributes[Groups.colorKey]) : undefined
                return Utils.isValueValid(value) && value !== "" ? value : Style.colors.groupColorDefault
            }

            Text {
                objectName: "slotNumberText"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: {
                    const value = gridElement.channelValue(Channels.slotIndexKey)
                    return Utils.isValueValid(value) ? String(value) : ""
                }
                textFormat: Text.PlainText
                font.family: Style.paragraphFont
                font.pixelSize: 14
                font.bold: true
                color: Style.colors.textColor
            }
        }

        Rectangle {
            id: contentPanel
            objectName: "contentPanel"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 337
            color: Style.colors.backgroudColor
            radius: Style.gridElementRadius

            Column {
                anchors.fill: parent
                spacing: 0

                TwoRoundCornerRectangle {
                    id: headPanel
                    objectName: "headPanel"
                    width: parent.width
                    height: contentPanel.height * 0.0528
                    radius: 5
                    color: Style.colors.secondaryBackgroundColor

                    Text {
                        objectName: "txIdText"
                        anchors.left: parent.left
                        anchors.leftMargin: Style.smallMargin
                        anchors.verticalCenter: parent.verticalCenter
                        text: Utils.isValueValid(gridElement.txIdValue) && gridElement.txIdValue !== ""
                              ? String(gridElement.txIdValue) : "TX S/N"
                        textFormat: Text.PlainText
                        font.family: Style.headingFont
                        font.pixelSize: 13
                        color: Style.colors.textColor
                    }

                    HeartbeatIndicator {
                        objectName: "heartbeatIndicator"
                        anchors.right: parent.right
                        anchors.rightMargin: Style.smallMargin
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width * 0.2
                        height: 12
                        offTime: Devices.tx.outOfZeltRangeTimeoutMs
                        onColor: Style.colors.greenLEDColor
                        trigger: gridElement.txLiveData.valueOf(Devices.tx.heartbeatCntKey)
                    }
                }

                Item {
                    id: channelNamePanel
                    objectName: "channelNamePanel"
                    width: parent.width
                    height: contentPanel.height * 0.08

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: parent.height * 0.7
                        color: Style.colors.textPrimaryBackgroundColor

                        EditableText {
                            id: channelNameText
                            objectName: "channelNameText"
                            anchors.centerIn: parent
                            width: parent.width - 12
                            height: parent.height
                            clip: true
                            horizontalAlignment: Text.AlignHCenter
                            pixelSize: 14
                            bold: false
                            displayText: {
                                const value = gridElement.channelValue(Channels.nameKey)
                                return Utils.isValueValid(value) ? String(value) : ""
                            }
                            placeHolderText: "Name"
                            maximumLength: {
                                const attributes = Stores.channel.attributes
                                const value = attributes
                                            ? Attributes.getValue(attributes[Stores.channel.nameMaximumLengthKey])
                                            : undefined
                                return Utils.isValueValid(value) ? Number(value) : 32767
                            }
                            enabled: !Attributes.isRequestPending(
                                         gridElement.txLiveData.deviceAttributes
                                         ? gridElement.txLiveData.deviceAttributes[Devices.tx.nameKey] : undefined)

                            onAccepted: function (acceptedText) {
                                // The device request goes first: the channel's change can re-sort
                                // a sorted grid and hand this cell another channel.
                                gridElement.txLiveData.setConfigRequest(Devices.tx.nameKey, acceptedText)
                                AppActions.ChannelConfigSetRequest(gridElement.channelId, Channels.nameKey,
                                                                   acceptedText)
                                if (channelNameText.state === "editable") {
                                    channelNameText.state = "display"
                                    channelNameText.forceActiveFocus()
                                }
                            }
                        }
                    }
                }

                Item {
                    id: tabBarPanel
                    objectName: "tabBarPanel"
                    width: parent.width
                    height: contentPanel.height * 0.055

                    TabBar {
                        id: contentPanelTabBar
                        objectName: "contentPanelTabBar"
                        anchors.fill: parent
                        spacing: 2
                        currentIndex: gridElement.currentTab
                        background: Rectangle {
                            color: Style.colors.backgroudColor
                        }

                        // From the panel that the bar fills, not from the bar, whose implicit size
                        // follows its buttons.
                        readonly property int tabButtonWidth: Math.trunc(tabBarPanel.width / 4 - 1)
                        readonly property int tabButtonHeight: Math.trunc(tabBarPanel.height * 0.75)

                        Repeater {
                            model: [
                                { name: "homeTabButton", icon: Style.icons.home, index: Channels.homeTabIndex },
                                { name: "settingsTabButton", icon: Style.icons.gear, index: Channels.settingsTabIndex },
                                { name: "infoTabButton", icon: Style.icons.infoCircle, index: Channels.infoTabIndex },
                                { name: "notesTabButton", icon: Style.icons.editPencil, index: Channels.notesTabIndex }
                            ]

                            TabButton {
                                id: tabButton

                                required property var modelData

                                readonly property bool isCurrent: gridElement.currentTab === modelData.index

                                objectName: modelData.name
                                width: contentPanelTabBar.tabButtonWidth
                                height: contentPanelTabBar.tabButtonHeight
                                hoverEnabled: true
                                padding: 0
                                text: modelData.icon

                                background: Rectangle {
                                    objectName: "tabButtonBackground"
                                    width: tabButton.width
                                    height: contentPanelTabBar.height + Style.mediumMargin
                                    radius: height / 5
                                    color: tabButton.isCurrent ? Style.colors.secondaryBackgroundColor
                                                               : Style.colors.tertiaryBackgroundColor
                                }

                                contentItem: Item {
                                    Text {
                                        objectName: "tabButtonIcon"
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        y: Style.smallMargin
                                        text: tabButton.text
                                        textFormat: Text.PlainText
                                        font: gridElement.tabButtonFont
                                        color: tabButton.hovered && !tabButton.isCurrent ? Style.colors.highlightColor
                                                                                        : Style.colors.foregroundColor
                                    }
                                }

                                onClicked: {
                                    gridElement.requestTab(modelData.index)
                                    // The bar shows the channel's tab, not the button last clicked.
                                    contentPanelTabBar.currentIndex = Qt.binding(function () {
                                        return gridElement.currentTab
                                    })
                                }
                            }
                        }
                    }
                }

                Item {
                    id: tabLoader
                    objectName: "tabLoader"
                    width: parent.width
                    height: contentPanel.height * 0.81

                    // Replaces the tab shown by a new instance of the tab's document; an index
                    // outside the table keeps what is shown.
                    function loadTab(tabIndex) {
                        const tab = gridElement.tabFor(tabIndex)
                        if (tab === null)
                            return
                        const previous = gridElement.currentTabItem
                        gridElement.currentTabItem = null
                        if (previous !== null) {
                            previous.visible = false
                            previous.parent = null
                            previous.destroy()
                        }
                        const component = Qt.createComponent(tab.source)
                        if (component.status !== Component.Ready) {
                            console.warn("[WRN] - Cannot create the grid element tab - " + tab.source + " - "
                                         + component.errorString())
                            return
                        }
                        const properties = tab.properties
                        properties.width = Qt.binding(function () { return tabLoader.width })
                        properties.height = Qt.binding(function () { return tabLoader.height })
                        const item = component.createObject(tabLoader, properties)
                        if (item === null) {
                            console.warn("[WRN] - Cannot create the grid element tab - " + tab.source)
                            return
                        }
                        gridElement.currentTabItem = item
                    }
                }
            }
        }

        ChannelDeviceSyncMonitor {
            id: syncMonitor
            objectName: "channelDeviceSyncMonitor"
            z: 1
            anchors.top: contentPanel.top
            anchors.right: contentPanel.right
            anchors.topMargin: -height / 3
            anchors.rightMargin: -width / 3
            txLiveData: gridElement.txLiveData
            rxChannelLiveData: gridElement.rxChannelLiveData
            uuid: gridElement.channelId
            frequencyAttribute: gridElement.channelAttribute(Channels.freqKey)
            nameAttribute: gridElement.channelAttribute(Channels.nameKey)
            groupAttribute: gridElement.channelAttribute(Channels.groupKey)
        }
    }
}
