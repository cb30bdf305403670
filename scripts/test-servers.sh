# Loopback test servers for the test suite (sourced). servers_start exports their connection
# details as TEST_* variables; servers_stop ends them and removes their files.
PY=/usr/bin/python3            # apt's modules live there
CI_TMP=$(mktemp -d /tmp/vorn-srv.XXXXXX)
SFTP_JAIL=""                   # ChrootDirectory must be root-owned with no world-writable parent
SRV_PIDS=()
# One account per run, with a random name: two suites at once never share a login or a password.
SFTP_USER=vsftp_$(openssl rand -hex 4)
SFTP_USER_CREATED=0

servers_stop() {
  set +e
  for p in "${SRV_PIDS[@]}"; do kill -TERM "$p" 2>/dev/null; done
  for p in "${SRV_PIDS[@]}"; do wait "$p" 2>/dev/null; done
  if [ "$SFTP_USER_CREATED" = 1 ]; then userdel "$SFTP_USER" 2>/dev/null; fi
  [ -n "$SFTP_JAIL" ] && rm -rf "$SFTP_JAIL"
  rm -rf "$CI_TMP"
}

# Ports are drawn at random below the kernel's ephemeral range, so two suites started at the same
# moment do not both take the first free one; a server counts as up only once it is itself
# the listener, so a port that another run took meanwhile fails that try and the next is drawn.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
random_port() {  # a free port in 20000-31999
  local p; while :; do p=$((20000 + RANDOM % 12000)); port_free "$p" && break; done; echo "$p"
}
listens() {  # listens PORT PID: PID holds the listening socket of 127.0.0.1:PORT
  local inode
  for inode in $(awk -v p="$(printf ':%04X' "$1")" \
                   '$4 == "0A" && substr($2, length($2) - 4) == p { print $10 }' /proc/net/tcp); do
    ls -l "/proc/$2/fd" 2>/dev/null | grep -q "socket:\[$inode\]" && return 0
  done
  return 1
}
wait_listen() {  # wait_listen PORT PID SECONDS
  local t=$(( $3 * 10 ))
  while (( t-- > 0 )); do
    listens "$1" "$2" && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  echo "server pid $2 did not listen on port $1 within $3 s" >&2; return 1
}
serve_on_random_port() {  # serve_on_random_port VAR SECONDS LAUNCH: LAUNCH PORT starts one server
  local var=$1 secs=$2 launch=$3 port tries=0
  while (( tries++ < 10 )); do
    port=$(random_port)
    "$launch" "$port"
    if wait_listen "$port" "$LAST_PID" "$secs"; then export "$var=$port"; return 0; fi
    kill -TERM "$LAST_PID" 2>/dev/null; wait "$LAST_PID" 2>/dev/null
    unset "SRV_PIDS[-1]"
  done
  echo "$launch: no port where the server would listen" >&2; return 1
}
rand_pw() { openssl rand -hex 12; }
start_bg() {   # start_bg LOGFILE CMD... ; records the pid of CMD itself
  local log=$1; shift
  "$@" > "$log" 2>&1 &
  SRV_PIDS+=("$!"); LAST_PID=$!
}

start_sftp() {   # OpenSSH sshd, password + key auth, chrooted internal-sftp
  export TEST_SFTP_PASS=$(rand_pw)
  local d=$CI_TMP/sshd; mkdir -p "$d"
  ssh-keygen -q -t ed25519 -N '' -f "$d/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$d/client_key"
  SFTP_JAIL=$(mktemp -d /run/vorn-sftp.XXXXXX); chmod 755 "$SFTP_JAIL"
  while id "$SFTP_USER" >/dev/null 2>&1; do SFTP_USER=vsftp_$(openssl rand -hex 4); done
  export TEST_SFTP_USER=$SFTP_USER
  useradd -M -d / -s /usr/sbin/nologin "$SFTP_USER"; SFTP_USER_CREATED=1
  echo "$SFTP_USER:$TEST_SFTP_PASS" | chpasswd
  mkdir -p "$SFTP_JAIL/out" "$SFTP_JAIL/in" "$SFTP_JAIL/RENDICONTAZIONE"
  chown "$SFTP_USER:" "$SFTP_JAIL/out" "$SFTP_JAIL/in" "$SFTP_JAIL/RENDICONTAZIONE"
  mkdir -p "$d/keys"; cp "$d/client_key.pub" "$d/keys/$SFTP_USER"
  mkdir -p /run/sshd; chmod 755 /run/sshd
  serve_on_random_port TEST_SFTP_PORT 60 launch_sshd
  export TEST_SFTP_ROOT=$SFTP_JAIL TEST_SFTP_CLIENT_KEY=$d/client_key
  # The tests that fill the chroot take turns through this lock (tests/sftp_chroot_lock.h).
  export TEST_SFTP_LOCK=$CI_TMP/sftp_chroot.lock
  export TEST_SFTP_HOSTKEY_SHA256=$(ssh-keygen -lf "$d/host_key.pub" -E sha256 | awk '{print $2}' | sed 's/^SHA256://')
  echo "[127.0.0.1]:$TEST_SFTP_PORT $(cut -d' ' -f1,2 "$d/host_key.pub")" > "$d/known_hosts"
  export TEST_SFTP_KNOWN_HOSTS=$d/known_hosts
}
launch_sshd() {  # launch_sshd PORT
  local d=$CI_TMP/sshd
  cat > "$d/sshd_config" <<CFG
Port $1
ListenAddress 127.0.0.1
HostKey $d/host_key
PidFile $d/sshd.pid
AuthorizedKeysFile $d/keys/%u
StrictModes no
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PermitRootLogin no
AllowUsers $SFTP_USER
Subsystem sftp internal-sftp
Match User $SFTP_USER
    ChrootDirectory $SFTP_JAIL
    ForceCommand internal-sftp
    AllowTcpForwarding no
    X11Forwarding no
CFG
  /usr/sbin/sshd -t -f "$d/sshd_config"
  start_bg "$d/sshd.log" /usr/sbin/sshd -D -e -f "$d/sshd_config"
}

start_ftp() {
  export TEST_FTP_USER=vorn_ftp TEST_FTP_PASS=$(rand_pw) TEST_FTP_ROOT=$CI_TMP/ftp
  mkdir -p "$TEST_FTP_ROOT"
  serve_on_random_port TEST_FTP_PORT 60 launch_ftpd
}
launch_ftpd() {  # launch_ftpd PORT; the passive ports are a block of this run's own above it
  start_bg "$CI_TMP/ftpd.log" $PY -m pyftpdlib -i 127.0.0.1 -p "$1" -r "$(($1 + 1))-$(($1 + 40))" -w \
           -d "$TEST_FTP_ROOT" -u "$TEST_FTP_USER" -P "$TEST_FTP_PASS"
}

start_smtp() {   # aiosmtpd sink with AUTH; one .eml + .env.json per message
  export TEST_SMTP_USER=vorn-mailer@test.invalid TEST_SMTP_PASS=$(rand_pw)
  export TEST_SMTP_OUTDIR=$CI_TMP/mail; mkdir -p "$TEST_SMTP_OUTDIR"
  cat > "$CI_TMP/smtp_sink.py" <<'PYEOF'
import itertools, json, os, signal, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
port, outdir = int(sys.argv[1]), sys.argv[2]
user, pw = os.environ['TEST_SMTP_USER'].encode(), os.environ['TEST_SMTP_PASS'].encode()
seq = itertools.count(1)
class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = next(seq)
        with open(os.path.join(outdir, f'{n:04d}.eml'), 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        meta = {'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos, 'tls': session.ssl is not None,
                'auth_login': session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None}
        with open(os.path.join(outdir, f'{n:04d}.env.json'), 'w') as f:
            json.dump(meta, f)
        return '250 OK'
def auth(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == user and data.password == pw
    return AuthResult(success=ok, handled=False, auth_data=data if ok else None)
c = Controller(Handler(), hostname='127.0.0.1', port=port, authenticator=auth,
               auth_required=True, auth_require_tls=False)
c.start()
signal.sigwait({signal.SIGTERM, signal.SIGINT})
c.stop()
PYEOF
  serve_on_random_port TEST_SMTP_PORT 60 launch_smtp
}
launch_smtp() {  # launch_smtp PORT
  start_bg "$CI_TMP/smtp.log" $PY -W ignore "$CI_TMP/smtp_sink.py" "$1" "$TEST_SMTP_OUTDIR"
}

start_mariadb() {
  export TEST_MYSQL_USER=vorn_db TEST_MYSQL_PASS=$(rand_pw) TEST_MYSQL_DB=vorn_test
  export TEST_MYSQL_SOCKET=$CI_TMP/mysqld.sock
  getent hosts localhost > /dev/null || echo "127.0.0.1 localhost" >> /etc/hosts
  mariadb-install-db --no-defaults --user=root --datadir="$CI_TMP/mysql" --skip-test-db > "$CI_TMP/mysql-init.log" 2>&1
  serve_on_random_port TEST_MYSQL_PORT 120 launch_mariadb
  mariadb --no-defaults --socket="$TEST_MYSQL_SOCKET" -uroot <<SQL
CREATE DATABASE $TEST_MYSQL_DB;
CREATE USER '$TEST_MYSQL_USER'@'127.0.0.1' IDENTIFIED BY '$TEST_MYSQL_PASS';
CREATE USER '$TEST_MYSQL_USER'@'localhost' IDENTIFIED BY '$TEST_MYSQL_PASS';
GRANT ALL ON *.* TO '$TEST_MYSQL_USER'@'127.0.0.1';
GRANT ALL ON *.* TO '$TEST_MYSQL_USER'@'localhost';
SQL
}

launch_mariadb() {  # launch_mariadb PORT
  start_bg "$CI_TMP/mysqld.out" /usr/sbin/mariadbd --no-defaults --user=root --datadir="$CI_TMP/mysql" \
    --socket="$TEST_MYSQL_SOCKET" --port="$1" --bind-address=127.0.0.1 \
    --pid-file="$CI_TMP/mysqld.pid" --log-error="$CI_TMP/mysqld.err" --skip-name-resolve \
    --innodb-buffer-pool-size=64M --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci
}

servers_start() {
  start_sftp; start_ftp; start_smtp; start_mariadb
  export XDG_RUNTIME_DIR=$CI_TMP/xdg; mkdir -m 700 -p "$XDG_RUNTIME_DIR"
}
