import QtQuick
import QtQuick.Layouts
import SortFilterProxyModel
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The connected receiver units of every receiver family: device ID (editable where the receiver
// allows it), model and firmware, and a button that makes the receiver flash its front panel.
OrvoWindow {
    id: root
    objectName: "connectedReceiversWindow"

    property int rowWidth: listView.availableDelegateWidth
    readonly property int deviceIdWidth: Math.floor(rowWidth * 0.30)
    readonly property int modelWidth: Math.floor(rowWidth * 0.20)
    readonly property int firmwareWidth: Math.floor(rowWidth * 0.20)
    readonly property int buttonsWidth: Math.floor(rowWidth * 0.30)
    readonly property string unknownIndicator: "-"
    readonly property font contentFont: Qt.font({ family: Style.paragraphFont, pixelSize: 18, bold: false })

    title: qsTr("Connected Receivers")
    settingsCategory: "ConnectedReceiver"
    minimumWidth: Math.max(900, searchablePage.minimumWidth)
    minimumHeight: 300

    SearchablePage {
        id: searchablePage
        objectName: "receiversSearchablePage"
        anchors.fill: parent
        title: root.title

        StoreListView {
            id: listView
            objectName: "receiversListView"
            anchors.fill: parent
            model: ReceiverStore.unitModel

            StringSorter {
                id: defaultSorter
                roleName: Devices.rx.deviceIdKey
                subKey: Attributes.valueSubKey
                sortOrder: Qt.AscendingOrder
            }

            Component.onCompleted: listView.setDefaultSorters([defaultSorter])

            filters: AnyOf {
                RegExpFilter {
                    roleName: Devices.rx.deviceIdKey
                    subKey: Attributes.valueSubKey
                    pattern: searchablePage.searchString
                    caseSensitivity: Qt.CaseInsensitive
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Style.mediumMargin
                spacing: 0

                OrvoStringSortHeader {
                    objectName: "deviceIdHead"
                    Layout.preferredWidth: root.deviceIdWidth
                    Layout.fillHeight: true
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.rx.deviceIdKey
                    header.text: "Device ID"
                }
                OrvoStringSortHeader {
                    objectName: "modelHead"
                    Layout.preferredWidth: root.modelWidth
                    Layout.fillHeight: true
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.rx.deviceModelKey
                    header.text: "Model"
                }
                OrvoStringSortHeader {
                    objectName: "firmwareHead"
                    Layout.preferredWidth: root.firmwareWidth
                    Layout.fillHeight: true
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.rx.firmwareKey
                    header.text: "Firmware"
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    OrvoButton {
                        objectName: "clearSortButton"
                        width: 100
                        height: 30
                        anchors.right: parent.right
                        anchors.rightMargin: Style.mediumMargin
                        anchors.verticalCenter: parent.verticalCenter
                        raised: true
                        text: qsTr("Clear Sort")
                        toolTip: qsTr("Clear connected receivers list sort")
                        onClicked: {
                            listView.proxyModel.clearSorters()
                            listView.sortOrderTracker.clearSorters()
                        }
                    }
                }
            }

            delegate: Rectangle {
                id: listDelegate
                objectName: "receiverRow_" + deviceUuid

                required property var model
                required property int index

                readonly property var family: {
                    const value = Attributes.getValue(listDelegate.model[Devices.familyKey])
                    return Utils.isValueValid(value) ? value : ""
                }
                readonly property var deviceUuid: listDelegate.model[Stores.modelIdKey]
                readonly property var deviceIdAttribute: listDelegate.model[Devices.rx.deviceIdKey]

                function setConfigRequest(key, value) {
                    if (!Utils.isValueValid(family) || !Utils.isValueValid(key) || !Utils.isValueValid(value))
                        return
                    Devices.setConfigRequest(family, deviceUuid, key, value)
                }

                function textOf(key) {
                    const value = Attributes.getValue(listDelegate.model[key])
                    return Utils.isValueValid(value) ? String(value) : root.unknownIndicator
                }

                width: root.rowWidth
                height: listView.delegateHeight
                color: Style.colors.secondaryBackgroundColor
                radius: listView.delegateCornerRadius

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Style.mediumMargin
                    spacing: 0

                    EditableText {
                        id: deviceIdDelegate
                        objectName: "deviceIdDelegate"
                        Layout.preferredWidth: root.deviceIdWidth
                        Layout.fillHeight: true
                        isListComponent: true
                        fontFamily: root.contentFont.family
                        pixelSize: 18
                        bold: false
                        displayTextColor: Style.colors.textColor
                        editTextColor: Style.colors.textColor
                        displayText: listDelegate.textOf(Devices.rx.deviceIdKey)
                        readonly property var lengthMax: Attributes.getLengthMax(listDelegate.deviceIdAttribute)
                        maximumLength: Utils.isValueValid(lengthMax) ? lengthMax : 8
                        enabled: Utils.isValueValid(lengthMax)
                        opacity: 1.0
                        onAccepted: acceptedText => {
                            listDelegate.setConfigRequest(Devices.rx.deviceIdKey, acceptedText)
                            deviceIdDelegate.requestState("selected")
                        }
                    }
                    Text {
                        objectName: "modelText"
                        Layout.preferredWidth: root.modelWidth
                        Layout.alignment: Qt.AlignVCenter
                        text: listDelegate.textOf(Devices.rx.deviceModelKey)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: root.contentFont
                        color: Style.colors.textColor
                    }
                    Text {
                        objectName: "firmwareText"
                        Layout.preferredWidth: root.firmwareWidth
                        Layout.alignment: Qt.AlignVCenter
                        text: listDelegate.textOf(Devices.rx.firmwareKey)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: root.contentFont
                        color: Style.colors.textColor
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Row {
                            anchors.right: parent.right
                            anchors.rightMargin: Style.largeMargin
                            anchors.verticalCenter: parent.verticalCenter
                            layoutDirection: Qt.RightToLeft
                            spacing: 5
                            OrvoIconButton {
                                objectName: "identifyButton"
                                width: 30
                                height: 30
                                text: Style.icons.lightbulbO
                                font.family: Style.iconFont
                                font.pixelSize: 18
                                toolTip: "Identify me (flash front pannel LEDs)"
                                onClicked: listDelegate.setConfigRequest(Devices.rx.flashKey, Devices.rx.rezizeFlashStates.on)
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
