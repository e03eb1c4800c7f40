"""Slow callers for the service benchmark: keeps COUNT connections to 127.0.0.1:PORT open, each
sending its request header one byte a second, and opens a new one for each the server cuts.
Runs until SECONDS have passed; prints how many connections were open at the end and how
many the server cut.

    python3 slow_callers.py PORT COUNT SECONDS
"""
import resource
import socket
import sys
import time

port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
HEADER = b"POST /v1/price HTTP/1.1\r\nHost: 127.0.0.1\r\n" + b"X-Slow: " + b"x" * 4096


def opened():
    s = socket.create_connection(("127.0.0.1", port))
    s.setblocking(False)
    return [s, 0]


callers = [opened() for _ in range(count)]
cut = 0
end = time.time() + seconds
while time.time() < end:
    for caller in callers:
        s, sent = caller
        try:
            if s.recv(1, socket.MSG_PEEK) == b"":
                raise ConnectionError
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            caller[:] = opened()
            cut += 1
            continue
        try:
            s.send(HEADER[sent % len(HEADER):sent % len(HEADER) + 1])
            caller[1] += 1
        except OSError:
            s.close()
            caller[:] = opened()
            cut += 1
    time.sleep(1)
print("slow callers: %d open, %d cut by the server and opened again" % (len(callers), cut))
