import QtQuick
import QtTest
import Components

// A repaint area covers its items' rectangles, marks itself changed in a frame in which one of its
// items or a part of one changed (and only then), draws nothing, and the items it covers look as
// they do without it; checked on the offscreen window, which the software renderer draws.
Item {
    id: scene
    width: 200
    height: 120

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
    }

    Component {
        id: areaComponent
        Item {
            property alias first: first
            property alias second: second
            property alias part: part
            property alias other: other
            property alias area: area
            anchors.fill: parent

            Rectangle {
                id: first
                x: 10
                y: 10
                width: 20
                height: 30
                color: "#ff0000"
            }
            Item {
                id: second
                x: 50
                y: 20
                width: 20
                height: 40

                Rectangle {
                    id: part
                    width: 20
                    height: 10
                    color: "#0000ff"
                }
            }
            Rectangle {
                id: other
                x: 150
                y: 80
                width: 10
                height: 10
                color: "#00ff00"
            }
            RepaintArea {
                id: area
                items: [first, second]
            }
        }
    }

    TestCase {
        name: "RepaintArea"
        when: windowShown


        function test_covers_the_items() {
            const item = createTemporaryObject(areaComponent, scene)
            waitForRendering(item)
            compare(item.area.coveredRect(), Qt.rect(10, 10, 60, 50))
            item.second.y = 70
            compare(item.area.coveredRect(), Qt.rect(10, 10, 60, 100))
        }

        // Case, the change, and whether the area marks the frame.
        function test_marks_data() {
            return [
                { tag: "an item's colour", change: function(item) { item.first.color = "#800000" }, marked: true },
                { tag: "a part of an item", change: function(item) { item.part.height = 20 }, marked: true },
                { tag: "an item's move", change: function(item) { item.second.x = 60 }, marked: true },
                { tag: "an item hidden", change: function(item) { item.first.visible = false }, marked: true },
                { tag: "an item it does not cover", change: function(item) { item.other.color = "#008000" },
                  marked: false }
            ]
        }

        function test_marks(data) {
            const item = createTemporaryObject(areaComponent, scene)
            waitForRendering(item)
            // A frame with nothing changed that the area covers.
            item.other.x = 140
            waitForRendering(item)
            const before = item.area.marks
            data.change(item)
            waitForRendering(item)
            compare(item.area.marks > before, data.marked)
        }

        // Nothing of the area shows: the window shows the items as drawn, the rest white.
        function test_draws_nothing() {
            const item = createTemporaryObject(areaComponent, scene)
            waitForRendering(item)
            item.part.color = "#0000fe"
            waitForRendering(item)
            const image = grabImage(scene)
            verify(Qt.colorEqual(image.pixel(15, 15), "#ff0000"))
            verify(Qt.colorEqual(image.pixel(55, 25), "#0000fe"))
            verify(Qt.colorEqual(image.pixel(40, 30), "#ffffff"))
            verify(Qt.colorEqual(image.pixel(55, 45), "#ffffff"))
        }
    }
}
