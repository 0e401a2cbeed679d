#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A small HTTP/1.0 file server for the test line: every file of FOLDER, whole (200) or as the byte
# range asked for (206 with Content-Range), sent with sendfile so that the server is not what limits.
#   range_server.py ADDRESS PORT FOLDER
import os
import re
import socket
import sys
import threading

address, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]


def answer(conn):
    try:
        request = b""
        while b"\r\n\r\n" not in request:
            piece = conn.recv(65536)
            if not piece:
                return
            request += piece
        head = request.split(b"\r\n\r\n", 1)[0].decode("latin-1")
        lines = head.split("\r\n")
        target = lines[0].split(" ")[1]
        path = os.path.join(folder, os.path.basename(target))
        if not os.path.isfile(path):
            conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            return
        size = os.path.getsize(path)
        first, last = 0, size - 1
        status = b"200 OK"
        extra = b""
        for line in lines[1:]:
            m = re.match(r"(?i)range:\s*bytes=(\d+)-(\d*)\s*$", line)
            if m:
                first = int(m.group(1))
                last = min(size - 1, int(m.group(2))) if m.group(2) else size - 1
                if first >= size or last < first:
                    conn.sendall(b"HTTP/1.0 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n")
                    return
                status = b"206 Partial Content"
                extra = b"Content-Range: bytes %d-%d/%d\r\n" % (first, last, size)
        count = last - first + 1
        conn.sendall(b"HTTP/1.0 " + status + b"\r\n" + extra + b"Content-Length: %d\r\n\r\n" % count)
        with open(path, "rb") as f:
            conn.sendfile(f, first, count)
    except OSError:
        pass
    finally:
        conn.close()


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((address, port))
listener.listen(64)
print("listening", flush=True)
while True:
    conn, _ = listener.accept()
    threading.Thread(target=answer, args=(conn,), daemon=True).start()
