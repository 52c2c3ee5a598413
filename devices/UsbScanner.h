#pragma once

#include "devices/Scanner.h"

namespace Orvo {

// Lists the host's serial ports on every tick and reports each port that has a USB serial number as
// a new USB connector with the id "description::serialNumber" and an empty discovery payload.
class UsbScanner : public Scanner
{
    Q_OBJECT

public:
    static constexpr unsigned int s_nBaudRate = 115200;

    explicit UsbScanner(QObject *parent = nullptr);
    ~UsbScanner() override;

protected Q_SLOTS:
    void Scan() override;
};

} // namespace Orvo
