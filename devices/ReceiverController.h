#pragma once

#include "devices/DeviceController.h"

namespace Orvo {

// The kind of every receiver family controller; it adds nothing but its name.
class ReceiverController : public DeviceController
{
    Q_OBJECT

public:
    ReceiverController();
    ~ReceiverController() override;
};

} // namespace Orvo
