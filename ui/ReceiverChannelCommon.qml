pragma Singleton
import QtQuick
import SortFilterProxyModel
import OrvoShared

// The receiver side of a channel: the active receiver channels grouped by receiver, the text
// "<receiver id>:<channel>" by which a receiver channel is shown and typed, and the identify (flash)
// request. deviceAttributes is a receiver channel's attribute maps, a row of the receiver store's
// channel model. Texts that do not parse are logged and nothing is sent.
QtObject {
    readonly property string idsSeparator: ":"

    readonly property SortFilterProxyModel model: SortFilterProxyModel {
        sourceModel: ReceiverStore.channelModel
        sorters: [
            RoleSorter {
                roleName: Devices.rx.channel.deviceIdKey
                subKey: "value"
                sortOrder: Qt.AscendingOrder
            },
            StringSorter {
                roleName: Devices.rx.channel.idKey
                subKey: "value"
                sortOrder: Qt.AscendingOrder
            }
        ]
        filters: ValueFilter {
            roleName: Devices.rx.channel.activeKey
            subKey: "value"
            value: true
        }
    }

    function valueOf(deviceAttributes, key) {
        if (!Utils.isValueValid(deviceAttributes))
            return undefined
        return Attributes.getValue(deviceAttributes[key])
    }

    function textOf(deviceAttributes, key) {
        const value = valueOf(deviceAttributes, key)
        return Utils.isValueValid(value) ? String(value) : ""
    }

    // "rx:ch" when neither is empty; the two joined without a separator otherwise.
    function formatDisplayText(deviceId, channelId) {
        const device = Utils.isValueValid(deviceId) ? String(deviceId) : ""
        const channel = Utils.isValueValid(channelId) ? String(channelId) : ""
        if (device === "" && channel === "")
            return ""
        if (device !== "" && channel !== "")
            return device + idsSeparator + channel
        return device + channel
    }

    // [receiver id, channel id] of "rx:ch"; the empty text is read as ":" (both empty); null (and
    // logged) for any other number of parts.
    function parseDisplayText(displayText) {
        const text = Utils.isValueValid(displayText) && String(displayText) !== "" ? String(displayText) : idsSeparator
        const parts = text.split(idsSeparator)
        if (parts.length !== 2) {
            console.warn("Cannot parse receiver id display text: " + parts)
            return null
        }
        return parts
    }

    function getDisplayText(deviceAttributes) {
        return formatDisplayText(valueOf(deviceAttributes, Devices.rx.channel.deviceIdKey),
                                 valueOf(deviceAttributes, Devices.rx.channel.idKey))
    }

    function getDisplayTextFromChannel(channelAttributes) {
        return formatDisplayText(valueOf(channelAttributes, Channels.rxIdKey),
                                 valueOf(channelAttributes, Channels.rxChannelNumberKey))
    }

    function getDisplayTextFromLiveData(channelLiveData) {
        if (!Utils.isValueValid(channelLiveData))
            return ""
        const attributes = channelLiveData.deviceAttributes
        return formatDisplayText(textOf(attributes, Channels.rxIdKey), textOf(attributes, Channels.rxChannelNumberKey))
    }

    // Sets the channel's receiver id and channel number from the typed text, in that order.
    function validateInputText(channelId, inputText) {
        const parts = parseDisplayText(inputText)
        if (parts === null) {
            console.warn("Invalid receiver id format: " + inputText)
            return false
        }
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxIdKey, parts[0])
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxChannelNumberKey, parts[1])
        return true
    }

    function hasLiveData(attributesOrLiveData) {
        return Utils.isValueValid(attributesOrLiveData) && attributesOrLiveData.deviceAttributes !== undefined
    }

    function identifyMe(attributesOrLiveData) {
        if (!Utils.isValueValid(attributesOrLiveData))
            return
        if (hasLiveData(attributesOrLiveData)) {
            attributesOrLiveData.setConfigRequest(Devices.rx.flashKey, Devices.rx.rezizeFlashStates.on)
            return
        }
        const nestedItems = {}
        nestedItems[Devices.rx.channelsKey] = valueOf(attributesOrLiveData, Devices.rx.channel.idKey)
        Devices.setNestedConfigRequest(valueOf(attributesOrLiveData, Devices.familyKey),
                                       valueOf(attributesOrLiveData, Devices.rx.channel.deviceUuidKey), nestedItems,
                                       Devices.rx.flashKey, Devices.rx.rezizeFlashStates.on)
    }

    function isIdentifyMeEnabled(attributesOrLiveData) {
        if (!Utils.isValueValid(attributesOrLiveData))
            return false
        const attributes = hasLiveData(attributesOrLiveData) ? attributesOrLiveData.deviceAttributes
                                                             : attributesOrLiveData
        const active = valueOf(attributes, Devices.rx.channel.activeKey)
        return Utils.isValueValid(active) ? active : false
    }

    function getValue(attribute) {
        return attribute
    }
}
