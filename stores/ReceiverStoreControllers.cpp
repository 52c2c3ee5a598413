#include "stores/ReceiverStore.h"

#include "devices/em373x/ReceiverController.h"
#include "devices/kv70slxd/ReceiverController.h"
#include "devices/rezize/ReceiverController.h"

namespace Orvo {

ReceiverStore::ControllerCreators_t ReceiverStore::ControllersOfThisBuild()
{
    // A receiver family joins the program with one entry here, in its place of the creation order.
    return {
        {[]() -> DeviceController::Ptr_t { return Controller<Rezize::ReceiverController>::Create(); }, 3000},
        // Its scanner period is its keep-alive period, which the controller sets itself.
        {[]() -> DeviceController::Ptr_t { return Controller<Em373x::ReceiverController>::Create(); }, 0},
        {[]() -> DeviceController::Ptr_t { return Controller<Kv70Slxd::ReceiverController>::Create(); }, 3000},
    };
}

} // namespace Orvo
