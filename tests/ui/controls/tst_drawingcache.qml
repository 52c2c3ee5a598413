import QtQuick
import QtTest
import Components

// An item whose drawing is kept as a picture (DrawingCache) looks as it does without one, shows
// every change of its drawing, follows its place and visibility, and keeps its input, and a grid of
// pictures given a new zoom shows every picture at once and ends with each painted at that zoom;
// checked on grabbed pixels of the offscreen window, which the software renderer draws.
Item {
    id: scene
    width: 600
    height: 380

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

    // A rounded card kept as a picture over a green backdrop, shown at its zoom (scaled about the
    // top left, as the grid scales its strips), with a live square over it that is not in the
    // picture: the corners show the backdrop, and where the square changes or leaves, the card.
    Component {
        id: roundedComponent
        Item {
            id: roundedHolder
            property real zoom: 1
            // A part of a pixel by which the card lies off the screen's pixels.
            property real offset: 0
            // Whether the picture shows its opaque part as opaque.
            property bool opaquePart: true
            property alias card: card
            property alias live: live
            width: 200
            height: 120
            scale: zoom
            transformOrigin: Item.TopLeft

            Rectangle {
                anchors.fill: parent
                color: "#00ff00"
            }
            Rectangle {
                id: card
                x: 20 + roundedHolder.offset
                y: 20 + roundedHolder.offset
                width: 120
                height: 80
                radius: 12
                color: "#ff0000"
                DrawingCache.zoom: roundedHolder.zoom
                DrawingCache.opaquePart: roundedHolder.opaquePart

                Text {
                    x: 10
                    y: 60
                    font.pixelSize: 10
                    text: "Ab"
                    color: "#0000ff"
                }
            }
            Rectangle {
                id: live
                x: 60
                y: 50
                width: 20
                height: 20
                color: "#ffffff"
            }
        }
    }

    // A grid of kept pictures scaled by their zoom about the top left, as the channel grid scales its
    // strips: each a yellow card with a black line of one unscaled pixel, a text and rows of rounded
    // marks, enough of them that painting every picture again takes more than a frame's budget.
    Component {
        id: gridComponent
        Item {
            id: gridHolder
            property real zoom: 1
            readonly property int columns: 8
            readonly property int rows: 10
            readonly property int cardWidth: 24
            readonly property int cardHeight: 12
            readonly property int lineX: 4
            width: columns * cardWidth
            height: rows * cardHeight
            scale: zoom
            transformOrigin: Item.TopLeft

            Repeater {
                model: gridHolder.columns * gridHolder.rows
                Rectangle {
                    required property int index
                    x: (index % gridHolder.columns) * gridHolder.cardWidth
                    y: Math.floor(index / gridHolder.columns) * gridHolder.cardHeight
                    width: gridHolder.cardWidth
                    height: gridHolder.cardHeight
                    color: "#ffff00"
                    DrawingCache.zoom: gridHolder.zoom

                    Rectangle {
                        x: gridHolder.lineX
                        width: 1
                        height: parent.height
                        color: "#000000"
                    }
                    Text {
                        x: 7
                        font.pixelSize: 8
                        text: "Ab" + parent.index
                        color: "#0000ff"
                    }
                    Grid {
                        x: 7
                        y: 8
                        columns: 16
                        spacing: 0.25
                        Repeater {
                            model: 32
                            Rectangle {
                                width: 0.75
                                height: 0.75
                                radius: 0.35
                                color: "#008000"
                            }
                        }
                    }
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

        // The card's pixel at (x, y) of the holder, which its zoom scales.
        function cardShows(holder, x, y, colour) {
            return Qt.colorEqual(grabImage(scene).pixel(Math.floor(holder.zoom * x), Math.floor(holder.zoom * y)), colour)
        }

        // A rounded picture shows what lies under its corners, and a live item over it that
        // changes or moves away leaves the picture whole around and under it (the picture's opaque
        // part hides what is under it from the renderer, its corners do not).
        function test_roundedOverBackdrop_data() {
            return [
                { tag: "zoom 1", zoom: 1, offset: 0 },
                { tag: "zoom 1.4", zoom: 1.4, offset: 0 },
                { tag: "zoom 2", zoom: 2, offset: 0 },
                { tag: "zoom 1.4 off the pixels", zoom: 1.4, offset: 0.3 },
                { tag: "zoom 0.6 off the pixels", zoom: 0.6, offset: 0.3 },
                { tag: "zoom 1 without its opaque part", zoom: 1, offset: 0, opaquePart: false },
                { tag: "zoom 1.4 off the pixels without its opaque part", zoom: 1.4, offset: 0.3, opaquePart: false },
                { tag: "zoom 1, its opaque part dropped once shown", zoom: 1, offset: 0, dropped: true }
            ]
        }

        function test_roundedOverBackdrop(data) {
            const holder = createTemporaryObject(roundedComponent, scene,
                                                 { zoom: data.zoom, offset: data.offset,
                                                   opaquePart: data.opaquePart !== false })
            if (data.dropped) {
                waitForRendering(scene)
                tryVerify(function () { return cardShows(holder, 30, 30, "#ff0000") })
                holder.opaquePart = false
                verify(holder.card.DrawingCache.active)
            }
            compare(holder.card.DrawingCache.opaquePart, data.opaquePart !== false && !data.dropped)
            waitForRendering(scene)
            tryVerify(function () { return cardShows(holder, 30, 30, "#ff0000") })
            // The corners: the backdrop, neither a hole nor the window's colour.
            const o = data.offset
            verify(cardShows(holder, 20.5 + o, 20.5 + o, "#00ff00"))
            verify(cardShows(holder, 139.5 + o, 20.5 + o, "#00ff00"))
            verify(cardShows(holder, 20.5 + o, 99.5 + o, "#00ff00"))
            verify(cardShows(holder, 139.5 + o, 99.5 + o, "#00ff00"))
            // The edges between the corners and the middle are the card's.
            verify(cardShows(holder, 20.5, 60, "#ff0000"))
            verify(cardShows(holder, 80, 20.5, "#ff0000"))
            verify(cardShows(holder, 80, 99.5, "#ff0000"))
            verify(cardShows(holder, 70, 60, "#ffffff"))
            for (let i = 0; i < 3; ++i) {
                holder.live.color = i % 2 ? "#ffffff" : "#000000"
                tryVerify(function () { return cardShows(holder, 70, 60, holder.live.color) })
                verify(cardShows(holder, 55, 60, "#ff0000"))
                verify(cardShows(holder, 85, 60, "#ff0000"))
            }
            // Over the card's top left corner and away again: the corner shows the backdrop.
            holder.live.x = 15
            holder.live.y = 15
            tryVerify(function () { return cardShows(holder, 21, 21, holder.live.color) })
            holder.live.x = 60
            holder.live.y = 50
            tryVerify(function () { return cardShows(holder, 70, 60, holder.live.color) })
            verify(cardShows(holder, 20.5 + data.offset, 20.5 + data.offset, "#00ff00"))
            // Moved away: the card where it was, and the square where it went (past the card's
            // corner, over the backdrop).
            holder.live.x = 130
            holder.live.y = 90
            tryVerify(function () { return cardShows(holder, 70, 60, "#ff0000") })
            verify(cardShows(holder, 61, 51, "#ff0000"))
            verify(cardShows(holder, 145, 105, holder.live.color))
            verify(cardShows(holder, 30, 30, "#ff0000"))
            // A change in the card reaches its picture, its corners still the backdrop's.
            holder.card.color = "#ffff00"
            tryVerify(function () { return cardShows(holder, 30, 30, "#ffff00") })
            verify(cardShows(holder, 70, 60, "#ffff00"))
            verify(cardShows(holder, 20.5, 20.5, "#00ff00"))
        }

        // Every card shows its fill at the zoom (no card left out while pictures wait for it).
        function cardsFilled(image, holder) {
            const z = holder.zoom
            for (let i = 0; i < holder.columns * holder.rows; ++i) {
                const x = (i % holder.columns) * holder.cardWidth
                const y = Math.floor(i / holder.columns) * holder.cardHeight
                if (!Qt.colorEqual(image.pixel(Math.floor(z * (x + 2)), Math.floor(z * (y + 6))), "#ffff00"))
                    return "card " + i + " is not filled"
            }
            return ""
        }

        // Every card's line is exactly the zoom's width of black between yellow pixels: painted at
        // the zoom, not a picture of another zoom scaled (which blends its edges).
        function cardsSharp(image, holder) {
            const z = holder.zoom
            for (let i = 0; i < holder.columns * holder.rows; ++i) {
                const lineX = z * ((i % holder.columns) * holder.cardWidth + holder.lineX)
                const y = z * (Math.floor(i / holder.columns) * holder.cardHeight + 6)
                for (let dx = -1; dx <= z; ++dx) {
                    const expected = dx >= 0 && dx < z ? "#000000" : "#ffff00"
                    if (!Qt.colorEqual(image.pixel(lineX + dx, y), expected))
                        return "card " + i + " at " + (lineX + dx) + "," + y + " is " + image.pixel(lineX + dx, y)
                }
            }
            return ""
        }

        // What keeps the cards from being sharp once the time is up; "" as soon as they are.
        function sharpWithin(holder, ms) {
            const deadline = Date.now() + ms
            for (;;) {
                const failure = cardsSharp(grabImage(scene), holder)
                if (failure === "" || Date.now() > deadline)
                    return failure
                wait(20)
            }
        }

        // A new zoom shows every picture at once (the old one scaled while it waits) and ends with
        // every one painted at the new zoom, whole-pixel sharp.
        function test_zoomStepRepaints_data() {
            return [
                { tag: "1 to 2", from: 1, to: 2 },
                { tag: "2 to 3", from: 2, to: 3 },
                { tag: "1 to 3", from: 1, to: 3 }
            ]
        }

        function test_zoomStepRepaints(data) {
            const holder = createTemporaryObject(gridComponent, scene, { zoom: data.from })
            waitForRendering(scene)
            compare(sharpWithin(holder, 5000), "")
            holder.zoom = data.to
            compare(cardsFilled(grabImage(scene), holder), "")
            compare(sharpWithin(holder, 5000), "")
            compare(cardsFilled(grabImage(scene), holder), "")
        }
    }
}
