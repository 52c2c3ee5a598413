// "qrc:/Main": the main window of the application's module.
import Sonavik

Main {}
