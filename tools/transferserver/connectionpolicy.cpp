/*
 * Counts the open connections of a port and admits them up to the maximum. A run of refusals is
 * logged once when it starts, and once, with its count, at the next release.
 */
#include "connectionpolicy.h"

#include <QDebug>

#include <utility>

ConnectionLimit::ConnectionLimit(QString portName, int maximum)
    : m_portName(std::move(portName))
    , m_maximum(maximum)
{
}

bool ConnectionLimit::admit()
{
    if (m_open < m_maximum) {
        ++m_open;
        return true;
    }
    // Post-increment: only the first refusal of a run logs.
    if (m_refused++ == 0) {
        qWarning().noquote() << QStringLiteral("%1: %2 connections open, refusing new ones").arg(m_portName).arg(m_open);
    }
    return false;
}

void ConnectionLimit::release()
{
    --m_open;
    if (m_refused > 0) {
        qWarning().noquote() << QStringLiteral("%1: accepting again, %2 connections refused").arg(m_portName).arg(m_refused);
        m_refused = 0;
    }
}
