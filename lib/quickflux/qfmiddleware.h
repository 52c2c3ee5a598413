#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>

class QFMiddlewareList;

// One step of a dispatcher's middleware chain, declared in QML inside a MiddlewareList:
//
//     Middleware {
//         function dispatch(type, message) {
//             if (type === "Risky") { holdForDialog(type, message); return; }  // held or dropped
//             next(type, message);                                            // passed on
//         }
//     }
//
// The chain calls the document's own `dispatch(type, message)` function; a middleware without one
// passes every action on unchanged. `next` hands the action (or another one) to the next middleware,
// and behind the last one to the stores; it may be called later, from a dialog's handler, and the
// action then continues behind this middleware. The type holds child objects (dialogs, settings,
// timers) in its default property.
class QFMiddleware : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<QObject> data READ data DESIGNABLE false)
    Q_CLASSINFO("DefaultProperty", "data")

public:
    explicit QFMiddleware(QObject *parent = nullptr);
    ~QFMiddleware() override;

    // Passes an action on behind this middleware. Synchronous: when it returns, the stores have
    // handled the action (unless a later middleware held or dropped it, or another delivery is in
    // progress, in which case it is queued behind that delivery).
    Q_INVOKABLE void next(const QString &type, const QJSValue &message = QJSValue());

    QQmlListProperty<QObject> data();

    // The list this middleware belongs to (set by the list).
    QFMiddlewareList *list() const { return m_list; }
    void setList(QFMiddlewareList *list) { m_list = list; }

    // Runs this middleware for one action: the document's `dispatch` function, or `next` when there
    // is none. Called by the dispatcher.
    void invokeDispatch(const QString &type, const QJSValue &message);

private:
    static void AppendData(QQmlListProperty<QObject> *list, QObject *object);
    static qsizetype CountData(QQmlListProperty<QObject> *list);
    static QObject *DataAt(QQmlListProperty<QObject> *list, qsizetype index);
    static void ClearData(QQmlListProperty<QObject> *list);
    static void ReplaceData(QQmlListProperty<QObject> *list, qsizetype index, QObject *object);
    static void RemoveLastData(QQmlListProperty<QObject> *list);

    QList<QPointer<QObject>> m_data;
    QPointer<QFMiddlewareList> m_list;
};
