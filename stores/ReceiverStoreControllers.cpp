#include "stores/ReceiverStore.h"

#include "devices/rezize/ReceiverController.h"

namespace Orvo {

ReceiverStore::ControllerCreators_t ReceiverStore::ControllersOfThisBuild()
{
    // A receiver family joins the program with one entry here, in its place of the creation order.
    return {
        {[]() -> DeviceController::Ptr_t { return Controller<Rezize::ReceiverController>::Create(); }, 3000},
    };
}

} // namespace Orvo
