#pragma once

// The names by which the step runner finds what a step acts on: a path of objectNames,
// "outer/inner/...", each part naming a visible object among the descendants (at any depth) of a
// match of the part before it; the first part is searched in every visible window, and a window
// of that objectName matches it too.
//
// A part is NAME{PROP=VALUE}...[N]:
//   NAME      an objectName, or "*" for any object, named or not
//   {P=V}     only the objects whose property path P (PropertyPath.h: "text",
//             "channelLiveData.deviceAttributes.name.value") reads V; several filters all hold.
//             Inside the braces "/" is no separator, and "" takes the next character as it is
//             ("{text=a\}b}" is the text "a}b")
//   [N]       the N-th (0-based) of the matches, in item-tree order (a depth-first walk of the
//             child items, window by window)
// A part without an index keeps every match, so that "row/label" is the first label in any row and
// "row[2]/label" the first label in the third row.
//
// The walk descends from an item into its child items and into the popups declared in it (a
// Popup is no item: it counts as visible while it is open, and its own items are searched
// below it); every object is visited once, and hidden windows are passed over.
//
// Pure functions of the object trees given; no ownership is taken. Thread: the GUI thread (the
// trees are read as they are).

#include <QList>
#include <QString>

class QObject;
class QQuickItem;
class QWindow;

namespace Orvo::Screenshot {

struct NameFilter_t
{
    QString sProperty;
    QString sValue;

    bool operator==(const NameFilter_t &other) const { return sProperty == other.sProperty && sValue == other.sValue; }
};

struct NamePart_t
{
    // "*" for any object.
    QString sName;
    QList<NameFilter_t> filters;
    // The index of "[N]", -1 without one.
    int nIndex = -1;

    bool operator==(const NamePart_t &other) const
    {
        return sName == other.sName && filters == other.filters && nIndex == other.nIndex;
    }
};

// The parts of a path; false with the reason for an empty path or part, a filter without "=" or
// its closing brace, or an index that is not a whole number in brackets at the end of its part.
bool ParseNamePath(const QString &sPath, QList<NamePart_t> &parts, QString &sError);

// Every match of the whole path among the windows given, in item-tree order: an empty list when
// nothing matches.
QList<QObject *> FindAll(const QList<QWindow *> &windows, const QList<NamePart_t> &parts);

// The first match of the path, or null; null also for a path that does not parse.
QObject *FindPath(const QList<QWindow *> &windows, const QString &sPath);

// The item that stands for a match on the screen: the item itself, a window's content item, a
// popup's own item (the parent of its contents); null for anything else.
QQuickItem *ItemOf(QObject *pObject);

// Whether the object is a visible item, a visible window or an open popup.
bool IsShown(QObject *pObject);

} // namespace Orvo::Screenshot
