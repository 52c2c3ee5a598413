pragma Singleton
import QtQuick
import SortFilterProxyModel
import OrvoShared
import Components

// The channel vocabulary of the views and the one model through which the main window shows
// channels: the keys of a channel entry of the channel store's model, the strip's tab indices and
// settings-lock values, the keys of a sorter entry and the sort roles the sort panel offers, and the
// channel grid's proxy: the channels of the selected scene, sorted by the channel store's three
// sorters, then newest first.
QtObject {
    id: channels

    readonly property string idKey: Stores.modelIdKey
    readonly property string nameKey: "name"
    readonly property string txIdKey: "txId"
    readonly property string freqKey: "frequency"
    readonly property string groupKey: "group"
    readonly property string slotIndexKey: "slotIndex"
    readonly property string rxIdKey: "rxId"
    readonly property string rxChannelNumberKey: "rxChannelNumber"
    readonly property string settingsLockKey: "settingsLock"
    readonly property string uiTabIndexKey: "uiTabIndex"
    readonly property string rxPanelVisibleKey: "rxPanelVisible"
    readonly property string scenesKey: "scenes"
    readonly property string rxUuidKey: "rxUuid"
    readonly property string txUuidKey: "txUuid"
    readonly property string rxFamilyKey: "rxFamily"

    readonly property int homeTabIndex: 0
    readonly property int settingsTabIndex: 1
    readonly property int infoTabIndex: 2
    readonly property int notesTabIndex: 3
    readonly property bool settingsTabLocked: true
    readonly property bool settingsTabUnlocked: false

    readonly property string sortOrderKey: "sortOrder"
    readonly property string sortEnabledKey: "enabled"
    readonly property string sortRoleKey: "roleName"
    readonly property string noRoleValue: "-"
    readonly property int noRoleIndex: 0
    readonly property var sortRoles: [
        { text: "No Role", value: noRoleValue },
        { text: "Recently Added", value: slotIndexKey },
        { text: "Channel Name", value: nameKey },
        { text: "Tx Id", value: txIdKey },
        { text: "Rx Id", value: rxIdKey },
        { text: "Rx Channel No", value: rxChannelNumberKey },
        { text: "Frequency", value: freqKey },
        { text: "Group", value: groupKey }
    ]

    // Whether a channel's list of scenes holds the scene the grid shows (compared as texts).
    function isChannelInScene(scenes) {
        if (!Utils.isValueValid(scenes))
            return false
        const activeScene = String(Stores.channel.activeScene)
        for (let i = 0; i < scenes.length; ++i) {
            if (String(scenes[i]) === activeScene)
                return true
        }
        return false
    }

    readonly property OrvoSortFilterProxyModel channelGridProxyModel: OrvoSortFilterProxyModel {
        id: channelGridProxyModel

        sourceModel: ChannelStore.channelInventory
        dynamicSortFilter: true
        delayed: true
        // With All Channels selected every channel shows; otherwise those whose list of scenes
        // holds the scene (compared as texts, as isChannelInScene does), read in C++ row by row
        // without a script, so that a scene switch filters the channels in well under a
        // millisecond.
        filters: ListValueFilter {
            roleName: channels.scenesKey
            enabled: Stores.channel.activeScene !== Scenes.allChannelsUuid
            value: Stores.channel.activeScene
        }

        // Within equal user keys the most recently added channel comes first.
        property RoleSorter channelGridDefaultSorter: RoleSorter {
            roleName: channels.slotIndexKey
            subKey: "value"
            sortOrder: Qt.DescendingOrder
            enabled: true
        }

        Component.onCompleted: setDefaultSorters(channelGridDefaultSorter)
    }

    // One string sorter per sorter entry of the channel store, in row order (row 0 decides first),
    // each ahead of the default sorter.
    readonly property Item channelGridSorters: Item {
        Repeater {
            model: ChannelStore.SorterInventory
            delegate: Item {
                id: sorterDelegate

                required property var model

                StringSorter {
                    id: sorter
                    roleName: Utils.isValueValid(Attributes.getValue(sorterDelegate.model.roleName))
                              ? Attributes.getValue(sorterDelegate.model.roleName) : ""
                    sortOrder: Attributes.getValue(sorterDelegate.model.sortOrder) === Qt.DescendingOrder
                               ? Qt.DescendingOrder : Qt.AscendingOrder
                    enabled: Attributes.getValue(sorterDelegate.model.enabled) === true
                    subKey: "value"
                    numericMode: true
                }

                Component.onCompleted: channels.channelGridProxyModel.addSorters(sorter)
                Component.onDestruction: channels.channelGridProxyModel.removeSorters(sorter)
            }

            Component.onDestruction: channels.channelGridProxyModel.clearSorters()
        }
    }
}
