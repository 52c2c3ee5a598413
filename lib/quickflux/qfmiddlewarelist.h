#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>

class QFAppDispatcher;
class QFMiddleware;

// An ordered list of middlewares, declared in QML, installed on a dispatcher:
//
//     MiddlewareList {
//         applyTarget: AppActions
//         FirstMiddleware {}
//         SecondMiddleware {}
//     }
//
// `applyTarget` is either an action creator (the list follows the creator's `dispatcher`, also when
// it changes later) or a dispatcher itself. The middlewares see each action in declaration order.
// Children that are not middlewares are kept but take no part in the chain.
class QFMiddlewareList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *applyTarget READ applyTarget WRITE setApplyTarget NOTIFY applyTargetChanged)
    Q_PROPERTY(QQmlListProperty<QObject> data READ data DESIGNABLE false)
    Q_CLASSINFO("DefaultProperty", "data")

public:
    explicit QFMiddlewareList(QObject *parent = nullptr);
    ~QFMiddlewareList() override;

    QObject *applyTarget() const { return m_applyTarget; }
    void setApplyTarget(QObject *target);

    // The dispatcher the list is installed on, or null.
    QFAppDispatcher *dispatcher() const { return m_dispatcher; }

    // The middlewares among the children, in order.
    QList<QFMiddleware *> middlewares() const;

    // Adds a child (a middleware takes its place at the end of the chain).
    void append(QObject *object);

    QQmlListProperty<QObject> data();

signals:
    void applyTargetChanged();

private:
    void Reattach();
    void Detach();
    void Forget(QObject *object);

    static void AppendData(QQmlListProperty<QObject> *list, QObject *object);
    static qsizetype CountData(QQmlListProperty<QObject> *list);
    static QObject *DataAt(QQmlListProperty<QObject> *list, qsizetype index);
    static void ClearData(QQmlListProperty<QObject> *list);
    static void ReplaceData(QQmlListProperty<QObject> *list, qsizetype index, QObject *object);
    static void RemoveLastData(QQmlListProperty<QObject> *list);

    QPointer<QObject> m_applyTarget;
    QPointer<QFAppDispatcher> m_dispatcher;
    QMetaObject::Connection m_targetConnection;
    QList<QPointer<QObject>> m_data;
};
