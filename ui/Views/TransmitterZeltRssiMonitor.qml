import QtQuick
import QtQuick.Layouts
import SortFilterProxyModel
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// How well each connected gateway hears one Zelt transmitter's control link: per gateway the last
// RSSI that it reported for the transmitter, the time of that report and a light that pulses with
// each new report; the header light pulses with each heartbeat of the transmitter. It only watches.
OrvoWindow {
    id: root
    objectName: "zeltRssiMonitorWindow"

    readonly property string szUnknownId: ""
    property string txId: szUnknownId

    // The transmitter's live object out of the transmitter store's vault, following txId: the
    // object held before is checked in when txId changes and when the window goes.
    readonly property alias txLiveData: liveData
    QtObject {
        id: liveData
        property string uuid: root.txId
        property var deviceAttributes: ({})
        property string heldUuid: ""
        property bool holding: false

        function retarget() {
            const vault = TransmitterStore.transmitterLiveDataVault
            if (holding)
                vault.CheckIn(heldUuid)
            heldUuid = uuid
            deviceAttributes = vault.CheckOut(uuid)
            holding = true
        }
        function release() {
            if (holding)
                TransmitterStore.transmitterLiveDataVault.CheckIn(heldUuid)
            holding = false
        }
        onUuidChanged: retarget()
        Component.onCompleted: {
            if (uuid !== root.szUnknownId)
                retarget()
        }
        Component.onDestruction: release()
    }

    readonly property var rssiList: {
        if (txId === szUnknownId || !txLiveData.deviceAttributes)
            return ({})
        let list = txLiveData.deviceAttributes[Devices.tx.rssiListKey]
        // The list, whether the live object gives it plain or as the value of an attribute map.
        if (Utils.isValueValid(list) && !Array.isArray(list) && Utils.isValueValid(list[Attributes.valueSubKey]))
            list = list[Attributes.valueSubKey]
        return Utils.isValueValid(list) ? list : ({})
    }
    readonly property var txName: txLiveData.deviceAttributes
                                  ? Attributes.getValue(txLiveData.deviceAttributes[Devices.tx.nameKey]) : undefined
    readonly property var txHeartbeatCounter: txLiveData.deviceAttributes
                                              ? Attributes.getValue(txLiveData.deviceAttributes[Devices.tx.heartbeatCntKey])
                                              : undefined
    property var gatewayModel: TransmitterStore.connectedGateways
    readonly property string unknownText: "-"

    readonly property int rowWidth: listView.availableDelegateWidth
    readonly property int nameWidth: Math.floor(rowWidth * 0.4)
    readonly property int rssiWidth: Math.floor(rowWidth * 0.25)
    readonly property int timestampWidth: Math.floor(rowWidth * 0.25)
    readonly property int heartbeatIndicatorWidth: 50
    readonly property int spacerWidth: rowWidth - (nameWidth + rssiWidth + timestampWidth + heartbeatIndicatorWidth)
    readonly property int heartbeatIndicatorSize: 15
    readonly property string nameHeader: "Gateway"
    readonly property string rssiHeader: "RSSI (dBm)"
    readonly property string timestampHeader: "Updated"
    readonly property font listHeaderFont: Qt.font({ family: Style.headingFont, pixelSize: 20, bold: true })
    readonly property font listContentFont: Qt.font({ family: Style.paragraphFont, pixelSize: 18, bold: false })
    readonly property alias properties: textStyle
    QtObject {
        id: textStyle
        readonly property color headerTextColor: Style.colors.textColor
        readonly property color delegateTextColor: Style.colors.textColor
        readonly property font headerTextFont: root.listHeaderFont
        readonly property font delegateTextFont: root.listContentFont
    }

    // The transmitter's entry for one gateway, the first in list order; undefined when none.
    function getRssiMap(gatewayId) {
        const list = rssiList
        if (!Utils.isValueValid(list) || !Utils.isValueValid(list.length))
            return undefined
        for (let i = 0; i < list.length; ++i) {
            if (Attributes.getValue(list[i][Devices.idKey]) === gatewayId)
                return list[i]
        }
        return undefined
    }

    title: txId === szUnknownId ? "TX: unknown"
                                : txId + ": " + (Utils.isValueValid(txName) ? String(txName) : "")
    settingsCategory: "TxZeltRssiMonitor"
    defaultWidth: 650
    defaultHeight: 500
    minimumWidth: Math.max(650, searchablePage.minimumWidth)
    minimumHeight: 200

    footer: Rectangle {
        id: footerBase
        objectName: "footerBase"
        implicitHeight: 20
        color: Style.colors.secondaryBackgroundColor
    }

    SearchablePage {
        id: searchablePage
        objectName: "rssiSearchablePage"
        anchors.fill: parent
        title: root.txLiveData.uuid + ": Control RSSI"
        titleAlignment: Text.AlignLeft

        StoreListView {
            id: listView
            objectName: "rssiListView"
            anchors.fill: parent
            model: root.gatewayModel
            filterable: true
            delayed: true

            StringSorter {
                id: defaultSorter
                roleName: Devices.gateway.nameKey
                subKey: Attributes.valueSubKey
                sortOrder: Qt.AscendingOrder
                enabled: true
            }

            Component.onCompleted: listView.setDefaultSorters([defaultSorter])

            filters: AnyOf {
                RegExpFilter {
                    roleName: Devices.gateway.deviceIdKey
                    subKey: Attributes.valueSubKey
                    pattern: searchablePage.searchString
                    caseSensitivity: Qt.CaseInsensitive
                }
                RegExpFilter {
                    roleName: Devices.gateway.nameKey
                    subKey: Attributes.valueSubKey
                    pattern: searchablePage.searchString
                    caseSensitivity: Qt.CaseInsensitive
                }
            }

            RowLayout {
                width: root.rowWidth
                height: parent.height
                spacing: 0

                OrvoStringSortHeader {
                    id: nameHead
                    objectName: "nameHead"
                    Layout.preferredWidth: root.nameWidth
                    Layout.fillHeight: true
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.gateway.nameKey
                    header.text: root.nameHeader
                }
                Text {
                    Layout.preferredWidth: root.rssiWidth
                    Layout.alignment: Qt.AlignVCenter
                    text: root.rssiHeader
                    textFormat: Text.PlainText
                    color: root.properties.headerTextColor
                    font: root.properties.headerTextFont
                }
                Text {
                    Layout.preferredWidth: root.timestampWidth
                    Layout.alignment: Qt.AlignVCenter
                    text: root.timestampHeader
                    textFormat: Text.PlainText
                    color: root.properties.headerTextColor
                    font: root.properties.headerTextFont
                }
                Item { Layout.preferredWidth: Math.max(root.spacerWidth, 0) }
                Item {
                    Layout.preferredWidth: root.heartbeatIndicatorWidth
                    Layout.fillHeight: true
                    HeartbeatIndicator {
                        id: txHeartbeat
                        objectName: "txHeartbeat"
                        property var txHeartbeatCache: undefined
                        readonly property string txId: root.txId
                        readonly property var txHeartbeatCount: root.txHeartbeatCounter
                        width: root.heartbeatIndicatorSize
                        height: root.heartbeatIndicatorSize
                        anchors.centerIn: parent
                        onColor: Style.colors.greenLEDColor
                        offTime: Devices.tx.outOfZeltRangeTimeoutMs
                        onTxHeartbeatCountChanged: {
                            if (Utils.isValueValid(txHeartbeatCache) && txHeartbeatCount !== txHeartbeatCache)
                                trigger = txHeartbeatCount
                            else if (!Utils.isValueValid(txHeartbeatCount))
                                trigger = undefined
                            txHeartbeatCache = txHeartbeatCount
                        }
                        onTxIdChanged: {
                            trigger = undefined
                            txHeartbeatCache = undefined
                        }
                    }
                }
            }

            delegate: Rectangle {
                id: listDelegate
                objectName: "rssiRow_" + deviceId

                required property var model
                required property int index

                readonly property string deviceId: {
                    const value = Attributes.getValue(listDelegate.model[Devices.gateway.deviceIdKey])
                    return Utils.isValueValid(value) ? String(value) : ""
                }
                readonly property string txId: root.txId
                readonly property var txHeartbeat: root.txHeartbeatCounter

                function refresh() {
                    // A row that the view dropped (its gateway gone) after it put the refresh off
                    // has lost the names of its document with its context: nothing to show.
                    if (typeof root === "undefined")
                        return
                    const entry = root.getRssiMap(deviceId)
                    if (!Utils.isValueValid(entry))
                        return
                    const rssi = Attributes.getValue(entry[Devices.tx.rssiMap.rssiKey])
                    rssiDelegate.text = Utils.isValueValid(rssi) ? String(rssi) : root.unknownText
                    const timestamp = Attributes.getValue(entry[Devices.tx.rssiMap.timestampKey])
                    const timeText = Utils.isValueValid(timestamp)
                            ? new Date(timestamp).toLocaleTimeString(Qt.locale(), "h:mm:ss ap") : root.unknownText
                    if (timeText !== timestampDelegate.text) {
                        timestampDelegate.text = timeText
                        delegateHeartbeat.trigger = txHeartbeat
                    }
                }

                // The live object takes a device update entry by entry, so the counter can change
                // before the list of the same heartbeat: the row reads the list once the update is in.
                onTxHeartbeatChanged: {
                    const callLater = Qt.callLater
                    callLater(listDelegate.refresh)
                }
                onTxIdChanged: {
                    rssiDelegate.text = root.unknownText
                    timestampDelegate.text = root.unknownText
                    delegateHeartbeat.trigger = undefined
                }

                width: root.rowWidth
                height: listView.delegateHeight
                color: listView.color
                radius: listView.delegateCornerRadius

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    Text {
                        id: gatewayNameDelegate
                        objectName: "gatewayNameDelegate"
                        Layout.preferredWidth: root.nameWidth
                        Layout.alignment: Qt.AlignVCenter
                        leftPadding: Style.mediumMargin
                        text: {
                            const name = Attributes.getValue(listDelegate.model[Devices.gateway.nameKey])
                            return listDelegate.deviceId + ": " + (Utils.isValueValid(name) ? String(name) : "")
                        }
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: root.properties.delegateTextColor
                        font: root.properties.delegateTextFont
                    }
                    Text {
                        id: rssiDelegate
                        objectName: "rssiDelegate"
                        Layout.preferredWidth: root.rssiWidth
                        Layout.alignment: Qt.AlignVCenter
                        text: root.unknownText
                        textFormat: Text.PlainText
                        color: root.properties.delegateTextColor
                        font: root.properties.delegateTextFont
                    }
                    Text {
                        id: timestampDelegate
                        objectName: "timestampDelegate"
                        Layout.preferredWidth: root.timestampWidth
                        Layout.alignment: Qt.AlignVCenter
                        text: root.unknownText
                        textFormat: Text.PlainText
                        color: root.properties.delegateTextColor
                        font: root.properties.delegateTextFont
                    }
                    Item { Layout.preferredWidth: Math.max(root.spacerWidth, 0) }
                    Item {
                        Layout.preferredWidth: root.heartbeatIndicatorWidth
                        Layout.fillHeight: true
                        HeartbeatIndicator {
                            id: delegateHeartbeat
                            objectName: "delegateHeartbeat"
                            width: root.heartbeatIndicatorSize
                            height: root.heartbeatIndicatorSize
                            anchors.centerIn: parent
                            offTime: Devices.tx.outOfZeltRangeTimeoutMs
                        }
                    }
                }
            }
        }

        footerControls: RowLayout {
            width: parent ? parent.width : 0
            height: searchablePage.controlsHeight
            Item { Layout.fillWidth: true }
            OrvoButton {
                objectName: "closeButton"
                Layout.preferredWidth: 100
                Layout.preferredHeight: searchablePage.controlsHeight
                raised: false
                text: qsTr("Close")
                onClicked: root.close()
            }
        }
    }
}
