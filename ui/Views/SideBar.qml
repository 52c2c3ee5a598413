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

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 0

        OrvoIconButton {
            id: menuButton
            objectName: "sideBarMenuButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            font.family: Style.iconFont
            font.pixelSize: 38
            text: Style.icons.navicon
            enabled: !menu.opened
            disabledColor: Style.colors.iconColor
            onClicked: menu.open()
        }
        WindowButton {
            objectName: "gatewayListButton"
            text: "GW"
            toolTip: "Connected Gateways"
            entry: root.rootWindow.windows.gateway
        }
        WindowButton {
            objectName: "transmitterListButton"
            text: "TX"
            toolTip: "Connected Transmitters"
            entry: root.rootWindow.windows.connectedTransmitters
        }
        WindowButton {
            objectName: "receiverListButton"
            text: "RX"
            toolTip: "Connected Receivers"
            entry: root.rootWindow.windows.connectedReceivers
        }
        WindowButton {
            objectName: "channelListButton"
            text: "CH"
            toolTip: "Show Configuration"
            entry: root.rootWindow.windows.channel
        }
        OrvoIconButton {
            objectName: "quickAddChannelButton"
            Layout.fillWidth: true
            Layout.preferredHeight: root.textButtonHeight
            font.family: Style.titleFont
            font.pixelSize: root.textButtonFontSize
            text: "+"
            toolTip: "Quick add channel"
            // A channel added while a scene is shown belongs to that scene.
            onClicked: {
                const scene = Stores.channel.activeScene
                AppActions.AddChannelToInventory({}, scene !== Scenes.allChannelsUuid ? [scene] : [])
            }
        }
        WindowButton {
            objectName: "groupControlWindowButton"
            text: "GC"
            toolTip: "Group Control"
            entry: root.rootWindow.windows.groupControl
        }
        Item {
            Layout.fillHeight: true
        }
        WindowButton {
            objectName: "infoButton"
            font.family: Style.iconFont
            font.pixelSize: 36
            text: Style.icons.infoCircle
            toolTip: "Quick Start"
            entry: root.rootWindow.windows.quickStart
        }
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
                    const divider = dividerComponent.createObject(menu.contentItem)
                    menu.addItem(divider)
                } else {
                    menu.addAction(entry)
                }
            }
        }
    }

    Component {
        id: dividerComponent
        Item {
            implicitWidth: 200
            implicitHeight: 9
            Divider {
                anchors.centerIn: parent
                width: 160
                height: 1
            }
        }
    }
}
