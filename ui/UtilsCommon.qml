pragma Singleton
import QtQml

// General helpers of every document: the validity test, the look-up of a command-line option,
// the expansion of integer ranges and frequency ranges typed by the user, and keyboard navigation
// in table-like lists.
//
// Stateless: constants and functions only. No function throws. A range text that cannot be read
// contributes nothing; an empty result (or undefined for a frequency text) tells the caller that
// nothing was valid. A range longer than rangeEntriesMax values gives that empty result too, with
// a warning: the callers turn every value into a list entry, and a typed slip such as 1-1000000
// would otherwise build an array (and entries) large enough to freeze the window.
//
// The application's own QML folder carries a byte-identical copy of this document as its Utils
// singleton; change both together.
QtObject {
    readonly property string rangeSeparator: "-"
    readonly property string rangeSegmentSeparator: ","
    readonly property var frequencyRangeCountRegEx: /(.+):(.+),(.+)/
    readonly property int startFreqGroupIndex: 1
    readonly property int freqCountGroupIndex: 2
    readonly property int freqStepSizeIndex: 3

    // The most values one range text may expand to.
    readonly property int rangeEntriesMax: 2000

    readonly property real frequencyMin: 0.001
    readonly property real frequencyMax: 9999.999

    // Valid means neither undefined nor null: 0, false, NaN and the empty text are valid.
    function isValueValid(value) {
        return value !== undefined && value !== null;
    }

    // The parsed command-line option of that id (with its dashes, lower case, as "--no-shadow"):
    // true for an option given alone, its lower-cased text for one given as id=value, undefined
    // when it was not given. The application store publishes the options it was started with.
    function getAppOptionValue(optionId) {
        if (typeof AppStore === "undefined" || !isValueValid(AppStore))
            return undefined;
        const options = AppStore.AppOptions;
        if (!isValueValid(options) || !options.hasOwnProperty(optionId))
            return undefined;
        return options[optionId];
    }

    function textOf(value) {
        return isValueValid(value) ? String(value) : "";
    }

    // The texts "0%" to "100%", made once. A live percentage (a battery's charge, reported several
    // times a second) takes its text from here: a text made anew at every report is garbage for the
    // script engine, whose collections stop the window.
    readonly property var percentTexts: {
        const texts = [];
        for (let percent = 0; percent <= 100; ++percent)
            texts.push(percent + "%");
        return texts;
    }

    // The value followed by "%": for a whole number from 0 to 100 the text made once above.
    function percentText(value) {
        if (Number.isInteger(value) && value >= 0 && value <= 100)
            return percentTexts[value];
        return String(value) + "%";
    }

    // The integers of a segment as decimal texts, or null when the segment holds more than
    // rangeEntriesMax of them.
    function segmentValues(szSegment) {
        const segment = textOf(szSegment);
        if (segment.indexOf(rangeSeparator) < 0) {
            const single = parseInt(segment);
            return isNaN(single) ? [] : [single.toString()];
        }
        const limits = segment.split(rangeSeparator);
        if (limits.length !== 2)
            return [];
        const first = parseInt(limits[0]);
        const second = parseInt(limits[1]);
        if (isNaN(first) || isNaN(second))
            return [];
        const low = Math.min(first, second);
        const high = Math.max(first, second);
        if (!(high - low < rangeEntriesMax))
            return null;
        // Counted by index, not by stepping the value: past 2^53 an increment no longer changes
        // a double, and a loop on the value would never end.
        const count = high - low + 1;
        let values = [];
        for (let index = 0; index < count; ++index)
            values.push((low + index).toString());
        return values;
    }

    function warnRangeTooLong(szRange) {
        console.warn("Requested invalid range: " + szRange + " (more than " + rangeEntriesMax + " values)");
    }

    // The integers of a segment as decimal texts: "7" gives 7, "5-3" gives 3, 4 and 5, anything
    // else (1-2-3, -5, abc) nothing. Numbers are read as parseInt reads them (leading space,
    // sign, 0x and trailing characters as it has them).
    function parseRangeSegmentInt(szSegment) {
        const values = segmentValues(szSegment);
        if (values === null) {
            warnRangeTooLong(textOf(szSegment));
            return [];
        }
        return values;
    }

    // The values of a comma-separated list of segments, in order, duplicates kept. A text whose
    // values, one segment or all together, number more than rangeEntriesMax gives none.
    function parseRangeInt(szRange) {
        const text = textOf(szRange);
        const segments = text.split(rangeSegmentSeparator);
        let values = [];
        for (let index = 0; index < segments.length; ++index) {
            const more = segmentValues(segments[index]);
            if (more === null || values.length + more.length > rangeEntriesMax) {
                warnRangeTooLong(text);
                return [];
            }
            for (let value = 0; value < more.length; ++value)
                values.push(more[value]);
        }
        return values;
    }

    // Frequencies in MHz: one frequency, or start:count,step for count values from start on.
    // Undefined, with a warning, for a text that gives no valid frequency.
    function parseFrequencyRange(szRange) {
        const text = textOf(szRange);
        const match = frequencyRangeCountRegEx.exec(text);
        if (match !== null) {
            const start = Number(match[startFreqGroupIndex]);
            const count = Number(match[freqCountGroupIndex]);
            const step = Number(match[freqStepSizeIndex]);
            if (isNaN(start) || isNaN(count) || isNaN(step) || start < frequencyMin || count < 1 || step < frequencyMin || !(Math.ceil(count) <= rangeEntriesMax)) {
                console.warn("Requested invalid frequency range: " + text);
                return undefined;
            }
            let values = [];
            // Each value computed afresh from the start, so no rounding error accumulates.
            for (let index = 0; index < count; ++index)
                values.push(start + index * step);
            return values;
        }
        const frequency = Number(text);
        if (isNaN(frequency) || frequency < frequencyMin || frequency >= frequencyMax) {
            console.warn("Requested invalid frequency: '" + frequency + "'. Frequency must be between '" + frequencyMin + "' and '" + frequencyMax + "'MHz");
            return undefined;
        }
        return [frequency];
    }

    // The focusable cell of a list row: child componentDepth of the row item, then child
    // columnNumber of that. Null when the row has no such child.
    function cellOf(rowItem, componentDepth, columnNumber) {
        if (!isValueValid(rowItem) || !isValueValid(rowItem.children))
            return null;
        const component = rowItem.children[componentDepth];
        if (!isValueValid(component) || !isValueValid(component.children))
            return null;
        const cell = component.children[columnNumber];
        return isValueValid(cell) ? cell : null;
    }

    function focusCurrentCell(listId, componentDepth, columnNumber) {
        const cell = cellOf(listId.currentItem, componentDepth, columnNumber);
        if (cell !== null)
            cell.focus = true;
    }

    // Moves a list view's current row up by one and focuses the same cell there; nothing at the
    // first row.
    function navigateUp(listId, componentDepth, columnNumber) {
        if (!isValueValid(listId) || !(listId.currentIndex > 0))
            return;
        listId.currentIndex = listId.currentIndex - 1;
        focusCurrentCell(listId, componentDepth, columnNumber);
    }

    // Moves the current row down by one and focuses the same cell there; nothing at the last row.
    function navigateDown(listId, componentDepth, columnNumber) {
        if (!isValueValid(listId) || !(listId.currentIndex < listId.count - 1))
            return;
        listId.currentIndex = listId.currentIndex + 1;
        focusCurrentCell(listId, componentDepth, columnNumber);
    }

    // Focuses the next item of a row (as Tab would); nothing at the last item.
    function navigateRight(idArray, componentIndex) {
        if (!isValueValid(idArray) || !(componentIndex < idArray.length - 1))
            return;
        const next = idArray[componentIndex + 1];
        if (isValueValid(next))
            next.forceActiveFocus(Qt.TabFocusReason);
    }

    // Focuses the previous item of a row (as Backtab would); nothing at the first item.
    function navigateLeft(idArray, componentIndex) {
        if (!isValueValid(idArray) || !(componentIndex > 0))
            return;
        const previous = idArray[componentIndex - 1];
        if (isValueValid(previous))
            previous.forceActiveFocus(Qt.BacktabFocusReason);
    }
}
