import QtQuick
import QtTest
import Qt.labs.settings
import Components

// The window base's geometry in its settings group: restored when its creation completes (the
// position only while it lies on a screen), written when it is destroyed, never for the sentinel
// group, and a size kept at or above the minimum.
Item {
    id: scene

    // The Qt Quick application object, which has the screen list (held as a var: the type
    // description that the linter reads names only its base type).
    readonly property var qtApplication: Qt.application
    width: 200
    height: 100

    property int destroyedWindows: 0

    Component {
        id: windowComponent
        OrvoWindow {
            Component.onDestruction: scene.destroyedWindows += 1
        }
    }
    Component {
        id: boundWindowComponent
        // A window that keeps the sentinel group and binds its position (a centring expression).
        OrvoWindow {
            x: 123
            y: 45 + 1
            Component.onDestruction: scene.destroyedWindows += 1
        }
    }
    Component {
        id: minimumWindowComponent
        OrvoWindow {
            settingsCategory: "MinimumTest"
            minimumWidth: 700
            minimumHeight: 300
            Component.onDestruction: scene.destroyedWindows += 1
        }
    }
    Component {
        id: probeComponent
        Settings {}
    }

    TestCase {
        id: testCase
        name: "OrvoWindow"
        when: windowShown

        property int groupNumber: 0

        // A group of its own for every case, so that no case reads what another wrote.
        function freshGroup() {
            groupNumber += 1
            return "WindowTest" + groupNumber + "_" + Date.now()
        }

        function probe(category) {
            return createTemporaryObject(probeComponent, testCase, { category: category })
        }

        function store(category, values) {
            const settings = probe(category)
            for (const key in values)
                settings.setValue(key, values[key])
            settings.sync()
        }

        function storedValue(category, key) {
            const value = probe(category).value(key, undefined)
            return value === undefined ? undefined : Number(value)
        }

        function destroyWindow(window) {
            const before = scene.destroyedWindows
            window.destroy()
            tryCompare(scene, "destroyedWindows", before + 1)
        }

        function test_contains() {
            const window = createTemporaryObject(windowComponent, null)
            const screen = scene.qtApplication.screens[0]
            const right = screen.virtualX + screen.width * screen.devicePixelRatio
            const bottom = screen.virtualY + screen.height * screen.devicePixelRatio
            verify(window.contains(screen.virtualX, screen.virtualY))
            verify(window.contains(right, bottom), "the far edge is inclusive")
            verify(!window.contains(right + 1, bottom))
            verify(!window.contains(right, bottom + 1))
            verify(!window.contains(screen.virtualX - 1, screen.virtualY))
            verify(!window.contains(screen.virtualX, screen.virtualY - 1))
        }

        function test_restore_data() {
            const screen = scene.qtApplication.screens[0]
            const right = screen.virtualX + screen.width * screen.devicePixelRatio
            const bottom = screen.virtualY + screen.height * screen.devicePixelRatio
            return [
                { tag: "first run: origin and defaults", stored: {},
                  x: 0, y: 0, width: 640, height: 270 },
                { tag: "first run with the document's defaults", stored: {}, defaults: [650, 500],
                  x: 0, y: 0, width: 650, height: 500 },
                { tag: "stored geometry", stored: { x: 40, y: 30, width: 900, height: 500 },
                  x: 40, y: 30, width: 900, height: 500 },
                { tag: "only a size stored", stored: { width: 700, height: 400 },
                  x: 0, y: 0, width: 700, height: 400 },
                { tag: "x off every screen resets both", stored: { x: -50, y: 100, width: 500, height: 300 },
                  x: 0, y: 0, width: 500, height: 300 },
                { tag: "y off every screen resets both", stored: { x: 60, y: bottom + 10 },
                  x: 0, y: 0, width: 640, height: 270 },
                { tag: "the far edge is on the screen", stored: { x: right, y: bottom },
                  x: right, y: bottom, width: 640, height: 270 },
                { tag: "saved on a screen that is gone", stored: { x: right + 1920, y: 10, width: 1200, height: 800 },
                  x: 0, y: 0, width: 1200, height: 800 },
                { tag: "text that is no number", stored: { x: "left", y: 20, width: "wide", height: 310 },
                  warnings: 2, x: 0, y: 20, width: 640, height: 310 },
                { tag: "a size that is not positive", stored: { width: -5, height: 0 },
                  warnings: 2, x: 0, y: 0, width: 640, height: 270 },
                { tag: "a fractional size", stored: { width: 640.5 },
                  warnings: 1, x: 0, y: 0, width: 640, height: 270 }
            ]
        }

        function test_restore(data) {
            const category = freshGroup()
            store(category, data.stored)
            for (let i = 0; i < (data.warnings || 0); ++i)
                ignoreWarning(new RegExp("Ignoring the stored window .* of settings group '" + category + "'"))
            const properties = { settingsCategory: category }
            if (data.defaults) {
                properties.defaultWidth = data.defaults[0]
                properties.defaultHeight = data.defaults[1]
            }
            const window = createTemporaryObject(windowComponent, null, properties)
            verify(window)
            compare(window.settingsCategory, category)
            compare(window.x, data.x)
            compare(window.y, data.y)
            compare(window.width, data.width)
            compare(window.height, data.height)
            verify(!window.visible, "the window does not show itself")
        }

        // Moved and resized, then destroyed: the group holds the new geometry, in the keys the
        // next window of the group reads.
        function test_savedAtDestruction() {
            const category = freshGroup()
            const window = windowComponent.createObject(null, { settingsCategory: category })
            window.x = 111
            window.y = 66
            window.width = 720
            window.height = 360
            // Nothing is written while the window lives.
            compare(storedValue(category, "x"), undefined)
            compare(storedValue(category, "width"), undefined)
            destroyWindow(window)
            compare(storedValue(category, "width"), 720)
            compare(storedValue(category, "height"), 360)
            compare(storedValue(category, "x"), 111)
            compare(storedValue(category, "y"), 66)

            // Each window keeps its geometry in its own group.
            const other = freshGroup()
            const otherWindow = createTemporaryObject(windowComponent, null, { settingsCategory: other })
            compare(otherWindow.width, 640)
            compare(otherWindow.x, 0)

            const next = createTemporaryObject(windowComponent, null, { settingsCategory: category })
            compare(next.x, 111)
            compare(next.y, 66)
            compare(next.width, 720)
            compare(next.height, 360)
        }

        // A window that keeps "defaultWindowSettings" never writes: not when its group is read, not
        // when it is destroyed; each opening starts from the origin and the defaults, and its own
        // binding of x and y is replaced at completion.
        function test_sentinelGroupNeverWritten() {
            const sentinel = probe("defaultWindowSettings")
            compare(sentinel.value("width", undefined), undefined)
            for (let round = 0; round < 2; ++round) {
                const window = boundWindowComponent.createObject(null)
                compare(window.settingsCategory, "defaultWindowSettings")
                compare(window.x, 0)
                compare(window.y, 0)
                compare(window.width, 640)
                compare(window.height, 270)
                window.x = 300
                window.width = 800
                destroyWindow(window)
                for (const key of ["width", "height", "x", "y"])
                    compare(sentinel.value(key, undefined), undefined, key)
            }
        }

        // An X server without a window manager does not enforce the minimum size: the window
        // clamps its own size on completion and whenever the minimum changes.
        function test_minimumSizeClamp() {
            store("MinimumTest", { width: 500, height: 200 })
            const window = createTemporaryObject(minimumWindowComponent, null)
            compare(window.width, 700)
            compare(window.height, 300)
            window.minimumWidth = 800
            compare(window.width, 800)
            window.minimumHeight = 350
            compare(window.height, 350)
            window.width = 900
            window.minimumWidth = 850
            compare(window.width, 900, "a larger window keeps its size")
        }

        function test_lookAndTitle() {
            const window = createTemporaryObject(windowComponent, null)
            compare(window.title, "Orvo Window")
            verify(Qt.colorEqual(window.color, "#000000"))
        }
    }
}
