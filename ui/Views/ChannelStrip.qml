import QtQuick
import OrvoShared
import OrvoStyle
import Components
import Sonavik

// One channel of the grid as a narrow card: the channel's name with the menu button, its
// frequency, three tabs (home, settings, info), the transmitter panel and the receiver panel with
// the device widgets of the tab shown, and the channel's group at the foot; the synchronisation
// sign sits on the top-right corner.
//
// The strip owns the live-data objects of its channel, transmitter, receiver channel, receiver unit
// and group; their keys follow the channel's attributes (a missing value is the empty key). Each
// panel shows the widget that the table `viewTabs` names for the tab, the side and the device
// family, and it is reloaded only when that document changes: a new device of the same family, a
// range change or live data keep the widget, which holds the live-data objects and follows their
// keys. A device that goes keeps its family's widget (the last family reported) until the channel
// names another device. A channel without a transmitter id or a receiver id shows the side's
// not-set widget.
//
// Edits of the name and the frequency go to the devices first and to the channel last, so that a
// re-sort of the grid on the channel's change does not rebind the strip before the devices have
// been asked. The tab shown is the channel's "uiTabIndex": a click asks for it, the panels follow
// the channel.
Item {
    id: strip
    objectName: "channelStrip"

    property string channelId: channelLiveData.defaultUuid
    property alias background: backgroundRect
    // The zoom at which the grid shows the strip. What no live reading changes (the card with its
    // header, tab bar and panel frames, the widgets' switches and captions) keeps its drawing as one
    // picture at this zoom while the software renderer draws the window (DrawingCache), and the
    // meters' scales as pictures of their own, so that a frame walks one node for the card instead
    // of every item in it; no live reading is in such a part.
    property real zoom: 1

    signal zeltRssiMonitorRequested(string txUuid)

    // The channel's value of an attribute (its requested value while a request is pending).
    function channelValue(key) {
        const attributes = channelLiveData.deviceAttributes
        return attributes ? Attributes.getValue(attributes[key]) : undefined
    }
    function channelAttribute(key) {
        const attributes = channelLiveData.deviceAttributes
        return attributes ? attributes[key] : undefined
    }
    function keyText(value) {
        return Utils.isValueValid(value) ? String(value) : ""
    }
    function liveValue(liveData, key) {
        const attributes = liveData.deviceAttributes
        return attributes ? Attributes.getValue(attributes[key]) : undefined
    }
    function liveAttribute(liveData, key) {
        const attributes = liveData.deviceAttributes
        return attributes ? attributes[key] : undefined
    }

    property int currentTab: {
        const tab = channelValue(Channels.uiTabIndexKey)
        return Utils.isValueValid(tab) ? Number(tab) : Channels.homeTabIndex
    }
    property var txUuid: channelValue(Channels.txUuidKey)
    // The transmitter id entered for the channel: without one the panel shows the not-set widget.
    property var txId: channelValue(Channels.txIdKey)
    property var txFamily: liveValue(txLiveData, Devices.familyKey)
    property var txLastValidFamily: null
    property bool rezizeShowlinkEnabled: txLiveData.isRezizeShowLinkEnabled
    property bool inControlRange: txLiveData.inControlRange
    property var rxId: channelValue(Channels.rxIdKey)
    property var rxFamily: liveValue(rxUnitLiveData, Devices.familyKey)
    property var rxLastValidFamily: null
    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive

    readonly property bool rxPanelShown: !Stores.channel.hideReceiverPanel
                                         && channelValue(Channels.rxPanelVisibleKey) !== false
    readonly property bool expanderShown: !Stores.channel.hideReceiverPanel
                                          && channelValue(Channels.rxPanelVisibleKey) === false

    readonly property UiModelLiveData channelLiveData: UiModelLiveData {
        vault: ChannelStore.channelLiveDataVault
        uuid: strip.channelId
    }
    readonly property TxLiveData txLiveData: TxLiveData {
        uuid: strip.keyText(strip.txUuid)

        function loadRssiMonitorWindow() {
            strip.zeltRssiMonitorRequested(uuid)
        }
    }
    readonly property RxChannelLiveData rxChannelLiveData: RxChannelLiveData {
        unitUuid: strip.keyText(strip.channelValue(Channels.rxUuidKey))
        channel: strip.keyText(strip.channelValue(Channels.rxChannelNumberKey))
    }
    readonly property RxUnitLiveData rxUnitLiveData: RxUnitLiveData {
        uuid: strip.keyText(strip.channelValue(Channels.rxUuidKey))
    }
    readonly property UiModelLiveData groupLiveData: UiModelLiveData {
        vault: GroupStore.groupLiveDataVault
        uuid: strip.keyText(Groups.getIdFromGroupNumber(strip.channelValue(Channels.groupKey)))
    }

    // The widget of each tab, side and device family. Sources are named as the module's types;
    // `documentOf` turns one into the document the panel loads.
    readonly property var viewTabs: QtObject {
        readonly property string unknownFamilyKey: "unknown"
        readonly property string txWidgetInfoKey: "txWidgetInfo"
        readonly property string rxWidgetInfoKey: "rxWidgetInfo"
        readonly property string showlinkKey: "showlink"
        readonly property string noShowlinkKey: "noShowlink"
        readonly property int commandtabIndex: 0

        readonly property var model: {
            const tx = { txLiveData: strip.txLiveData }
            const txChannel = { txLiveData: strip.txLiveData, channelLiveData: strip.channelLiveData }
            const rx = { rxChannelLiveData: strip.rxChannelLiveData, rxUnitLiveData: strip.rxUnitLiveData }
            // Sources are written out whole: a text made here would be a string of every strip's
            // heap, where a literal is one string of the document.
            function entry(source, properties) {
                return { source: source, properties: properties }
            }
            const zeltCommand = entry("qrc:/Views/ZeltTransmitterCommandWidget", tx)
            const rezizeMonitor = entry("qrc:/Views/RezizeReceiverMonitorWidget", rx)
            const zeltSettings = entry("qrc:/Views/ZeltTransmitterSettingsWidget", txChannel)
            const rezizeSettings = entry("qrc:/Views/RezizeReceiverSettingsWidget", rx)
            const zeltInfo = entry("qrc:/Views/ZeltTransmitterInfoWidget", tx)
            const rezizeInfo = entry("qrc:/Views/RezizeReceiverInfoWidget", rx)
            return [
                {
                    icon: Style.icons.home,
                    txWidgetInfo: {
                        unknown: zeltCommand,
                        zeltTransmitter: zeltCommand,
                        rezizeTransmitter: {
                            showlink: entry("qrc:/Views/RezizeTransmitterCommandWidget", tx),
                            noShowlink: entry("qrc:/Views/RezizeTransmitterCommandWidgetNoShowlink", tx)
                        }
                    },
                    rxWidgetInfo: {
                        unknown: rezizeMonitor,
                        rezizeReceiver: rezizeMonitor,
                        kv70SlxdReceiver: entry("qrc:/Views/Kv70SlxdReceiverMonitorWidget", rx),
                        em373xReceiver: entry("qrc:/Views/SennheiserReceiverMonitorWidget", rx)
                    }
                },
                {
                    icon: Style.icons.gear,
                    txWidgetInfo: {
                        unknown: zeltSettings,
                        zeltTransmitter: zeltSettings,
                        rezizeTransmitter: entry("qrc:/Views/RezizeTransmitterSettingsWidget", txChannel)
                    },
                    rxWidgetInfo: {
                        unknown: rezizeSettings,
                        rezizeReceiver: rezizeSettings,
                        kv70SlxdReceiver: rezizeSettings,
                        em373xReceiver: entry("qrc:/Views/SennheiserReceiverSettingsWidget", rx)
                    }
                },
                {
                    icon: Style.icons.infoCircle,
                    txWidgetInfo: {
                        unknown: zeltInfo,
                        zeltTransmitter: zeltInfo,
                        rezizeTransmitter: entry("qrc:/Views/RezizeTransmitterInfoWidget", tx)
                    },
                    rxWidgetInfo: {
                        unknown: rezizeInfo,
                        rezizeReceiver: rezizeInfo,
                        kv70SlxdReceiver: entry("qrc:/Views/Kv70SlxdReceiverInfoWidget", rx),
                        em373xReceiver: entry("qrc:/Views/SennheiserReceiverInfoWidget", rx)
                    }
                }
            ]
        }
        readonly property var deviceNotSetWidgetInfo: ({
            txWidgetInfo: { source: "qrc:/Views/TransmitterNotSetWidget", properties: {} },
            rxWidgetInfo: { source: "qrc:/Views/ReceiverNotSetWidget",
                            properties: { channelLiveData: strip.channelLiveData } }
        })

        // The module's documents are carried with their file extension.
        function documentOf(source) {
            return source + ".qml"
        }

        function lookUp(tabIndex, sideKey, family) {
            if (!(tabIndex >= 0 && tabIndex < model.length)) {
                console.warn("Invalid tab Index: " + tabIndex)
                return undefined
            }
            const side = model[tabIndex][sideKey]
            if (!side) {
                console.warn("Invalid widget key: " + sideKey)
                return undefined
            }
            const key = Utils.isValueValid(family) && family !== "" && side.hasOwnProperty(family)
                        ? family : unknownFamilyKey
            return side[key]
        }
    }

    function isUnset(value) {
        return !Utils.isValueValid(value) || value === ""
    }

    function showEntry(panel, entry) {
        if (!entry)
            return
        const document = viewTabs.documentOf(entry.source)
        if (String(panel.source) === document)
            return
        panel.setSource(document, entry.properties || {})
    }

    function loadTxPanel(tabIndex) {
        let entry
        if (isUnset(txId)) {
            entry = viewTabs.deviceNotSetWidgetInfo[viewTabs.txWidgetInfoKey]
        } else {
            entry = viewTabs.lookUp(tabIndex, viewTabs.txWidgetInfoKey, txLastValidFamily)
            if (entry && txLastValidFamily === Devices.tx.rezizeTransmitterFamily
                    && tabIndex === viewTabs.commandtabIndex) {
                entry = rezizeShowlinkEnabled && txLiveData.inControlRange ? entry[viewTabs.showlinkKey]
                                                                           : entry[viewTabs.noShowlinkKey]
            }
        }
        showEntry(txPanel, entry)
    }

    function loadRxPanel(tabIndex) {
        const entry = isUnset(rxId) ? viewTabs.deviceNotSetWidgetInfo[viewTabs.rxWidgetInfoKey]
                                    : viewTabs.lookUp(tabIndex, viewTabs.rxWidgetInfoKey, rxLastValidFamily)
        showEntry(rxPanel, entry)
    }

    // The panels first load once the strip is complete and the objects that choose the widgets hold
    // what their keys name: those objects check out in their own completion, which may come after
    // the strip's, and a load before would make a widget for a channel or device not yet read.
    function holdsItsKey(liveData) {
        if (!liveData.completed)
            return false
        const attributes = liveData.deviceAttributes
        return liveData.uuid === liveData.defaultUuid || (attributes && attributes.dataVaultId === liveData.uuid)
    }
    property bool completed: false
    readonly property bool liveDataHeld: completed && holdsItsKey(channelLiveData) && holdsItsKey(txLiveData)
                                         && holdsItsKey(rxUnitLiveData)
    property bool ready: false
    function loadFirstTime() {
        if (ready || !liveDataHeld)
            return
        ready = true
        if (Utils.isValueValid(txFamily))
            txLastValidFamily = txFamily
        if (Utils.isValueValid(rxFamily))
            rxLastValidFamily = rxFamily
        loadTxPanel(currentTab)
        loadRxPanel(currentTab)
    }
    Component.onCompleted: {
        completed = true
        loadFirstTime()
    }
    onLiveDataHeldChanged: loadFirstTime()

    onCurrentTabChanged: {
        if (!ready)
            return
        loadTxPanel(currentTab)
        loadRxPanel(currentTab)
    }
    onTxFamilyChanged: {
        if (Utils.isValueValid(txFamily) && txFamily !== txLastValidFamily)
            txLastValidFamily = txFamily
    }
    onTxUuidChanged: {
        if (isUnset(txUuid))
            txLastValidFamily = null
        if (ready)
            loadTxPanel(currentTab)
    }
    onTxIdChanged: {
        if (ready)
            loadTxPanel(currentTab)
    }
    onTxLastValidFamilyChanged: {
        if (ready)
            loadTxPanel(currentTab)
    }
    onRezizeShowlinkEnabledChanged: {
        if (ready && txLastValidFamily === Devices.tx.rezizeTransmitterFamily)
            loadTxPanel(currentTab)
    }
    onInControlRangeChanged: {
        if (ready && txLastValidFamily === Devices.tx.rezizeTransmitterFamily)
            loadTxPanel(currentTab)
    }
    onRxFamilyChanged: {
        if (Utils.isValueValid(rxFamily) && rxFamily !== rxLastValidFamily)
            rxLastValidFamily = rxFamily
    }
    onRxIdChanged: {
        if (isUnset(rxId))
            rxLastValidFamily = null
        if (ready)
            loadRxPanel(currentTab)
    }
    onRxLastValidFamilyChanged: {
        if (ready)
            loadRxPanel(currentTab)
    }

    function acceptName(acceptedText) {
        txLiveData.setConfigRequest(Devices.tx.nameKey, acceptedText)
        AppActions.ChannelConfigSetRequest(channelId, Channels.nameKey, acceptedText)
        if (Transmitters.isRezizeFromLiveData(txLiveData) && txLiveData.inControlRange)
            AppActions.ChannelConfigSetRequest(channelId, Channels.txIdKey, acceptedText)
        if (nameEditor.state === "editable") {
            nameEditor.state = "display"
            nameEditor.forceActiveFocus()
        }
    }

    function requestFrequency(requestedFrequency) {
        if (requestedFrequency === frequencyBox.currentFrequency)
            return
        const kHz = Devices.convertMHzToKHz(requestedFrequency)
        txLiveData.setConfigRequest(Devices.tx.freqKey, kHz)
        if (rxIsActive)
            rxChannelLiveData.setConfigRequest(Devices.rx.channel.frequencyKey, kHz)
        AppActions.ChannelConfigSetRequest(channelId, Channels.freqKey, requestedFrequency)
    }

    // The log runs now (its current value, not one asked for).
    readonly property bool heartbeatLogEnabled: {
        const attributes = txLiveData.deviceAttributes
        return attributes ? Attributes.getValue(attributes[Devices.tx.heartbeatLogEnabledKey], false) === true : false
    }
    property ChannelStripMenu stripMenu: null

    function openMenu() {
        const menu = stripMenuComponent.createObject(menuButton)
        if (!menu) {
            console.warn("Cannot create the channel strip menu: " + stripMenuComponent.errorString())
            return
        }
        menu.closed.connect(function () { menu.destroy() })
        stripMenu = menu
        menu.open()
    }

    Component {
        id: stripMenuComponent
        ChannelStripMenu {
            x: menuButton.width
            channelLiveData: strip.channelLiveData
        }
    }

    // A ring of the card's shadow (in the card's background).
    component ShadowRing: Rectangle {
        required property int ring
        objectName: "stripShadow" + ring
        visible: Style.dropShadowEnabled
        z: -1
        anchors.fill: parent
        anchors.margins: -(ring + 1)
        // The card's radius (5) widened with the ring.
        radius: 5 + ring + 1
        color: Style.colors.shadowColor
        opacity: [0.35, 0.2, 0.1][ring]
    }

    implicitWidth: 94
    // The column less its clip margin above and below.
    implicitHeight: layout.implicitHeight - 2 * layout.hoverMargin
    height: implicitHeight

    // The card as one picture: its background with the shadow, its body and its footer, and the
    // card's column (header, tab bar, the panels' frames and their widgets' unchanging parts) and
    // the synchronisation sign on its corner put into this holder, which reaches past the card by
    // the widest ring and by the sign's overhang. The panels show their widgets over it
    // (panelLiveLayer), so that a frame walks the live meters and this picture.
    Item {
        id: backgroundArea
        readonly property int reach: Math.max(3, Math.ceil(syncMonitor.width / 3), Math.ceil(syncMonitor.height / 3))
        x: -reach
        y: -reach
        width: strip.width + 2 * reach
        height: strip.height + 2 * reach
        // Not while the menu button pulses (the heartbeat log runs): its opacity changes on every
        // frame and would paint the whole card again each time; the card then draws as it is.
        DrawingCache.zoom: strip.heartbeatLogEnabled ? 0 : strip.zoom

        Rectangle {
            id: backgroundRect
            objectName: "stripBackground"
            x: backgroundArea.reach
            y: backgroundArea.reach
            width: strip.width
            height: strip.height
            radius: 5
            color: {
                const color = strip.liveValue(strip.groupLiveData, Groups.colorKey)
                return Utils.isValueValid(color) && String(color) !== "" ? color : Style.colors.groupColorDefault
            }

            // The shadow around the card: three widening rings of the shadow colour, fading outward
            // (a blur of about 3 pixels, drawn as plain rectangles). Under the card (a negative z
            // draws a child before its parent), the smallest ring first.
            ShadowRing { ring: 0 }
            ShadowRing { ring: 1 }
            ShadowRing { ring: 2 }
        }

        // The card's body and the tab's content area, drawn here in the places of the column's
        // rectangles, which only hold what lies on them: nothing live changes them.
        Rectangle {
            id: contentBody
            objectName: "stripContentBody"
            x: layout.x + contentBase.x
            y: layout.y + contentBase.y
            width: contentBase.width
            height: contentBase.height
            radius: contentBase.radius
            color: "#525252"

            Text {
                id: footer
                objectName: "stripGroupText"
                // Right under the body, as in the column.
                y: parent.height
                width: strip.width
                bottomPadding: 3
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Style.headingFont
                font.pixelSize: 10
                font.bold: false
                color: Style.colors.textColor
                text: Groups.createDisplayText(strip.liveValue(strip.groupLiveData, Groups.numberKey),
                                               strip.liveValue(strip.groupLiveData, Groups.nameKey))
            }
        }
        Rectangle {
            objectName: "stripTabContentBody"
            x: contentBody.x + tabContent.x
            y: contentBody.y + tabContent.y
            width: tabContent.width
            height: tabContent.height
            radius: tabContent.radius
            color: "#949394"
        }
    }

    // The card's column, which also bounds the hover delivery: while the pointer is outside the
    // card, the window's hover pass on each frame stops at this clip instead of visiting every
    // hover-enabled control of the strip. Nothing of the card draws outside it (menus and tool
    // tips are popups); the clip lies a few pixels outside the card (its padding) so that its
    // smoothed edges stay whole at any scale. Its items keep the indentation of the holder that
    // was the clip before.
        Column {
            id: layout
            objectName: "stripLayout"

            readonly property int hoverMargin: 2

            // Drawn in the card's picture.
            parent: backgroundArea
            x: backgroundArea.reach - hoverMargin
            y: backgroundArea.reach - hoverMargin
            width: strip.width + 2 * hoverMargin
            clip: true
            spacing: 0
            padding: hoverMargin
            // The card starts 2 pixels down.
            topPadding: hoverMargin + 2

            Rectangle {
                id: contentBase
                objectName: "stripContentBase"
                width: strip.width
                // The header, the tabs under it (4 pixels down) and the tab's content right under them
                // (the children keep the indentation of the column they were in).
                height: tabContent.y + tabContent.height
                radius: 5
                // Drawn with the background (stripContentBody).
                color: "transparent"

                    RoundedRectangle {
                        id: header
                        objectName: "stripHeader"
                        width: parent.width
                        height: 39
                        radius: 5
                        secondaryRadius: 2
                        radiusAlignment: Qt.AlignTop
                        color: "#3D3D3D"

                            // The name bar, and the frequency under it (the two keep the
                            // indentation of the column they were in).
                            RoundedRectangle {
                                id: nameBar
                                objectName: "stripNameBar"
                                width: parent.width
                                height: 18
                                radius: 5
                                radiusAlignment: Qt.AlignTop
                                color: "#242424"
                                z: 1

                                Rectangle {
                                    objectName: "stripNameBarShadow"
                                    visible: Style.dropShadowEnabled
                                    anchors.top: parent.bottom
                                    width: parent.width
                                    height: 2
                                    gradient: Gradient {
                                        GradientStop { position: 0.0; color: "#90000000" }
                                        GradientStop { position: 1.0; color: "#00000000" }
                                    }
                                }

                                EditableText {
                                    id: nameEditor
                                    objectName: "stripNameEditor"
                                    anchors.centerIn: parent
                                    width: parent.width - 12
                                    height: parent.height
                                    clip: true
                                    displayText: strip.keyText(strip.channelValue(Channels.nameKey))
                                    maximumLength: {
                                        const attributes = Stores.channel.attributes
                                        const length = attributes ? Attributes.getValue(attributes[Stores.channel.nameMaximumLengthKey])
                                                                  : undefined
                                        return Utils.isValueValid(length) ? Number(length) : 15
                                    }
                                    placeHolderText: qsTr("Channel Name")
                                    pixelSize: 10
                                    bold: false
                                    horizontalAlignment: Text.AlignHCenter
                                    enabled: !Attributes.isRequestPending(strip.liveAttribute(strip.txLiveData, Devices.tx.nameKey))
                                    onAccepted: function (acceptedText) { strip.acceptName(acceptedText) }
                                }

                                OrvoIconButton {
                                    id: menuButton
                                    objectName: "stripMenuButton"
                                    anchors.left: parent.left
                                    anchors.leftMargin: 2
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: Style.icons.ellipsisV
                                    font.family: Style.iconFont
                                    font.pixelSize: 10
                                    font.bold: false
                                    onClicked: strip.openMenu()

                                    NumberAnimation on opacity {
                                        id: pulse
                                        running: strip.heartbeatLogEnabled
                                        from: 0
                                        to: 1.0
                                        duration: 2000
                                        easing.type: Easing.OutQuad
                                        loops: Animation.Infinite
                                        onRunningChanged: {
                                            if (!running)
                                                menuButton.opacity = 1.0
                                        }
                                    }
                                }
                            }

                                // Centred in the header under the name bar.
                                FreqComboBox {
                                    id: frequencyBox
                                    objectName: "stripFrequencyBox"
                                    anchors.top: nameBar.bottom
                                    anchors.topMargin: 4
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: parent.width * 0.9
                                    height: header.height - nameBar.height - 8
                                    currentFrequency: {
                                        const frequency = strip.channelValue(Channels.freqKey)
                                        return Utils.isValueValid(frequency) ? Number(frequency) : defaultFrequency
                                    }
                                    enabled: !Attributes.isRequestPending(strip.liveAttribute(strip.txLiveData, Devices.tx.freqKey))
                                             && !Attributes.isRequestPending(strip.liveAttribute(strip.rxChannelLiveData,
                                                                                                 Devices.rx.channel.frequencyKey))
                                    font.family: Style.headingFont
                                    font.pixelSize: 10
                                    border.width: activeFocus ? 1 : 0
                                    onFrequencyRequested: function (requestedFrequency) {
                                        strip.requestFrequency(requestedFrequency)
                                    }
                                }
                    }

                    // The tab bar's layer, which also holds the shadow under the header above the
                    // bar and the part of the current tab's background that reaches below the bar,
                    // behind the tab content's rounded corners.
                    Item {
                        id: tabBarArea
                        objectName: "stripTabBarArea"
                        readonly property int barTop: 4
                        y: header.height
                        width: parent.width
                        height: barTop + tabBar.height + tabContent.radius
                        z: 1

                        // The shadow strip under the header (beside it, not in it: the header's
                        // picture holds what lies within the header).
                        Rectangle {
                            objectName: "stripHeaderShadow"
                            visible: Style.dropShadowEnabled
                            x: 1
                            width: parent.width - 2
                            height: 2
                            radius: 1
                            gradient: Gradient {
                                GradientStop { position: 0.0; color: "#A0000000" }
                                GradientStop { position: 1.0; color: "#00000000" }
                            }
                        }

                        Row {
                            id: tabBar
                            objectName: "stripTabBar"
                            y: tabBarArea.barTop

                            readonly property int currentIndex: strip.currentTab

                            width: parent.width
                            height: 20
                            spacing: 0

                            Repeater {
                                model: strip.viewTabs.model.length

                                OrvoIconButton {
                                    id: tabButton

                                    required property int index
                                    readonly property bool current: index === tabBar.currentIndex

                                    objectName: "stripTabButton" + index
                                    width: tabBar.width / strip.viewTabs.model.length
                                    height: tabBar.height
                                    text: strip.viewTabs.model[index].icon
                                    font.family: Style.iconFont
                                    font.pixelSize: 9
                                    color: Style.colors.foregroundColor
                                    hoverColor: current ? Style.colors.foregroundColor : Style.colors.highlightColor
                                    contentTextItem.verticalAlignment: current ? Text.AlignVCenter : Text.AlignTop
                                    topPadding: current ? 0 : 2
                                    onClicked: AppActions.ChannelConfigSetRequest(strip.channelId, Channels.uiTabIndexKey, index)

                                    background: Rectangle {
                                        objectName: "stripTabBackground"
                                        width: tabButton.width
                                        height: tabButton.height + 2 * 5
                                        radius: strip.background.radius
                                        color: tabButton.current ? "#949394" : "transparent"
                                    }
                                }
                            }
                        }
                    }

                    Rectangle {
                        id: tabContent
                        objectName: "stripTabContent"
                        y: header.height + 4 + tabBar.height
                        width: parent.width
                        height: panelColumn.implicitHeight
                        radius: 5
                        // Drawn with the background (stripTabContentBody).
                        color: "transparent"
                        z: 2

                        Column {
                            id: panelColumn
                            // Inside the 2-pixel border at the sides; the paddings at its top and foot
                            // are the border there (none at the foot under the expander). The
                            // receiver panel and the expander are never shown together: 7 pixels
                            // between the panels, none above the expander.
                            x: 2
                            width: parent.width - 2 * 2
                            spacing: rxPanel.visible ? 7 : 0
                            topPadding: 2
                            bottomPadding: expander.visible ? 0 : 2

                            WidgetPanel {
                                id: txPanel
                                objectName: "txPanel"
                                cacheZoom: strip.zoom
                                liveParent: panelLiveLayer
                                width: parent.width
                                headerHeight: 18
                                widgetHeight: 111
                                widgetMargin: 3
                                radius: 3
                                border.width: 1
                                border.color: Style.colors.backgroudColor
                                headerColor: "#242424"
                                color: strip.txLiveData.inMonitorRange || strip.txLiveData.inControlRange ? "#3D3D3D" : "#252525"
                                headerContent: [
                                    Rectangle {
                                        anchors.fill: parent
                                        color: Style.solidFill(Style.colors.backgroudColor)

                                        TxComboBox {
                                            id: txComboBox
                                            objectName: "stripTxComboBox"
                                            anchors.fill: parent
                                            liveData: strip.txLiveData
                                            displayText: Transmitters.getDisplayTextFromLiveData(strip.channelLiveData)
                                            elide: Text.ElideMiddle
                                            onAccepted: validateItem(strip.channelId, inputText.text)
                                            onItemSelected: function (selectedDisplayText) {
                                                validateItem(strip.channelId, selectedDisplayText)
                                            }
                                        }
                                    }
                                ]
                            }

                            WidgetPanel {
                                id: rxPanel
                                objectName: "rxPanel"
                                cacheZoom: strip.zoom
                                liveParent: panelLiveLayer
                                visible: strip.rxPanelShown
                                width: parent.width
                                headerHeight: 18
                                widgetHeight: 111
                                widgetMargin: 3
                                radius: 3
                                border.width: 1
                                border.color: Style.colors.backgroudColor
                                headerColor: "#242424"
                                color: strip.rxIsActive ? "#3D3D3D" : "#252525"
                                headerContent: [
                                    Rectangle {
                                        anchors.fill: parent
                                        color: Style.solidFill(Style.colors.backgroudColor)

                                        RxChannelComboBox {
                                            id: rxComboBox
                                            objectName: "stripRxComboBox"
                                            anchors.fill: parent
                                            liveData: strip.rxChannelLiveData
                                            displayText: ReceiverChannels.getDisplayTextFromLiveData(strip.channelLiveData)
                                            elide: Text.ElideMiddle
                                            readOnly: Transmitters.isRezizeFromLiveData(strip.txLiveData)
                                            onAccepted: validateItem(strip.channelId, inputText.text)
                                            onItemSelected: function (selectedDisplayText) {
                                                validateItem(strip.channelId, selectedDisplayText)
                                            }
                                        }
                                    }
                                ]
                            }

                            TextDivider {
                                id: expander
                                objectName: "rxPanelExpander"
                                visible: strip.expanderShown
                                width: parent.width - 2 * 5
                                x: 5
                                lineColor: "#090909"
                                textColor: "#0069C2"
                                text: Style.icons.caretDown
                                font.family: Style.iconFont
                                font.pixelSize: 10

                                MouseArea {
                                    objectName: "rxPanelExpanderArea"
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: AppActions.ChannelConfigSetRequest(strip.channelId, Channels.rxPanelVisibleKey, true)
                                }
                            }
                        }
                    }
            }

            // The footer's place; the footer is drawn with the background.
            Item {
                id: footerPlace
                width: strip.width
                height: footer.implicitHeight
            }
        }

    // The panels' widgets over the card's picture, where the panels' column lies in it.
    Item {
        id: panelLiveLayer
        objectName: "stripLiveLayer"
        x: backgroundArea.x + layout.x + contentBase.x + tabContent.x + panelColumn.x
        y: backgroundArea.y + layout.y + contentBase.y + tabContent.y + panelColumn.y
        width: panelColumn.width
        height: panelColumn.height
    }

    ChannelDeviceSyncMonitor {
        id: syncMonitor
        objectName: "stripSyncMonitor"
        // On the card's top-right corner, a third of it past the card's edges, in the card's picture.
        parent: backgroundArea
        anchors.right: parent.right
        anchors.rightMargin: backgroundArea.reach - width / 3
        anchors.top: parent.top
        anchors.topMargin: backgroundArea.reach - height / 3
        z: 10
        uuid: strip.channelId
        txLiveData: strip.txLiveData
        rxChannelLiveData: strip.rxChannelLiveData
        frequencyAttribute: strip.channelAttribute(Channels.freqKey)
        nameAttribute: strip.channelAttribute(Channels.nameKey)
        groupAttribute: strip.channelAttribute(Channels.groupKey)
    }
}
