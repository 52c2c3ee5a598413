#include "lib/quickflux/quickflux.h"

#include <QQmlEngine>

namespace {

const char *const s_szModule = "QuickFlux";

QObject *ProvideAppDispatcher(QQmlEngine *engine, QJSEngine *)
{
    return QFAppDispatcher::instance(engine);
}

} // namespace

void registerQuickFluxQmlTypes()
{
    static bool s_fRegistered = false;
    if (s_fRegistered) {
        return;
    }
    s_fRegistered = true;

    // Types at 1.0 are visible to every 1.x import; the module itself also answers to 1.1.
    qmlRegisterType<QFMiddleware>(s_szModule, 1, 0, "Middleware");
    qmlRegisterType<QFMiddlewareList>(s_szModule, 1, 0, "MiddlewareList");
    qmlRegisterSingletonType<QFAppDispatcher>(s_szModule, 1, 0, "AppDispatcher", &ProvideAppDispatcher);
    qmlRegisterModule(s_szModule, 1, 1);
}
