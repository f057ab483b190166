#pragma once

// What the server benches share.

#include <QHostAddress>
#include <QTcpServer>

namespace BenchNet {

// A loopback port nobody listens on right now.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace BenchNet
