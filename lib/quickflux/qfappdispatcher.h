#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

class QQmlEngine;
class QFMiddleware;
class QFMiddlewareList;

// The dispatcher of one QML engine. An action (a type text and a script-object message) passes the
// middleware chain of the lists applied to this dispatcher first; what leaves the chain is emitted as
// `dispatched`, to which the stores are bound.
//
// Delivery is synchronous and never re-entrant: an action dispatched while another delivery is in
// progress (from a middleware, from a store, or from a delivery that a held middleware started with
// `next`) is queued and delivered after the current one, in order, before the outermost call returns.
class QFAppDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit QFAppDispatcher(QObject *parent = nullptr);
    ~QFAppDispatcher() override;

    // The dispatcher of the engine, created on first use as a child of the engine (so it goes with it).
    static QFAppDispatcher *instance(QQmlEngine *engine);

    // Sends an action through the middleware chain to the stores.
    Q_INVOKABLE void dispatch(const QString &type, const QJSValue &message = QJSValue());

    // True while an action is being delivered (middlewares or stores are running).
    bool isDispatching() const { return m_dispatching; }

    // Middleware lists whose middlewares form the chain, in the order in which they were attached.
    void attachMiddlewareList(QFMiddlewareList *list);
    void detachMiddlewareList(QFMiddlewareList *list);

    // The chain as it stands now: the middlewares of every attached list, in order.
    QList<QFMiddleware *> middlewares() const;

    // Called by `QFMiddleware::next`: continues an action behind the given middleware. A call made
    // while the chain is running that middleware's own `dispatch` (and no later step) continues at
    // once; any other call (a held action released later, also from a store's handler during another
    // delivery) is a delivery of its own and queues like `dispatch`.
    void passOn(QFMiddleware *from, const QString &type, const QJSValue &message);

signals:
    // An action that left the middleware chain.
    void dispatched(const QString &type, const QJSValue &message);

private:
    struct PendingAction
    {
        QString type;
        QJSValue message;
        bool fromStart = true;        // enters at the first middleware
        QPointer<QFMiddleware> after; // otherwise: continues behind this middleware
    };

    void Enqueue(PendingAction action);
    void Drain();
    void DeliverAt(int position, const QString &type, const QJSValue &message);

    QList<QPointer<QFMiddlewareList>> m_lists;
    QQueue<PendingAction> m_queue;
    // The step the delivery is in: the middleware whose `dispatch` runs, or null while the stores run.
    QList<const QFMiddleware *> m_steps;
    bool m_dispatching = false;
};
