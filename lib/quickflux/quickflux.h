#pragma once

#include "lib/quickflux/qfactioncreator.h"
#include "lib/quickflux/qfappdispatcher.h"
#include "lib/quickflux/qfmiddleware.h"
#include "lib/quickflux/qfmiddlewarelist.h"
#include "lib/quickflux/qfstore.h"

// Registers the QML module "QuickFlux" (versions 1.0 and 1.1): the types `Middleware` and
// `MiddlewareList`, and the singleton `AppDispatcher` (the engine's dispatcher). Safe to call more
// than once; call it before the documents that import the module are loaded.
void registerQuickFluxQmlTypes();
