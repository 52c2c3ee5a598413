import QtQuick
import QtQuick.Controls.Basic as Basic
import QtTest
import OrvoShared

// The shared helpers: the validity rule, the range texts that users type (integer ranges for
// transmitter ids, frequency ranges) with their limits and warnings, and the keyboard navigation
// of table-like lists.
TestCase {
    name: "Utils"
    when: windowShown

    function init() {
        // A warning that a case does not announce with ignoreWarning is a fault.
        failOnWarning(/.*/);
    }

    function test_isValueValid_data() {
        return [{
                "tag": "0",
                "value": 0,
                "expected": true
            }, {
                "tag": "false",
                "value": false,
                "expected": true
            }, {
                "tag": "empty text",
                "value": "",
                "expected": true
            }, {
                "tag": "NaN",
                "value": NaN,
                "expected": true
            }, {
                "tag": "empty list",
                "value": [],
                "expected": true
            }, {
                "tag": "text",
                "value": "a",
                "expected": true
            }, {
                "tag": "null",
                "value": null,
                "expected": false
            }, {
                "tag": "undefined",
                "value": undefined,
                "expected": false
            }];
    }

    function test_isValueValid(data) {
        compare(Utils.isValueValid(data.value), data.expected);
    }

    // Whole percentages from 0 to 100 come from the table made once; anything else is still shown
    // as the value with its sign.
    function test_percentText_data() {
        return [
            { tag: "0", value: 0, text: "0%" },
            { tag: "42", value: 42, text: "42%" },
            { tag: "100", value: 100, text: "100%" },
            { tag: "over", value: 101, text: "101%" },
            { tag: "negative", value: -1, text: "-1%" },
            { tag: "fraction", value: 2.5, text: "2.5%" },
            { tag: "text", value: "7", text: "7%" }
        ];
    }

    function test_percentText(data) {
        compare(Utils.percentText(data.value), data.text);
        compare(Utils.percentTexts.length, 101);
    }

    function test_parseRangeInt_data() {
        return [{
                "tag": "range and single",
                "text": "1-3,7",
                "expected": ["1", "2", "3", "7"]
            }, {
                "tag": "equal limits",
                "text": "4-4",
                "expected": ["4"]
            }, {
                "tag": "limits reversed",
                "text": "5-3",
                "expected": ["3", "4", "5"]
            }, {
                "tag": "duplicates kept, no sorting",
                "text": "9,1,1",
                "expected": ["9", "1", "1"]
            }, {
                "tag": "overlapping segments",
                "text": "1-2,2-3",
                "expected": ["1", "2", "2", "3"]
            }, {
                "tag": "not a number",
                "text": "abc",
                "expected": []
            }, {
                "tag": "empty text",
                "text": "",
                "expected": []
            }, {
                "tag": "three limits",
                "text": "1-2-3",
                "expected": []
            }, {
                "tag": "leading minus",
                "text": "-5",
                "expected": []
            }, {
                "tag": "open upper limit",
                "text": "5-",
                "expected": []
            }, {
                "tag": "leading space, trailing letters",
                "text": " 12abc",
                "expected": ["12"]
            }, {
                "tag": "spaces around the limits",
                "text": "1 - 2",
                "expected": ["1", "2"]
            }, {
                "tag": "hexadecimal",
                "text": "0x10",
                "expected": ["16"]
            }, {
                "tag": "plus sign",
                "text": "+3",
                "expected": ["3"]
            }, {
                "tag": "fraction read as its integer",
                "text": "2.9",
                "expected": ["2"]
            }, {
                "tag": "bad segment between good ones",
                "text": "1,x,3",
                "expected": ["1", "3"]
            }, {
                "tag": "empty segments",
                "text": ",2,,",
                "expected": ["2"]
            }, {
                "tag": "not a text",
                "text": undefined,
                "expected": []
            }, {
                "tag": "longest range",
                "text": "1-2000",
                "count": 2000,
                "first": "1",
                "last": "2000"
            }, {
                "tag": "longest range reversed",
                "text": "65279-63280",
                "count": 2000,
                "first": "63280",
                "last": "65279"
            }];
    }

    function test_parseRangeInt(data) {
        const values = Utils.parseRangeInt(data.text);
        verify(Array.isArray(values));
        if (data.count !== undefined) {
            compare(values.length, data.count);
            compare(values[0], data.first);
            compare(values[values.length - 1], data.last);
            for (let index = 0; index < values.length; ++index)
                verify(typeof values[index] === "string");
        } else {
            compare(values, data.expected);
        }
    }

    // A range beyond the limit gives nothing at all, with a warning, whether one segment or the
    // segments together are too long; the caller learns that nothing was valid.
    function test_parseRangeIntTooLong_data() {
        return [{
                "tag": "one value too many",
                "text": "1-2001",
                "warning": "Requested invalid range: 1-2001 (more than 2000 values)"
            }, {
                "tag": "typed slip",
                "text": "1-1000000",
                "warning": "Requested invalid range: 1-1000000 (more than 2000 values)"
            }, {
                "tag": "beyond exact doubles",
                "text": "1-99999999999999999999",
                "warning": "Requested invalid range: 1-99999999999999999999 (more than 2000 values)"
            }, {
                "tag": "infinite limit",
                "text": "1-" + "9".repeat(400),
                "warning": "Requested invalid range: 1-" + "9".repeat(400) + " (more than 2000 values)"
            }, {
                "tag": "segments together",
                "text": "1-1000,2001-3001",
                "warning": "Requested invalid range: 1-1000,2001-3001 (more than 2000 values)"
            }, {
                "tag": "long segment among good ones",
                "text": "1,5-9999,3",
                "warning": "Requested invalid range: 1,5-9999,3 (more than 2000 values)"
            }];
    }

    function test_parseRangeIntTooLong(data) {
        ignoreWarning(data.warning);
        compare(Utils.parseRangeInt(data.text), []);
    }

    // Above 2^53 consecutive integers are no longer apart as doubles; a short range there still
    // ends.
    function test_parseRangeIntBeyondExactIntegers() {
        const values = Utils.parseRangeInt("9007199254740992-9007199254740996");
        verify(values.length <= 5 && values.length > 0);
    }

    function test_parseRangeSegmentInt_data() {
        return [{
                "tag": "single",
                "segment": "42",
                "expected": ["42"]
            }, {
                "tag": "range",
                "segment": "2-4",
                "expected": ["2", "3", "4"]
            }, {
                "tag": "empty",
                "segment": "",
                "expected": []
            }, {
                "tag": "only the separator",
                "segment": "-",
                "expected": []
            }, {
                "tag": "letters after a limit",
                "segment": "3x-5y",
                "expected": ["3", "4", "5"]
            }, {
                "tag": "letter limit",
                "segment": "a-5",
                "expected": []
            }, {
                "tag": "too long",
                "segment": "0-2000",
                "expected": [],
                "warning": "Requested invalid range: 0-2000 (more than 2000 values)"
            }];
    }

    function test_parseRangeSegmentInt(data) {
        if (data.warning !== undefined)
            ignoreWarning(data.warning);
        compare(Utils.parseRangeSegmentInt(data.segment), data.expected);
    }

    function test_parseFrequencyRange_data() {
        return [{
                "tag": "range",
                "text": "470:3,0.025",
                "expected": [470, 470.025, 470.05]
            }, {
                "tag": "fractional count rounds up",
                "text": "470:2.5,1",
                "expected": [470, 471, 472]
            }, {
                "tag": "count of one",
                "text": "600:1,5",
                "expected": [600]
            }, {
                "tag": "spaces trimmed",
                "text": " 470 : 2 , 1 ",
                "expected": [470, 471]
            }, {
                "tag": "greedy groups",
                "text": "1:2:3,4",
                "invalid": true
            }, {
                "tag": "upper limit not applied to a range",
                "text": "9999.999:2,1",
                "expected": [9999.999, 10000.999]
            }, {
                "tag": "single",
                "text": "470.125",
                "expected": [470.125]
            }, {
                "tag": "lowest single",
                "text": "0.001",
                "expected": [0.001]
            }, {
                "tag": "highest single",
                "text": "9999.998",
                "expected": [9999.998]
            }, {
                "tag": "single with spaces",
                "text": " 500 ",
                "expected": [500]
            }, {
                "tag": "longest range",
                "text": "470:2000,0.025",
                "count": 2000
            }];
    }

    function test_parseFrequencyRange(data) {
        if (data.invalid) {
            ignoreWarning("Requested invalid frequency range: " + data.text);
            verify(Utils.parseFrequencyRange(data.text) === undefined);
            return;
        }
        const values = Utils.parseFrequencyRange(data.text);
        verify(Array.isArray(values));
        if (data.count !== undefined) {
            compare(values.length, data.count);
            // Each value from the start, not accumulated: the last is start + 1999 x step.
            compare(values[values.length - 1], 470 + 1999 * 0.025);
            return;
        }
        compare(values.length, data.expected.length);
        for (let index = 0; index < values.length; ++index)
            fuzzyCompare(values[index], data.expected[index], 1e-9);
    }

    function test_parseFrequencyRangeInvalid_data() {
        const single = function (shown) {
            return "Requested invalid frequency: '" + shown + "'. Frequency must be between '0.001' and '9999.999'MHz";
        };
        const range = function (text) {
            return "Requested invalid frequency range: " + text;
        };
        return [{
                "tag": "count 0",
                "text": "470:0,1",
                "warning": range("470:0,1")
            }, {
                "tag": "negative count",
                "text": "470:-2,1",
                "warning": range("470:-2,1")
            }, {
                "tag": "start too low",
                "text": "0.0005:2,1",
                "warning": range("0.0005:2,1")
            }, {
                "tag": "step too low",
                "text": "470:2,0.0001",
                "warning": range("470:2,0.0001")
            }, {
                "tag": "start not a number",
                "text": "abc:2,1",
                "warning": range("abc:2,1")
            }, {
                "tag": "count not a number",
                "text": "470:x,1",
                "warning": range("470:x,1")
            }, {
                "tag": "step not a number",
                "text": "470:2,x",
                "warning": range("470:2,x")
            }, {
                "tag": "empty start is no range",
                "text": ":2,1",
                "warning": single("NaN")
            }, {
                "tag": "count over the limit",
                "text": "470:2001,0.025",
                "warning": range("470:2001,0.025")
            }, {
                "tag": "fractional count over the limit",
                "text": "470:2000.5,0.025",
                "warning": range("470:2000.5,0.025")
            }, {
                "tag": "endless count",
                "text": "470:Infinity,1",
                "warning": range("470:Infinity,1")
            }, {
                "tag": "single too low",
                "text": "0.0005",
                "warning": single("0.0005")
            }, {
                "tag": "single at the upper limit",
                "text": "9999.999",
                "warning": single("9999.999")
            }, {
                "tag": "single above the limit",
                "text": "12000",
                "warning": single("12000")
            }, {
                "tag": "single zero",
                "text": "0",
                "warning": single("0")
            }, {
                "tag": "single negative",
                "text": "-470",
                "warning": single("-470")
            }, {
                "tag": "single not a number",
                "text": "abc",
                "warning": single("NaN")
            }, {
                "tag": "empty text",
                "text": "",
                "warning": single("0")
            }, {
                "tag": "no range separator",
                "text": "470:5",
                "warning": single("NaN")
            }, {
                "tag": "not a text",
                "text": undefined,
                "warning": single("0")
            }];
    }

    function test_parseFrequencyRangeInvalid(data) {
        ignoreWarning(data.warning);
        verify(Utils.parseFrequencyRange(data.text) === undefined);
    }

    // An option the program was not started with has no value (and a document created without
    // the application store, as by tooling, gets the same instead of an error).
    function test_getAppOptionValueNotGiven() {
        verify(Utils.getAppOptionValue("--no-shadow") === undefined);
        verify(Utils.getAppOptionValue("--not-an-option") === undefined);
        verify(Utils.getAppOptionValue("constructor") === undefined);
    }

    Component {
        id: tableComponent

        // Rows of three text fields: child 0 of a row is the row of cells, child n of that the
        // n-th cell.
        ListView {
            width: 300
            height: 200
            model: 4
            currentIndex: 0
            delegate: Item {
                id: rowItem

                required property int index

                width: 300
                height: 30

                Row {
                    Repeater {
                        model: 3

                        Basic.TextField {
                            required property int index

                            objectName: "cell" + rowItem.index + "_" + index
                            width: 90
                        }
                    }
                }
            }
        }
    }

    function cell(list, row, column) {
        return list.itemAtIndex(row).children[0].children[column];
    }

    function test_navigateUpDown_data() {
        return [{
                "tag": "up from the middle",
                "up": true,
                "from": 2,
                "to": 1,
                "column": 1
            }, {
                "tag": "up from the first row",
                "up": true,
                "from": 0,
                "to": 0,
                "column": 1
            }, {
                "tag": "down from the middle",
                "up": false,
                "from": 1,
                "to": 2,
                "column": 2
            }, {
                "tag": "down from the last row",
                "up": false,
                "from": 3,
                "to": 3,
                "column": 0
            }, {
                "tag": "up into a missing column",
                "up": true,
                "from": 1,
                "to": 0,
                "column": 7
            }, {
                "tag": "down below a missing row child",
                "up": false,
                "from": 0,
                "to": 1,
                "column": 0,
                "depth": 4
            }];
    }

    function test_navigateUpDown(data) {
        const list = createTemporaryObject(tableComponent, this);
        verify(list);
        list.currentIndex = data.from;
        const before = cell(list, data.from, 0);
        before.forceActiveFocus();
        const depth = data.depth === undefined ? 0 : data.depth;
        if (data.up)
            Utils.navigateUp(list, depth, data.column);
        else
            Utils.navigateDown(list, depth, data.column);
        compare(list.currentIndex, data.to);
        if (data.to === data.from) {
            verify(before.activeFocus, "the focus stays where it was");
        } else if (data.column > 2 || depth > 0) {
            // No such cell: the row moves and no cell takes the focus.
            for (let column = 0; column < 3; ++column)
                verify(!cell(list, data.to, column).activeFocus);
        } else {
            const target = cell(list, data.to, data.column);
            verify(target.focus);
            verify(target.activeFocus);
        }
    }

    Component {
        id: rowComponent

        Row {
            property list<Item> cells: [first, second, third]

            Basic.TextField {
                id: first
            }
            Basic.TextField {
                id: second
            }
            Basic.TextField {
                id: third
            }
        }
    }

    function test_navigateLeftRight_data() {
        return [{
                "tag": "right from the first",
                "right": true,
                "from": 0,
                "to": 1,
                "reason": Qt.TabFocusReason
            }, {
                "tag": "right from the middle",
                "right": true,
                "from": 1,
                "to": 2,
                "reason": Qt.TabFocusReason
            }, {
                "tag": "right from the last",
                "right": true,
                "from": 2,
                "to": 2
            }, {
                "tag": "left from the last",
                "right": false,
                "from": 2,
                "to": 1,
                "reason": Qt.BacktabFocusReason
            }, {
                "tag": "left from the first",
                "right": false,
                "from": 0,
                "to": 0
            }];
    }

    function test_navigateLeftRight(data) {
        const row = createTemporaryObject(rowComponent, this);
        verify(row);
        const cells = [row.cells[0], row.cells[1], row.cells[2]];
        cells[data.from].forceActiveFocus(Qt.OtherFocusReason);
        if (data.right)
            Utils.navigateRight(cells, data.from);
        else
            Utils.navigateLeft(cells, data.from);
        verify(cells[data.to].activeFocus);
        compare(cells[data.to].focusReason, data.to === data.from ? Qt.OtherFocusReason : data.reason);
    }

    function test_navigateWithoutTarget() {
        // Nothing to move or focus: no error.
        Utils.navigateUp(null, 0, 0);
        Utils.navigateDown(undefined, 0, 0);
        Utils.navigateRight([], 0);
        Utils.navigateLeft(null, 1);
    }
}
