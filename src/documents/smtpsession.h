#pragma once

#include <QString>

#include <functional>

// What one exchange with an SMTP server needs: the server and login of the
// e-mail settings, the message, and the limits of the exchange.
struct SmtpRequest {
    QString server;
    int port = 587;
    QString user; // login and sender address
    QString password;
    bool useTls = true;
    // With useTls: TLS from the first byte (port 465) instead of STARTTLS.
    bool implicitTls = false;
    QString ehloName;      // how we introduce ourselves
    QString caFile;        // trust anchors; empty: the system's
    int connectTimeoutMs = 10000; // connection and TLS handshake
    int replyTimeoutSeconds = 30; // each reply of the server

    QString recipient;
    QString subject;
    QString body;
    QString attachmentPath;
};

struct SmtpOutcome {
    bool ok = false;
    QString error;
};

// The SMTP dialogue itself, through libcurl: STARTTLS, or TLS from the start
// (port 465), with certificate and host name checks, AUTH, the envelope and the MIME message. Blocking; it
// runs on whatever thread calls it (the client keeps it off the GUI
// thread). Checks of the input are the client's; this only talks.
namespace SmtpSession {

struct Hooks {
    std::function<void(int percent)> progress;
    // Asked now and then; true ends the exchange at once.
    std::function<bool()> cancelled;
};

// Sends the message; progress goes 10, 20, 30, 40, 50, 60, 90, 100.
SmtpOutcome send(const SmtpRequest &request, const Hooks &hooks);

// Greets, upgrades to TLS and logs in as a send would, then quits without
// sending anything.
SmtpOutcome probe(const SmtpRequest &request, const Hooks &hooks);

} // namespace SmtpSession
