#pragma once

// The QML module "QuickFlux" 1.1 as qt_add_qml_module describes it in its .qmltypes (for qmllint)
// and registers it: the types `Middleware` and `MiddlewareList`, and the singleton `AppDispatcher`,
// which is the engine's own dispatcher (the one the action creators and stores of that engine
// use), never a second one.

#include "lib/quickflux/qfappdispatcher.h"
#include "lib/quickflux/qfmiddleware.h"
#include "lib/quickflux/qfmiddlewarelist.h"

#include <QObject>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace QuickFluxQml {

struct MiddlewareType
{
    Q_GADGET
    QML_FOREIGN(QFMiddleware)
    QML_NAMED_ELEMENT(Middleware)
};

struct MiddlewareListType
{
    Q_GADGET
    QML_FOREIGN(QFMiddlewareList)
    QML_NAMED_ELEMENT(MiddlewareList)
};

struct AppDispatcherType
{
    Q_GADGET
    QML_FOREIGN(QFAppDispatcher)
    QML_NAMED_ELEMENT(AppDispatcher)
    QML_SINGLETON

public:
    static QFAppDispatcher *create(QQmlEngine *engine, QJSEngine *) { return QFAppDispatcher::instance(engine); }
};

} // namespace QuickFluxQml
