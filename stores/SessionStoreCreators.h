#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace Orvo {

class Store;

// How the application store gets its six session stores.
//
// One creator per kind of session store; a creator builds its store with the given QObject parent
// (the application store). A kind without a creator has no store: the application store then
// leaves it out of the session, of the action dispatch and of the wiring. ForThisBuild holds the
// stores of the program; tests fill a set of their own. A plain value, used on the GUI thread.
class SessionStoreCreators
{
public:
    // The six kinds, in the order in which the application store creates them; that is also the
    // order in which they receive every action.
    enum class Kind
    {
        Transmitter,
        Channel,
        Frequency,
        Receiver,
        Group,
        Note,
    };

    using Creator_t = std::function<Store *(QObject *pParent)>;

    // The kinds in creation order.
    static const QList<Kind> &CreationOrder();
    // The store id that a store of the kind must report ("transmitterStore", ..., "NoteStore").
    static QString GetStoreId(Kind kind);

    // The session stores of the program.
    static SessionStoreCreators ForThisBuild();

    // No creator at all.
    SessionStoreCreators() = default;

    void Set(Kind kind, Creator_t creator);
    bool Has(Kind kind) const { return m_creators.contains(kind); }

    // A new store of the kind with that parent; null when the kind has no creator.
    Store *Create(Kind kind, QObject *pParent) const;

private:
    QMap<Kind, Creator_t> m_creators;
};

} // namespace Orvo
