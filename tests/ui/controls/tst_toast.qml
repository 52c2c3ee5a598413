import QtQuick
import QtTest
import Components
import OrvoStyle

// The toast's timing (50 ms in, hold, 200 ms out, at least 500 ms, 1000 ms by default), measured
// against the clock with lower bounds only, its dropping of messages while disabled and its box.
Item {
    id: scene
    width: 600
    height: 400

    Component {
        id: toastComponent
        OrvoToast {}
    }
    Component {
        id: narrowComponent
        Item {
            width: 60
            height: 200
            property alias toast: toast
            OrvoToast { id: toast; isEnabled: true }
        }
    }

    TestCase {
        id: testCase
        name: "Toast"
        when: windowShown

        function makeToast(enabled) {
            return createTemporaryObject(toastComponent, scene, { isEnabled: enabled })
        }

        function steps(toast) {
            return findChild(toast, "orvoToastFading").animations
        }

        function test_droppedWhileDisabled() {
            const toast = makeToast(false)
            toast.show("Zoom: 120%")
            const label = findChild(toast, "orvoToastLabel")
            compare(label.text, "")
            verify(!findChild(toast, "orvoToastFading").running)
            wait(100)
            compare(toast.opacity, 0)
            // Enabled later, the dropped message does not come back.
            toast.setEnabled(true)
            verify(toast.isEnabled)
            wait(100)
            compare(toast.opacity, 0)
            compare(label.text, "")
        }

        function test_periods_data() {
            return [
                { tag: "no period", period: undefined, total: 1000, hold: 750 },
                { tag: "100", period: 100, total: 500, hold: 250 },
                { tag: "0", period: 0, total: 500, hold: 250 },
                { tag: "negative", period: -40, total: 500, hold: 250 },
                { tag: "exactly the least", period: 500, total: 500, hold: 250 },
                { tag: "3000", period: 3000, total: 3000, hold: 2750 },
                { tag: "a fraction is dropped", period: 1000.7, total: 1000.7, hold: 750 }
            ]
        }

        function test_periods(data) {
            const toast = makeToast(true)
            toast.show("message", data.period)
            compare(toast.toastPeriod, data.total)
            const sequence = steps(toast)
            compare(sequence[0].duration, 50)
            compare(sequence[1].duration, data.hold)
            compare(sequence[2].duration, 200)
            compare(sequence[0].to, 0.9)
            compare(sequence[2].to, 0)
        }

        function test_defaultAfterAnotherPeriod() {
            const toast = makeToast(true)
            toast.show("first", 3000)
            toast.show("second")
            compare(toast.toastPeriod, 1000)
            compare(steps(toast)[1].duration, 750)
        }

        function test_periodThatIsNoNumber() {
            const toast = makeToast(true)
            ignoreWarning(/OrvoToast: ignoring the period/)
            toast.show("message", NaN)
            compare(toast.toastPeriod, 1000)
        }

        // The whole sequence on the clock: at 0.9 after the fade-in, still held until the hold
        // ends, back at 0 no sooner than the period.
        function test_timeline_data() {
            return [
                { tag: "default", period: undefined, total: 1000 },
                { tag: "shortest", period: 100, total: 500 }
            ]
        }

        function test_timeline(data) {
            const toast = makeToast(true)
            const start = Date.now()
            toast.show("Zoom: 150%", data.period)
            compare(findChild(toast, "orvoToastLabel").text, "Zoom: 150%")
            tryCompare(toast, "opacity", 0.9, 1000)
            verify(Date.now() - start >= 50 - 10, "in after " + (Date.now() - start))
            tryVerify(function () { return toast.opacity < 0.9 }, data.total + 2000)
            const fadeStart = Date.now() - start
            verify(fadeStart >= data.total - 200 - 10, "fading out after " + fadeStart)
            tryCompare(toast, "opacity", 0, 2000)
            const end = Date.now() - start
            verify(end >= data.total - 10, "gone after " + end)
            verify(!findChild(toast, "orvoToastFading").running)
        }

        // A second message while the first is held replaces it at once, stays at 0.9 through the
        // fade-in step and lasts one full period from the second call.
        function test_secondMessageWhileHeld() {
            const toast = makeToast(true)
            const label = findChild(toast, "orvoToastLabel")
            toast.show("first", 3000)
            tryCompare(toast, "opacity", 0.9, 1000)
            wait(100)
            const second = Date.now()
            toast.show("second", 600)
            compare(label.text, "second")
            compare(toast.opacity, 0.9)
            wait(30)
            compare(toast.opacity, 0.9)
            tryVerify(function () { return toast.opacity < 0.9 }, 3000)
            verify(Date.now() - second >= 600 - 200 - 10)
            tryCompare(toast, "opacity", 0, 2000)
            verify(Date.now() - second >= 600 - 10)
        }

        function test_look() {
            const toast = makeToast(true)
            const label = findChild(toast, "orvoToastLabel")
            compare(toast.opacity, 0)
            verify(toast.visible)
            compare(toast.z, Infinity)
            compare(toast.radius, 10)
            verify(Qt.colorEqual(toast.color, Style.colors.backgroudColor))
            verify(Qt.colorEqual(toast.border.color, Style.colors.brandColor))
            compare(toast.border.width, 1)
            compare(label.padding, 10)
            compare(label.font.family, "Play")
            compare(label.font.pointSize, 20)
            verify(Qt.colorEqual(label.color, Style.colors.foregroundColor))
            compare(toast.layer.enabled, Style.dropShadowEnabled)
            const shadow = toast.layer.effect.createObject(null)
            compare(shadow.horizontalOffset, 8)
            compare(shadow.verticalOffset, 8)
            verify(shadow.transparentBorder)
            shadow.destroy()
            toast.show("Zoom: 80%")
            compare(toast.width, label.implicitWidth)
            compare(toast.height, label.implicitHeight)
            // Centred, to the whole pixel that anchoring rounds to.
            verify(Math.abs(toast.x - (scene.width - toast.width) / 2) <= 0.5)
            verify(Math.abs(toast.y - (scene.height - toast.height) / 2) <= 0.5)
        }

        // Several words in a narrow parent: the box keeps the label's one-line width and stays
        // centred on its parent.
        function test_narrowParent() {
            const holder = createTemporaryObject(narrowComponent, scene)
            const toast = holder.toast
            toast.show("Zoom: 150% of the channel grid")
            const label = findChild(toast, "orvoToastLabel")
            compare(label.lineCount, 1)
            verify(toast.width > holder.width)
            compare(toast.width, label.implicitWidth)
            verify(Math.abs(toast.x + toast.width / 2 - holder.width / 2) <= 0.5)
        }
    }
}
