import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import OrvoShared as Shared
import Components
import Sonavik

// The editor of one scene (`sceneId`, set by the opener): its name, its tab colour, its tab
// position, its member channels and its deletion. The window keeps no copy of the scene: it shows
// the scene's live object and sends every change as an action.
OrvoWindow {
    id: root
    objectName: "sceneConfigurationWindow"

    readonly property string szUnknownId: ""
    property string sceneId: szUnknownId
    readonly property UiModelLiveData sceneLiveData: UiModelLiveData {
        vault: ChannelStore.sceneLiveDataVault
        uuid: root.sceneId
    }
    property font headerFont: Qt.font({ family: Style.headingFont, pixelSize: 20, bold: true })

    readonly property var sceneIndex: Shared.Attributes.getValue(sceneLiveData.deviceAttributes[Scenes.indexKey])
    readonly property var sceneName: Shared.Attributes.getValue(sceneLiveData.deviceAttributes[Scenes.nameKey])
    readonly property var sceneColorValue: Shared.Attributes.getValue(sceneLiveData.deviceAttributes[Scenes.colorKey])
    readonly property int channelCount: {
        const channels = sceneLiveData.deviceAttributes[Scenes.channelsKey]
        const list = Utils.isValueValid(channels) && Utils.isValueValid(channels.value) ? channels.value : channels
        return Utils.isValueValid(list) && Utils.isValueValid(list.length) ? list.length : 0
    }

    settingsCategory: "SceneConfigu"
    title: "Scene Configuration"
    minimumWidth: 1200
    minimumHeight: 500
    defaultHeight: 480

    function setSceneItem(item, value) {
        AppActions.SceneConfigSetRequest(sceneId, {}, item, value)
    }

    // Left (-1) or Right (+1): nothing while the position is unknown or would be negative.
    function moveScene(delta) {
        const index = sceneIndex
        if (!Utils.isValueValid(index) || typeof index !== "number" || !(index + delta >= 0)) {
            console.warn("Scene position cannot be moved: " + index)
            return
        }
        setSceneItem(Scenes.indexKey, index + delta)
    }

    SearchablePage {
        id: searchablePage
        objectName: "scenePage"
        anchors.fill: parent
        title: root.title

        headerControls: OrvoButton {
            objectName: "deleteSceneButton"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            height: searchablePage.controlsHeight
            raised: true
            text: "Delete Scene"
            onClicked: AppActions.RemoveSceneFromInventory(root.sceneId)
        }

        footerControls: RowLayout {
            width: parent ? parent.width : 0
            height: 30
            Row {
                Layout.fillWidth: true
                spacing: Style.mediumMargin
                Rectangle {
                    width: 40
                    height: 30
                    color: Style.colors.backgroudColor
                    border.color: Style.colors.foregroundColor
                    radius: Style.gridElementRadius
                    Text {
                        objectName: "channelCountText"
                        anchors.centerIn: parent
                        text: String(root.channelCount)
                        textFormat: Text.PlainText
                        font.family: Style.headingFont
                        font.pixelSize: 16
                        color: Style.colors.highlightColor
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Channels in Tab View"
                    font.family: Style.headingFont
                    font.pixelSize: 16
                    color: Style.colors.textColor
                }
            }
            RowLayout {
                Layout.preferredWidth: 200
                Layout.maximumWidth: 200
                OrvoIconButton {
                    id: leftButton
                    objectName: "leftButton"
                    text: Style.icons.caretLeft
                    font.family: Style.iconFont
                    font.pixelSize: 26
                    color: Style.colors.brandColor
                    toolTip: "Left"
                    onClicked: root.moveScene(-1)
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 24
                    color: Style.colors.backgroudColor
                    radius: 5
                    Text {
                        anchors.centerIn: parent
                        text: "Tab Position"
                        font.family: Style.paragraphFont
                        font.pixelSize: 14
                        color: Style.colors.foregroundColor
                    }
                }
                OrvoIconButton {
                    id: rightButton
                    objectName: "rightButton"
                    text: Style.icons.caretRight
                    font.family: Style.iconFont
                    font.pixelSize: 26
                    color: Style.colors.brandColor
                    toolTip: "Right"
                    onClicked: root.moveScene(1)
                }
            }
            Item { Layout.fillWidth: true }
            OrvoButton {
                objectName: "closeButton"
                Layout.preferredWidth: 100
                height: 30
                raised: true
                text: "Close"
                onClicked: root.close()
            }
        }

        Rectangle {
            anchors.fill: parent
            color: Style.colors.secondaryBackgroundColor

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                // Scene row: the name and the colour selector.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.topMargin: Style.mediumMargin

                    Rectangle {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.right: sceneColorSelector.left
                        anchors.rightMargin: Style.mediumMargin
                        height: parent.height
                        color: Style.colors.backgroudColor
                        border.width: 2
                        border.color: Style.colors.brandColor
                        radius: 10
                        EditableText {
                            id: sceneNameInput
                            objectName: "sceneNameInput"
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            placeHolderText: "Scene Name"
                            pixelSize: 16
                            bold: false
                            displayText: Scenes.createDisplayText(root.sceneIndex, root.sceneName)
                            editText: Utils.textOf(root.sceneName)
                            onAccepted: function (acceptedText) {
                                root.setSceneItem(Scenes.nameKey, acceptedText)
                                sceneNameInput.requestState("display")
                                sceneNameInput.focus = false
                            }
                        }
                    }

                    MouseArea {
                        id: sceneColorSelector
                        objectName: "sceneColorSelector"
                        anchors.right: parent.right
                        width: height
                        height: parent.height
                        hoverEnabled: true

                        function openOnTop() {
                            const point = mapToItem(root.contentItem, 0, 20)
                            return point.y > root.contentItem.height / 2
                        }

                        function openColorPicker() {
                            const offset = openOnTop() ? -colorPicker.height : height
                            const point = mapToItem(colorPicker.parent, 0, offset)
                            colorPicker.x = point.x
                            colorPicker.y = point.y
                            colorPicker.open()
                        }

                        onClicked: openColorPicker()

                        Rectangle {
                            id: sceneColor
                            objectName: "sceneColor"
                            anchors.centerIn: parent
                            width: parent.width - (sceneColorSelector.pressed ? 4 : 0)
                            height: parent.height - (sceneColorSelector.pressed ? 4 : 0)
                            radius: Style.gridElementRadius
                            color: Utils.isValueValid(root.sceneColorValue) ? root.sceneColorValue : Style.colors.tabColorDefault
                            border.color: Style.colors.hoverColor
                            border.width: sceneColorSelector.containsMouse ? 2 : 0
                        }
                    }
                }

                SceneChannelLists {
                    objectName: "sceneChannelLists"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sceneId: root.sceneId
                    searchString: searchablePage.searchString
                    headerFont: root.headerFont
                }
            }
        }
    }

    Popup {
        id: colorPicker
        objectName: "colorPicker"
        parent: root.contentItem
        modal: true
        padding: Style.smallMargin
        background: Rectangle { color: Style.colors.backgroudColor; radius: 5 }
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }

        Grid {
            objectName: "swatchGrid"
            columns: 4
            Repeater {
                model: Style.colors.groupColors
                delegate: Item {
                    id: swatchCell
                    required property int index
                    required property string color
                    objectName: "swatch" + index
                    width: 50
                    height: 50
                    Rectangle {
                        anchors.centerIn: parent
                        width: 40 + 2 * border.width
                        height: width
                        radius: Style.gridElementRadius
                        color: swatchCell.color === "" ? Style.colors.tabColorDefault : swatchCell.color
                        border.color: Style.colors.brandColor
                        border.width: swatchArea.containsMouse ? 2 : 0
                    }
                    MouseArea {
                        id: swatchArea
                        anchors.fill: parent
                        hoverEnabled: colorPicker.visible
                        onClicked: {
                            root.setSceneItem(Scenes.colorKey, swatchCell.color === "" ? undefined : swatchCell.color)
                            colorPicker.close()
                        }
                    }
                }
            }
        }
    }
}
