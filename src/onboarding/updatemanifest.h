#pragma once

#include <QByteArray>
#include <QString>

// What the update feed offers, read from its signed document:
//   { "manifest": "<base64 of a JSON object>", "signature": "<base64>" }
// The signature is Ed25519 over exactly the decoded manifest bytes; the
// object holds "latest", "download_url", "sha256" (hex), "size" (bytes)
// and "changelog".
struct UpdateManifest {
    QString latest;
    QString downloadUrl;
    QByteArray sha256; // 32 raw bytes
    qint64 size = 0;
    QString changelog;

    // The public half of the release signing key.
    static QByteArray builtInPublicKey();

    // Checks the signature against publicKey (32 raw bytes) before reading
    // anything. On failure returns false with the reason in *error.
    static bool fromSignedFeed(const QByteArray &body, const QByteArray &publicKey, UpdateManifest *manifest,
                               QString *error);
};
