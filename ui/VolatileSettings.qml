pragma Singleton
import QtQuick

// Settings that live as long as the running program and are never saved.
QtObject {
    // Zelt group and broadcast commands are confirmed by the user while this is true.
    property bool showConfirmationBoxGroupCommand: true
}
