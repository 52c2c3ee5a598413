/*
 * Links one step of the chain to the script of its QML document. The dispatcher enters through
 * invokeDispatch, which looks up the script function and calls it; next leads back to the
 * dispatcher, found through the owning list. A script that never calls next thereby ends the
 * action. The static functions serve the default property from guarded pointers, so a destroyed
 * child reads as null but keeps its index.
 */
#include "lib/quickflux/qfmiddleware.h"

#include "lib/quickflux/qfappdispatcher.h"
#include "lib/quickflux/qflogging.h"
#include "lib/quickflux/qfmiddlewarelist.h"

#include <QJSEngine>
#include <QQmlEngine>

QFMiddleware::QFMiddleware(QObject *parent) : QObject(parent) {}

QFMiddleware::~QFMiddleware() = default;

void QFMiddleware::next(const QString &type, const QJSValue &message)
{
    // Looked up on each call, so a held action goes to the dispatcher the list is installed on at
    // release time.
    QFAppDispatcher *dispatcher = m_list ? m_list->dispatcher() : nullptr;
    if (!dispatcher) {
        qCWarning(lcQuickFlux) << "Middleware is not applied to a dispatcher, action dropped:" << type;
        return;
    }
    dispatcher->passOn(this, type, message);
}

void QFMiddleware::invokeDispatch(const QString &type, const QJSValue &message)
{
    QJSValue function;
    QJSValue instance;
    // Without an engine the function stays undefined, and the action takes the pass-on branch
    // below.
    if (QJSEngine *engine = qjsEngine(this)) {
        // toScriptValue wraps the object without changing its ownership.
        instance = engine->toScriptValue(static_cast<QObject *>(this));
        function = instance.property(QStringLiteral("dispatch"));
    }
    if (function.isCallable()) {
        // The instance becomes the script's `this`. An exception comes back as an error value and
        // is only logged: the action is not passed on afterwards, though a next made before the
        // exception has already taken effect.
        const QJSValue result = function.callWithInstance(instance, {QJSValue(type), message});
        if (result.isError()) {
            qCWarning(lcQuickFlux) << "Middleware dispatch failed for" << type << ":" << result.toString();
        }
    } else {
        next(type, message);
    }
}

QQmlListProperty<QObject> QFMiddleware::data()
{
    return QQmlListProperty<QObject>(this, nullptr, &QFMiddleware::AppendData, &QFMiddleware::CountData,
                                     &QFMiddleware::DataAt, &QFMiddleware::ClearData, &QFMiddleware::ReplaceData,
                                     &QFMiddleware::RemoveLastData);
}

void QFMiddleware::AppendData(QQmlListProperty<QObject> *list, QObject *object)
{
    static_cast<QFMiddleware *>(list->object)->m_data.append(object);
}

qsizetype QFMiddleware::CountData(QQmlListProperty<QObject> *list)
{
    return static_cast<QFMiddleware *>(list->object)->m_data.size();
}

QObject *QFMiddleware::DataAt(QQmlListProperty<QObject> *list, qsizetype index)
{
    const auto &data = static_cast<QFMiddleware *>(list->object)->m_data;
    return (index >= 0 && index < data.size()) ? data.at(index).data() : nullptr;
}

void QFMiddleware::ClearData(QQmlListProperty<QObject> *list)
{
    static_cast<QFMiddleware *>(list->object)->m_data.clear();
}

void QFMiddleware::ReplaceData(QQmlListProperty<QObject> *list, qsizetype index, QObject *object)
{
    auto &data = static_cast<QFMiddleware *>(list->object)->m_data;
    if (index >= 0 && index < data.size()) {
        data[index] = object;
    }
}

void QFMiddleware::RemoveLastData(QQmlListProperty<QObject> *list)
{
    auto &data = static_cast<QFMiddleware *>(list->object)->m_data;
    if (!data.isEmpty()) {
        data.removeLast();
    }
}
