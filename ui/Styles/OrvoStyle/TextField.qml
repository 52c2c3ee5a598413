import QtQuick.Controls.Basic as Basic

// The program's text field: the Basic style's text field with the style's placeholder colour.
// The documents that use it set their own text colour, font and background.
Basic.TextField {
    placeholderTextColor: Style.colors.placeHolderTextColor
}
