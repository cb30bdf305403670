#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the server needs.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
# Package scripts must not start system services (sshd on :22, mariadb on :3306).
POLICY_CREATED=0
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d; chmod 755 /usr/sbin/policy-rc.d; POLICY_CREATED=1
fi
# Another apt client (a second suite installing at the same moment) may hold the lists' lock:
# wait for it as the install below waits for dpkg's.
tries=0
until apt-get update -qq -o DPkg::Lock::Timeout=900; do
  tries=$((tries + 1)); [ "$tries" -lt 60 ] || exit 1; sleep 5
done
apt-get install -y -qq --no-install-recommends -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=900 \
  build-essential cmake ninja-build pkg-config ca-certificates openssl \
  qt6-base-dev qt6-translations-l10n xvfb xauth openbox x11-utils \
  libcurl4-openssl-dev libssh-dev \
  openssh-server python3-asyncssh python3-paramiko \
  python3-pyftpdlib python3-aiosmtpd \
  mariadb-server libmariadb-dev \
  libsqlite3-dev sqlite3 \
  libzip-dev zipcmp zipmerge ziptool zip unzip libxlsxwriter-dev python3-openpyxl libpugixml-dev libexpat1-dev \
  qpdf poppler-utils ghostscript mupdf-tools dmtx-utils zbar-tools zint zxing-cpp-tools unrtf \
  libdmtx-dev zlib1g-dev \
  libdeflate-dev libqpdf-dev libzint-dev \
  libcpp-httplib-dev nlohmann-json3-dev \
  libgtest-dev libgmock-dev faketime libfaketime libssl-dev \
  clang clang-format clang-tidy python3-fonttools python3-pil fonts-liberation fonts-dejavu-core fonts-urw-base35 \
  locales xdg-utils > /dev/null
# The formatting tests run under an English and an Italian locale.
for l in en_US it_IT; do
  locale -a | grep -qix "$l.utf8" || localedef -i "$l" -c -f UTF-8 "$l.UTF-8"
done
if [ "$POLICY_CREATED" = 1 ]; then rm -f /usr/sbin/policy-rc.d; fi
