#!/usr/bin/env bash
# Installs the Debian packages of the server. `install-deps.sh run`: only what building and
# running vornserver needs (the demo's list); with no argument, that and everything the tests,
# the checks and the test servers need (the CI's list).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
WHAT=${1:-ci}
# Building vornserver (without the tests and benchmarks) and running it: its libraries, the
# virtual display with its window manager, the outside tools of [Programmi] (qpdf, Ghostscript,
# xdg-open, the log viewer), sqlite3 for the empty databases, the interface fonts.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config ca-certificates
  qt6-base-dev qt6-translations-l10n xvfb xauth openbox x11-utils
  libcurl4-openssl-dev libssh-dev libssl-dev libmariadb-dev libsqlite3-dev sqlite3
  libzip-dev zlib1g-dev libxlsxwriter-dev libpugixml-dev libexpat1-dev
  qpdf ghostscript xdg-utils l3afpad
  fonts-liberation fonts-dejavu-core fonts-firacode
)
# The tests and checks: the loopback test servers (sshd, FTP, SMTP sink, MariaDB), the
# independent checking tools, the test libraries, the compilers of the fuzz and tidy checks with
# the fuzzer runtime and the symbolizer, git for the format check's list of sources, systemd's
# unit checker and the seccomp library of the unit filter's check. scripts/check-tools.sh
# names every command they give that the suite and the checks run.
CI_PACKAGES=(
  openssl openssh-server python3-asyncssh python3-paramiko
  python3-pyftpdlib python3-aiosmtpd
  mariadb-server
  zipcmp zipmerge ziptool zip unzip python3-openpyxl
  poppler-utils mupdf-tools dmtx-utils zbar-tools zint zxing-cpp-tools unrtf
  libdmtx-dev libdeflate-dev libqpdf-dev libzint-dev
  libcpp-httplib-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev faketime libfaketime
  clang clang-format clang-tidy libclang-rt-14-dev llvm python3-fonttools python3-pil
  fonts-urw-base35 locales git file libxml2-utils e2fsprogs systemd libseccomp-dev
)
case "$WHAT" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  ci) PACKAGES=("${RUN_PACKAGES[@]}" "${CI_PACKAGES[@]}") ;;
  *) echo "usage: install-deps.sh [run]" >&2; exit 2 ;;
esac
# Package scripts must not start system services (sshd on :22, mariadb on :3306).
POLICY_CREATED=0
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d; chmod 755 /usr/sbin/policy-rc.d; POLICY_CREATED=1
fi
trap '[ "$POLICY_CREATED" = 1 ] && rm -f /usr/sbin/policy-rc.d' EXIT
# Nor enable them for the next boot: the units of the test servers' packages (ssh, mariadb) that
# their installation here enabled are disabled again; those the machine had enabled before stay.
SERVER_PACKAGES=(openssh-server mariadb-server)
wanted() { find /etc/systemd/system -path '*.wants/*' -type l -printf '%f\n' 2> /dev/null | sort -u; }
server_units() {
  dpkg -L "${SERVER_PACKAGES[@]}" 2> /dev/null |
    sed -nE 's|^/lib/systemd/system/([^/]+\.(service\|socket))$|\1|p' | sort -u
}
WANTED_BEFORE=$(wanted)
# Another apt client (a second suite installing at the same moment) may hold the lists' lock:
# wait for it as the install below waits for dpkg's.
tries=0
until apt-get update -qq -o DPkg::Lock::Timeout=900; do
  tries=$((tries + 1)); [ "$tries" -lt 60 ] || exit 1; sleep 5
done
apt-get install -y -qq --no-install-recommends -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=900 \
  "${PACKAGES[@]}" > /dev/null
for unit in $(comm -13 <(echo "$WANTED_BEFORE") <(wanted) | comm -12 - <(server_units)); do
  deb-systemd-helper disable "$unit" > /dev/null 2>&1 || true
  echo "install-deps: $unit not enabled (a package enabled it as it was installed)"
done
if [ "$WHAT" = ci ]; then
  # The formatting tests run under an English and an Italian locale.
  for l in en_US it_IT; do
    locale -a | grep -qix "$l.utf8" || localedef -i "$l" -c -f UTF-8 "$l.UTF-8"
  done
fi
