import QtQuick
import QtTest
import Components

// A window whose frames are asked for faster than its render thread draws them: every change still
// reaches a frame, and with a render thread the pacer holds back the requests that come while a
// frame is being drawn (ui_controls_frame_pacer runs this with the software renderer's thread).
// Every window of the program has one.
TestCase {
    id: testCase
    name: "FramePacer"
    when: windowShown

    Component {
        id: windowComponent
        Window {
            id: pacedWindow
            width: 200
            height: 100
            visible: true

            property int frames: 0
            property alias pacer: framePacer
            property alias box: box

            onFrameSwapped: frames += 1

            FramePacer {
                id: framePacer
                objectName: "framePacer"
                target: pacedWindow
            }
            Rectangle {
                id: box
                anchors.fill: parent
                color: "black"
            }
        }
    }

    // A change every millisecond, so that requests come while frames are being drawn.
    Timer {
        id: changer
        property var window: null
        property int changes: 0
        interval: 1
        repeat: true
        onTriggered: {
            changes += 1
            window.box.color = changes % 2 === 0 ? "black" : "white"
        }
    }

    function test_everyChangeReachesAFrame() {
        const window = createTemporaryObject(windowComponent, testCase)
        verify(waitForRendering(window.contentItem))
        compare(window.pacer.target, window)
        changer.window = window
        changer.changes = 0
        const framesBefore = window.frames
        changer.start()
        tryVerify(function () { return window.frames >= framesBefore + 20 }, 10000)
        changer.stop()
        window.box.color = "red"
        // The last change is drawn: the pacer asks again for a request it held back.
        tryVerify(function () {
            const image = grabImage(window.contentItem)
            return image.pixel(100, 50) === Qt.color("red")
        }, 5000)
        if (window.pacer.pacing)
            verify(window.pacer.heldRequests > 0)
        else
            compare(window.pacer.heldRequests, 0)
        // The fallback timer asks again only for requests held back.
        verify(window.pacer.fallbacks >= 0 && window.pacer.fallbacks <= window.pacer.heldRequests)
    }

    function test_letsGoOfTheWindow() {
        const window = createTemporaryObject(windowComponent, testCase)
        verify(waitForRendering(window.contentItem))
        window.pacer.target = null
        compare(window.pacer.target, null)
        const held = window.pacer.heldRequests
        window.box.color = "blue"
        tryVerify(function () { return grabImage(window.contentItem).pixel(100, 50) === Qt.color("blue") }, 5000)
        compare(window.pacer.heldRequests, held)
    }

    // A pacer moved to another window lets go of the first one (whose frames come unheld) and
    // forgets a window that is destroyed under it.
    function test_followsItsTarget() {
        const first = createTemporaryObject(windowComponent, testCase)
        const second = createTemporaryObject(windowComponent, testCase)
        tryVerify(function () { return first.frames > 0 && second.frames > 0 }, 5000)
        const pacer = first.pacer
        const targetSpy = createTemporaryObject(targetSpyComponent, testCase, { target: pacer })
        pacer.target = second
        compare(pacer.target, second)
        compare(targetSpy.count, 1)
        const held = pacer.heldRequests
        changer.window = first
        changer.start()
        const framesBefore = first.frames
        tryVerify(function () { return first.frames >= framesBefore + 10 }, 10000)
        changer.stop()
        compare(pacer.heldRequests, held)
        second.destroy()
        tryVerify(function () { return pacer.target === null }, 5000)
        pacer.target = first
        compare(pacer.target, first)
        first.box.color = "green"
        tryVerify(function () { return grabImage(first.contentItem).pixel(100, 50) === Qt.color("green") }, 5000)
    }

    Component {
        id: targetSpyComponent
        SignalSpy {
            signalName: "targetChanged"
        }
    }
}
