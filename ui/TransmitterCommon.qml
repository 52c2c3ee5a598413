pragma Singleton
import QtQuick
import SortFilterProxyModel
import OrvoShared
import OrvoStyle

// The transmitter side of a channel: the connected transmitters in numeric order of their ids, the
// text by which a transmitter is shown and typed in a channel, whether it may be commanded (control
// range, the session's link id), its status colour and text, and the identify request.
//
// deviceAttributes is a transmitter's attribute maps by key: a row of a transmitter model or a
// live-data object's `deviceAttributes`. The value of a key is Attributes.getValue of its map, with
// a pending request shown. Ids that do not parse are logged and nothing is sent.
QtObject {
    readonly property string idsSeparator: ":"

    readonly property SortFilterProxyModel model: SortFilterProxyModel {
        sourceModel: TransmitterStore.connectedTransmitters
        sorters: StringSorter {
            roleName: Devices.tx.deviceIdKey
            subKey: "value"
            numericMode: true
            sortOrder: Qt.AscendingOrder
        }
    }

    function valueOf(deviceAttributes, key) {
        if (!Utils.isValueValid(deviceAttributes))
            return undefined
        return Attributes.getValue(deviceAttributes[key])
    }

    // The value as a text, the empty text when it is not valid.
    function textOf(deviceAttributes, key) {
        const value = valueOf(deviceAttributes, key)
        return Utils.isValueValid(value) ? String(value) : ""
    }

    function getRezizeDisplayIdText(deviceAttributes) {
        return formatRezizeGatewayChannelDisplayText(textOf(deviceAttributes, Devices.tx.rezizeGatewayNameKey),
                                                     textOf(deviceAttributes, Devices.tx.txChannelNoKey),
                                                     textOf(deviceAttributes, Devices.tx.txSlotNoKey))
    }

    function getRezizeDisplayText(deviceAttributes) {
        return textOf(deviceAttributes, Devices.tx.nameKey)
    }

    // "gw:ch:slot" when no piece is empty; the pieces joined without a separator otherwise.
    function formatRezizeGatewayChannelDisplayText(deviceId, channelId, slotId) {
        const given = [deviceId, channelId, slotId]
        const pieces = []
        let emptyCount = 0
        for (let i = 0; i < given.length; ++i) {
            const piece = Utils.isValueValid(given[i]) ? String(given[i]) : ""
            if (piece === "")
                ++emptyCount
            pieces.push(piece)
        }
        if (emptyCount === pieces.length)
            return ""
        return pieces.join(emptyCount === 0 ? idsSeparator : "")
    }

    function formatDisplayText(transmitterId) {
        return transmitterId
    }

    function parseDisplayText(displayText) {
        return displayText
    }

    function getDisplayText(deviceAttributes) {
        if (isRezizeFromAttributes(deviceAttributes))
            return getRezizeDisplayText(deviceAttributes)
        return formatDisplayText(valueOf(deviceAttributes, Devices.tx.deviceIdKey))
    }

    function getDisplayTextFromChannel(channelAttributes) {
        return formatDisplayText(valueOf(channelAttributes, Channels.txIdKey))
    }

    function getDisplayTextFromLiveData(channelLiveData) {
        if (!Utils.isValueValid(channelLiveData))
            return ""
        return textOf(channelLiveData.deviceAttributes, Channels.txIdKey)
    }

    // Sets the channel's transmitter id from the typed text; false (and logged) when it does not parse.
    function validateInputText(channelId, inputText) {
        const parsed = parseDisplayText(inputText)
        if (!Utils.isValueValid(parsed)) {
            console.warn("Invalid transmitter id format: " + parsed)
            return false
        }
        AppActions.ChannelConfigSetRequest(channelId, Channels.txIdKey, parsed)
        return true
    }

    function isRezizeFromAttributes(deviceAttributes) {
        const family = valueOf(deviceAttributes, Devices.familyKey)
        return Utils.isValueValid(family) && family === Devices.tx.rezizeTransmitterFamily
    }

    function isRezizeFromLiveData(liveData) {
        return Utils.isValueValid(liveData) && isRezizeFromAttributes(liveData.deviceAttributes)
    }

    function isRezizeShowLinkEnabledFromAttributes(deviceAttributes) {
        return Devices.tx.isRezizeShowLinkEnabled(valueOf(deviceAttributes, Devices.tx.slotStatusKey))
    }

    function hasLiveData(attributesOrLiveData) {
        return Utils.isValueValid(attributesOrLiveData) && attributesOrLiveData.deviceAttributes !== undefined
    }

    function identifyMe(attributesOrLiveData) {
        if (!Utils.isValueValid(attributesOrLiveData))
            return
        if (hasLiveData(attributesOrLiveData)) {
            attributesOrLiveData.sendCommandRequest(Devices.tx.identifyMe, ({}))
            return
        }
        Devices.sendCommandRequest(valueOf(attributesOrLiveData, Devices.familyKey),
                                   valueOf(attributesOrLiveData, Devices.tx.deviceIdKey), Devices.tx.identifyMe, ({}))
    }

    function isIdentifyMeEnabled(attributesOrLiveData) {
        if (!Utils.isValueValid(attributesOrLiveData))
            return false
        const attributes = hasLiveData(attributesOrLiveData) ? attributesOrLiveData.deviceAttributes
                                                             : attributesOrLiveData
        return isInControlRange(attributes) && (!isLinked(attributes) || hasSessionLinkIdMatch(attributes))
    }

    function flagOf(deviceAttributes, key) {
        const value = valueOf(deviceAttributes, key)
        return Utils.isValueValid(value) ? value : false
    }

    function isInControlRange(deviceAttributes) {
        return flagOf(deviceAttributes, Devices.tx.inControlRangeKey)
    }

    function isInMonitorRange(deviceAttributes) {
        return flagOf(deviceAttributes, Devices.tx.inMonitorRangeKey)
    }

    function isSecured(deviceAttributes) {
        return flagOf(deviceAttributes, Devices.tx.isSecuredKey)
    }

    function isLinked(deviceAttributes) {
        const linkId = valueOf(deviceAttributes, Devices.tx.linkIdKey)
        if (!Utils.isValueValid(linkId))
            return false
        return linkId !== Devices.tx.linkIdUnsecured
    }

    function hasSessionLinkIdMatch(deviceAttributes) {
        const linkId = valueOf(deviceAttributes, Devices.tx.linkIdKey)
        const sessionLinkId = valueOf(Stores.transmitter.attributes, Stores.transmitter.linkIdKey)
        if (!Utils.isValueValid(linkId) || !Utils.isValueValid(sessionLinkId))
            return true
        return linkId === sessionLinkId
    }

    // The status, in this order of precedence: out of range, unauthorised, radio on, standby. The
    // radio counts as on by its reported power mode (a pending request does not count), or for a
    // Rezize slot transmitter in monitor range.
    function statusIndex(deviceAttributes) {
        const inMonitorRange = isInMonitorRange(deviceAttributes)
        if (!inMonitorRange && !isInControlRange(deviceAttributes))
            return 0
        if (isLinked(deviceAttributes) && !hasSessionLinkIdMatch(deviceAttributes))
            return 1
        const reportedPowerMode = Utils.isValueValid(deviceAttributes)
                ? Attributes.getValue(deviceAttributes[Devices.tx.powerModeKey], false) : undefined
        if (Devices.tx.isUhfOn(reportedPowerMode) || (isRezizeFromAttributes(deviceAttributes) && inMonitorRange))
            return 2
        return 3
    }

    function getStatusColor(deviceAttributes) {
        return [Style.colors.offLEDColor, Style.colors.errorColor, Style.colors.highlightColor,
                Style.colors.white][statusIndex(deviceAttributes)]
    }

    function getStatusText(deviceAttributes) {
        return ["Out of range", "Unauthorized", "UHF on", "Standby"][statusIndex(deviceAttributes)]
    }

    function getValue(attribute) {
        return attribute
    }
}
