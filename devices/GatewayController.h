#pragma once

#include "devices/DeviceController.h"

namespace Orvo {

// The kind of every gateway family controller; it adds nothing but its name.
class GatewayController : public DeviceController
{
    Q_OBJECT

public:
    GatewayController();
    ~GatewayController() override;
};

} // namespace Orvo
