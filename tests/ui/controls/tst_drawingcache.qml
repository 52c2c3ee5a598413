import QtQuick
import QtTest
import Components

// An item whose drawing is kept as a picture (DrawingCache) looks as it does without one, shows
// every change of its drawing, follows its place and visibility, and keeps its input; checked on
// grabbed pixels of the offscreen window, which the software renderer draws.
Item {
    id: scene
    width: 300
    height: 200

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
    }

    Component {
        id: keptComponent
        Item {
            id: holder
            property alias zoom: source.zoom
            property alias source: source
            property alias inner: inner
            property alias clicks: area.clicks
            width: 300
            height: 200

            Rectangle {
                id: source
                property real zoom: 1
                x: 20
                y: 20
                width: 100
                height: 40
                color: "#ff0000"
                DrawingCache.zoom: zoom

                Rectangle {
                    id: inner
                    x: 50
                    width: 50
                    height: 40
                    radius: 8
                    color: "#0000ff"
                }
                MouseArea {
                    id: area
                    property int clicks: 0
                    anchors.fill: parent
                    onClicked: ++clicks
                }
            }
        }
    }

    TestCase {
        name: "DrawingCache"
        when: windowShown

        function colourAt(x, y) {
            return grabImage(scene).pixel(x, y)
        }

        function shows(x, y, colour) {
            return Qt.colorEqual(colourAt(x, y), colour)
        }

        // The zoom at which the picture is made; 0 keeps none (the item draws itself).
        function test_looksAndFollows_data() {
            return [
                { tag: "no picture", zoom: 0 },
                { tag: "zoom 1", zoom: 1 },
                { tag: "zoom 1.4", zoom: 1.4 },
                { tag: "zoom 0.6", zoom: 0.6 }
            ]
        }

        function test_looksAndFollows(data) {
            const holder = createTemporaryObject(keptComponent, scene, { zoom: data.zoom })
            compare(holder.source.DrawingCache.active, data.zoom > 0)
            waitForRendering(scene)
            tryVerify(function () { return shows(40, 40, "#ff0000") })
            verify(shows(95, 40, "#0000ff"))
            verify(shows(10, 10, "#ffffff"))
            // A change inside the item reaches the picture.
            holder.inner.color = "#00ff00"
            tryVerify(function () { return shows(95, 40, "#00ff00") })
            verify(shows(40, 40, "#ff0000"))
            // The picture follows the item's place, size and visibility.
            holder.source.x = 120
            tryVerify(function () { return shows(140, 40, "#ff0000") })
            verify(shows(40, 40, "#ffffff"))
            holder.source.width = 40
            tryVerify(function () { return shows(165, 40, "#ffffff") })
            verify(shows(150, 40, "#ff0000"))
            holder.source.visible = false
            tryVerify(function () { return shows(140, 40, "#ffffff") })
            holder.source.visible = true
            tryVerify(function () { return shows(140, 40, "#ff0000") })
            // Its input is the item's.
            mouseClick(holder.source, 5, 5)
            compare(holder.clicks, 1)
        }

        // Without a zoom the item draws itself again, changes and all; with one again, a picture.
        function test_zoomOnAndOff() {
            const holder = createTemporaryObject(keptComponent, scene, { zoom: 1 })
            waitForRendering(scene)
            tryVerify(function () { return shows(95, 40, "#0000ff") })
            holder.zoom = 0
            compare(holder.source.DrawingCache.active, false)
            holder.inner.color = "#00ff00"
            tryVerify(function () { return shows(95, 40, "#00ff00") })
            holder.zoom = 2
            compare(holder.source.DrawingCache.active, true)
            holder.inner.color = "#ff00ff"
            tryVerify(function () { return shows(95, 40, "#ff00ff") })
            verify(shows(40, 40, "#ff0000"))
        }

        // An item destroyed while its drawing is kept takes the picture with it.
        function test_destroyedWhileKept() {
            const holder = createTemporaryObject(keptComponent, scene, { zoom: 1 })
            waitForRendering(scene)
            tryVerify(function () { return shows(40, 40, "#ff0000") })
            holder.source.destroy()
            tryVerify(function () { return shows(40, 40, "#ffffff") })
        }
    }
}
