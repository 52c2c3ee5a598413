import QtQuick
import QtQuick.Layouts
import QtTest
import Components

// TextDivider places its caption and lines itself; they must land where the row layout it had
// before placed them (5 pixels apart, the caption as wide as its text rounded up, the lines
// sharing the rest, each edge snapped to the pixel). The layout form is kept here as the reference
// and both are laid out over a range of widths, heights, captions and alignments.
TestCase {
    id: testCase
    name: "DividerLayout"
    when: windowShown
    width: 200
    height: 60
    visible: true

    Component {
        id: layoutComponent
        Item {
            id: root
            property alias text: caption.text
            property int textAlign: Qt.AlignHCenter
            implicitHeight: Math.max(caption.implicitHeight, 1)
            RowLayout {
                anchors.fill: parent
                spacing: 5
                Rectangle {
                    objectName: "left"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    Layout.alignment: Qt.AlignVCenter
                    visible: root.textAlign !== Qt.AlignLeft
                }
                Text {
                    id: caption
                    objectName: "caption"
                    Layout.fillHeight: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: "Play"
                    font.pixelSize: 7
                }
                Rectangle {
                    objectName: "right"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    Layout.alignment: Qt.AlignVCenter
                    visible: root.textAlign !== Qt.AlignRight
                }
            }
        }
    }

    Component {
        id: dividerComponent
        TextDivider {}
    }

    function test_placedAsTheLayout_data() {
        const rows = []
        for (const text of ["Control", "Battery", "Talk Switch", "A"])
            rows.push({ tag: text, text: text })
        return rows
    }

    function test_placedAsTheLayout(data) {
        const parts = [["left", "textDividerLeftLine"], ["caption", "textDividerCaption"],
                       ["right", "textDividerRightLine"]]
        let checked = 0
        for (let width = 40; width < 120; width += 1.3) {
            for (const height of [undefined, 11, 12.5]) {
                for (const align of [Qt.AlignHCenter, Qt.AlignLeft, Qt.AlignRight]) {
                    const properties = { width: width, text: data.text, textAlign: align }
                    const expected = createTemporaryObject(layoutComponent, testCase, properties)
                    const divider = createTemporaryObject(dividerComponent, testCase, properties)
                    if (height !== undefined) {
                        expected.height = height
                        divider.height = height
                    }
                    for (const [was, is] of parts) {
                        const a = findChild(expected, was)
                        const b = findChild(divider, is)
                        const what = data.text + " " + width + " x " + height + ", alignment " + align + ": " + is
                        compare(b.visible, a.visible, what)
                        if (a.visible)
                            compare(Qt.rect(b.x, b.y, b.width, b.height), Qt.rect(a.x, a.y, a.width, a.height), what)
                        ++checked
                    }
                    expected.destroy()
                    divider.destroy()
                }
            }
        }
        verify(checked > 1000)
    }
}
