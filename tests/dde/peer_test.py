"""The server's peer check, as root: the stand-in server runs as uid 65534
(setpriv) in a folder of its own. Root passes the folder's permissions, so
only the server's SO_PEERCRED check can refuse it; another ordinary uid
fails already at connect (EACCES). Exits 77 (skipped) when not root.
Usage: peer_test.py VELMOR_DDEC TEST_SERVER"""

import errno
import os
import shutil
import socket
import stat
import sys
import tempfile

from channelpeers import Failure, Server, check, ddec, raw_client

DDEC, SERVER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
NOBODY = 65534
OTHER = 65533


def connect_as(uid, path):
    """Connects as another user in a child process: returns the errno
    (0 on success) and, on success, the answer to CONNECT."""
    r, w = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(r)
            os.setgroups([])
            os.setgid(uid)
            os.setuid(uid)
            s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            s.settimeout(10)
            try:
                s.connect(path)
            except OSError as e:
                os.write(w, b"%d " % e.errno)
                os._exit(0)
            s.send(b"CONNECT VELMOR CHESS")
            os.write(w, b"0 " + s.recv(4096))
        finally:
            os._exit(0)
    os.close(w)
    data = b""
    while True:
        chunk = os.read(r, 4096)
        if not chunk:
            break
        data += chunk
    os.close(r)
    os.waitpid(pid, 0)
    code, _, answer = data.decode().partition(" ")
    return int(code), answer


def main():
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        print("skipped: needs root and setpriv")
        return 77
    base = tempfile.mkdtemp(prefix="velmor-peer-")
    server = None
    try:
        os.chmod(base, 0o711)
        # The server's binary where uid 65534 can run it, and its own runtime folder.
        binary = os.path.join(base, "dde_test_server")
        shutil.copy(SERVER, binary)
        os.chmod(binary, 0o755)
        run = os.path.join(base, "run")
        os.mkdir(run, 0o700)
        os.chown(run, NOBODY, NOBODY)
        server = Server(binary, run, prefix=["setpriv", "--reuid", str(NOBODY), "--regid", str(NOBODY),
                                             "--clear-groups"])
        st = os.lstat(os.path.join(run, "velmor"))
        check(st.st_uid == NOBODY and stat.S_IMODE(st.st_mode) == 0o700, "folder %o uid %d" % (st.st_mode, st.st_uid))
        st = os.lstat(server.socket_path)
        check(st.st_uid == NOBODY and stat.S_IMODE(st.st_mode) == 0o600, "socket %o uid %d" % (st.st_mode, st.st_uid))

        # Root gets through the folder, and the server refuses it.
        s = raw_client(server.socket_path)
        answer = s.recv(4096)
        check(answer == b"NAK CONNECT peer uid 0 is not the server's uid 65534", "root got %r" % answer)
        check(s.recv(4096) == b"", "the refused connection stays open")
        s.close()
        # velmor-ddec as root refuses on its side: the folder is not root's.
        code, _, err, _ = ddec(DDEC, run, ["-c", "say x"])
        check(code == 1 and "belongs to uid 65534" in err, "ddec as root: exit %d: %s" % (code, err))
        # Another ordinary user cannot even reach the socket.
        code, _ = connect_as(OTHER, server.socket_path)
        check(code == errno.EACCES, "uid %d: errno %d" % (OTHER, code))
        # The server's own user is served.
        code, answer = connect_as(NOBODY, server.socket_path)
        check(code == 0 and answer == "ACK CONNECT", "uid %d: %d %r" % (NOBODY, code, answer))

        refused = [t for t in server.trace() if t[1] == "REFUSED"]
        check(len(refused) == 1 and "peer uid 0" in refused[0][2], "trace %r" % server.trace())
        check(server.stop() == 0, "the server did not end cleanly")
        check(not os.path.exists(server.socket_path), "the socket is left behind")
        print("ok")
        return 0
    except (Failure, OSError) as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        if server:
            server.stop()
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
