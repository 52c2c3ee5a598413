#include "lib/qsyncable/QSPatchable.h"

// Out of line, so that the interface's type information lives in one object file.
QSPatchable::~QSPatchable() = default;
