#!/usr/bin/python3
"""A mail server on loopback for the mail tests (Debian's python3-aiosmtpd).

Every message it takes is appended as one JSON line to --out: the client's port, envelope
sender and recipients, the login used and the message text. With --tls-cert/--tls-key it offers
STARTTLS; with --login user:password it requires that login (after STARTTLS when TLS is on);
--refuse RCPT refuses one recipient; --drop-at-quit closes the connection on QUIT without an
answer. It writes its port to --ready when it listens and runs until
it is ended.
"""
import argparse
import email
import email.policy
import json
import signal
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Recorder:
    def __init__(self, out, refuse, drop_at_quit):
        self.out = out
        self.refuse = refuse
        self.drop_at_quit = drop_at_quit
        self.lock = threading.Lock()

    async def handle_QUIT(self, server, session, envelope):
        if self.drop_at_quit:
            server.transport.abort()
        return "221 Bye"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address == self.refuse:
            return "550 5.1.1 recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        auth = session.auth_data
        login = auth.login.decode() if isinstance(auth, LoginPassword) else None
        record = {
            "peer_port": session.peer[1],
            "tls": session.ssl is not None,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": login,
            "data": envelope.original_content.decode("utf-8", "replace"),
            "subject": str(message["Subject"]),
            "date": str(message["Date"]),
            "header_names": list(message.keys()),
            "body": message.get_content().replace("\r\n", "\n"),
        }
        with self.lock, open(self.out, "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")
        return "250 OK"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--ready", required=True)
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    p.add_argument("--login")
    p.add_argument("--refuse")
    p.add_argument("--drop-at-quit", action="store_true")
    a = p.parse_args()

    kwargs = {}
    if a.tls_cert:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.tls_cert, a.tls_key)
        kwargs["tls_context"] = ctx
    if a.login:
        user, password = a.login.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and \
                auth_data.login.decode() == user and auth_data.password.decode() == password
            return AuthResult(success=ok, auth_data=auth_data)

        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
        kwargs["auth_require_tls"] = bool(a.tls_cert)

    port = free_port()
    controller = Controller(Recorder(a.out, a.refuse, a.drop_at_quit), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    with open(a.ready + ".tmp", "w") as f:
        f.write(str(port))
    import os
    os.rename(a.ready + ".tmp", a.ready)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    controller.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
