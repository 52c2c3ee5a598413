import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import Sonavik

// The header's buttons that switch every channel strip to one tab at once (home, settings, info,
// notes): each sends the tab index for every channel.
RoundedRectangle {
    id: root
    objectName: "channelStripGlobalTabBar"

    property int tabButtonWidth: 86
    property int tabButtonHeight: 55
    property int tabButtonRadius: 15
    property int tabButtonIconSize: 28
    property color tabButtonColor: Style.colors.tabButtonColor
    property int borderWidth: 0

    implicitWidth: buttonRow.implicitWidth
    implicitHeight: tabButtonHeight
    color: Style.colors.backgroudColor
    border.width: borderWidth
    border.color: Style.colors.backgroudColor

    RowLayout {
        id: buttonRow
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: [
                { name: "homeTabButton", text: "H", index: Channels.homeTabIndex },
                { name: "settingsTabButton", text: "S", index: Channels.settingsTabIndex },
                { name: "infoTabButton", text: "I", index: Channels.infoTabIndex },
                { name: "notesTabButton", text: "N", index: Channels.notesTabIndex }
            ]
            delegate: OrvoTabButton {
                required property var modelData
                objectName: modelData.name
                Layout.preferredWidth: root.tabButtonWidth
                Layout.preferredHeight: root.tabButtonHeight
                Layout.alignment: Qt.AlignTop
                text: modelData.text
                font.family: Style.buttonFont
                font.pixelSize: root.tabButtonIconSize
                tabBackground.radiusAlignment: Qt.AlignBottom
                tabBackground.radius: root.tabButtonRadius
                tabBackground.color: root.tabButtonColor
                onClicked: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, modelData.index)
            }
        }
    }
}
