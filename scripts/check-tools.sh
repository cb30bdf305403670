#!/usr/bin/env bash
# Checks that every outside command the build, the test suite, the test servers and the checks
# run is on the PATH (and the few modules and runtimes they load), before anything is built: a
# missing one is named with the Debian package that holds it (scripts/install-deps.sh installs
# them all). Exits non-zero when anything is missing.
#   scripts/check-tools.sh
set -uo pipefail
# command  package
TOOLS=(
  "cmake cmake" "ninja ninja-build" "c++ build-essential" "pkg-config pkg-config"
  "clang clang" "clang++ clang" "clang-format clang-format" "clang-tidy clang-tidy"
  "llvm-symbolizer llvm" "git git" "python3 python3"
  "file file" "xmllint libxml2-utils" "diff diffutils" "cmp diffutils" "sha256sum coreutils"
  "qpdf qpdf" "zlib-flate qpdf" "gs ghostscript" "mutool mupdf-tools"
  "pdftotext poppler-utils" "pdftoppm poppler-utils" "pdfinfo poppler-utils"
  "pdfimages poppler-utils" "pdffonts poppler-utils" "pdfdetach poppler-utils"
  "pdftocairo poppler-utils" "dmtxread dmtx-utils" "zbarimg zbar-tools" "zint zint"
  "ZXingReader zxing-cpp-tools" "unrtf unrtf" "zip zip" "unzip unzip"
  "sqlite3 sqlite3" "mariadb mariadb-client" "mariadbd mariadb-server"
  "mariadb-install-db mariadb-server" "sshd openssh-server" "ssh-keygen openssh-client"
  "sftp openssh-client" "openssl openssl" "Xvfb xvfb" "xauth xauth" "openbox openbox"
  "xprop x11-utils" "xdpyinfo x11-utils" "xdg-open xdg-utils" "l3afpad l3afpad"
  "faketime faketime" "systemd-analyze systemd" "setpriv util-linux" "useradd passwd"
  "userdel passwd" "chattr e2fsprogs" "localedef locales" "locale libc-bin" "awk mawk"
)
# python3 module  package
MODULES=(
  "asyncssh python3-asyncssh" "paramiko python3-paramiko" "pyftpdlib python3-pyftpdlib"
  "aiosmtpd python3-aiosmtpd" "openpyxl python3-openpyxl" "fontTools python3-fonttools"
  "PIL python3-pil"
)
missing=0
for entry in "${TOOLS[@]}"; do
  read -r tool package <<< "$entry"
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "check-tools: $tool is missing (apt-get install $package)"
    missing=$((missing + 1))
  fi
done
# The test servers and checks run the system's python3, where apt puts the modules.
if [ -x /usr/bin/python3 ]; then
  for entry in "${MODULES[@]}"; do
    read -r module package <<< "$entry"
    if ! /usr/bin/python3 -c "import $module" > /dev/null 2>&1; then
      echo "check-tools: the python3 module $module is missing (apt-get install $package)"
      missing=$((missing + 1))
    fi
  done
fi
# The fuzz targets link clang's libFuzzer runtime, which clang itself does not bring.
if command -v clang > /dev/null 2>&1; then
  fuzzer=$(clang -print-file-name=libclang_rt.fuzzer-x86_64.a 2> /dev/null)
  if [ ! -f "$fuzzer" ]; then
    echo "check-tools: clang's libFuzzer runtime is missing (apt-get install libclang-rt-14-dev)"
    missing=$((missing + 1))
  fi
fi
# The check of the unit's system-call filter runs the runner under that filter.
if [ ! -f /usr/include/seccomp.h ]; then
  echo "check-tools: the seccomp library's header is missing (apt-get install libseccomp-dev)"
  missing=$((missing + 1))
fi
if [ "$missing" -gt 0 ]; then
  echo "check-tools: $missing missing (bash scripts/install-deps.sh installs them all)"
  exit 1
fi
echo "check-tools: ${#TOOLS[@]} commands, ${#MODULES[@]} python3 modules and 2 runtimes present"
