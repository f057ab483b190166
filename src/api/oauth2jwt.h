#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// HS256 access tokens and the random texts, Base64url and PKCE helpers the
// OAuth2 server builds on. The header text is fixed, so a token whose
// header differs (alg "none", HS512, ...) is refused before any claim is read.
namespace OAuth2Jwt {

inline constexpr char Issuer[] = "Quelmont-oauth2";
inline constexpr char Audience[] = "Quelmont-api";

QByteArray base64UrlEncode(const QByteArray &bytes);
QByteArray base64UrlDecode(const QString &text);
QString pkceS256(const QString &verifier);
// Characters a-z, A-Z, 0-9 from the system's secure generator.
QString randomString(int length);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
// Constant-time for texts of equal length.
bool equalSecrets(const QByteArray &a, const QByteArray &b);

QString createJwt(const QString &secret, const QString &clientId, const QString &userId,
                  const QStringList &scopes, int lifetimeMinutes, QString *jti = nullptr);
bool verifyJwt(const QString &secret, const QString &token, QJsonObject *claims = nullptr);

} // namespace OAuth2Jwt
