#!/usr/bin/env python3
"""A real SMTP server for the mail tests, and Python's reading of what it got.

serve: an aiosmtpd server on 127.0.0.1 that prints "READY <port>" once it
listens, writes every message it accepts to OUT/message-N.eml and every
step it sees to OUT/events.jsonl. It stops when its standard input closes.
parse FILE: the message as Python's email package reads it, as JSON.
"""
import argparse
import asyncio
import email
import email.policy
import email.utils
import hashlib
import json
import os
import socket
import ssl
import sys


def serve(args):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult

    os.makedirs(args.out, exist_ok=True)
    events_path = os.path.join(args.out, "events.jsonl")

    def log(**event):
        with open(events_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(event) + "\n")

    def tls_of(session):
        # On an implicit-TLS port every session is TLS from the start.
        return session.ssl is not None or args.implicit_tls

    class Handler:
        count = 0

        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            session.host_name = hostname
            log(event="ehlo", name=hostname, tls=tls_of(session))
            return responses

        async def handle_MAIL(self, server, session, envelope, address, options):
            log(event="mail", address=address, tls=tls_of(session), auth=session.authenticated)
            envelope.mail_from = address
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, options):
            if address in args.reject_rcpt:
                log(event="rcpt-rejected", address=address)
                return "550 5.1.1 <%s>: Postfach unbekannt" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            path = os.path.join(args.out, "message-%d.eml" % Handler.count)
            with open(path, "wb") as f:
                f.write(envelope.original_content)
            log(event="message", file=path, sender=envelope.mail_from, recipients=envelope.rcpt_tos,
                tls=tls_of(session), auth=session.authenticated)
            return "250 2.0.0 Nachricht angenommen"

        async def handle_QUIT(self, server, session, envelope):
            log(event="quit")
            return "221 Bye"

    def authenticator(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        ok = args.auth is not None and [login, password] == args.auth.split(":", 1)
        log(event="auth", mechanism=mechanism, ok=ok, tls=tls_of(session))
        return AuthResult(success=ok, handled=False)

    kwargs = dict(decode_data=False, authenticator=authenticator, auth_required=args.auth is not None,
                  auth_require_tls=not args.plain_auth)
    controller_kwargs = {}
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        if args.implicit_tls:
            # TLS from the first byte (port 465); aiosmtpd only knows its own
            # STARTTLS as TLS, so the login needs no further upgrade.
            controller_kwargs["ssl_context"] = context
            kwargs["auth_require_tls"] = False
        else:
            kwargs.update(tls_context=context, require_starttls=True)

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()

    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **controller_kwargs, **kwargs)
    controller.start()
    print("READY %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


def parse(path):
    with open(path, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    date = message["date"]
    result = {
        "content_type": message.get_content_type(),
        "subject": str(message["subject"]),
        "from": str(message["from"]),
        "to": str(message["to"]),
        "date_valid": date is not None and email.utils.parsedate_to_datetime(str(date)) is not None,
        "message_id": str(message["message-id"]),
        "mime_version": str(message["mime-version"]),
        "defects": [type(d).__name__ for d in message.defects],
        "parts": [],
    }
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True)
        entry = {
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "encoding": str(part["content-transfer-encoding"]),
            "filename": part.get_filename(),
            "disposition": part.get_content_disposition(),
            "size": len(payload),
            "sha256": hashlib.sha256(payload).hexdigest(),
            "defects": [type(d).__name__ for d in part.defects],
        }
        if part.get_content_maintype() == "text":
            entry["text"] = part.get_content()
        result["parts"].append(entry)
    print(json.dumps(result))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--out", required=True)
    s.add_argument("--cert")
    s.add_argument("--key")
    s.add_argument("--auth", help="LOGIN:PASSWORD the server accepts")
    s.add_argument("--plain-auth", action="store_true", help="accept a login without TLS")
    s.add_argument("--reject-rcpt", action="append", default=[])
    s.add_argument("--implicit-tls", action="store_true", help="TLS from the first byte, as on port 465")
    p = sub.add_parser("parse")
    p.add_argument("file")
    args = parser.parse_args()
    if args.command == "serve":
        serve(args)
    else:
        parse(args.file)


if __name__ == "__main__":
    main()
