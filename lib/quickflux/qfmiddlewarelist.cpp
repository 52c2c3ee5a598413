/*
 * Keeps an ordered set of children and installs itself on whichever dispatcher the target leads
 * to. Setting the target, or a change of the creator's dispatcher, ends in Reattach, which leaves
 * the old dispatcher before joining the new one. The dispatcher then asks for middlewares whenever
 * it needs the chain, so edits to the children need no notification. Each middleware also holds a
 * link back to its list, which its next needs to reach the dispatcher; the functions that add or
 * remove children keep that link in step.
 */
#include "lib/quickflux/qfmiddlewarelist.h"

#include "lib/quickflux/qfactioncreator.h"
#include "lib/quickflux/qfappdispatcher.h"
#include "lib/quickflux/qflogging.h"
#include "lib/quickflux/qfmiddleware.h"

QFMiddlewareList::QFMiddlewareList(QObject *parent) : QObject(parent) {}

QFMiddlewareList::~QFMiddlewareList()
{
    // Leaves the dispatcher explicitly, because its guarded pointer to this list turns null only
    // later, in the QObject destructor.
    Detach();
}

void QFMiddlewareList::setApplyTarget(QObject *target)
{
    if (m_applyTarget == target) {
        return;
    }
    // The former creator must no longer trigger Reattach. Disconnecting an empty connection does
    // nothing, so the first call needs no check.
    QObject::disconnect(m_targetConnection);
    m_applyTarget = target;
    if (auto *creator = qobject_cast<QFActionCreator *>(target)) {
        m_targetConnection = connect(creator, &QFActionCreator::dispatcherChanged, this, &QFMiddlewareList::Reattach);
    } else if (target && !qobject_cast<QFAppDispatcher *>(target)) {
        qCWarning(lcQuickFlux) << "MiddlewareList: applyTarget is neither an action creator nor a dispatcher:"
                               << target;
    }
    // Done before the signal, so that its handlers already see the new dispatcher.
    Reattach();
    emit applyTargetChanged();
}

void QFMiddlewareList::Reattach()
{
    QFAppDispatcher *dispatcher = qobject_cast<QFAppDispatcher *>(m_applyTarget.data());
    if (auto *creator = qobject_cast<QFActionCreator *>(m_applyTarget.data())) {
        dispatcher = creator->dispatcher();
    }
    // Returning early keeps the list's place: with lists L1, L2 attached, detaching and attaching
    // L1 again would turn the order into L2, L1.
    if (dispatcher == m_dispatcher) {
        return;
    }
    Detach();
    m_dispatcher = dispatcher;
    if (m_dispatcher) {
        m_dispatcher->attachMiddlewareList(this);
    }
}

void QFMiddlewareList::Detach()
{
    if (m_dispatcher) {
        m_dispatcher->detachMiddlewareList(this);
    }
    m_dispatcher = nullptr;
}

QList<QFMiddleware *> QFMiddlewareList::middlewares() const
{
    QList<QFMiddleware *> result;
    for (const auto &object : m_data) {
        // The cast yields null for other types and for destroyed children, so children A, timer, B
        // give the chain A, B with B at position 1.
        if (auto *middleware = qobject_cast<QFMiddleware *>(object.data())) {
            result.append(middleware);
        }
    }
    return result;
}

void QFMiddlewareList::append(QObject *object)
{
    if (!object) {
        return;
    }
    m_data.append(object);
    if (auto *middleware = qobject_cast<QFMiddleware *>(object)) {
        middleware->setList(this);
    }
}

void QFMiddlewareList::Forget(QObject *object)
{
    auto *middleware = qobject_cast<QFMiddleware *>(object);
    // A middleware that has since been added to another list points there, and that link must
    // stay.
    if (middleware && middleware->list() == this) {
        middleware->setList(nullptr);
    }
}

QQmlListProperty<QObject> QFMiddlewareList::data()
{
    return QQmlListProperty<QObject>(this, nullptr, &QFMiddlewareList::AppendData, &QFMiddlewareList::CountData,
                                     &QFMiddlewareList::DataAt, &QFMiddlewareList::ClearData,
                                     &QFMiddlewareList::ReplaceData, &QFMiddlewareList::RemoveLastData);
}

void QFMiddlewareList::AppendData(QQmlListProperty<QObject> *list, QObject *object)
{
    static_cast<QFMiddlewareList *>(list->object)->append(object);
}

qsizetype QFMiddlewareList::CountData(QQmlListProperty<QObject> *list)
{
    return static_cast<QFMiddlewareList *>(list->object)->m_data.size();
}

QObject *QFMiddlewareList::DataAt(QQmlListProperty<QObject> *list, qsizetype index)
{
    const auto &data = static_cast<QFMiddlewareList *>(list->object)->m_data;
    return (index >= 0 && index < data.size()) ? data.at(index).data() : nullptr;
}

void QFMiddlewareList::ClearData(QQmlListProperty<QObject> *list)
{
    auto *self = static_cast<QFMiddlewareList *>(list->object);
    // Cuts the links but deletes no child. A removed middleware that still calls next gets a
    // warning and its action is dropped.
    for (const auto &object : self->m_data) {
        self->Forget(object);
    }
    self->m_data.clear();
}

void QFMiddlewareList::ReplaceData(QQmlListProperty<QObject> *list, qsizetype index, QObject *object)
{
    auto *self = static_cast<QFMiddlewareList *>(list->object);
    if (index < 0 || index >= self->m_data.size()) {
        return;
    }
    // The old link is cut before the new one is set, so replacing a middleware by itself leaves it
    // linked.
    self->Forget(self->m_data.at(index));
    self->m_data[index] = object;
    if (auto *middleware = qobject_cast<QFMiddleware *>(object)) {
        middleware->setList(self);
    }
}

void QFMiddlewareList::RemoveLastData(QQmlListProperty<QObject> *list)
{
    auto *self = static_cast<QFMiddlewareList *>(list->object);
    if (!self->m_data.isEmpty()) {
        self->Forget(self->m_data.takeLast());
    }
}
