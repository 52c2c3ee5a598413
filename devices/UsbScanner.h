#pragma once

#include "devices/Scanner.h"
#include "devices/SerialPortList.h"

#include <QFutureWatcher>

namespace Orvo {

// Lists the host's serial ports on every tick and reports each port that has a USB serial number as
// a new USB connector with the id "description::serialNumber" and an empty discovery payload, in the
// order of the list.
//
// Thread: lives on its thread's event loop; the listing itself (udev and sysfs reads, which can take
// several milliseconds) runs on a worker of the background pool (Utils::BackgroundPool), and its result comes back to
// the scanner's thread as a queued call, where the finds are reported. One listing runs at a time: a tick that comes
// while the last listing has not come back lists nothing. The keep-alive signal ValidateConnectors therefore comes
// before the finds of its own tick. Ownership: the scanner owns the watcher of its listing; a scanner destroyed while a
// listing runs lets the worker finish on its own and hears nothing of it. Failure: a listing that throws is logged and
// reports nothing.
class UsbScanner : public Scanner
{
    Q_OBJECT

public:
    static constexpr unsigned int s_nBaudRate = 115200;

    explicit UsbScanner(QObject *parent = nullptr);
    ~UsbScanner() override;

    // Whether a listing has been started and has not come back yet.
    bool IsListing() const { return m_fListing; }

Q_SIGNALS:
    // After the finds of one listing have all been reported (also when there were none).
    void ListingDone();

protected Q_SLOTS:
    // Starts a listing on the worker, unless one is running already.
    void Scan() override;

private:
    void OnListed();

    // A QObject child of the scanner for its thread; deleted first in the destructor.
    QFutureWatcher<SerialPortList::PortList_t> *m_pWatcher = nullptr;
    bool m_fListing = false;
};

} // namespace Orvo
