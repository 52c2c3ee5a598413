import QtQuick
import QtQuick.Layouts
import OrvoStyle
import Sonavik

// The header's row of tab-shaped buttons that switch every channel strip to the same tab at once:
// home, settings or information. A click sets "uiTabIndex" on every channel of the inventory,
// also on those the selected scene hides. The bar shows no current tab: each strip follows its
// own channel. The border, in the bar's own colour, serves as its inner margin: it is the bar's own
// fill round the buttons (a drawn border of the fill's colour would look the same, and the rounded
// shape draws a border past its edge where its radius is 0).
RoundedRectangle {
    id: root
    objectName: "channelStripGlobalTabBar"

    property int tabButtonWidth: 86
    property int tabButtonHeight: 55
    property int tabButtonRadius: 15
    property int tabButtonIconSize: 28
    property color tabButtonColor: Style.colors.textPrimaryBackgroundColor
    property int borderWidth: 13

    // The buttons, in their order: the glyph, the tool tip and what a click does.
    readonly property var model: [
        {
            name: "homeTabButton",
            icon: Style.icons.home,
            toolTip: qsTr("Set all Channel Views to Home Tab"),
            action: function () { AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.homeTabIndex) }
        },
        {
            name: "settingsTabButton",
            icon: Style.icons.gear,
            toolTip: qsTr("Set all Channel Views to Settings Tab"),
            action: function () { AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.settingsTabIndex) }
        },
        {
            name: "infoTabButton",
            icon: Style.icons.infoCircle,
            toolTip: qsTr("Set all Channel Views to Info Tab"),
            action: function () { AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.infoTabIndex) }
        }
    ]

    readonly property bool roundedAtBottom: radiusAlignment === Qt.AlignBottom

    radius: tabButtonRadius + borderWidth
    implicitWidth: buttonRow.implicitWidth + 2 * borderWidth
    implicitHeight: tabButtonHeight + borderWidth
    color: Style.colors.backgroudColor

    RowLayout {
        id: buttonRow
        objectName: "globalTabButtonRow"
        x: root.borderWidth
        y: root.roundedAtBottom ? 0 : root.borderWidth
        width: root.width - 2 * root.borderWidth
        height: root.height - root.borderWidth
        spacing: 5

        Repeater {
            model: root.model
            delegate: OrvoTabButton {
                required property var modelData
                objectName: modelData.name
                Layout.preferredWidth: root.tabButtonWidth
                Layout.preferredHeight: root.tabButtonHeight
                Layout.alignment: root.roundedAtBottom ? Qt.AlignTop : Qt.AlignBottom
                text: modelData.icon
                toolTip: modelData.toolTip
                font.family: Style.iconFont
                font.pixelSize: root.tabButtonIconSize
                tabBackground.radiusAlignment: root.radiusAlignment
                tabBackground.radius: root.tabButtonRadius
                tabBackground.color: root.tabButtonColor
                onClicked: modelData.action()
            }
        }
    }
}
