import QtQuick
import QtQuick.Controls
import Qt.labs.settings
import OrvoStyle
import Components

// The base of every top-level window: keeps the window's size and position in the application's
// settings, in the group that `settingsCategory` names. The geometry is read once, when the
// window's creation completes, and written once, when the window is destroyed; a window that keeps
// the category "defaultWindowSettings" never writes and always starts from its defaults.
ApplicationWindow {
    id: window

    property alias settingsCategory: windowSettings.category
    property int defaultWidth: 640
    property int defaultHeight: 270

    // Qt.application is the Qt Quick application object, which has the screen list; held as a var
    // because the type description that the linter reads names only its base type.
    readonly property var qtApplication: Qt.application

    // Whether the point lies on one of the current screens. A screen's area is its size times its
    // device pixel ratio from its virtual origin; both bounds are inclusive.
    function contains(X, Y) {
        const screens = window.qtApplication.screens
        for (let i = 0; i < screens.length; ++i) {
            const s = screens[i]
            if (X >= s.virtualX && X <= s.virtualX + s.width * s.devicePixelRatio
                    && Y >= s.virtualY && Y <= s.virtualY + s.height * s.devicePixelRatio)
                return true
        }
        return false
    }

    // A stored value as an integer, or the fallback when the store holds none or something that
    // is no whole number (a damaged or hand-edited settings file).
    function storedInteger(key, fallback, mustBePositive) {
        const stored = windowSettings.value(key, undefined)
        if (stored === undefined || stored === null || stored === "")
            return fallback
        const number = Number(stored)
        if (!Number.isFinite(number) || !Number.isInteger(number) || (mustBePositive && number <= 0)) {
            console.warn("Ignoring the stored window " + key + " of settings group '"
                         + windowSettings.category + "': " + stored)
            return fallback
        }
        return number
    }

    // Window systems do not all enforce the minimum size (an X server without a window manager
    // does not), so the window keeps its own size at or above it.
    function clampToMinimumSize() {
        if (width < minimumWidth)
            width = minimumWidth
        if (height < minimumHeight)
            height = minimumHeight
    }

    // The hover state follows items that move under a still pointer ten times a second, not on
    // every frame of the live meters.
    HoverPacer {
        objectName: "windowHoverPacer"
        target: window
    }

    // A frame asked for while the render thread still draws the one before waits for its swap, so
    // that the GUI thread does not wait for it in the hand-over.
    FramePacer {
        objectName: "windowFramePacer"
        target: window
    }

    title: qsTr("Orvo Window")
    color: Style.colors.backgroudColor

    onMinimumWidthChanged: clampToMinimumSize()
    onMinimumHeightChanged: clampToMinimumSize()

    Component.onCompleted: {
        const storedX = storedInteger("x", 0, false)
        const storedY = storedInteger("y", 0, false)
        if (contains(storedX, storedY)) {
            x = storedX
            y = storedY
        } else {
            x = 0
            y = 0
        }
        width = storedInteger("width", defaultWidth, true)
        height = storedInteger("height", defaultHeight, true)
        clampToMinimumSize()
    }

    Component.onDestruction: {
        if (windowSettings.category === window.defaultSettingsCategory)
            return
        windowSettings.setValue("width", width)
        windowSettings.setValue("height", height)
        windowSettings.setValue("x", x)
        windowSettings.setValue("y", y)
    }

    // The keys "width", "height", "x" and "y" (all int) are read and written through value() and
    // setValue() rather than as declared properties: a declared property would be written to the
    // store as soon as the group is loaded, the sentinel group included.
    // The sentinel group's name lives outside the settings object: every property declared on a
    // settings object is written to the store, and this one would bring the sentinel group along.
    readonly property string defaultSettingsCategory: "defaultWindowSettings"

    Settings {
        id: windowSettings

        category: window.defaultSettingsCategory
    }
}
