/*
 * Puts new actions and released held actions into one first-in, first-out queue, which the
 * outermost call drains before it returns. Within a delivery the steps nest: DeliverAt runs one
 * middleware, whose next comes back through passOn into DeliverAt for the following position,
 * until the position lies past the chain and the signal goes out. m_steps mirrors this nesting,
 * which is how passOn tells the running step from a held action. The chain is rebuilt from the
 * attached lists at each step, so a changed list takes effect even in the middle of a delivery.
 */
#include "lib/quickflux/qfappdispatcher.h"

#include "lib/quickflux/qflogging.h"
#include "lib/quickflux/qfmiddleware.h"
#include "lib/quickflux/qfmiddlewarelist.h"

#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcQuickFlux, "quickflux")

QFAppDispatcher::QFAppDispatcher(QObject *parent) : QObject(parent) {}

QFAppDispatcher::~QFAppDispatcher() = default;

QFAppDispatcher *QFAppDispatcher::instance(QQmlEngine *engine)
{
    if (!engine) {
        return nullptr;
    }
    // Only direct children count, so a dispatcher nested deeper below the engine is not picked up.
    auto *dispatcher = engine->findChild<QFAppDispatcher *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dispatcher) {
        dispatcher = new QFAppDispatcher(engine);
        // The engine must never collect it: it is reachable from QML (singleton, creator property)
        // but lives exactly as long as the engine.
        QQmlEngine::setObjectOwnership(dispatcher, QQmlEngine::CppOwnership);
    }
    return dispatcher;
}

void QFAppDispatcher::dispatch(const QString &type, const QJSValue &message)
{
    PendingAction action;
    action.type = type;
    action.message = message;
    Enqueue(std::move(action));
}

void QFAppDispatcher::attachMiddlewareList(QFMiddlewareList *list)
{
    if (!list) {
        return;
    }
    // A destroyed list leaves a null entry behind, which is swept out here. A list attached twice
    // keeps its first place, so its middlewares do not enter the chain twice.
    m_lists.removeAll(nullptr);
    if (!m_lists.contains(list)) {
        m_lists.append(list);
    }
}

void QFAppDispatcher::detachMiddlewareList(QFMiddlewareList *list)
{
    m_lists.removeAll(nullptr);
    m_lists.removeAll(list);
}

QList<QFMiddleware *> QFAppDispatcher::middlewares() const
{
    QList<QFMiddleware *> chain;
    for (const auto &list : m_lists) {
        if (list) {
            chain.append(list->middlewares());
        }
    }
    return chain;
}

void QFAppDispatcher::passOn(QFMiddleware *from, const QString &type, const QJSValue &message)
{
    if (!from) {
        return;
    }
    // With the chain A, B, a call of next inside A finds A on top and continues at position 1.
    // While the stores run the top is null, so the same call from a store's handler is queued
    // instead.
    if (!m_steps.isEmpty() && m_steps.last() == from) {
        // Part of the delivery that is running through this middleware right now.
        const int position = middlewares().indexOf(from);
        if (position < 0) {
            qCWarning(lcQuickFlux) << "Action passed on by a middleware that is no longer in the chain, dropped:"
                                   << type;
            return;
        }
        DeliverAt(position + 1, type, message);
        return;
    }
    // A held action released later: a delivery of its own.
    PendingAction action;
    action.type = type;
    action.message = message;
    // Only the middleware is recorded, not its position, because the chain may change while the
    // action waits in the queue.
    action.fromStart = false;
    action.after = from;
    Enqueue(std::move(action));
}

void QFAppDispatcher::Enqueue(PendingAction action)
{
    m_queue.enqueue(std::move(action));
    if (m_dispatching) {
        return; // delivered by the running drain, after the current action
    }
    Drain();
}

void QFAppDispatcher::Drain()
{
    QPointer<QFAppDispatcher> self(this);
    m_dispatching = true;
    while (!m_queue.isEmpty()) {
        const PendingAction action = m_queue.dequeue();
        int position = 0;
        if (!action.fromStart) {
            const int index = action.after ? middlewares().indexOf(action.after.data()) : -1;
            if (index < 0) {
                qCWarning(lcQuickFlux) << "Action passed on by a middleware that is no longer in the chain, dropped:"
                                       << action.type;
                continue;
            }
            position = index + 1;
        }
        DeliverAt(position, action.type, action.message);
        if (!self) {
            return; // a handler destroyed the dispatcher (its engine went away)
        }
    }
    m_dispatching = false;
}

void QFAppDispatcher::DeliverAt(int position, const QString &type, const QJSValue &message)
{
    QPointer<QFAppDispatcher> self(this);
    const QList<QFMiddleware *> chain = middlewares();
    // A position equal to the chain's size is the normal end: the null step stands for the stores.
    QFMiddleware *step = position < chain.size() ? chain.at(position) : nullptr;
    m_steps.append(step);
    if (step) {
        step->invokeDispatch(type, message);
    } else {
        emit dispatched(type, message);
    }
    // The step is popped only if the dispatcher survived the call, since m_steps is gone with it.
    if (self) {
        m_steps.removeLast();
    }
}
