#pragma once

// The tests' own TLS identity, in tests/data/tls: a throw-away certificate
// authority and the certificate for 127.0.0.1 and localhost it signed, key
// included. They are test fixtures and nothing else trusts them; a test that
// speaks HTTPS to a local server trusts the authority only while it runs.

#include <QSslCertificate>
#include <QSslConfiguration>

namespace kivo::test {

// The test authority's certificate.
QSslCertificate testAuthority();
// What a local HTTPS server presents: the loopback certificate and its key.
QSslConfiguration loopbackServerTls();

// Adds the test authority to the process's default TLS configuration, which
// every request made meanwhile starts from, and puts the previous default
// back when it goes.
class TrustedTestAuthority {
public:
    TrustedTestAuthority();
    ~TrustedTestAuthority();
    TrustedTestAuthority(const TrustedTestAuthority&) = delete;
    TrustedTestAuthority& operator=(const TrustedTestAuthority&) = delete;

private:
    QSslConfiguration m_previous;
};

} // namespace kivo::test
