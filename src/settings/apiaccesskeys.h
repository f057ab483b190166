#pragma once

#include <QString>

// The per-user preferences of the local REST API and the OAuth2 server,
// under the keys both read when they are created.
namespace ApiAccessKeys {

inline const char *restEnabled = "rest_api/enabled";
inline const char *restPort = "rest_api/port";
inline const char *restApiKey = "rest_api/api_key";
inline const char *oauthEnabled = "oauth2/enabled";
inline const char *oauthPort = "oauth2/port";
// The settings window's request to open the OAuth2 client administration.
inline const char *showClientsDialog = "oauth2/show_clients_dialog";

constexpr int defaultRestPort = 18790;
constexpr int defaultOauthPort = 18791;

// A new API key from the system's random source: 32 bytes as 64 hex digits.
QString generateApiKey();

} // namespace ApiAccessKeys
