import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Sonavik

// Watches one channel and its two devices: the sign shows while the channel's name, frequency or
// group disagrees with its transmitter or receiver channel, or while its transmitter is not linked
// to this session. The popup has one panel per problem; a mismatch panel's "Keep" makes one side's
// value win and writes it to the other sides, the devices first and the channel last (a change of
// the channel may re-sort the grid and rebind this monitor).
//
// Values are read with Attributes.getValue, so a pending request counts as the value. A
// transmitter that is not authorised is never compared (only the link panel shows), an inactive
// receiver channel never disagrees, and a transmitter out of monitor range is compared only by the
// last known name and frequency it still carries.
SyncNotificationMonitor {
    id: monitor

    property TxLiveData txLiveData: null
    property RxChannelLiveData rxChannelLiveData: null
    property string uuid: ""
    property var nameAttribute: undefined
    property var frequencyAttribute: undefined
    property var groupAttribute: undefined

    readonly property bool isRezizeTx: Transmitters.isRezizeFromLiveData(txLiveData)
    readonly property string txDisclaimerText: qsTr("* Read only - Last known value")
    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive

    readonly property bool txInMonitorRange: txLiveData !== null && txLiveData.inMonitorRange
    readonly property bool txInControlRange: txLiveData !== null && txLiveData.inControlRange
    readonly property bool txIsAuthorized: txLiveData === null || txLiveData.isAuthorized

    function txValueOf(key) {
        return txLiveData !== null && txLiveData.deviceAttributes
                ? Attributes.getValue(txLiveData.deviceAttributes[key]) : undefined
    }
    function rxValueOf(key) {
        return rxChannelLiveData !== null && rxChannelLiveData.deviceAttributes
                ? Attributes.getValue(rxChannelLiveData.deviceAttributes[key]) : undefined
    }
    function frequencyDisplay(frequency) {
        return Utils.isValueValid(frequency) ? Number(frequency).toFixed(3) + " MHz" : undefined
    }
    function setChannel(item, value) {
        AppActions.ChannelConfigSetRequest(monitor.uuid, item, value)
    }
    function setTx(key, value) {
        if (txLiveData !== null)
            txLiveData.setConfigRequest(key, value)
    }
    function setRx(key, value) {
        if (rxChannelLiveData !== null)
            rxChannelLiveData.setConfigRequest(key, value)
    }

    syncable: QtObject {
        id: syncState

        readonly property var name: QtObject {
            readonly property string display: "name"
            readonly property string txKey: Devices.tx.nameKey
            readonly property var txValue: monitor.txValueOf(txKey)
            readonly property var txValueDisplay: txValue
            readonly property var chnlValue: Attributes.getValue(monitor.nameAttribute)
            readonly property var chnlValueDisplay: chnlValue
            readonly property var rxValueDisplay: undefined
            readonly property bool txSync: (!monitor.txInMonitorRange && !Utils.isValueValid(txValue))
                                           || !monitor.txIsAuthorized || txValue === chnlValue
            readonly property bool rxSync: true
            readonly property bool inSync: txSync && rxSync

            function syncFromChnl() {
                if (txValue === chnlValue || !Utils.isValueValid(chnlValue) || !monitor.txInControlRange)
                    return
                monitor.setTx(txKey, chnlValue)
                // A Rezize transmitter is associated with its channel by its name.
                if (monitor.isRezizeTx)
                    monitor.setChannel(Channels.txIdKey, chnlValue)
            }
            function syncFromTx() {
                if (Utils.isValueValid(txValue) && chnlValue !== txValue)
                    monitor.setChannel(Channels.nameKey, txValue)
            }
        }

        readonly property var group: QtObject {
            id: groupItem

            readonly property string display: "group"
            readonly property string txKey: Devices.tx.groupKey
            readonly property var txMask: monitor.txValueOf(txKey)
            // A transmitter in several groups counts as its lowest one.
            readonly property int txValue: {
                const groups = Devices.tx.extractZeltGroups(txMask)
                return Utils.isValueValid(groups) && groups.length > 0 ? groups[0] : 0
            }
            readonly property var txValueDisplay: getDisplay(txGroupLiveData)
            readonly property int chnlValue: {
                const value = Attributes.getValue(monitor.groupAttribute)
                return Utils.isValueValid(value) ? Number(value) : 0
            }
            readonly property var chnlValueDisplay: getDisplay(chnlGroupLiveData)
            readonly property var rxValueDisplay: undefined
            readonly property bool txSync: !monitor.txInMonitorRange || !monitor.txIsAuthorized || txValue == chnlValue
            readonly property bool rxSync: true
            readonly property bool inSync: txSync && rxSync

            readonly property UiModelLiveData txGroupLiveData: UiModelLiveData {
                vault: GroupStore.groupLiveDataVault
                uuid: Groups.getIdFromGroupNumber(groupItem.txValue)
            }
            readonly property UiModelLiveData chnlGroupLiveData: UiModelLiveData {
                vault: GroupStore.groupLiveDataVault
                uuid: Groups.getIdFromGroupNumber(groupItem.chnlValue)
            }

            function getDisplay(groupLiveData) {
                const attributes = groupLiveData.deviceAttributes
                return Groups.createDisplayText(attributes ? Attributes.getValue(attributes[Groups.numberKey]) : undefined,
                                                attributes ? Attributes.getValue(attributes[Groups.nameKey]) : undefined)
            }
            function syncFromChnl() {
                if (txValue !== chnlValue)
                    monitor.setTx(txKey, Devices.tx.createZeltGroup(chnlValue))
            }
            function syncFromTx() {
                if (chnlValue !== txValue)
                    monitor.setChannel(Channels.groupKey, txValue)
            }
            // A receiver has no group.
            function syncFromRx() {}
        }

        readonly property var frequency: QtObject {
            readonly property string display: "frequency"
            readonly property string txKey: Devices.tx.freqKey
            readonly property string rxKey: Devices.rx.channel.frequencyKey
            readonly property var txValue: Devices.convertKHzToMHz(monitor.txValueOf(txKey))
            readonly property var txValueDisplay: monitor.frequencyDisplay(txValue)
            readonly property var rxValue: Devices.convertKHzToMHz(monitor.rxValueOf(rxKey))
            readonly property var rxValueDisplay: monitor.frequencyDisplay(rxValue)
            readonly property var chnlValue: Attributes.getValue(monitor.frequencyAttribute)
            readonly property var chnlValueDisplay: Utils.isValueValid(chnlValue) ? monitor.frequencyDisplay(chnlValue) : "?"
            readonly property bool txSync: (!monitor.txInMonitorRange && !Utils.isValueValid(txValue))
                                           || !monitor.txIsAuthorized || txValue === chnlValue
            readonly property bool rxSync: !monitor.rxIsActive || rxValue === chnlValue
            readonly property bool inSync: txSync && rxSync

            function syncFromChnl() {
                if (!Utils.isValueValid(chnlValue))
                    return
                if (txValue !== chnlValue)
                    monitor.setTx(txKey, Devices.convertMHzToKHz(chnlValue))
                if (rxValue !== chnlValue)
                    monitor.setRx(rxKey, Devices.convertMHzToKHz(chnlValue))
            }
            function syncFromTx() {
                if (!Utils.isValueValid(txValue))
                    return
                if (rxValue !== txValue)
                    monitor.setRx(rxKey, Devices.convertMHzToKHz(txValue))
                if (chnlValue !== txValue)
                    monitor.setChannel(Channels.freqKey, txValue)
            }
            function syncFromRx() {
                if (!Utils.isValueValid(rxValue))
                    return
                if (txValue !== rxValue)
                    monitor.setTx(txKey, Devices.convertMHzToKHz(rxValue))
                if (chnlValue !== rxValue)
                    monitor.setChannel(Channels.freqKey, rxValue)
            }
        }

        readonly property var linkStatus: QtObject {
            readonly property bool inSync: monitor.isRezizeTx || !monitor.txInMonitorRange
                                           || (monitor.txLiveData !== null && monitor.txLiveData.isLinked
                                               && monitor.txLiveData.sessionLinkIdMatch)
        }

        readonly property bool inSync: name.inSync && group.inSync && frequency.inSync && linkStatus.inSync
    }

    // Panels call into this monitor and its live data: none may outlive a change of channel.
    onUuidChanged: closeNotification()

    onAddSyncPannels: function(syncNotificationPopup) {
        const layout = syncNotificationPopup.layout
        const properties = { messageWidth: layout.width }
        linkPanelComponent.createObject(layout, properties)
        properties.syncable = syncState.name
        mismatchPanelComponent.createObject(layout, properties)
        properties.syncable = syncState.frequency
        mismatchPanelComponent.createObject(layout, properties)
        properties.syncable = syncState.group
        mismatchPanelComponent.createObject(layout, properties)
        disclaimerPanelComponent.createObject(layout, { messageWidth: layout.width })
    }

    Component {
        id: linkPanelComponent
        TxLinkIdNotificationPanel {
            objectName: "txLinkIdPanel"
            Layout.fillWidth: true
            txLiveData: monitor.txLiveData
            visible: !syncState.linkStatus.inSync
        }
    }

    Component {
        id: mismatchPanelComponent
        ChannelDeviceSyncNotificationPanel {
            objectName: syncable ? syncable.display + "MismatchPanel" : "mismatchPanel"
            Layout.fillWidth: true
            txLiveData: monitor.txLiveData
            visible: syncable !== null && !syncable.inSync
        }
    }

    Component {
        id: disclaimerPanelComponent
        NotificationPanel {
            objectName: "txDisclaimerPanel"
            Layout.fillWidth: true
            radius: Style.smallMargin
            message.text: monitor.txDisclaimerText
            visible: (!syncState.name.txSync || !syncState.frequency.txSync || !syncState.group.txSync)
                     && !monitor.txInControlRange
        }
    }
}
