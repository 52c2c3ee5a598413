#include "stores/AppActionCreator.h"

namespace Orvo {

AppActionCreator *AppActionCreator::GetInstance()
{
    // Function-local static: created on first use, destroyed at process exit after the
    // application store, which was created after it.
    static AppActionCreator s_instance;
    return &s_instance;
}

AppActionCreator::AppActionCreator() : QFActionCreator(nullptr) {}

AppActionCreator::~AppActionCreator() = default;

} // namespace Orvo
