#!/usr/bin/python3
"""A small POP3 server on loopback for the mail tests.

The mailbox is the files of --maildir in the order of their names; a message deleted (DELE) is
removed from the folder when the session ends with QUIT, as POP3 asks. Each command is appended
to --log (PASS without its argument). With --tls-cert/--tls-key it offers STLS; --malformed
answers LIST with lines that are no listing; --drop-at-quit closes the connection on QUIT without
an answer, so that the deletions of the session do not happen; --idle-timeout ends a session
that is quiet for that many seconds, as servers do. It writes its port to --ready and runs until ended.
"""
import argparse
import os
import signal
import socket
import socketserver
import ssl
import sys
import threading

args = None
log_lock = threading.Lock()


def log(line):
    with log_lock, open(args.log, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class Session(socketserver.StreamRequestHandler):
    def send(self, text):
        self.wfile.write(text.encode("latin-1") + b"\r\n")
        self.wfile.flush()

    def send_bytes(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def messages(self):
        names = sorted(n for n in os.listdir(args.maildir) if not n.startswith("."))
        return [os.path.join(args.maildir, n) for n in names]

    def handle(self):
        user = None
        authed = False
        deleted = set()
        box = []
        self.send("+OK POP3 peer ready")
        if args.idle_timeout:
            self.connection.settimeout(args.idle_timeout)
        while True:
            try:
                raw = self.rfile.readline()
            except (socket.timeout, OSError):
                return
            if not raw:
                return
            line = raw.decode("latin-1").rstrip("\r\n")
            verb, _, arg = line.partition(" ")
            verb = verb.upper()
            log(verb if verb == "PASS" else line)
            if verb == "CAPA":
                self.send("+OK")
                self.send("USER")
                if args.tls_cert and not isinstance(self.connection, ssl.SSLSocket):
                    self.send("STLS")
                self.send(".")
            elif verb == "STLS" and args.tls_cert:
                self.send("+OK begin TLS")
                ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
                ctx.load_cert_chain(args.tls_cert, args.tls_key)
                self.connection = ctx.wrap_socket(self.connection, server_side=True)
                self.rfile = self.connection.makefile("rb")
                self.wfile = self.connection.makefile("wb")
            elif verb == "USER":
                user = arg
                self.send("+OK")
            elif verb == "PASS":
                if user == args.user and arg == args.password:
                    authed = True
                    box = self.messages()
                    self.send("+OK logged in")
                else:
                    self.send("-ERR login refused")
            elif verb == "QUIT":
                if args.drop_at_quit:
                    return
                for i in deleted:
                    os.remove(box[i - 1])
                self.send("+OK bye")
                return
            elif not authed:
                self.send("-ERR not logged in")
            elif verb == "STAT":
                live = [i for i in range(1, len(box) + 1) if i not in deleted]
                self.send("+OK %d %d" % (len(live), sum(os.path.getsize(box[i - 1]) for i in live)))
            elif verb == "LIST" and not arg:
                if args.malformed:
                    self.send("+OK")
                    self.send("this is no listing")
                    self.send(".")
                    continue
                self.send("+OK")
                for i, path in enumerate(box, 1):
                    if i not in deleted:
                        self.send("%d %d" % (i, os.path.getsize(path)))
                self.send(".")
            elif verb in ("RETR", "DELE", "LIST") and arg.isdigit() and 1 <= int(arg) <= len(box) \
                    and int(arg) not in deleted:
                n = int(arg)
                if verb == "DELE":
                    deleted.add(n)
                    self.send("+OK deleted")
                elif verb == "LIST":
                    self.send("+OK %d %d" % (n, os.path.getsize(box[n - 1])))
                else:
                    with open(box[n - 1], "rb") as f:
                        data = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
                    lines = [b"." + l if l.startswith(b".") else l for l in data.split(b"\r\n")]
                    self.send("+OK")
                    self.send_bytes(b"\r\n".join(lines).rstrip(b"\r\n") + b"\r\n.\r\n")
            elif verb in ("NOOP", "RSET"):
                if verb == "RSET":
                    deleted.clear()
                self.send("+OK")
            else:
                self.send("-ERR unknown command")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global args
    p = argparse.ArgumentParser()
    p.add_argument("--maildir", required=True)
    p.add_argument("--ready", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--user", default="haus")
    p.add_argument("--password", default="geheim")
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    p.add_argument("--malformed", action="store_true")
    p.add_argument("--drop-at-quit", action="store_true")
    p.add_argument("--idle-timeout", type=float)
    args = p.parse_args()
    server = Server(("127.0.0.1", 0), Session)
    with open(args.ready + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(args.ready + ".tmp", args.ready)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
