/*
 * Loads the TLS fixtures from the test data folder. testAuthority and loopbackServerTls build
 * their certificates and key from PEM files there. TrustedTestAuthority saves the process-wide
 * default configuration, installs a copy that also trusts the test authority and puts the saved
 * default back on destruction.
 */
#include "support/test_tls.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QString>

namespace kivo::test {

namespace {

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(KIVO_TEST_DATA_DIR "/tls/") + QLatin1StringView(name));
    // A missing or unreadable fixture stops the program with qFatal instead of returning empty
    // data.
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing TLS test fixture %s", name);
    return file.readAll();
}

} // namespace

QSslCertificate testAuthority() {
    return QSslCertificate(fixture("ca.pem"), QSsl::Pem);
}

QSslConfiguration loopbackServerTls() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(fixture("server.pem"), QSsl::Pem));
    // The key file is read as an elliptic-curve key in PEM form.
    configuration.setPrivateKey(QSslKey(fixture("server.key"), QSsl::Ec, QSsl::Pem));
    // The server asks clients for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

TrustedTestAuthority::TrustedTestAuthority()
    : m_previous(QSslConfiguration::defaultConfiguration()) {
    // Starting from the saved default keeps its other settings and CA list, adding only the test
    // authority.
    QSslConfiguration trusting = m_previous;
    trusting.addCaCertificate(testAuthority());
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustedTestAuthority::~TrustedTestAuthority() {
    QSslConfiguration::setDefaultConfiguration(m_previous);
}

} // namespace kivo::test
