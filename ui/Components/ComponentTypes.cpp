#include "ui/Components/ComponentTypes.h"

// Made by qt_add_qml_module from the module's QML_ELEMENT classes
// (sonavik_components_qmltyperegistrations.cpp).
void qml_register_types_Components();

namespace Components {

void RegisterQmlTypes()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    qml_register_types_Components();
}

} // namespace Components
