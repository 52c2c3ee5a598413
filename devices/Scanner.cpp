/*
 * Drives a subclass's Scan and the ValidateConnectors signal from one repeating timer, which runs
 * from construction until Stop or destruction.
 */
#include "devices/Scanner.h"

namespace Orvo {

Scanner::Scanner(QObject *parent) : QObject(nullptr), m_pTimer(new QTimer(this))
{
    setParent(parent);
    // Scan first, then the keep-alive pass, on every tick.
    connect(m_pTimer, &QTimer::timeout, this, &Scanner::Scan);
    connect(m_pTimer, &QTimer::timeout, this, &Scanner::ValidateConnectors);
    m_pTimer->setInterval(static_cast<int>(s_nDefaultPeriodMs));
    m_pTimer->start();
}

Scanner::~Scanner()
{
    disconnect(m_pTimer, nullptr, this, nullptr);
    m_pTimer->stop();
}

void Scanner::Start()
{
    m_pTimer->start();
}

void Scanner::Stop()
{
    m_pTimer->stop();
}

void Scanner::SetPeriod(unsigned int period)
{
    // Larger values are capped, as the cast would turn them negative: 3000000000 becomes
    // 2147483647 ms.
    m_pTimer->setInterval(static_cast<int>(qMin(period, static_cast<unsigned int>(INT_MAX))));
}

} // namespace Orvo
