#pragma once

#include "lib/quickflux/qfappdispatcher.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>

class QQmlEngine;
class QFActionCreatorSignalProxy;

// Base of an action creator: a class whose signals are actions. After `registerSignals`, emitting
// any signal that the subclass declares dispatches an action whose type is the signal's name and
// whose message is a new script object with one property per parameter, named as the parameter and
// set in parameter order (an invalid QVariant argument arrives as `undefined`, its key present).
//
//     class Actions : public QFActionCreator {
//         Q_OBJECT
//     signals:
//         void LoadSession(QString fileUrlString);   // -> "LoadSession", {fileUrlString: ...}
//     };
class QFActionCreator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QFAppDispatcher *dispatcher READ dispatcher WRITE setDispatcher NOTIFY dispatcherChanged)

public:
    explicit QFActionCreator(QObject *parent = nullptr);
    ~QFActionCreator() override;

    QFAppDispatcher *dispatcher() const { return m_dispatcher; }
    void setDispatcher(QFAppDispatcher *dispatcher);

    // Binds every signal beyond QObject's, except `dispatcherChanged`, to the dispatcher. When the
    // creator has no dispatcher yet it takes the engine's dispatcher. Messages are built in this
    // engine. Calling it again replaces the earlier binding (no action is dispatched twice).
    Q_INVOKABLE void registerSignals(QQmlEngine *engine);

signals:
    void dispatcherChanged();

private:
    friend class QFActionCreatorSignalProxy;

    // Called for an emitted signal with its arguments; dispatches the action on the creator's thread.
    void DispatchSignal(int methodIndex, const QVariantList &arguments);

    QPointer<QFAppDispatcher> m_dispatcher;
    QPointer<QQmlEngine> m_engine;
    QFActionCreatorSignalProxy *m_proxy = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
