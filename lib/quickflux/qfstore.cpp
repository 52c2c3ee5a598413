/*
 * Connects a store to a dispatcher's output and spreads each action over the tree of stores below
 * it. Binding records the source, and FollowSource resolves it to a dispatcher, again on each
 * change the creator reports. Delivery goes depth first: a store P with children A and B signals
 * in the order A, B, P.
 */
#include "lib/quickflux/qfstore.h"

#include "lib/quickflux/qfactioncreator.h"
#include "lib/quickflux/qfappdispatcher.h"
#include "lib/quickflux/qflogging.h"

#include <QList>

#include <utility>

QFStore::QFStore(QObject *parent) : QObject(parent) {}

QFStore::~QFStore() = default;

void QFStore::bind(QObject *source)
{
    QObject::disconnect(m_sourceConnection);
    m_source = source;
    if (auto *creator = qobject_cast<QFActionCreator *>(source)) {
        m_sourceConnection = connect(creator, &QFActionCreator::dispatcherChanged, this, &QFStore::FollowSource);
    } else if (source && !qobject_cast<QFAppDispatcher *>(source)) {
        qCWarning(lcQuickFlux) << "Store bound to an object that is neither an action creator nor a dispatcher:"
                               << source;
    }
    // For a null source this resolves to no dispatcher, so Attach merely drops the old connection.
    FollowSource();
}

void QFStore::FollowSource()
{
    QFAppDispatcher *dispatcher = qobject_cast<QFAppDispatcher *>(m_source.data());
    if (auto *creator = qobject_cast<QFActionCreator *>(m_source.data())) {
        dispatcher = creator->dispatcher();
    }
    Attach(dispatcher);
}

void QFStore::Attach(QFAppDispatcher *dispatcher)
{
    // Dropped first, since a second connection to the same dispatcher would deliver each action
    // twice.
    QObject::disconnect(m_dispatcherConnection);
    m_dispatcherConnection = QMetaObject::Connection();
    if (dispatcher) {
        // Direct: delivery is synchronous, and script values stay on the engine's thread.
        m_dispatcherConnection =
            connect(dispatcher, &QFAppDispatcher::dispatched, this, &QFStore::dispatch, Qt::DirectConnection);
    }
}

void QFStore::dispatch(const QString &type, const QJSValue &message)
{
    // The children as they are now; a store that a handler destroys is skipped.
    QList<QPointer<QFStore>> stores;
    for (QObject *child : children()) {
        if (auto *store = qobject_cast<QFStore *>(child)) {
            stores.append(store);
        }
    }
    // A child's handler may destroy this store as well; after that neither the loop nor the signal
    // may touch it.
    QPointer<QFStore> self(this);
    for (const auto &store : std::as_const(stores)) {
        if (store) {
            store->dispatch(type, message);
        }
        if (!self) {
            return;
        }
    }
    emit dispatched(type, message);
}
