import QtQuick
import QtTest
import OrvoShared as Shared
import Sonavik as App

// The application's module declares its own Utils singleton, from a copy of the shared document:
// a document that imports both gets the same helpers from either.
TestCase {
    name: "UtilsCopy"

    function test_sameResults_data() {
        return [
            { tag: "integer range", call: (utils) => utils.parseRangeInt("1-3,7") },
            { tag: "frequency range", call: (utils) => utils.parseFrequencyRange("470:3,0.025") },
            { tag: "validity", call: (utils) => [utils.isValueValid(0), utils.isValueValid(null)] },
            { tag: "limit", call: (utils) => utils.rangeEntriesMax }
        ];
    }

    function test_sameResults(data) {
        verify(App.Utils !== undefined && App.Utils !== null);
        compare(data.call(App.Utils), data.call(Shared.Utils));
    }
}
