#include "lib/quickflux/quickflux.h"

#include "lib/quickflux/qfqmltypes.h"

// Made by qt_add_qml_module from the types' QML_ELEMENT declarations (quickflux_qmltyperegistrations.cpp).
void qml_register_types_QuickFlux();

void registerQuickFluxQmlTypes()
{
    static bool s_fRegistered = false;
    if (s_fRegistered) {
        return;
    }
    s_fRegistered = true;
    // The module as its .qmltypes describes it: `Middleware`, `MiddlewareList` and the singleton
    // `AppDispatcher` at 1.0, the module at 1.1. Calling it also keeps the registration in a
    // program that links the library statically.
    qml_register_types_QuickFlux();
}
