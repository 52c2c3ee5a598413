import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Components
import OrvoStyle
import Sonavik

// The column of buttons along the main window's left edge: the session menu, built from the main
// window's session actions, the buttons that open the tool windows of the main window's window
// table (created on first use, raised when open) and the quick add of a channel.
RoundedRectangle {
    id: root
    objectName: "sideBar"

    required property var rootWindow
    property int textButtonHeight: 50
    property int textButtonFontSize: 32
    property int iconButtonHeight: 76
    property int dividerHorizontalMargin: 11
    property int dividerVerticalMargin: 7
    property int dividerLineWeight: 2
    readonly property alias menu: menu

    radiusAlignment: Qt.AlignRight
    color: Style.colors.textPrimaryBackgroundColor

    component WindowButton: OrvoIconButton {
        required property var entry
        Layout.fillWidth: true
        Layout.preferredHeight: root.textButtonHeight
        font.family: Style.titleFont
        font.pixelSize: root.textButtonFontSize
        onClicked: root.rootWindow.showWindow(entry)
    }

    component BarDivider: Divider {
        Layout.fillWidth: true
        Layout.leftMargin: root.dividerHorizontalMargin
        Layout.rightMargin: root.dividerHorizontalMargin
        Layout.topMargin: root.dividerVerticalMargin
        Layout.bottomMargin: root.dividerVerticalMargin
        lineWeight: root.dividerLineWeight
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: root.dividerVerticalMargin
        anchors.bottomMargin: root.dividerVerticalMargin
        spacing: 0

        OrvoIconButton {
            id: menuButton
            objectName: "sideBarMenuButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            font.family: Style.iconFont
            font.pixelSize: 38
            text: Style.icons.navicon
            // Disabled while the menu is open, with its normal look.
            enabled: !menu.opened
            disabledColor: Style.colors.iconColor
            onClicked: menu.open()
        }
        BarDivider {
            objectName: "sideBarMenuDivider"
        }
        WindowButton {
            objectName: "gatewayListButton"
            text: "GW"
            toolTip: qsTr("Connected Gateways")
            entry: root.rootWindow.windows.gateway
        }
        WindowButton {
            objectName: "transmitterListButton"
            text: "TX"
            toolTip: qsTr("Connected Transmitters")
            entry: root.rootWindow.windows.connectedTransmitters
        }
        WindowButton {
            objectName: "receiverListButton"
            text: "RX"
            toolTip: qsTr("Connected Receivers")
            entry: root.rootWindow.windows.connectedReceivers
        }
        BarDivider {
            objectName: "sideBarDeviceDivider"
        }
        WindowButton {
            objectName: "channelListButton"
            Layout.preferredHeight: root.iconButtonHeight
            font.family: Style.orvoIconFont
            font.pixelSize: 45
            contentTextItem.renderType: Text.NativeRendering
            text: Style.icons.showConfig
            toolTip: qsTr("Show Configuration")
            entry: root.rootWindow.windows.channel
        }
        OrvoIconButton {
            objectName: "quickAddChannelButton"
            Layout.fillWidth: true
            Layout.preferredHeight: root.iconButtonHeight
            font.family: Style.orvoIconFont
            font.pixelSize: 62
            text: Style.icons.quickAddPanel
            toolTip: qsTr("Quick add channel")
            onClicked: root.quickAddChannel()
        }
        BarDivider {
            objectName: "sideBarChannelDivider"
            Layout.topMargin: root.dividerVerticalMargin + 3
        }
        WindowButton {
            objectName: "groupControlWindowButton"
            Layout.preferredHeight: root.iconButtonHeight
            font.family: Style.orvoIconFont
            font.pixelSize: 49
            text: Style.icons.groupControl
            toolTip: qsTr("Group Control")
            entry: root.rootWindow.windows.groupControl
        }
        Item {
            objectName: "sideBarSpacer"
            Layout.fillHeight: true
        }
        WindowButton {
            objectName: "infoButton"
            Layout.preferredHeight: root.iconButtonHeight
            font.family: Style.iconFont
            font.pixelSize: 36
            text: Style.icons.infoCircle
            toolTip: qsTr("Quick Start")
            entry: root.rootWindow.windows.quickStart
        }
    }

    // A channel added while a scene is shown belongs to that scene; under All Channels to none.
    function quickAddChannel() {
        const scene = Stores.channel.activeScene
        AppActions.AddChannelToInventory({}, scene !== Scenes.allChannelsUuid ? [scene] : [])
    }

    OrvoMenu {
        id: menu
        objectName: "sideBarMenu"
        x: root.width
        y: 0
        width: 200
        radius: 10

        delegate: OrvoMenuItem {
            id: menuItem
            objectName: "sideBarMenuItem_" + text
            implicitHeight: 41
            radius: 3
            font.family: Style.buttonFont
            font.pixelSize: 17
            leftPadding: 18
            rightPadding: 18

            // The native text of the action's Shortcut object; nothing for an action without one.
            readonly property string shortcutText: {
                const shortcut = menuItem.action ? menuItem.action.shortcut : undefined
                return shortcut && shortcut.nativeText !== undefined ? shortcut.nativeText : ""
            }

            Text {
                objectName: "sideBarMenuShortcut_" + menuItem.text
                anchors.right: parent.right
                anchors.rightMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                text: menuItem.shortcutText
                textFormat: Text.PlainText
                color: Style.colors.textColor
                font.family: Style.buttonFont
                font.pixelSize: 12
            }
        }

        Component.onCompleted: {
            const separator = "separator"
            const entries = [root.rootWindow.newSessionAction, root.rootWindow.loadSessionAction,
                             root.rootWindow.saveSessionAction, root.rootWindow.saveAsSessionAction, separator,
                             root.rootWindow.importAllAction, root.rootWindow.exportAllAction, separator,
                             root.rootWindow.applicationQuitAction]
            for (const entry of entries) {
                if (entry === separator) {
                    const divider = dividerComponent.createObject(menu.contentItem, { width: menu.width - 40,
                                                                          x: 20 })
                    if (divider)
                        menu.addItem(divider)
                    else
                        console.warn("Cannot create a menu separator: " + dividerComponent.errorString())
                } else {
                    menu.addAction(entry)
                }
            }
        }
    }

    // The menu's separators, made when the menu has completed.
    Component {
        id: dividerComponent
        Divider {
            objectName: "sideBarMenuSeparator"
            lineWeight: 1
        }
    }
}
