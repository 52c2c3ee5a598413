#pragma once

#include <QLoggingCategory>

// Category of every message the Flux library writes ("quickflux").
Q_DECLARE_LOGGING_CATEGORY(lcQuickFlux)
