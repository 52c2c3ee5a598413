/*
 * Backs the action-name properties, whose setters all write through Replace.
 */
#include "stores/AppActionTypes.h"

namespace Orvo {

AppActionTypes::AppActionTypes(QObject *parent) : QObject(parent) {}

AppActionTypes::~AppActionTypes() = default;

void AppActionTypes::Replace(QString &shared, const QString &value)
{
    // An equal value leaves the shared string unwritten.
    if (shared != value)
        shared = value;
}

} // namespace Orvo
