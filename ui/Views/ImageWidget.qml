import QtQuick

// A picture scaled to the width it is given, keeping its aspect ratio.
Image {
    objectName: "imageWidget"
    height: sourceSize.width > 0 ? sourceSize.height * width / sourceSize.width : 0
    fillMode: Image.Stretch
}
