#!/usr/bin/env python3
"""An RFC 3161 time-stamp server for the tests: answers each query with a
reply that openssl ts makes with a throwaway time-stamping certificate.

  timestamp_server.py CERT.pem KEY.pem FOLDER

Prints its port, then serves until it is ended; FOLDER holds its
configuration, serial number and the last query and reply."""
import http.server
import os
import subprocess
import sys

CONFIG = """[tsa]
default_tsa = tsa_config
[tsa_config]
serial = %s
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512, sha1
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def main(certificate, key, folder):
    config = os.path.join(folder, "tsa.cnf")
    with open(config, "w") as out:
        out.write(CONFIG % os.path.join(folder, "serial"))
    with open(os.path.join(folder, "serial"), "w") as out:
        out.write("01\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query, reply = os.path.join(folder, "query.tsq"), os.path.join(folder, "reply.tsr")
            with open(query, "wb") as out:
                out.write(self.rfile.read(int(self.headers.get("Content-Length", 0))))
            made = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", query,
                                   "-signer", certificate, "-inkey", key, "-out", reply],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            data = open(reply, "rb").read() if made.returncode == 0 else b""
            self.send_response(200 if data else 500)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *arguments):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main(*sys.argv[1:])
