#!/usr/bin/env python3
"""A server that accepts connections and never answers, as a time-stamp server
that hangs. Prints its port, then "accepted" for each connection, and holds
every connection open until it is ended."""
import socket

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)
held = []
while True:
    connection, _ = listener.accept()
    held.append(connection)
    print("accepted", flush=True)
