import QtQuick
import QtTest
import OrvoShared

// The attribute-map accessors: which value a view shows, and that no accessor fails on a map
// that is not there.
TestCase {
    name: "Attributes"

    function config(value, requested) {
        return {
            "attributeType": "config",
            "value": value,
            "requestedValue": requested,
            "valueType": 2,
            "valueMin": 1,
            "valueMax": 9,
            "valueStep": 2,
            "lengthMax": 15
        };
    }

    function test_isRequestPending_data() {
        return [{
                "tag": "no request (null)",
                "attribute": config(5, null),
                "expected": false
            }, {
                "tag": "no request (undefined)",
                "attribute": config(5, undefined),
                "expected": false
            }, {
                "tag": "request equal to the value",
                "attribute": config(5, 5),
                "expected": false
            }, {
                "tag": "request differs",
                "attribute": config(5, 7),
                "expected": true
            }, {
                "tag": "number requested, text reported",
                "attribute": config("1", 1),
                "expected": true
            }, {
                "tag": "text requested, number reported",
                "attribute": config(1, "1"),
                "expected": true
            }, {
                "tag": "false requested, true reported",
                "attribute": config(true, false),
                "expected": true
            }, {
                "tag": "0 requested, false reported",
                "attribute": config(false, 0),
                "expected": true
            }, {
                "tag": "empty text requested",
                "attribute": config("a", ""),
                "expected": true
            }, {
                "tag": "status attribute with a request",
                "attribute": {
                    "attributeType": "status",
                    "value": 1,
                    "requestedValue": 2
                },
                "expected": true
            }, {
                "tag": "null map",
                "attribute": null,
                "expected": false
            }, {
                "tag": "undefined map",
                "attribute": undefined,
                "expected": false
            }, {
                "tag": "empty map",
                "attribute": ({}),
                "expected": false
            }, {
                "tag": "default attribute",
                "attribute": Attributes.attributeDefault,
                "expected": false
            }];
    }

    function test_isRequestPending(data) {
        compare(Attributes.isRequestPending(data.attribute), data.expected);
    }

    function test_getValue_data() {
        return [{
                "tag": "config, request equals value",
                "attribute": config(5, 5),
                "useRequested": true,
                "expected": 5
            }, {
                "tag": "config, request pending",
                "attribute": config(5, 7),
                "useRequested": true,
                "expected": 7
            }, {
                "tag": "config, request pending, default argument",
                "attribute": config(5, 7),
                "useRequested": undefined,
                "expected": 7
            }, {
                "tag": "config, request pending, reported value asked",
                "attribute": config(5, 7),
                "useRequested": false,
                "expected": 5
            }, {
                "tag": "config, request pending, falsy but not false",
                "attribute": config(5, 7),
                "useRequested": 0,
                "expected": 7
            }, {
                "tag": "config, no request",
                "attribute": config(5, null),
                "useRequested": true,
                "expected": 5
            }, {
                "tag": "config, false requested",
                "attribute": config(true, false),
                "useRequested": true,
                "expected": false
            }, {
                "tag": "config, text 1 requested over number 1",
                "attribute": config(1, "1"),
                "useRequested": true,
                "expected": "1"
            }, {
                "tag": "status ignores the request",
                "attribute": {
                    "attributeType": "status",
                    "value": 3,
                    "requestedValue": 4
                },
                "useRequested": true,
                "expected": 3
            }, {
                "tag": "property ignores the request",
                "attribute": {
                    "attributeType": "property",
                    "value": "a",
                    "requestedValue": "b"
                },
                "useRequested": true,
                "expected": "a"
            }, {
                "tag": "no attribute type",
                "attribute": {
                    "value": 3,
                    "requestedValue": 4
                },
                "useRequested": true,
                "expected": 3
            }, {
                "tag": "null map",
                "attribute": null,
                "useRequested": true,
                "expected": undefined
            }, {
                "tag": "undefined map",
                "attribute": undefined,
                "useRequested": false,
                "expected": undefined
            }, {
                "tag": "default attribute",
                "attribute": Attributes.attributeDefault,
                "useRequested": true,
                "expected": undefined
            }];
    }

    function test_getValue(data) {
        const value = data.useRequested === undefined ? Attributes.getValue(data.attribute) : Attributes.getValue(data.attribute, data.useRequested);
        verify(value === data.expected, "got " + JSON.stringify(value) + " (" + typeof value + ")");
    }

    function test_subItems_data() {
        const attribute = config(5, 7);
        return [{
                "tag": "requested value",
                "get": Attributes.getRequestedValue,
                "attribute": attribute,
                "expected": 7
            }, {
                "tag": "maximum",
                "get": Attributes.getValueMax,
                "attribute": attribute,
                "expected": 9
            }, {
                "tag": "minimum",
                "get": Attributes.getValueMin,
                "attribute": attribute,
                "expected": 1
            }, {
                "tag": "step",
                "get": Attributes.getValueStep,
                "attribute": attribute,
                "expected": 2
            }, {
                "tag": "length",
                "get": Attributes.getLengthMax,
                "attribute": attribute,
                "expected": 15
            }, {
                "tag": "requested value of a status map",
                "get": Attributes.getRequestedValue,
                "attribute": {
                    "attributeType": "status",
                    "value": 1
                },
                "expected": undefined
            }, {
                "tag": "maximum of null",
                "get": Attributes.getValueMax,
                "attribute": null,
                "expected": undefined
            }, {
                "tag": "minimum of undefined",
                "get": Attributes.getValueMin,
                "attribute": undefined,
                "expected": undefined
            }, {
                "tag": "step of a number",
                "get": Attributes.getValueStep,
                "attribute": 5,
                "expected": undefined
            }, {
                "tag": "length of a text",
                "get": Attributes.getLengthMax,
                "attribute": "abc",
                "expected": undefined
            }];
    }

    function test_subItems(data) {
        const value = data.get(data.attribute);
        verify(value === data.expected, "got " + JSON.stringify(value));
    }
}
