import QtQuick
import OrvoShared
import Sonavik

// One connected transmitter (Zelt or Rezize), by device id, out of the transmitter store's vault,
// with what the widgets bind to: the range, link and authorisation flags, the companding, low-cut
// and PA power lists, and the guarded requests.
//
// A request leaves only while the transmitter is in control range and authorised (not linked, or
// linked with the session's link id); otherwise it is dropped without a message, as the widgets
// disable their controls on the same conditions. Every flag falls back to false (the two match
// flags to true) while its attribute is missing.
UiModelLiveData {
    id: txLiveData

    vault: TransmitterStore.transmitterLiveDataVault

    function valueOf(key) {
        return deviceAttributes ? Attributes.getValue(deviceAttributes[key]) : undefined
    }
    function flagOf(key) {
        const value = valueOf(key)
        return Utils.isValueValid(value) ? value === true : false
    }
    function numberOf(key) {
        const value = valueOf(key)
        return Utils.isValueValid(value) ? Number(value) : 0
    }

    readonly property ZeltTxPaPowerLevelModel paPowerLevelMode: ZeltTxPaPowerLevelModel {
        count: txLiveData.numberOf(Devices.tx.paPowerCountKey)
        level1: txLiveData.numberOf(Devices.tx.paPowerLevel1Key)
        level2: txLiveData.numberOf(Devices.tx.paPowerLevel2Key)
        level3: txLiveData.numberOf(Devices.tx.paPowerLevel3Key)
        level4: txLiveData.numberOf(Devices.tx.paPowerLevel4Key)
        level5: txLiveData.numberOf(Devices.tx.paPowerLevel5Key)
    }

    readonly property ListModel compandingModeModel: ListModel {}
    readonly property var availableCompandingModes: valueOf(Devices.tx.compandingTableAvailableKey)
    readonly property ListModel lowFreqRolloffModeModel: ListModel {}
    readonly property var availableLowFreqRolloffModes: valueOf(Devices.tx.lowFreqRolloffAvailableKey)

    readonly property bool inMonitorRange: flagOf(Devices.tx.inMonitorRangeKey)
    readonly property bool inControlRange: flagOf(Devices.tx.inControlRangeKey)
    readonly property bool isRezizeShowLinkEnabled: Devices.tx.isRezizeShowLinkEnabled(valueOf(Devices.tx.slotStatusKey))
    readonly property bool isRezizeInHdTransmissionMode: valueOf(Devices.tx.txTransmissionModeKey) === "HIGH_DENSITY"
    readonly property bool isSecured: flagOf(Devices.tx.isSecuredKey)
    readonly property var linkId: valueOf(Devices.tx.linkIdKey)
    readonly property var sessionLinkId: Stores.transmitter.attributes
                                         ? Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey])
                                         : undefined
    readonly property bool isLinked: Utils.isValueValid(linkId) && linkId !== Devices.tx.linkIdUnsecured
    readonly property bool sessionLinkIdMatch: !Utils.isValueValid(linkId) || !Utils.isValueValid(sessionLinkId)
                                               || linkId === sessionLinkId
    readonly property bool isAuthorized: !isLinked || sessionLinkIdMatch

    // The entries of a lookup whose bits the mask sets, in bit order; none for a missing or 0 mask.
    function fillFromMask(listModel, mask, lookup) {
        listModel.clear()
        if (!Utils.isValueValid(mask) || mask === 0)
            return
        for (let bit = 0; bit < lookup.length; ++bit) {
            if ((mask & (1 << bit)) !== 0)
                listModel.append({ mode: lookup[bit].mode, display: lookup[bit].display })
        }
    }

    onAvailableCompandingModesChanged: fillFromMask(compandingModeModel, availableCompandingModes,
                                                    Devices.tx.compandingModesLookup)
    onAvailableLowFreqRolloffModesChanged: fillFromMask(lowFreqRolloffModeModel, availableLowFreqRolloffModes,
                                                        Devices.tx.lowFreqRolloffModesLookup)

    function getPaPowerLevelModel() {
        return paPowerLevelMode.model
    }

    function getPaPowerLevelValue(mode) {
        return paPowerLevelMode.getValue(mode)
    }

    function canRequest() {
        return inControlRange && isAuthorized
    }

    function setConfigRequest(key, value) {
        if (!canRequest())
            return
        Devices.setConfigRequest(valueOf(Devices.familyKey), uuid, key, value)
    }

    function sendCommandRequest(key, payload) {
        if (!canRequest())
            return
        Devices.sendCommandRequest(valueOf(Devices.familyKey), uuid, key, payload)
    }
}
