import QtQuick
import QtQuick.Controls
// Debian's Qt 5 compatibility effects lack the type description of their private module, which
// the linter reports as an import failure; the import itself works.
// qmllint disable import
import Qt5Compat.GraphicalEffects
// qmllint enable import
import SortFilterProxyModel
import OrvoShared
import OrvoStyle
import Sonavik

// The scene tabs of the main window's header: "All Channels" first, then one tab per scene of the
// channel store in scene order. A click on a caption selects that scene (the channel store's
// "selectedScene"); the selected tab is wider and taller than the others, carries the edit button
// that opens the scene configuration window on its scene, and its colour runs on in the separator
// band across the top of the bar. The button at the right end adds a scene, selects it and opens it
// in the configuration window. The bar keeps no state: the tabs follow the scene model and the
// selection follows the store. The scene model's built-in All Channels row carries the largest
// "sceneIndex" (it sorts after every scene), so the list shows the scenes by index and the All
// Channels tab as its header, ahead of them.
Item {
    id: root
    objectName: "sceneSelectionTabBar"

    // The main window: its window table and showWindow.
    required property var rootWindow
    property int tabWidth: 140
    property int tabHeight: 50
    property int selectedTabWidth: 180
    property int selectedTabHeight: 55
    property int tabRadius: 8
    property int tabSpacing: 3
    property string defaultTabColor: Style.colors.tabColorDefault
    property string allChannelsTabColor: Style.colors.highlightColor
    property alias scrollBar: tabListScrollBar
    property int scrollBarThickness: 15
    property font font: Qt.font({ family: Style.headingFont, pixelSize: 20 })
    property int separatorHeight: Style.smallMargin
    property int leftTabMargin: 5
    property int rightTabMargin: 5

    // The selected scene's row; only "dataVaultId" while the selection names no scene.
    readonly property UiModelLiveData sceneLiveData: UiModelLiveData {
        vault: ChannelStore.sceneLiveDataVault
        uuid: Stores.channel.activeScene
    }
    readonly property alias tabModel: sceneProxy
    readonly property alias tabList: tabBar

    // A colour text that names a colour, or the fallback.
    function colorOr(value, fallback) {
        return Utils.isValueValid(value) && String(value) !== "" ? String(value) : fallback
    }

    function isAllChannelsScene(sceneUuid) {
        return sceneUuid === Scenes.allChannelsUuid
    }

    function showSceneConfigWindow(sceneId) {
        const entry = rootWindow.windows.sceneConfig
        rootWindow.showWindow(entry)
        const window = entry[rootWindow.windows.windowKey]
        if (Utils.isValueValid(window))
            window.sceneId = sceneId
    }

    function selectScene(sceneId) {
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, sceneId)
    }

    // Adds a scene (the store appends it with the highest index before the call returns), selects
    // it and opens it in the configuration window.
    function addScene() {
        AppActions.AddSceneToInventory({})
        // The new scene is the last of the scenes (the proxy holds no All Channels row).
        const index = Math.max(sceneProxy.count - 1, 0)
        const sceneId = ChannelStore.FindScene(Scenes.indexKey, index)
        if (sceneId === "")
            return
        selectScene(sceneId)
        showSceneConfigWindow(sceneId)
    }

    implicitHeight: separatorHeight + selectedTabHeight + 5 + (tabListScrollBar.visible ? scrollBarThickness : 0)

    // One tab: its caption, its colour band under the separator and, while selected, its edit
    // button. The shadows' layers stay on while their items hide and show with the selection (a
    // hidden item draws no layer): turning a layer on or off would make or drop its effect's
    // items at each scene switch.
    component SceneTab: Item {
        id: delegateRoot

        // The bar and its list (an inline component sees no id of the bar's document).
        required property var bar
        required property var list
        // The scene's row of the scene model (undefined for All Channels), and its position.
        property var sceneRow
        property int tabIndex: 0

        readonly property string uuid: isAllChannel ? Scenes.allChannelsUuid : sceneRow[Scenes.idKey]
        property bool isAllChannel: false
        readonly property bool isSelectedScene: Stores.channel.activeScene === uuid
        readonly property string color: isAllChannel ? bar.allChannelsTabColor
                                                     : bar.colorOr(Attributes.getValue(sceneRow[Scenes.colorKey]), bar.defaultTabColor)
        readonly property string caption: {
            if (isAllChannel)
                return qsTr("All Channels")
            const name = Attributes.getValue(sceneRow[Scenes.nameKey])
            if (Utils.isValueValid(name))
                return String(name)
            const sceneIndex = Attributes.getValue(sceneRow[Scenes.indexKey])
            return qsTr("Scene ") + (Utils.isValueValid(sceneIndex) ? sceneIndex : "")
        }
        readonly property real bodyHeight: isSelectedScene ? bar.selectedTabHeight : bar.tabHeight

        objectName: "sceneTab_" + uuid
        width: isSelectedScene ? bar.selectedTabWidth : bar.tabWidth
        height: bar.separatorHeight + bodyHeight
        // The selected tab lies above all others, the others each above the one before.
        z: isSelectedScene ? list.count + 1 : tabIndex + 1

        Column {
            anchors.fill: parent
            spacing: 0

            Item {
                id: separatorShadow
                objectName: "separatorShadow"
                width: delegateRoot.width
                height: bar.separatorHeight

                Rectangle {
                    visible: !delegateRoot.isSelectedScene
                    width: parent.width + Style.smallMargin
                    height: parent.height
                    color: delegateRoot.color
                    layer.enabled: true
                    layer.effect: DropShadow {
                        verticalOffset: 4
                        horizontalOffset: -2
                        color: Style.colors.shadowColor
                        radius: 5
                        samples: 11
                    }
                }
            }

            Item {
                width: delegateRoot.width
                height: delegateRoot.bodyHeight

                // The selected tab casts its shadow to both sides.
                RoundedRectangle {
                    objectName: "tabRightShadow"
                    visible: delegateRoot.isSelectedScene
                    anchors.fill: parent
                    radiusAlignment: Qt.AlignBottom
                    radius: bar.tabRadius
                    color: delegateRoot.color
                    layer.enabled: true
                    layer.effect: DropShadow {
                        verticalOffset: 2
                        horizontalOffset: 4
                        color: Style.colors.shadowColor
                        radius: 5
                        samples: 11
                    }
                }

                RoundedRectangle {
                    id: tab
                    objectName: "tab"
                    anchors.fill: parent
                    radiusAlignment: Qt.AlignBottom
                    radius: bar.tabRadius
                    color: delegateRoot.color
                    layer.enabled: true
                    layer.effect: DropShadow {
                        verticalOffset: delegateRoot.isSelectedScene ? 2 : 0
                        horizontalOffset: delegateRoot.isSelectedScene ? -4 : -1
                        color: Style.colors.shadowColor
                        radius: 5
                        samples: 11
                    }
                }

                Row {
                    anchors.fill: parent

                    Text {
                        id: caption
                        objectName: "tabCaption"
                        width: parent.width - (editButton.visible ? editButton.width : 0) - rightSpacer.width
                        height: parent.height
                        text: delegateRoot.caption
                        textFormat: Text.PlainText
                        color: Style.colors.textColor
                        font: bar.font
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        readonly property bool leftAligned: delegateRoot.isSelectedScene && !delegateRoot.isAllChannel
                        horizontalAlignment: leftAligned ? Text.AlignLeft : Text.AlignHCenter
                        leftPadding: leftAligned ? 13 : 0

                        MouseArea {
                            objectName: "tabCaptionArea"
                            anchors.fill: parent
                            preventStealing: true
                            onClicked: bar.selectScene(delegateRoot.uuid)
                        }
                    }

                    OrvoButton {
                        id: editButton
                        objectName: "editButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: delegateRoot.isSelectedScene && !delegateRoot.isAllChannel
                        width: 26
                        height: 26
                        radius: width
                        raised: true
                        font.family: Style.iconFont
                        font.pixelSize: 10
                        text: Style.icons.editPencil
                        toolTip: qsTr("Edit scene")
                        onClicked: bar.showSceneConfigWindow(delegateRoot.uuid)
                    }

                    Item {
                        id: rightSpacer
                        objectName: "rightSpacer"
                        width: Style.smallMargin
                        height: parent.height
                    }
                }
            }
        }
    }

    SortFilterProxyModel {
        id: sceneProxy
        objectName: "sceneTabProxy"
        sourceModel: ChannelStore.sceneInventory
        dynamicSortFilter: true
        delayed: false
        filters: ValueFilter {
            roleName: Scenes.idKey
            value: Scenes.allChannelsUuid
            inverted: true
        }
        sorters: RoleSorter {
            roleName: Scenes.indexKey
            subKey: Attributes.valueSubKey
            sortOrder: Qt.AscendingOrder
        }
    }

    RoundedRectangle {
        id: tabBackground
        objectName: "tabBackground"
        anchors.fill: parent
        anchors.leftMargin: root.leftTabMargin
        anchors.rightMargin: root.rightTabMargin
        radiusAlignment: Qt.AlignBottom
        radius: 15
        color: Style.colors.applicationBackground
    }

    ListView {
        id: tabBar
        objectName: "tabBar"
        anchors.fill: tabBackground
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        orientation: ListView.Horizontal
        spacing: root.tabSpacing
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: sceneProxy
        footerPositioning: ListView.OverlayFooter

        ScrollBar.horizontal: OrvoScrollBar {
            id: tabListScrollBar
            objectName: "tabListScrollBar"
            scrollbarWidth: root.scrollBarThickness
            policy: ScrollBar.AlwaysOff
        }

        // The scroll bar shows exactly while the tabs are wider than the list.
        Component.onCompleted: tabListScrollBar.policy = Qt.binding(function () {
            return tabBar.contentWidth > tabBar.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        })

        header: SceneTab {
            bar: root
            list: tabBar
            isAllChannel: true
            tabIndex: -1
        }

        delegate: SceneTab {
            required property var model
            required property int index
            bar: root
            list: tabBar
            sceneRow: model
            tabIndex: index
        }

        footer: Rectangle {
            id: addTabArea
            objectName: "addTabArea"
            z: tabBar.count + 2
            width: root.tabHeight
            height: tabBar.height - Style.smallMargin
            color: tabBackground.color

            OrvoButton {
                objectName: "addTabButton"
                anchors.right: parent.right
                y: root.separatorHeight + root.tabHeight / 2 - height / 2
                height: Math.min(addTabArea.height, 26)
                buttonType: Style.buttonTypes.circularBg
                raised: true
                font.family: Style.iconFont
                font.pixelSize: 12
                text: Style.icons.plusSquare
                toolTip: qsTr("Add new scene")
                onClicked: root.addScene()
            }
        }
    }

    Rectangle {
        id: separator
        objectName: "separator"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: root.separatorHeight
        color: Stores.channel.activeScene === Scenes.allChannelsUuid
               ? root.allChannelsTabColor
               : root.colorOr(Attributes.getValue(root.sceneLiveData.deviceAttributes[Scenes.colorKey]), root.defaultTabColor)
    }
}
