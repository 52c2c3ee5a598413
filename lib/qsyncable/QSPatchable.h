#pragma once

#include <QVariantList>
#include <QVariantMap>

// The row-level patch operations a list model accepts: rows inserted at an index, moved, removed
// and merged. A patch producer (a diff of two lists, a store replaying its changes) drives any
// model through these four operations without knowing its class.
//
// Not a QObject, so that a model can derive from QAbstractListModel and from this interface.
class QSPatchable
{
public:
    virtual ~QSPatchable();

    // Inserts the rows of the list (each a QVariantMap) before the row at index.
    virtual void insert(int index, const QVariantList &value) = 0;

    // Moves count rows starting at from so that the first of them ends at index to.
    virtual void move(int from, int to, int count) = 0;

    // Removes count rows starting at index.
    virtual void remove(int index, int count) = 0;

    // Merges the map into the row at index (or appends it when index is the row count).
    virtual void set(int index, const QVariantMap &data) = 0;

protected:
    QSPatchable() = default;
    QSPatchable(const QSPatchable &) = default;
    QSPatchable &operator=(const QSPatchable &) = default;
};
