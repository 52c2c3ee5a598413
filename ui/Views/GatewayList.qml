import QtQuick
import QtQuick.Layouts
import SortFilterProxyModel
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The connected Zelt gateways, one row per gateway: device id, name and control-link channel
// (both sent to the gateway as configuration requests), firmware and how it is connected.
// Nothing is changed locally: every cell follows the gateway's report.
OrvoWindow {
    id: root
    objectName: "gatewayListWindow"

    property int rowWidth: listView.availableDelegateWidth
    property QtObject properties: QtObject {
        property color delegateTextColor: Style.colors.textColor
    }

    readonly property int nameWidth: Math.floor(rowWidth * 0.36)
    readonly property int serialNumWidth: Math.floor(rowWidth * 0.18)
    readonly property int chanWidth: Math.floor(rowWidth * 0.18)
    readonly property int firmwareWidth: Math.floor(rowWidth * 0.18)
    readonly property int connectionWidth: 60
    readonly property int spacerWidth: Math.max(rowWidth - (nameWidth + serialNumWidth + chanWidth
                                                            + firmwareWidth + connectionWidth), 0)
    readonly property string nameHeader: "Device Name"
    readonly property string serialNumHeader: "S/N"
    readonly property string chanHeader: "Channel"
    readonly property string firmwareHeader: "Firmware"

    title: qsTr("Connected Gateways")
    settingsCategory: "GatewayList"
    minimumWidth: Math.max(900, searchablePage.minimumWidth)
    minimumHeight: 300

    SearchablePage {
        id: searchablePage
        objectName: "gatewaySearchablePage"
        anchors.fill: parent
        title: root.title
        searchBoxVisible: false

        property int rowWidth: root.rowWidth
        property string unknownValueDefault: "-"

        StoreListView {
            id: listView
            objectName: "gatewayListView"
            anchors.fill: parent
            model: TransmitterStore.connectedGateways
            delayed: true

            StringSorter {
                id: defaultSorter
                roleName: Devices.gateway.deviceIdKey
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
                anchors.fill: parent
                spacing: 0

                OrvoStringSortHeader {
                    id: serialNumHead
                    objectName: "serialNumHead"
                    Layout.preferredWidth: root.serialNumWidth
                    Layout.fillHeight: true
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.gateway.deviceIdKey
                    header.text: root.serialNumHeader
                }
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
                OrvoRoleSortHeader {
                    id: chanHead
                    objectName: "chanHead"
                    Layout.preferredWidth: root.chanWidth
                    Layout.fillHeight: true
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.gateway.rfChannelKey
                    header.text: root.chanHeader
                }
                OrvoStringSortHeader {
                    id: firmwareHead
                    objectName: "firmwareHead"
                    Layout.preferredWidth: root.firmwareWidth
                    Layout.fillHeight: true
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.gateway.firmwareKey
                    header.text: root.firmwareHeader
                }
                Item { Layout.fillWidth: true }
                OrvoButton {
                    id: clearSortButton
                    objectName: "clearSortButton"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 30
                    raised: true
                    text: qsTr("Clear Sort")
                    toolTip: qsTr("Clear gateway list sort")
                    onClicked: {
                        listView.proxyModel.clearSorters()
                        listView.sortOrderTracker.clearSorters()
                    }
                }
            }

            delegate: Rectangle {
                id: listDelegate
                objectName: "gatewayRow_" + deviceId

                required property var model
                required property int index

                readonly property string family: Utils.isValueValid(Attributes.getValue(getAttribute(Devices.familyKey)))
                                                 ? Attributes.getValue(getAttribute(Devices.familyKey)) : ""
                readonly property var deviceId: Attributes.getValue(getAttribute(Devices.tx.deviceIdKey))

                function getAttribute(key) {
                    return listDelegate.model[key]
                }

                function setConfigRequest(key, value) {
                    if (!Utils.isValueValid(key) || !Utils.isValueValid(value))
                        return
                    Devices.setConfigRequest(listDelegate.family, listDelegate.deviceId, key, value)
                }

                function textOf(key) {
                    const value = Attributes.getValue(getAttribute(key))
                    return Utils.isValueValid(value) ? String(value) : searchablePage.unknownValueDefault
                }

                width: root.rowWidth
                height: listView.delegateHeight
                color: Style.colors.secondaryBackgroundColor
                radius: listView.delegateCornerRadius

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    Text {
                        objectName: "serialNumText"
                        Layout.preferredWidth: root.serialNumWidth
                        leftPadding: Style.mediumMargin
                        text: Utils.isValueValid(listDelegate.deviceId) ? String(listDelegate.deviceId)
                                                                        : searchablePage.unknownValueDefault
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Style.headingFont
                        font.pixelSize: Style.listViewDelegateFontSize
                        font.bold: false
                        color: root.properties.delegateTextColor
                    }
                    EditableText {
                        id: nameDelegate
                        objectName: "nameDelegate"
                        Layout.preferredWidth: root.nameWidth
                        Layout.fillHeight: true
                        isListComponent: true
                        bold: false
                        maximumLength: 29
                        displayText: listDelegate.textOf(Devices.gateway.nameKey)
                        displayTextColor: root.properties.delegateTextColor
                        editTextColor: root.properties.delegateTextColor
                        enabled: !Attributes.isRequestPending(listDelegate.getAttribute(Devices.gateway.nameKey))
                        onAccepted: acceptedText => listDelegate.setConfigRequest(Devices.gateway.nameKey, acceptedText)
                    }
                    Item {
                        Layout.preferredWidth: root.chanWidth
                        Layout.fillHeight: true
                        OrvoComboBox {
                            id: chanDelegate
                            objectName: "chanDelegate"
                            x: 0
                            y: Style.smallMargin
                            width: parent.width - Style.mediumMargin
                            height: parent.height - 2 * Style.smallMargin
                            editable: false
                            textRole: "display"
                            valueRole: ""
                            delayedModel: Devices.zeltChannelLookup
                            readonly property var channelValue: Attributes.getValue(
                                                                    listDelegate.getAttribute(Devices.gateway.rfChannelKey))
                            displayText: {
                                const text = Devices.getZeltChannelDisplay(channelValue)
                                return Utils.isValueValid(text) ? text : searchablePage.unknownValueDefault
                            }
                            enabled: !Attributes.isRequestPending(listDelegate.getAttribute(Devices.gateway.rfChannelKey))
                            onActivated: index => {
                                if (index === -1 || index === channelValue)
                                    return
                                listDelegate.setConfigRequest(Devices.gateway.rfChannelKey, index)
                            }
                            onPopupAboutToShow: {
                                const value = chanDelegate.channelValue
                                chanDelegate.currentIndex = Utils.isValueValid(value)
                                        && Utils.isValueValid(Devices.getZeltChannelDisplay(value)) ? value : -1
                            }
                        }
                    }
                    Text {
                        objectName: "firmwareText"
                        Layout.preferredWidth: root.firmwareWidth
                        text: listDelegate.textOf(Devices.gateway.firmwareKey)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Style.headingFont
                        font.pixelSize: Style.listViewDelegateFontSize
                        font.bold: false
                        color: root.properties.delegateTextColor
                    }
                    Item { Layout.preferredWidth: root.spacerWidth }
                    Item {
                        Layout.preferredWidth: root.connectionWidth
                        Layout.fillHeight: true
                        OrvoIconButton {
                            id: connection
                            objectName: "connection"
                            readonly property bool isUsb: Attributes.getValue(listDelegate.getAttribute(
                                                              Devices.gateway.connectorProtocolKey)) === Devices.connectionType.usb
                            width: 30
                            height: 30
                            anchors.centerIn: parent
                            text: isUsb ? Style.icons.usb : Style.icons.ethernet
                            font.family: isUsb ? Style.brandFont : Style.iconFont
                            font.pixelSize: 20
                            hoverColor: color
                            toolTip: isUsb ? "USB" : "IP: " + listDelegate.textOf(Devices.gateway.ethernetIpAddressKey)
                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.NoButton
                                cursorShape: Qt.ArrowCursor
                            }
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
                raised: true
                text: qsTr("Close")
                onClicked: root.close()
            }
        }
    }
}
