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

    // A shape for the area that can change without the area changing: only a hover event then
    // tells the area whether the pointer is still in it.
    QtObject {
        id: mask
        property bool inside: true
        function contains(point: point): bool {
            return inside && point.x >= 0 && point.y >= 0 && point.x < area.width && point.y < area.height
        }
    }

    // Items without hover: what they draw, and where, moves nothing under the pointer.
    Rectangle {
        id: box
        x: 10
        y: 150
        width: 20
        height: 20
        color: "red"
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

        // Only a frame in which an item that takes hover changed its place sends a hover event.
        function test_drawingChangesSendNoHover_data() {
            return [
                { tag: "a drawing", change: function () {}, hovers: false },
                { tag: "an item without hover moved", change: function () { box.x += 10 }, hovers: false },
                { tag: "the area's opacity", change: function () { area.opacity = area.opacity === 1 ? 0.5 : 1 },
                  hovers: false },
                { tag: "the area moved", change: function () { area.x -= 1 }, hovers: true },
                { tag: "the area resized", change: function () { area.width += 1 }, hovers: true }
            ]
        }

        function test_drawingChangesSendNoHover(data) {
            area.containmentMask = mask
            mask.inside = true
            mouseMove(scene, 250, 50)
            compare(area.containsMouse, true)
            pacer.interval = 20
            // The paced events that the move itself caused go by first.
            wait(100)
            mask.inside = false
            data.change()
            // A frame comes in every case: the box draws anew.
            box.border.width = box.border.width === 0 ? 1 : 0
            verify(waitForRendering(scene))
            wait(100)
            // A hover event finds the pointer outside the area's shape.
            compare(area.containsMouse, !data.hovers)
            area.containmentMask = null
            area.opacity = 1
            area.width = 100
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
