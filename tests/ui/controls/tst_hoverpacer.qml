import QtQuick
import QtTest
import Components

// The window's hover state follows an item that moves under a still pointer through the pacer, at
// its interval and not on the next frame; without the pacer the window's own per-frame hover does
// it again. Every window of the program has one.
Item {
    id: scene
    width: 400
    height: 300

    MouseArea {
        id: area
        objectName: "pacedArea"
        x: 200
        width: 100
        height: 100
        hoverEnabled: true
    }

    HoverPacer {
        id: pacer
        interval: 60000
    }

    Component {
        id: windowComponent
        OrvoWindow {}
    }

    TestCase {
        id: testCase
        name: "HoverPacer"
        when: windowShown

        function init() {
            pacer.interval = 60000
            pacer.target = scene.Window.window
            area.x = 200
            // The pointer over the scene's left half, away from the area.
            mouseMove(scene, 50, 50)
            tryCompare(area, "containsMouse", false)
        }

        function cleanup() {
            pacer.target = null
            area.x = 200
        }

        // Moves the area under the pointer and lets a frame and the events after it go by.
        function moveUnderPointer() {
            area.x = 0
            verify(waitForRendering(scene))
            wait(50)
        }

        function test_pacedHover() {
            compare(pacer.target, scene.Window.window)
            moveUnderPointer()
            compare(area.containsMouse, false, "no hover on the frame itself")
            pacer.interval = 20
            tryCompare(area, "containsMouse", true)
            area.x = 200
            tryCompare(area, "containsMouse", false)
        }

        function test_releasedWindowHoversEveryFrame() {
            pacer.target = null
            moveUnderPointer()
            tryCompare(area, "containsMouse", true)
        }

        // A real move is handled at once, with or without the pacer.
        function test_pointerMove() {
            mouseMove(scene, 250, 50)
            compare(area.containsMouse, true)
        }

        function test_orvoWindowPacesItsHover() {
            const window = createTemporaryObject(windowComponent, testCase, {settingsCategory: "defaultWindowSettings"})
            verify(window)
            const windowPacer = findChild(window.contentItem, "windowHoverPacer")
            verify(windowPacer)
            compare(windowPacer.target, window)
            compare(windowPacer.interval, 100)
        }
    }
}
