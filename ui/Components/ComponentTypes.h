#pragma once

// The C++ types of the QML module "Components" (RoundedBars). The module is a static library
// without a plugin, so nothing keeps its generated type registration in a program by itself:
// a program registers the types by this call before it loads QML.
//
// Ownership: none. Thread: the GUI thread. Failure: none; calling it more than once registers
// the types once.
namespace Components {

void RegisterQmlTypes();

} // namespace Components
