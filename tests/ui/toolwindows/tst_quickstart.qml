import QtQuick
import QtTest
import Views

// The quick start guide: its fixed size, four numbered panels whose pictures (drawn by the
// project) keep their aspect ratio at any width, and the version footer.
TestCase {
    id: testCase
    name: "QuickStart"
    when: windowShown

    Component {
        id: windowComponent
        QuickStartWindow {}
    }

    function makeWindow() {
        const window = createTemporaryObject(windowComponent, null)
        verify(window)
        window.show()
        tryCompare(window, "visible", true)
        return window
    }

    function test_frame() {
        const window = makeWindow()
        compare(window.title, "Quick Start")
        compare(window.width, 1024)
        compare(window.height, 768)
        compare(window.settingsCategory, "defaultWindowSettings")
        compare(findChild(window.contentItem, "versionText").text, "v" + AppStore.VersionFull + ". " + AppStore.CopyrightString)
        verify(AppStore.CopyrightString.length > 0)
        // Four panels are taller than the window: the list scrolls.
        tryVerify(function () { return window.listView.view.contentHeight > window.listView.view.height })
    }

    function test_pictures_data() {
        return [
            { tag: "linkId", index: 0, heading: "1. Set Link ID for Sonavik Session", height: 314 },
            { tag: "gateway", index: 1, heading: "2. Connect a Orvo Gateway", height: 541 },
            { tag: "channel", index: 2, heading: "3. Create a Sonavik Channel", height: 1695 },
            { tag: "alerts", index: 3, heading: "4. Address Notification Alerts", height: 536 }
        ]
    }

    function test_pictures(data) {
        const window = makeWindow()
        window.listView.view.positionViewAtIndex(data.index, ListView.Beginning)
        tryVerify(function () { return window.listView.view.itemAtIndex(data.index) !== null })
        const panel = window.listView.view.itemAtIndex(data.index)
        compare(findChild(panel, "panelHeading").text, data.heading)
        const picture = findChild(panel, "imageWidget")
        verify(picture)
        tryCompare(picture, "status", Image.Ready)
        compare(picture.sourceSize.width, 1920)
        compare(picture.sourceSize.height, data.height)
        // Scaled to the panel's width, the aspect ratio kept, the height not rounded.
        panel.width = 960
        compare(picture.width, 960)
        compare(picture.height, data.height / 2)
        compare(panel.height, 43 + data.height / 2 + 20)
    }
}
