import QtQuick
import QtQuick.Controls
import OrvoStyle
import OrvoShared
import Sonavik

// Picks a frequency (MHz, shown with three decimals and "MHz") from the frequency list, or takes a
// typed one, or a typed range "start:count,step". It writes nothing to a channel or device: it
// emits `frequencyRequested`, and the host decides what to write. With `canUpdateModel` a typed
// frequency not yet in the list joins it, and each row offers a delete button.
//
// A typed range is refused (logged, nothing sent, the text stays) when it expands to more than
// Utils.rangeEntriesMax values or leaves the valid frequencies; its values are put on the kHz grid
// that devices report, so that a generated 470.15000000000003 is the 470.15 a device reports.
OrvoComboBox {
    id: box

    readonly property string szUnit: "MHz"
    readonly property real defaultFrequency: 0
    property real currentFrequency: defaultFrequency
    property bool canUpdateModel: false

    signal frequencyRequested(real requestedFrequency)

    editable: activeFocus
    displayText: currentFrequency >= 0 ? formatFrequency(currentFrequency) : ""
    delayedModel: Frequencies.model
    textRole: Frequencies.freqKey

    function formatFrequency(frequency) {
        return Number(frequency).toFixed(3) + " " + szUnit
    }

    function getIndexFromFrequency(frequency) {
        if (frequency === undefined || frequency === null)
            return -1
        let number = frequency
        if (typeof frequency === "string") {
            number = Number(frequency)
            if (frequency.trim() === "" || isNaN(number)) {
                console.warn("Unable to convert the requested search frequency '" + frequency + "' to a valid number")
                return -1
            }
        } else if (typeof frequency !== "number" || isNaN(frequency)) {
            console.warn("The requested frequency '" + frequency + "' is not a number")
            return -1
        }
        if (number < 0)
            return -1
        const list = Frequencies.model
        for (let row = 0; row < list.count; ++row) {
            if (Attributes.getValue(list.get(row, Frequencies.freqKey)) === number)
                return row
        }
        return -1
    }

    // The values of the typed text, or undefined (logged) when it is refused.
    function parseTypedText(text) {
        const values = Utils.parseFrequencyRange(text)
        if (!Utils.isValueValid(values) || values.length === 0)
            return undefined
        if (Utils.frequencyRangeCountRegEx.exec(String(text)) === null)
            return values
        const gridded = []
        for (let i = 0; i < values.length; ++i) {
            const value = Devices.convertKHzToMHz(Devices.convertMHzToKHz(values[i]))
            if (!(value >= Utils.frequencyMin && value < Utils.frequencyMax)) {
                console.warn("Requested invalid frequency range: " + text)
                return undefined
            }
            gridded.push(value)
        }
        return gridded
    }

    function addToList(values) {
        // One pass over the list, then a look-up per value.
        const known = new Set()
        const list = Frequencies.model
        for (let row = 0; row < list.count; ++row)
            known.add(Attributes.getValue(list.get(row, Frequencies.freqKey)))
        for (let i = 0; i < values.length; ++i) {
            if (known.has(values[i]))
                continue
            known.add(values[i])
            AppActions.AddFreqToInventory({ frequency: values[i] })
        }
    }

    onAccepted: {
        const values = parseTypedText(box.inputText.text)
        if (values === undefined)
            return
        if (canUpdateModel)
            addToList(values)
        const first = values[0]
        Qt.callLater(function() { box.frequencyRequested(first) })
        box.endEditing()
    }

    // Editing starts with the number alone.
    Connections {
        target: box.inputText
        function onActiveFocusChanged() {
            if (box.inputText.activeFocus) {
                const suffix = " " + box.szUnit
                const text = box.displayText
                box.inputText.text = text.endsWith(suffix) ? text.slice(0, text.length - suffix.length) : text
            } else {
                box.inputText.text = ""
            }
        }
    }

    // The parent takes the active focus (the box itself first gives it up, should the parent be a
    // focus scope that would hand it straight back).
    function endEditing() {
        box.focus = false
        if (box.parent)
            box.parent.forceActiveFocus()
    }

    onPopupAboutToShow: {
        box.currentIndex = box.getIndexFromFrequency(box.currentFrequency)
    }

    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index
        readonly property var frequency: Attributes.getValue(model[Frequencies.freqKey])

        objectName: "freqComboItem" + index
        width: box.width
        height: box.height
        highlighted: ListView.isCurrentItem
        clip: true
        padding: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        background: Item {}

        onClicked: {
            box.frequencyRequested(row.frequency)
            box.popup.close()
            box.focus = false
        }

        contentItem: Item {}

        Rectangle {
            objectName: "rowBackground"
            anchors.fill: parent
            radius: 4
            color: row.highlighted ? Style.colors.secondaryBackgroundColor : "transparent"

            Text {
                id: frequencyText
                objectName: "freqRowText"
                anchors.left: parent.left
                anchors.leftMargin: Style.mediumMargin
                anchors.right: deleteButton.visible ? deleteButton.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: Utils.isValueValid(row.frequency) ? box.formatFrequency(row.frequency) : ""
                textFormat: Text.PlainText
                font: box.font
                color: Style.colors.white
                elide: Text.ElideRight
            }

            OrvoIconButton {
                id: deleteButton
                objectName: "freqRowDeleteButton"
                visible: box.canUpdateModel
                anchors.right: parent.right
                anchors.rightMargin: Style.smallMargin
                anchors.verticalCenter: parent.verticalCenter
                text: Style.icons.trash
                font.family: Style.iconFont
                font.pixelSize: 8
                color: Style.colors.white
                hoverColor: Style.colors.errorColor
                onClicked: AppActions.RemoveFreqFromInventory(row.model[Frequencies.idKey])
            }
        }
    }
}
