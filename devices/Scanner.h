#pragma once

#include "devices/Connector.h"
#include "devices/ExternalDevicePayload.h"

#include <QObject>
#include <QTimer>

namespace Orvo {

// Finds equipment on a timer and reports each find as a new connector with its discovery payload.
// Every tick runs Scan and then signals ValidateConnectors, which drives the owning controller's
// keep-alive pass. The first tick comes one full period after construction or Start.
class Scanner : public QObject
{
    Q_OBJECT

public:
    static constexpr unsigned int s_nDefaultPeriodMs = 5000;

    // Starts scanning at once, every 5000 ms.
    explicit Scanner(QObject *parent = nullptr);
    ~Scanner() override;

    // Starts (or restarts) the timer with its current interval.
    void Start();
    void Stop();
    // Sets the interval; a running timer restarts with it.
    void SetPeriod(unsigned int period);

    unsigned int GetPeriod() const { return static_cast<unsigned int>(m_pTimer->interval()); }
    bool IsActive() const { return m_pTimer->isActive(); }

protected Q_SLOTS:
    virtual void Scan() = 0;

Q_SIGNALS:
    void ConnectorFound(const Orvo::Connector::Ptr_t &pConnector, const Orvo::ExternalDevicePayload::Ptr_t &pPayload);
    void ValidateConnectors();

private:
    // A QObject child of the scanner, deleted with it.
    QTimer *m_pTimer = nullptr;
};

} // namespace Orvo
