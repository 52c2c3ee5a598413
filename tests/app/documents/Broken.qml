import QtQuick

// Cannot be created: the type does not exist.
NoSuchType {
}
