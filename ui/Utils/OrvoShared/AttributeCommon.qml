pragma Singleton
import QtQml

// The attribute-map protocol on the QML side. An attribute map is the sub-item map of one
// attribute of the core's attribute tree, as a store model role or a store attribute hands it to
// QML (a plain object), or a live-data entry (an object whose properties are the sub-items, the same
// object on every read, with "isConfig" and "requestPending" computed by the core). A
// configuration attribute shows the value the user asked for while that request is pending, so
// every control shows what was asked until the device confirms it or the request times out.
//
// Stateless: constants and functions only. No function throws; an argument that is not a valid
// attribute map (undefined or null) gives undefined, or false for the test.
QtObject {
    readonly property string typeConfig: "config"
    readonly property string typeStatus: "status"
    readonly property string typeProperty: "property"

    readonly property string attributeTypeSubKey: "attributeType"
    readonly property string valueSubKey: "value"
    readonly property string requestedValueSubKey: "requestedValue"
    readonly property string lengthMaxSubKey: "lengthMax"
    readonly property string valueMaxSubKey: "valueMax"
    readonly property string valueMinSubKey: "valueMin"
    readonly property string valueStepSubKey: "valueStep"
    readonly property string valueTypeSubKey: "valueType"

    // An attribute map that has no value.
    readonly property var attributeDefault: ({
            "value": undefined,
            "requestedValue": undefined
        })

    // The validity rule of every document (the same as Utils.isValueValid): kept here so that this
    // singleton does not depend on the other one.
    function isValid(value) {
        return value !== undefined && value !== null;
    }

    function subItem(attribute, subKey) {
        return isValid(attribute) ? attribute[subKey] : undefined;
    }

    // The functions below run in live bindings on every device update: they name the sub-keys and
    // the type by literals (the values of the properties above), as reading a string property makes
    // a new JS string each time, and with it work for the garbage collector. A live-data entry
    // answers the type and the pending test with booleans ("isConfig", "requestPending"), which a
    // plain map lacks (undefined), so that no text is read for them: its "attributeType" would be a
    // new string on every read. Both paths give the same results for the same sub-items.

    // A request is pending while a requested value is recorded that differs, without type
    // conversion, from the value the device reported.
    function isRequestPending(attribute) {
        if (!isValid(attribute))
            return false;
        const pending = attribute.requestPending;
        if (pending !== undefined)
            return pending;
        const requested = attribute["requestedValue"];
        return isValid(requested) && requested !== attribute["value"];
    }

    // The value to show: the requested one while a request of a configuration attribute is
    // pending, unless fUseRequested is exactly false (states that must follow only what the device
    // reported). fUseRequested defaults to true.
    function getValue(attribute, fUseRequested) {
        if (!isValid(attribute))
            return undefined;
        const config = attribute.isConfig;
        if (config !== undefined) {
            if (fUseRequested === false || !config)
                return attribute.value;
            return attribute.requestPending ? attribute.requestedValue : attribute.value;
        }
        if (fUseRequested === false || attribute["attributeType"] !== "config")
            return attribute["value"];
        return isRequestPending(attribute) ? attribute["requestedValue"] : attribute["value"];
    }

    function getRequestedValue(attribute) {
        return isValid(attribute) ? attribute["requestedValue"] : undefined;
    }

    function getValueMax(attribute) {
        return isValid(attribute) ? attribute["valueMax"] : undefined;
    }

    function getValueMin(attribute) {
        return isValid(attribute) ? attribute["valueMin"] : undefined;
    }

    function getValueStep(attribute) {
        return isValid(attribute) ? attribute["valueStep"] : undefined;
    }

    function getLengthMax(attribute) {
        return isValid(attribute) ? attribute["lengthMax"] : undefined;
    }
}
