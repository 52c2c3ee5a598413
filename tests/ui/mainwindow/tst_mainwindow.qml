import QtQuick
import QtTest
import Sonavik

TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    Component {
        id: mainComponent
        Main {}
    }

    function test_create() {
        const main = createTemporaryObject(mainComponent, null)
        verify(main)
        compare(main.title, "Untitled")
    }
}
