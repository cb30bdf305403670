# The harness of the self-tests of the tree checks (sourced): a scratch copy of the layered
# folders and the layer page, and the check's exit code and output compared with what a case
# expects. The sourcing script sets ROOT and CHECK (the check's script) first.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0

# fresh: a scratch copy of the layered folders and the page in $WORK/tree.
fresh() {
  rm -rf "$WORK/tree"
  mkdir -p "$WORK/tree/docs"
  cp "$ROOT/docs/DEVELOPING.md" "$WORK/tree/docs/"
  local d
  for d in platform pdf print records shell backoffice jobs app; do
    cp -r "$ROOT/$d" "$WORK/tree/$d"
  done
}

# expect CODE TEXT: the check of the scratch copy exits CODE and prints TEXT.
expect() {
  local code=0
  /usr/bin/python3 "$CHECK" "$WORK/tree" >"$WORK/out" 2>&1 || code=$?
  if [ "$code" -ne "$1" ] || ! grep -qF -- "$2" "$WORK/out"; then
    echo "FAIL: expected exit $1 and \"$2\", got exit $code:"
    head -n 20 "$WORK/out"
    status=1
  else
    echo "ok: exit $1, $2"
  fi
}
