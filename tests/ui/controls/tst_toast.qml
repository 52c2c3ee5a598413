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

        // The lower bound of a moment that the sequence puts `ms` after its start. Offscreen, as the
        // tests run, animations follow the wall clock; the bound leaves a margin for an animation
        // clock that runs a little ahead of it and still tells one period from another. (Under an
        // X server without a real display the render loop paces animations by an assumed refresh
        // rate, well ahead of the wall clock for short sequences: these checks are for offscreen.)
        function atLeast(ms) {
            return ms * 0.9 - 10
        }

        // The moments of the opacity sequence, recorded as the opacity changes (so that a busy
        // machine that polls late cannot miss a step): when 0.9 is reached, when it is left and
        // when 0 is reached, in milliseconds from `start`.
        function recordSequence(toast, start) {
            // A toast already held counts as held from the start.
            const moments = { held: toast.opacity === 0.9 ? 0 : -1, fading: -1, gone: -1 }
            toast.opacityChanged.connect(function () {
                const now = Date.now() - start
                if (moments.held < 0 && toast.opacity === 0.9)
                    moments.held = now
                else if (moments.held >= 0 && moments.fading < 0 && toast.opacity < 0.9)
                    moments.fading = now
                if (moments.fading >= 0 && moments.gone < 0 && toast.opacity === 0)
                    moments.gone = now
            })
            return moments
        }

        // The whole sequence on the clock: at 0.9 after the fade-in, held until the hold ends,
        // back at 0 no sooner than the period.
        function test_timeline_data() {
            return [
                { tag: "default", period: undefined, total: 1000 },
                { tag: "shortest", period: 100, total: 500 },
                { tag: "longer", period: 1500, total: 1500 }
            ]
        }

        function test_timeline(data) {
            const toast = makeToast(true)
            const start = Date.now()
            const moments = recordSequence(toast, start)
            toast.show("Zoom: 150%", data.period)
            compare(findChild(toast, "orvoToastLabel").text, "Zoom: 150%")
            tryVerify(function () { return moments.gone >= 0 }, data.total + 5000)
            verify(moments.held >= atLeast(50), "at 0.9 after " + moments.held)
            verify(moments.fading >= atLeast(data.total - 200), "fading out after " + moments.fading)
            verify(moments.gone >= atLeast(data.total), "gone after " + moments.gone)
            verify(!findChild(toast, "orvoToastFading").running)
        }

        // A second message while the first is held replaces it at once, stays at 0.9 through the
        // fade-in step and lasts one full period from the second call.
        function test_secondMessageWhileHeld() {
            const toast = makeToast(true)
            const label = findChild(toast, "orvoToastLabel")
            // The first toast would be gone within its 1000 ms; the second, longer one must last
            // its own period from the second call.
            toast.show("first", 1000)
            tryCompare(toast, "opacity", 0.9, 2000)
            const second = Date.now()
            const moments = recordSequence(toast, second)
            let lowest = toast.opacity
            toast.opacityChanged.connect(function () {
                if (moments.fading < 0)
                    lowest = Math.min(lowest, toast.opacity)
            })
            toast.show("second", 2000)
            compare(label.text, "second")
            compare(toast.opacity, 0.9)
            tryVerify(function () { return moments.gone >= 0 }, 8000)
            compare(lowest, 0.9, "the opacity stays at 0.9 until the fade-out")
            verify(moments.fading >= atLeast(2000 - 200), "fading out after " + moments.fading)
            verify(moments.gone >= atLeast(2000), "gone after " + moments.gone)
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
